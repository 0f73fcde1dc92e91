// A registry key bound to a scope. It starts at a handle it borrows (a root
// such as HKEY_CURRENT_USER, or a key someone else owns) and owns every key
// it opens or creates from there: each one replaces the current handle, the
// key it replaces is closed, and the last one is closed by Close or the
// destructor. The borrowed handle is never closed.
//
// Open and Create always address the 64-bit registry view, as the page
// header and footer need.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/scoped_key.h"
#include "platform/types.h"

namespace ps {

class RegKey {
 public:
  // The size of the local buffer ReadString queries into.
  static constexpr std::uint32_t kStringQuerySize = 521;

  explicit RegKey(platform::HKey root);
  virtual ~RegKey();
  RegKey(const RegKey&) = delete;
  RegKey& operator=(const RegKey&) = delete;

  // RegOpenKeyExA(current, subKey, 0, access | KEY_WOW64_64KEY).
  bool Open(const char* subKey, std::uint32_t access);
  // RegCreateKeyExA(current, subKey, ..., KEY_ALL_ACCESS | KEY_WOW64_64KEY, ...),
  // creating missing keys along the path.
  bool Create(const char* subKey);

  // A REG_DWORD of 4 little-endian bytes.
  bool WriteDword(const char* name, std::uint32_t value);
  // A REG_SZ of the text and its terminator. Null text is refused.
  bool WriteString(const char* name, const char* text);
  // Reads at most 4 bytes, little-endian; a shorter value is zero-extended.
  // out is written only on success.
  bool ReadDword(const char* name, int* out);
  // Queries at most kStringQuerySize bytes; a longer value fails. The text
  // runs to its terminator or to the end of the bytes returned, whichever
  // comes first, and is cut to fit capacity bytes with a terminator. out is
  // written only on success.
  bool ReadString(const char* name, char* out, std::size_t capacity);

  // Closes the current key if this object owns it; the handle is null after.
  void Close();

  // The current handle, for registry calls this class does not wrap. Null
  // after Close.
  platform::HKey Handle() const { return key_.IsOpen() ? key_.get() : root_; }
  // True once a key has been opened or created and not closed yet.
  bool OwnsKeyForTesting() const { return key_.IsOpen(); }
  // The registry's result of the last Open, Create, OpenW or CreateW.
  long LastOpenError() const { return lastOpenError_; }
  // Whether a ReadDword or ReadString of this object failed for
  // another reason than a value that is missing or too long.
  bool ReadFailed() const { return readFailed_; }

 private:
  // Opens a key from the current handle with `open(next, current)` and, when
  // that yields one, takes it over; the key it replaces is closed after.
  template <typename OpenFrom>
  bool Step(OpenFrom open);

  platform::HKey root_;  // borrowed; null after Close
  platform::ScopedKey key_;
  long lastOpenError_ = platform::kErrorSuccess;
  bool readFailed_ = false;
  void NoteRead(long result);
};

}  // namespace ps

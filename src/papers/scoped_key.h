// A registry key that closes itself when it goes out of scope, with the few
// operations the paper code needs: the wide opens and value calls, and the
// narrow open the recursive delete walks with.
#pragma once

#include <cstdint>

#include "platform/types.h"

namespace ps::papers {

class ScopedKey {
 public:
  ScopedKey() = default;
  ~ScopedKey() { Close(); }
  ScopedKey(ScopedKey&& other) noexcept;
  ScopedKey& operator=(ScopedKey&& other) noexcept;
  ScopedKey(const ScopedKey&) = delete;
  ScopedKey& operator=(const ScopedKey&) = delete;

  // RegOpenKeyExW / RegCreateKeyExW / RegOpenKeyExA; any key held before is
  // closed first. The registry's result is returned unchanged.
  long OpenW(platform::HKey parent, const platform::WChar* path, std::uint32_t access);
  long CreateW(platform::HKey parent, const platform::WChar* path, std::uint32_t access);
  long OpenA(platform::HKey parent, const char* path, std::uint32_t access);
  void Close();

  platform::HKey get() const { return key_; }
  bool IsOpen() const { return key_ != 0; }

  // A value of exactly four bytes, little-endian. False when it is missing
  // or holds any other number of bytes; *value is then untouched.
  bool QueryDword(const platform::WChar* name, std::uint32_t* value) const;
  // REG_DWORD, four little-endian bytes. True when stored.
  bool SetDword(const platform::WChar* name, std::uint32_t value) const;

 private:
  platform::HKey key_ = 0;
};

}  // namespace ps::papers

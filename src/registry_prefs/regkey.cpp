/*
 * Walks from a borrowed registry handle to keys it opens or creates, and reads and writes values
 * at the current one. Open and Create share Step, which replaces the current key only on success,
 * so a failed Open can be followed by Create from the same place. Read failures gather in one flag
 * that callers can check after a series of reads.
 */
#include "registry_prefs/regkey.h"

#include <cstring>
#include <utility>

#include "platform/platform.h"

namespace ps {

using platform::HKey;
using platform::ScopedKey;
using platform::TheRegistry;

RegKey::RegKey(HKey root) : root_(root) {}

RegKey::~RegKey() { Close(); }

template <typename OpenFrom>
bool RegKey::Step(OpenFrom open) {
  const HKey current = Handle();
  // Set first so that a call after Close reports an invalid handle, not an older result.
  lastOpenError_ = platform::kErrorInvalidHandle;
  if (current == 0) return false;
  ScopedKey next;
  lastOpenError_ = open(next, current);
  if (lastOpenError_ != platform::kErrorSuccess || !next.IsOpen()) return false;
  key_ = std::move(next);
  return true;
}

bool RegKey::Open(const char* subKey, std::uint32_t access) {
  return Step([&](ScopedKey& next, HKey current) {
    return next.OpenA(current, subKey, access | platform::kKeyWow64_64Key);
  });
}

bool RegKey::Create(const char* subKey) {
  return Step([&](ScopedKey& next, HKey current) {
    return next.CreateA(current, subKey, platform::kKeyAllAccess | platform::kKeyWow64_64Key);
  });
}

bool RegKey::WriteDword(const char* name, std::uint32_t value) {
  return platform::SetDword(Handle(), name, value);
}

bool RegKey::WriteString(const char* name, const char* text) {
  const HKey current = Handle();
  if (current == 0 || text == nullptr) return false;
  // Counted in 64 bits so the added terminator cannot wrap before the limit is checked; "abc" is
  // stored as 4 bytes.
  const std::uint64_t size = std::uint64_t{std::strlen(text)} + 1;
  if (size > UINT32_MAX) return false;
  return TheRegistry().SetValueExA(current, name, 0, platform::kRegSz,
                                   reinterpret_cast<const std::uint8_t*>(text),
                                   static_cast<std::uint32_t>(size)) == platform::kErrorSuccess;
}

// The flag is not cleared by later successes.
void RegKey::NoteRead(long result) {
  if (result != platform::kErrorSuccess && result != platform::kErrorFileNotFound &&
      result != platform::kErrorMoreData)
    readFailed_ = true;
}

bool RegKey::ReadDword(const char* name, int* out) {
  std::uint32_t value = 0;
  long result = platform::kErrorSuccess;
  // With a null out nothing is queried and result stays success, so no read failure is noted.
  const bool read = out != nullptr && platform::QueryDword(Handle(), name, &value, &result);
  NoteRead(result);
  if (!read) return false;
  *out = static_cast<int>(value);
  return true;
}

bool RegKey::ReadString(const char* name, char* out, std::size_t capacity) {
  const HKey current = Handle();
  if (current == 0 || out == nullptr || capacity == 0) return false;
  std::uint8_t bytes[kStringQuerySize];
  std::uint32_t type = 0;
  std::uint32_t size = kStringQuerySize;
  const long result = TheRegistry().QueryValueExA(current, name, nullptr, &type, bytes, &size);
  NoteRead(result);
  if (result != platform::kErrorSuccess) return false;
  // The value need not end in a terminator, whatever its type: the text is
  // bounded by the bytes returned as much as by its own terminator.
  const std::size_t held = size < kStringQuerySize ? size : kStringQuerySize;
  const void* nul = std::memchr(bytes, 0, held);
  std::size_t length = nul != nullptr ? static_cast<const std::uint8_t*>(nul) - bytes : held;
  // With a capacity of 32, a text of 40 bytes keeps its first 31. An empty value has length 0 and
  // gives an empty string.
  if (length > capacity - 1) length = capacity - 1;
  std::memcpy(out, bytes, length);
  out[length] = '\0';
  return true;
}

// Clearing root_ too makes Handle() null, so later steps are refused. The error and the read flag
// survive, and ReadBand asks for the flag after closing.
void RegKey::Close() {
  key_.Close();
  root_ = 0;
}

}  // namespace ps

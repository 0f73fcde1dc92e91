#include "registry_prefs/regkey.h"

#include <cstring>

#include "devmode/le_bytes.h"
#include "platform/platform.h"

namespace ps {

using platform::HKey;
using platform::TheRegistry;

RegKey::RegKey(HKey root) : current_(root) {}

RegKey::~RegKey() { Close(); }

void RegKey::Replace(HKey key) {
  if (owned_) TheRegistry().CloseKey(current_);
  current_ = key;
  owned_ = true;
}

bool RegKey::Open(const char* subKey, std::uint32_t access) {
  if (current_ == 0) return false;
  HKey key = 0;
  if (TheRegistry().OpenKeyExA(current_, subKey, 0, access | platform::kKeyWow64_64Key, &key) !=
          platform::kErrorSuccess ||
      key == 0)
    return false;
  Replace(key);
  return true;
}

bool RegKey::Create(const char* subKey) {
  if (current_ == 0) return false;
  HKey key = 0;
  std::uint32_t disposition = 0;
  if (TheRegistry().CreateKeyExA(current_, subKey, 0, nullptr, 0,
                                 platform::kKeyAllAccess | platform::kKeyWow64_64Key, nullptr,
                                 &key, &disposition) != platform::kErrorSuccess ||
      key == 0)
    return false;
  Replace(key);
  return true;
}

bool RegKey::OpenW(const platform::WChar* subKey, std::uint32_t access) {
  if (current_ == 0) return false;
  HKey key = 0;
  if (TheRegistry().OpenKeyExW(current_, subKey, 0, access, &key) != platform::kErrorSuccess ||
      key == 0)
    return false;
  Replace(key);
  return true;
}

bool RegKey::CreateW(const platform::WChar* subKey, std::uint32_t access) {
  if (current_ == 0) return false;
  HKey key = 0;
  std::uint32_t disposition = 0;
  if (TheRegistry().CreateKeyExW(current_, subKey, 0, nullptr, 0, access, nullptr, &key,
                                 &disposition) != platform::kErrorSuccess ||
      key == 0)
    return false;
  Replace(key);
  return true;
}

bool RegKey::WriteDword(const char* name, std::uint32_t value) {
  if (current_ == 0) return false;
  std::uint8_t bytes[4];
  StoreU32(bytes, value);
  return TheRegistry().SetValueExA(current_, name, 0, platform::kRegDword, bytes, sizeof bytes) ==
         platform::kErrorSuccess;
}

bool RegKey::WriteString(const char* name, const char* text) {
  if (current_ == 0 || text == nullptr) return false;
  const std::uint64_t size = std::uint64_t{std::strlen(text)} + 1;
  if (size > UINT32_MAX) return false;
  return TheRegistry().SetValueExA(current_, name, 0, platform::kRegSz,
                                   reinterpret_cast<const std::uint8_t*>(text),
                                   static_cast<std::uint32_t>(size)) == platform::kErrorSuccess;
}

bool RegKey::ReadDword(const char* name, int* out) {
  if (current_ == 0 || out == nullptr) return false;
  std::uint8_t bytes[4] = {};
  std::uint32_t type = 0;
  std::uint32_t size = sizeof bytes;
  if (TheRegistry().QueryValueExA(current_, name, nullptr, &type, bytes, &size) !=
      platform::kErrorSuccess)
    return false;
  // Only the bytes returned count; the rest of the local stays zero.
  if (size < sizeof bytes) std::memset(bytes + size, 0, sizeof bytes - size);
  *out = LoadI32(bytes);
  return true;
}

bool RegKey::ReadString(const char* name, char* out, std::size_t capacity) {
  if (current_ == 0 || out == nullptr || capacity == 0) return false;
  std::uint8_t bytes[kStringQuerySize];
  std::uint32_t type = 0;
  std::uint32_t size = kStringQuerySize;
  if (TheRegistry().QueryValueExA(current_, name, nullptr, &type, bytes, &size) !=
      platform::kErrorSuccess)
    return false;
  // The value need not end in a terminator, whatever its type: the text is
  // bounded by the bytes returned as much as by its own terminator.
  const std::size_t held = size < kStringQuerySize ? size : kStringQuerySize;
  const void* nul = std::memchr(bytes, 0, held);
  std::size_t length = nul != nullptr ? static_cast<const std::uint8_t*>(nul) - bytes : held;
  if (length > capacity - 1) length = capacity - 1;
  std::memcpy(out, bytes, length);
  out[length] = '\0';
  return true;
}

void RegKey::Close() {
  if (owned_ && current_ != 0) TheRegistry().CloseKey(current_);
  current_ = 0;
  owned_ = false;
}

}  // namespace ps

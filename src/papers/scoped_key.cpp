/*
 * Holds at most one registry key, with 0 meaning none. Each open or create drops the old key first
 * and keeps the new one only when the registry reports success, so a failed call leaves the object
 * empty, not on its former key. The DWORD calls then work on the key held and fail without asking
 * the registry when there is none.
 */
#include "papers/scoped_key.h"

#include <utility>

#include "devmode/le_bytes.h"
#include "platform/platform.h"

namespace ps::papers {

// The source is left at 0, so its destructor closes nothing and the key is closed once.
ScopedKey::ScopedKey(ScopedKey&& other) noexcept : key_(std::exchange(other.key_, 0)) {}

// Without the self-check, moving an object onto itself would close its key and lose it.
ScopedKey& ScopedKey::operator=(ScopedKey&& other) noexcept {
  if (this != &other) {
    Close();
    key_ = std::exchange(other.key_, 0);
  }
  return *this;
}

long ScopedKey::OpenW(platform::HKey parent, const platform::WChar* path, std::uint32_t access) {
  Close();
  platform::HKey key = 0;
  const long rc = platform::TheRegistry().OpenKeyExW(parent, path, 0, access, &key);
  if (rc == platform::kErrorSuccess) key_ = key;
  return rc;
}

long ScopedKey::CreateW(platform::HKey parent, const platform::WChar* path,
                        std::uint32_t access) {
  Close();
  platform::HKey key = 0;
  std::uint32_t disposition = 0;
  const long rc = platform::TheRegistry().CreateKeyExW(parent, path, 0, nullptr, 0, access,
                                                       nullptr, &key, &disposition);
  if (rc == platform::kErrorSuccess) key_ = key;
  return rc;
}

long ScopedKey::OpenA(platform::HKey parent, const char* path, std::uint32_t access) {
  Close();
  platform::HKey key = 0;
  const long rc = platform::TheRegistry().OpenKeyExA(parent, path, 0, access, &key);
  if (rc == platform::kErrorSuccess) key_ = key;
  return rc;
}

// Resetting to 0 makes a second call do nothing, so the destructor may follow an explicit close.
void ScopedKey::Close() {
  if (key_ != 0) platform::TheRegistry().CloseKey(key_);
  key_ = 0;
}

bool ScopedKey::QueryDword(const platform::WChar* name, std::uint32_t* value) const {
  if (key_ == 0) return false;
  std::uint8_t bytes[4] = {};
  std::uint32_t size = sizeof bytes;
  std::uint32_t type = 0;
  if (platform::TheRegistry().QueryValueExW(key_, name, nullptr, &type, bytes, &size) !=
      platform::kErrorSuccess)
    return false;
  // A longer value already fails in the query; this turns away shorter ones. The type is not
  // compared, so any four-byte value is accepted.
  if (size != sizeof bytes) return false;
  *value = LoadU32(bytes);
  return true;
}

bool ScopedKey::SetDword(const platform::WChar* name, std::uint32_t value) const {
  if (key_ == 0) return false;
  std::uint8_t bytes[4];
  StoreU32(bytes, value);
  return platform::TheRegistry().SetValueExW(key_, name, 0, platform::kRegDword, bytes,
                                             sizeof bytes) == platform::kErrorSuccess;
}

}  // namespace ps::papers

/*
 * Reads and writes DWORD values on a key and opens or creates keys that close themselves. The
 * narrow and wide value calls share one template each, which picks the matching registry call by
 * the name's character type. The opens and creates run through one helper, which drops the old key
 * before the call and keeps the new one only on success.
 */
#include "platform/scoped_key.h"

#include "platform/le_bytes.h"
#include "platform/platform.h"

namespace ps::platform {

namespace {

// The narrow and wide value calls differ only in the name's type.
long Query(HKey key, const char* name, std::uint8_t* data, std::uint32_t* size) {
  // The registry's type is received and dropped, so a value of another type is read by its bytes
  // alone.
  std::uint32_t type = 0;
  return TheRegistry().QueryValueExA(key, name, nullptr, &type, data, size);
}
long Query(HKey key, const WChar* name, std::uint8_t* data, std::uint32_t* size) {
  std::uint32_t type = 0;
  return TheRegistry().QueryValueExW(key, name, nullptr, &type, data, size);
}
long Set(HKey key, const char* name, const std::uint8_t* data, std::uint32_t size) {
  return TheRegistry().SetValueExA(key, name, 0, kRegDword, data, size);
}
long Set(HKey key, const WChar* name, const std::uint8_t* data, std::uint32_t size) {
  return TheRegistry().SetValueExW(key, name, 0, kRegDword, data, size);
}

template <typename Char>
bool QueryDwordOf(HKey key, const Char* name, std::uint32_t* value, long* result) {
  // No query is made here, so *result keeps whatever the caller had in it.
  if (key == 0 || value == nullptr) return false;
  std::uint8_t bytes[4] = {};
  std::uint32_t size = sizeof bytes;
  // On return size is the number of bytes stored: a value of the two bytes 34 12 gives size 2 and
  // reads as 0x1234. More than four bytes do not fit and make the query fail.
  const long queried = Query(key, name, bytes, &size);
  // Set before the success check, so the caller can tell a missing value from another error.
  if (result != nullptr) *result = queried;
  if (queried != kErrorSuccess) return false;
  // Only the bytes returned count; the rest of the buffer stays zero.
  for (std::uint32_t i = size; i < sizeof bytes; ++i) bytes[i] = 0;
  *value = LoadU32(bytes);
  return true;
}

template <typename Char>
bool SetDwordOf(HKey key, const Char* name, std::uint32_t value) {
  if (key == 0) return false;
  std::uint8_t bytes[4];
  StoreU32(bytes, value);
  return Set(key, name, bytes, sizeof bytes) == kErrorSuccess;
}

}  // namespace

bool QueryDword(HKey key, const char* name, std::uint32_t* value, long* result) {
  return QueryDwordOf(key, name, value, result);
}
bool QueryDword(HKey key, const WChar* name, std::uint32_t* value, long* result) {
  return QueryDwordOf(key, name, value, result);
}
bool SetDword(HKey key, const char* name, std::uint32_t value) {
  return SetDwordOf(key, name, value);
}
bool SetDword(HKey key, const WChar* name, std::uint32_t value) {
  return SetDwordOf(key, name, value);
}

// The base class calls this only for a key other than 0.
void RegistryKeyTraits::Close(HKey key) { TheRegistry().CloseKey(key); }

// The call fills a local key, so what a failed call leaves there is never taken over. The old key
// is closed even when the new call then fails.
template <typename Call>
long ScopedKey::Take(Call call) {
  Close();
  HKey key = RegistryKeyTraits::kNone;
  const long rc = call(&key);
  if (rc == kErrorSuccess) Reset(key);
  return rc;
}

long ScopedKey::OpenW(HKey parent, const WChar* path, std::uint32_t access) {
  return Take([&](HKey* key) { return TheRegistry().OpenKeyExW(parent, path, 0, access, key); });
}

long ScopedKey::CreateW(HKey parent, const WChar* path, std::uint32_t access) {
  // The lambda holds this by reference, which is sound because Take runs it before returning.
  // Whether the key was new or already there is not passed on.
  std::uint32_t disposition = 0;
  return Take([&](HKey* key) {
    return TheRegistry().CreateKeyExW(parent, path, 0, nullptr, 0, access, nullptr, key,
                                      &disposition);
  });
}

long ScopedKey::OpenA(HKey parent, const char* path, std::uint32_t access) {
  return Take([&](HKey* key) { return TheRegistry().OpenKeyExA(parent, path, 0, access, key); });
}

long ScopedKey::CreateA(HKey parent, const char* path, std::uint32_t access) {
  std::uint32_t disposition = 0;
  return Take([&](HKey* key) {
    return TheRegistry().CreateKeyExA(parent, path, 0, nullptr, 0, access, nullptr, key,
                                      &disposition);
  });
}

}  // namespace ps::platform

// An open registry key that closes itself when it goes out of scope, and the
// DWORD value calls the library makes on a key. Both only call the Registry
// interface, so they are the same on every platform.
#pragma once

#include <cstdint>

#include "platform/scoped_handle.h"
#include "platform/types.h"

namespace ps::platform {

// On any open key, whoever owns it. A value is read with a 4-byte buffer
// that starts at zero, whatever its type: a shorter value is zero-extended,
// a longer one fails. *value is written only on success.
// *result (when not null) receives the registry's result of the query.
bool QueryDword(HKey key, const char* name, std::uint32_t* value, long* result = nullptr);
bool QueryDword(HKey key, const WChar* name, std::uint32_t* value, long* result = nullptr);
// REG_DWORD, four little-endian bytes. True when stored.
bool SetDword(HKey key, const char* name, std::uint32_t value);
bool SetDword(HKey key, const WChar* name, std::uint32_t value);

struct RegistryKeyTraits {
  using Handle = HKey;
  static constexpr HKey kNone = 0;
  static void Close(HKey key);  // RegCloseKey
};

class ScopedKey : public ScopedHandle<RegistryKeyTraits> {
 public:
  // RegOpenKeyExW / RegCreateKeyExW / RegOpenKeyExA / RegCreateKeyExA with
  // the access as given; any key held before is closed first. The
  // registry's result is returned unchanged.
  long OpenW(HKey parent, const WChar* path, std::uint32_t access);
  long CreateW(HKey parent, const WChar* path, std::uint32_t access);
  long OpenA(HKey parent, const char* path, std::uint32_t access);
  long CreateA(HKey parent, const char* path, std::uint32_t access);

  bool QueryDword(const WChar* name, std::uint32_t* value) const {
    return platform::QueryDword(get(), name, value);
  }
  bool SetDword(const WChar* name, std::uint32_t value) const {
    return platform::SetDword(get(), name, value);
  }

 private:
  // Runs one open or create call and keeps the key it yields.
  template <typename Call>
  long Take(Call call);
};

}  // namespace ps::platform

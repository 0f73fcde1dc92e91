// The registry calls over the machine's registry tree: handles, views,
// access rights and the narrow forms' code-page conversion.
#pragma once

#include <cstdint>
#include <string>

#include "platform/registry.h"
#include "platform/sim/machine.h"

namespace ps::sim {

// Win32 codes the registry gives besides those in types.h.
inline constexpr long kErrorNoAccess = 998;
// Given for a handle that is still open while its key has been deleted; a handle that is not open
// gives kErrorInvalidHandle instead.
inline constexpr long kErrorKeyDeleted = 1018;
// A change the machine's keeper could not save.
inline constexpr long kErrorRegistryIoFailed = 1016;

// Holds no state of its own: keys, handles and code pages belong to the machine, so two objects
// over one machine see the same handles.
class SimRegistry final : public platform::Registry {
 public:
  // Keeps a reference, so the machine must outlive this object.
  explicit SimRegistry(Machine::Impl& machine) : m_(machine) {}

  // The options argument is ignored in both forms.
  long OpenKeyExA(platform::HKey parent, const char* subKey, std::uint32_t options,
                  std::uint32_t access, platform::HKey* result) override;
  long OpenKeyExW(platform::HKey parent, const platform::WChar* subKey, std::uint32_t options,
                  std::uint32_t access, platform::HKey* result) override;
  long CreateKeyExA(platform::HKey parent, const char* subKey, std::uint32_t reserved,
                    const char* keyClass, std::uint32_t options, std::uint32_t access,
                    const void* security, platform::HKey* result,
                    std::uint32_t* disposition) override;
  long CreateKeyExW(platform::HKey parent, const platform::WChar* subKey, std::uint32_t reserved,
                    const platform::WChar* keyClass, std::uint32_t options, std::uint32_t access,
                    const void* security, platform::HKey* result,
                    std::uint32_t* disposition) override;
  // Strings given here are converted from the ANSI code page before they are stored; the wide form
  // stores its bytes as they come.
  long SetValueExA(platform::HKey key, const char* name, std::uint32_t reserved, std::uint32_t type,
                   const std::uint8_t* data, std::uint32_t size) override;
  long SetValueExW(platform::HKey key, const platform::WChar* name, std::uint32_t reserved,
                   std::uint32_t type, const std::uint8_t* data, std::uint32_t size) override;
  // On entry *size is the room in data, on return the bytes needed or copied, counted after
  // conversion to the ANSI code page for string types.
  long QueryValueExA(platform::HKey key, const char* name, std::uint32_t* reserved,
                     std::uint32_t* type, std::uint8_t* data, std::uint32_t* size) override;
  long QueryValueExW(platform::HKey key, const platform::WChar* name, std::uint32_t* reserved,
                     std::uint32_t* type, std::uint8_t* data, std::uint32_t* size) override;
  // Capacity is in WChar units, not bytes, and includes the terminator.
  long EnumKeyW(platform::HKey key, std::uint32_t index, platform::WChar* name,
                std::uint32_t capacity) override;
  long EnumKeyExA(platform::HKey key, std::uint32_t index, char* name, std::uint32_t* size,
                  std::uint32_t* reserved, char* keyClass, std::uint32_t* classSize,
                  void* lastWriteTime) override;
  // Deletes only a key without subkeys; one that has some gives kErrorAccessDenied.
  long DeleteKeyExA(platform::HKey parent, const char* subKey, std::uint32_t access,
                    std::uint32_t reserved) override;
  // Succeeds on a predefined root without closing anything.
  long CloseKey(platform::HKey key) override;
  bool BeginUpdate(const platform::SpanPrinter& printer) override;
  bool EndUpdate() override;
  void BeginRead() override;
  void EndRead() override;

 private:
  // The private methods down to QueryValue take no ReadCall or ChangeCall themselves, except
  // Create; the caller must hold the right one for the whole call.
  long Open(platform::HKey parent, const std::u16string& subKey, std::uint32_t access,
            platform::HKey* result);
  long Create(platform::HKey parent, const std::u16string& subKey, std::uint32_t access,
              platform::HKey* result, std::uint32_t* disposition);
  // Does the work of Create, which adds saving and drops the new handle when that fails.
  long CreateKeys(platform::HKey parent, const std::u16string& subKey, std::uint32_t access,
                  platform::HKey* result, std::uint32_t* disposition);
  long DeleteKey(platform::HKey parent, const char* subKey, std::uint32_t access,
                 std::uint32_t reserved);
  // The narrow flag says that string data is in the ANSI code page; the name has been converted
  // already.
  long SetValue(platform::HKey key, const std::u16string& name, std::uint32_t type,
                const std::uint8_t* data, std::uint32_t size, bool narrow);
  long QueryValue(platform::HKey key, const std::u16string& name, std::uint32_t* reserved,
                  std::uint32_t* type, std::uint8_t* data, std::uint32_t* size, bool narrow);
  // Gives an empty string for null.
  std::u16string FromAnsi(const char* text) const;

  Machine::Impl& m_;
};

}  // namespace ps::sim

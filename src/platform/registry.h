// The registry as the library asks it: the narrow and wide Reg... calls it
// makes, with the Win32 parameter order and return codes (0 = success).
#pragma once

#include <cstdint>

#include "platform/types.h"

namespace ps::platform {

// The printer whose keys a registry update span writes: its name in the
// ANSI code page, as the spooler's narrow calls take it, or in UTF-16.
struct SpanPrinter {
  const char* ansi = nullptr;
  const WChar* wide = nullptr;
};

class Registry {
 public:
  virtual ~Registry() = default;

  virtual long OpenKeyExA(HKey parent, const char* subKey, std::uint32_t options,
                          std::uint32_t access, HKey* result) = 0;
  virtual long OpenKeyExW(HKey parent, const WChar* subKey, std::uint32_t options,
                          std::uint32_t access, HKey* result) = 0;

  virtual long CreateKeyExA(HKey parent, const char* subKey, std::uint32_t reserved,
                            const char* keyClass, std::uint32_t options, std::uint32_t access,
                            const void* security, HKey* result, std::uint32_t* disposition) = 0;
  virtual long CreateKeyExW(HKey parent, const WChar* subKey, std::uint32_t reserved,
                            const WChar* keyClass, std::uint32_t options, std::uint32_t access,
                            const void* security, HKey* result, std::uint32_t* disposition) = 0;

  virtual long SetValueExA(HKey key, const char* name, std::uint32_t reserved, std::uint32_t type,
                           const std::uint8_t* data, std::uint32_t size) = 0;
  virtual long SetValueExW(HKey key, const WChar* name, std::uint32_t reserved, std::uint32_t type,
                           const std::uint8_t* data, std::uint32_t size) = 0;

  // size is in/out in bytes; data may be null to ask for the size only.
  virtual long QueryValueExA(HKey key, const char* name, std::uint32_t* reserved,
                             std::uint32_t* type, std::uint8_t* data, std::uint32_t* size) = 0;
  virtual long QueryValueExW(HKey key, const WChar* name, std::uint32_t* reserved,
                             std::uint32_t* type, std::uint8_t* data, std::uint32_t* size) = 0;

  // capacity in units, terminator included.
  virtual long EnumKeyW(HKey key, std::uint32_t index, WChar* name, std::uint32_t capacity) = 0;
  // size is in/out in characters; on success it holds the name's length without terminator.
  virtual long EnumKeyExA(HKey key, std::uint32_t index, char* name, std::uint32_t* size,
                          std::uint32_t* reserved, char* keyClass, std::uint32_t* classSize,
                          void* lastWriteTime) = 0;

  // Deletes a key without subkeys, in the view the access names
  // (KEY_WOW64_64KEY) as a key opened with that flag is; reserved is 0.
  virtual long DeleteKeyExA(HKey parent, const char* subKey, std::uint32_t access,
                            std::uint32_t reserved) = 0;
  virtual long CloseKey(HKey key) = 0;

  // Bracket a span of reads and writes of one printer's keys that no other
  // writer may come between (finding a free id, then creating it). The
  // stand-in holds off every other writer of the machine; Windows holds the
  // printer's lock, which this library's update spans of that printer take
  // in every thread and process of the session (other programs write
  // without it). BeginUpdate false: write nothing. EndUpdate false: what the
  // span wrote was not kept. Spans nest: only the outermost one keeps.
  virtual bool BeginUpdate(const SpanPrinter& /*printer*/) { return true; }
  virtual bool EndUpdate() { return true; }

  // Bracket a span of reads that answer from one state of the registry, so
  // that a machine kept outside the process checks once, at the start, for
  // what another process changed, not at every key it opens. A write in the
  // span still sees the newest state. Windows keeps no such state: there
  // these do nothing. Spans nest.
  virtual void BeginRead() {}
  virtual void EndRead() {}
};

}  // namespace ps::platform

// The registry interface over the real Reg... calls. Sizes and types pass
// through DWORD locals, since the interface's 32-bit integers are not the
// Windows DWORD type.
#include "platform/registry.h"

#include "platform/platform.h"
#include "platform/win32/printer_lock.h"
#include "platform/win32/windows_api.h"

namespace ps::platform {
namespace {

using win32::FromHkey;
using win32::ToHkey;
using win32::ToWide;

// An optional in/out DWORD: copied in before the call and back after it.
class DwordInOut {
 public:
  explicit DwordInOut(std::uint32_t* target)
      : target_(target), value_(target != nullptr ? *target : 0) {}
  // Runs after the return value is computed, and on failure too, which callers growing a buffer
  // rely on: with *size 4 and a 10-byte value the query returns kErrorMoreData, and this puts 10
  // in *size.
  ~DwordInOut() {
    if (target_ != nullptr) *target_ = value_;
  }
  // A copy would write the target a second time, perhaps with an older value.
  DwordInOut(const DwordInOut&) = delete;
  DwordInOut& operator=(const DwordInOut&) = delete;
  // A null target stays null for Windows, so an argument the caller left out is not turned into a
  // request. The pointer is good only while this object lives.
  DWORD* get() { return target_ != nullptr ? &value_ : nullptr; }

 private:
  std::uint32_t* target_;
  DWORD value_;
};

class Win32Registry final : public Registry {
 public:
  // The span holds the printer's lock, the one this library's update spans
  // of its DEVMODE hold too.
  bool BeginUpdate(const SpanPrinter& printer) override {
    // The wide name wins when both are given. Both overloads hash the UTF-16 name, so either form
    // reaches the same mutex; with neither, LockPrinter gets null and the span is refused.
    return printer.wide != nullptr ? win32::LockPrinter(printer.wide)
                                   : win32::LockPrinter(printer.ansi);
  }
  bool EndUpdate() override {
    // Releases the calling thread's latest lock, whichever printer it is for. So spans end on the
    // thread that began them, in reverse order, and only after a BeginUpdate that returned true;
    // otherwise an outer span would lose its lock.
    win32::UnlockLastPrinter();
    return true;
  }

  long OpenKeyExA(HKey parent, const char* subKey, std::uint32_t options, std::uint32_t access,
                  HKey* result) override {
    HKEY key = nullptr;
    const LONG rc = ::RegOpenKeyExA(ToHkey(parent), subKey, options, access, &key);
    // A failed open leaves 0 rather than a stale handle. On success the caller owns the key and
    // ends it with CloseKey.
    if (result != nullptr) *result = rc == ERROR_SUCCESS ? FromHkey(key) : 0;
    return rc;
  }

  long OpenKeyExW(HKey parent, const WChar* subKey, std::uint32_t options, std::uint32_t access,
                  HKey* result) override {
    HKEY key = nullptr;
    const LONG rc = ::RegOpenKeyExW(ToHkey(parent), ToWide(subKey), options, access, &key);
    if (result != nullptr) *result = rc == ERROR_SUCCESS ? FromHkey(key) : 0;
    return rc;
  }

  long CreateKeyExA(HKey parent, const char* subKey, std::uint32_t reserved, const char* keyClass,
                    std::uint32_t options, std::uint32_t access, const void* security, HKey* result,
                    std::uint32_t* disposition) override {
    HKEY key = nullptr;
    DwordInOut disp(disposition);
    // The casts only fit the Win32 signature, which takes the class and the security attributes as
    // non-const pointers.
    const LONG rc = ::RegCreateKeyExA(
        ToHkey(parent), subKey, reserved, const_cast<char*>(keyClass), options, access,
        static_cast<SECURITY_ATTRIBUTES*>(const_cast<void*>(security)), &key, disp.get());
    if (result != nullptr) *result = rc == ERROR_SUCCESS ? FromHkey(key) : 0;
    return rc;
  }

  long CreateKeyExW(HKey parent, const WChar* subKey, std::uint32_t reserved, const WChar* keyClass,
                    std::uint32_t options, std::uint32_t access, const void* security, HKey* result,
                    std::uint32_t* disposition) override {
    HKEY key = nullptr;
    DwordInOut disp(disposition);
    const LONG rc = ::RegCreateKeyExW(
        ToHkey(parent), ToWide(subKey), reserved, const_cast<LPWSTR>(ToWide(keyClass)), options,
        access, static_cast<SECURITY_ATTRIBUTES*>(const_cast<void*>(security)), &key, disp.get());
    if (result != nullptr) *result = rc == ERROR_SUCCESS ? FromHkey(key) : 0;
    return rc;
  }

  long SetValueExA(HKey key, const char* name, std::uint32_t reserved, std::uint32_t type,
                   const std::uint8_t* data, std::uint32_t size) override {
    return ::RegSetValueExA(ToHkey(key), name, reserved, type, data, size);
  }

  long SetValueExW(HKey key, const WChar* name, std::uint32_t reserved, std::uint32_t type,
                   const std::uint8_t* data, std::uint32_t size) override {
    return ::RegSetValueExW(ToHkey(key), ToWide(name), reserved, type, data, size);
  }

  long QueryValueExA(HKey key, const char* name, std::uint32_t* reserved, std::uint32_t* type,
                     std::uint8_t* data, std::uint32_t* size) override {
    // Each local is copied back when the function returns. Null data with a size asks Windows for
    // the length alone.
    DwordInOut res(reserved), typ(type), sz(size);
    return ::RegQueryValueExA(ToHkey(key), name, res.get(), typ.get(), data, sz.get());
  }

  long QueryValueExW(HKey key, const WChar* name, std::uint32_t* reserved, std::uint32_t* type,
                     std::uint8_t* data, std::uint32_t* size) override {
    DwordInOut res(reserved), typ(type), sz(size);
    // The size is in bytes here too, not characters: "A4" with its terminator takes 6.
    return ::RegQueryValueExW(ToHkey(key), ToWide(name), res.get(), typ.get(), data, sz.get());
  }

  long EnumKeyW(HKey key, std::uint32_t index, WChar* name, std::uint32_t capacity) override {
    // Capacity is in characters and goes by value, so a name that does not fit fails without
    // telling the length needed.
    return ::RegEnumKeyW(ToHkey(key), index, ToWide(name), capacity);
  }

  long EnumKeyExA(HKey key, std::uint32_t index, char* name, std::uint32_t* size,
                  std::uint32_t* reserved, char* keyClass, std::uint32_t* classSize,
                  void* lastWriteTime) override {
    // *size goes in as the buffer's room with the terminator and comes back as the length without
    // it, so a loop must reset it each time: after a 5-letter name it holds 5, too small for
    // another one.
    DwordInOut sz(size), res(reserved), cls(classSize);
    return ::RegEnumKeyExA(ToHkey(key), index, name, sz.get(), res.get(), keyClass, cls.get(),
                           static_cast<FILETIME*>(lastWriteTime));
  }

  long DeleteKeyExA(HKey parent, const char* subKey, std::uint32_t access,
                    std::uint32_t reserved) override {
    // Access picks the 32-bit or 64-bit view of the registry. A key that still has subkeys is not
    // deleted.
    return ::RegDeleteKeyExA(ToHkey(parent), subKey, access, reserved);
  }

  long CloseKey(HKey key) override { return ::RegCloseKey(ToHkey(key)); }
};

}  // namespace

// One object serves all threads: it has no fields, and the locks its spans hold are listed per
// thread in printer_lock.cpp.
Registry& TheRegistry() {
  static Win32Registry registry;
  return registry;
}

}  // namespace ps::platform

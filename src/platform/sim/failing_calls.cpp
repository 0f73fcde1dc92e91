/*
 * Wraps the four platform interfaces so that an exception thrown beneath them comes back as an
 * ordinary failure result. Each wrapper method looks up the installed machine's interface at the
 * time of the call, forwards its arguments unchanged and returns the answer as it is. The
 * forwarding runs inside one shared template, which catches whatever is thrown, sets the thread's
 * last error and returns the failure value chosen for that method. The wrappers hold no state of
 * their own, so one static instance of each serves whichever machine is installed.
 */
#include "platform/sim/failing_calls.h"

#include "platform/sim/machine.h"

namespace ps::sim {
namespace {

using platform::HKey;
using platform::PrinterHandle;
using platform::WChar;

constexpr long kErrorNotEnoughMemory = 8;  // ERROR_NOT_ENOUGH_MEMORY
// The same code in the type the last error is kept in; registry calls return it as a long instead.
constexpr auto kNoMemory = static_cast<std::uint32_t>(kErrorNotEnoughMemory);

// Runs a call of the stand-in; on any exception records no memory as the
// thread's last error and returns `failed`.
template <typename Result, typename Call>
Result FailInsteadOfThrowing(Result failed, Call&& call) noexcept {
  // A call that succeeds, or fails by its own return value, passes through with the last error
  // untouched here. Only a throw reaches the handler, and nothing the call had already written to
  // the caller's buffers is undone.
  try {
    return call();
  } catch (...) {
    // Recorded before returning because callers of the calls that return bool, 0 or -1 can learn
    // the reason only from the last error.
    SetLastError(kNoMemory);
    return failed;
  }
}

// Registry calls report their status as the return value, so their failure value is the error code
// itself, supplied by Guard. The update and read spans return bool or nothing and use the template
// directly.
class Registry final : public platform::Registry {
 public:
  long OpenKeyExA(HKey parent, const char* subKey, std::uint32_t options, std::uint32_t access,
                  HKey* result) override {
    // The lookup of the installed registry sits inside the lambda on purpose: with no machine
    // installed it may have to open the default machine's store, and a throw from that must be
    // caught as well.
    return Guard(
        [&] { return InstalledRegistry().OpenKeyExA(parent, subKey, options, access, result); });
  }
  long OpenKeyExW(HKey parent, const WChar* subKey, std::uint32_t options, std::uint32_t access,
                  HKey* result) override {
    return Guard(
        [&] { return InstalledRegistry().OpenKeyExW(parent, subKey, options, access, result); });
  }
  long CreateKeyExA(HKey parent, const char* subKey, std::uint32_t reserved, const char* keyClass,
                    std::uint32_t options, std::uint32_t access, const void* security, HKey* result,
                    std::uint32_t* disposition) override {
    return Guard([&] {
      return InstalledRegistry().CreateKeyExA(parent, subKey, reserved, keyClass, options, access,
                                              security, result, disposition);
    });
  }
  long CreateKeyExW(HKey parent, const WChar* subKey, std::uint32_t reserved, const WChar* keyClass,
                    std::uint32_t options, std::uint32_t access, const void* security, HKey* result,
                    std::uint32_t* disposition) override {
    return Guard([&] {
      return InstalledRegistry().CreateKeyExW(parent, subKey, reserved, keyClass, options, access,
                                              security, result, disposition);
    });
  }
  long SetValueExA(HKey key, const char* name, std::uint32_t reserved, std::uint32_t type,
                   const std::uint8_t* data, std::uint32_t size) override {
    return Guard(
        [&] { return InstalledRegistry().SetValueExA(key, name, reserved, type, data, size); });
  }
  long SetValueExW(HKey key, const WChar* name, std::uint32_t reserved, std::uint32_t type,
                   const std::uint8_t* data, std::uint32_t size) override {
    return Guard(
        [&] { return InstalledRegistry().SetValueExW(key, name, reserved, type, data, size); });
  }
  long QueryValueExA(HKey key, const char* name, std::uint32_t* reserved, std::uint32_t* type,
                     std::uint8_t* data, std::uint32_t* size) override {
    return Guard(
        [&] { return InstalledRegistry().QueryValueExA(key, name, reserved, type, data, size); });
  }
  long QueryValueExW(HKey key, const WChar* name, std::uint32_t* reserved, std::uint32_t* type,
                     std::uint8_t* data, std::uint32_t* size) override {
    return Guard(
        [&] { return InstalledRegistry().QueryValueExW(key, name, reserved, type, data, size); });
  }
  long EnumKeyW(HKey key, std::uint32_t index, WChar* name, std::uint32_t capacity) override {
    // A caller that enumerates until a nonzero status also stops on this failure, so it must look
    // at the code to tell running out of memory from the end of the keys.
    return Guard([&] { return InstalledRegistry().EnumKeyW(key, index, name, capacity); });
  }
  long EnumKeyExA(HKey key, std::uint32_t index, char* name, std::uint32_t* size,
                  std::uint32_t* reserved, char* keyClass, std::uint32_t* classSize,
                  void* lastWriteTime) override {
    return Guard([&] {
      return InstalledRegistry().EnumKeyExA(key, index, name, size, reserved, keyClass, classSize,
                                            lastWriteTime);
    });
  }
  long DeleteKeyExA(HKey parent, const char* subKey, std::uint32_t access,
                    std::uint32_t reserved) override {
    return Guard(
        [&] { return InstalledRegistry().DeleteKeyExA(parent, subKey, access, reserved); });
  }
  bool BeginUpdate(const platform::SpanPrinter& printer) override {
    // False tells the caller that no span is open: ScopedRegistryUpdate then reports Begun() as
    // false and never calls EndUpdate for it.
    return FailInsteadOfThrowing(false, [&] { return InstalledRegistry().BeginUpdate(printer); });
  }
  bool EndUpdate() override {
    // A throw while ending counts as not kept, which is what false means to
    // ScopedRegistryUpdate::End. That also runs from a destructor, where an escaping exception
    // would end the program.
    return FailInsteadOfThrowing(false, [&] { return InstalledRegistry().EndUpdate(); });
  }
  // The span is open even when bringing the machine up to date at its start
  // failed (the machine then stays as last read); EndRead closes it.
  void BeginRead() override {
    // The template needs a value to return, so the lambda answers true after a call that returns
    // nothing, and the result is dropped. A caller of BeginRead can notice a failure only through
    // the last error.
    FailInsteadOfThrowing(false, [&] {
      InstalledRegistry().BeginRead();
      return true;
    });
  }
  void EndRead() override {
    // Called from the destructor of ScopedRegistryRead, so nothing may escape from here.
    FailInsteadOfThrowing(false, [&] {
      InstalledRegistry().EndRead();
      return true;
    });
  }
  long CloseKey(HKey key) override {
    return Guard([&] { return InstalledRegistry().CloseKey(key); });
  }

 private:
  template <typename Call>
  static long Guard(Call&& call) noexcept {
    // The constant is a long, which makes the template's result type long as well, matching the
    // status type of the registry methods.
    return FailInsteadOfThrowing(kErrorNotEnoughMemory, call);
  }
};

// Spooler calls answer with success or failure and leave the reason in the last error, so false
// together with the recorded code forms the complete failure report.
class Spooler final : public platform::Spooler {
 public:
  bool OpenPrinterA(const char* name, PrinterHandle* handle,
                    const platform::PrinterDefaultsA* defaults) override {
    return FailInsteadOfThrowing(
        false, [&] { return InstalledSpooler().OpenPrinterA(name, handle, defaults); });
  }
  bool ClosePrinter(PrinterHandle handle) override {
    return FailInsteadOfThrowing(false, [&] { return InstalledSpooler().ClosePrinter(handle); });
  }
  bool GetPrinterA(PrinterHandle handle, std::uint32_t level, std::uint8_t* buffer,
                   std::uint32_t size, std::uint32_t* needed) override {
    return FailInsteadOfThrowing(
        false, [&] { return InstalledSpooler().GetPrinterA(handle, level, buffer, size, needed); });
  }
  bool SetPrinterA(PrinterHandle handle, std::uint32_t level, std::uint8_t* buffer,
                   std::uint32_t command) override {
    return FailInsteadOfThrowing(
        false, [&] { return InstalledSpooler().SetPrinterA(handle, level, buffer, command); });
  }
  std::int32_t DocumentPropertiesA(std::uintptr_t window, PrinterHandle handle, char* deviceName,
                                   platform::DevModeA* out, platform::DevModeA* in,
                                   std::uint32_t mode) override {
    // The failure value is -1 here because DocumentProperties reports errors as a negative number;
    // false or 0 would not read as an error. The explicit type makes the template return the
    // method's own result type.
    return FailInsteadOfThrowing(std::int32_t{-1}, [&] {
      return InstalledSpooler().DocumentPropertiesA(window, handle, deviceName, out, in, mode);
    });
  }
  bool EnumPrintersA(std::uint32_t flags, char* name, std::uint32_t level, std::uint8_t* buffer,
                     std::uint32_t size, std::uint32_t* needed, std::uint32_t* returned) override {
    return FailInsteadOfThrowing(false, [&] {
      return InstalledSpooler().EnumPrintersA(flags, name, level, buffer, size, needed, returned);
    });
  }
  bool GetDefaultPrinterA(char* buffer, std::uint32_t* size) override {
    return FailInsteadOfThrowing(
        false, [&] { return InstalledSpooler().GetDefaultPrinterA(buffer, size); });
  }
  bool BeginUpdate(PrinterHandle handle) override {
    // ScopedUpdate stores this result as its begun flag, so after a failure here it makes no
    // matching EndUpdate call.
    return FailInsteadOfThrowing(false, [&] { return InstalledSpooler().BeginUpdate(handle); });
  }
  bool EndUpdate(PrinterHandle handle) override {
    return FailInsteadOfThrowing(false, [&] { return InstalledSpooler().EndUpdate(handle); });
  }
  std::uint32_t GetLastError() override { return sim::LastError(); }
  // The sim:: qualifier is needed: inside this class the plain name SetLastError finds this
  // method, which would call itself without end. Neither accessor is guarded, as each only touches
  // a thread-local number.
  void SetLastError(std::uint32_t error) override { sim::SetLastError(error); }
};

class Broadcast final : public platform::Broadcast {
 public:
  std::intptr_t SendMessageTimeoutA(std::uintptr_t window, std::uint32_t message,
                                    std::uintptr_t wParam, std::intptr_t lParam,
                                    std::uint32_t flags, std::uint32_t timeoutMs,
                                    std::uintptr_t* result) override {
    // Zero is how SendMessageTimeout reports failure. It is spelled as intptr_t because the
    // template returns the type of this argument: a plain 0 would make that int and cut a 64-bit
    // result short.
    return FailInsteadOfThrowing(std::intptr_t{0}, [&] {
      return InstalledBroadcast().SendMessageTimeoutA(window, message, wParam, lParam, flags,
                                                      timeoutMs, result);
    });
  }
};

class CodePages final : public platform::CodePages {
 public:
  int MultiByteToWideChar(std::uint32_t codePage, std::uint32_t flags, const char* text, int length,
                          WChar* buffer, int capacity) override {
    // Both conversions return a count of units or bytes written or needed, and 0 marks failure, so
    // 0 is a result no successful conversion can be confused with.
    return FailInsteadOfThrowing(0, [&] {
      return InstalledCodePages().MultiByteToWideChar(codePage, flags, text, length, buffer,
                                                      capacity);
    });
  }
  int WideCharToMultiByte(std::uint32_t codePage, std::uint32_t flags, const WChar* text,
                          int length, char* buffer, int capacity, const char* defaultChar,
                          bool* usedDefault) override {
    return FailInsteadOfThrowing(0, [&] {
      return InstalledCodePages().WideCharToMultiByte(codePage, flags, text, length, buffer,
                                                      capacity, defaultChar, usedDefault);
    });
  }
};

}  // namespace

platform::Registry& GuardedRegistry() {
  // Built on first use, and the language makes that first construction safe between threads. A
  // reference to it can be held while machines are installed and removed, since the target is
  // looked up again on each call.
  static Registry registry;
  return registry;
}
platform::Spooler& GuardedSpooler() {
  static Spooler spooler;
  return spooler;
}
platform::Broadcast& GuardedBroadcast() {
  static Broadcast broadcast;
  return broadcast;
}
platform::CodePages& GuardedCodePages() {
  static CodePages codePages;
  return codePages;
}

}  // namespace ps::sim

// The broadcast interface over user32.
#include "platform/broadcast.h"

#include "platform/platform.h"
#include "platform/win32/windows_api.h"

namespace ps::platform {
namespace {

class Win32Broadcast final : public Broadcast {
 public:
  std::intptr_t SendMessageTimeoutA(std::uintptr_t window, std::uint32_t message,
                                    std::uintptr_t wParam, std::intptr_t lParam,
                                    std::uint32_t flags, std::uint32_t timeoutMs,
                                    std::uintptr_t* result) override {
    DWORD_PTR reply = 0;
    const LRESULT rc = ::SendMessageTimeoutA(reinterpret_cast<HWND>(window), message, wParam,
                                             lParam, flags, timeoutMs, &reply);
    // Written even when the call fails: reply starts at 0, so a timeout that stores nothing reads
    // the same as a window that answered 0. Only rc tells the two apart.
    if (result != nullptr) *result = reply;
    return rc;
  }
};

}  // namespace

// Built on the first call and shared from then on; it has no fields to guard.
Broadcast& TheBroadcast() {
  static Win32Broadcast broadcast;
  return broadcast;
}

}  // namespace ps::platform

#include "platform/sim/sim_broadcast.h"

#include <cstring>
#include <mutex>

#include "platform/sim/machine_hooks.h"
#include "platform/sim/machine_impl.h"

namespace ps::sim {
namespace {

constexpr std::uint32_t kWmSettingChange = 0x001A;
// The longest lParam text recorded; a broadcast text is a printer or
// section name, far shorter.
constexpr std::size_t kMaxText = 4096;

}  // namespace

std::intptr_t SimBroadcast::SendMessageTimeoutA(std::uintptr_t window, std::uint32_t message,
                                                std::uintptr_t wParam, std::intptr_t lParam,
                                                std::uint32_t flags, std::uint32_t timeoutMs,
                                                std::uintptr_t* result) {
  BroadcastMessage m{window, message, wParam, {}, flags, timeoutMs};
  // Both messages carry a narrow text in lParam.
  if ((message == platform::kWmDevModeChange || message == kWmSettingChange) && lParam != 0) {
    const char* text = reinterpret_cast<const char*>(lParam);
    m.text.assign(text, strnlen(text, kMaxText));
  }
  {
    ChangeCall call(m_);
    if (!call.Begun()) return 0;
    m_.state.broadcasts.push_back(std::move(m));
    // A message whose log entry could not be saved counts as not sent.
    if (!call.Save()) return 0;
  }
  if (result != nullptr) *result = 0;
  return 1;
}

}  // namespace ps::sim

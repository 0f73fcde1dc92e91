// Sending a message to every top-level window.
#pragma once

#include <cstdint>

#include "platform/types.h"

namespace ps::platform {

class Broadcast {
 public:
  virtual ~Broadcast() = default;

  // SendMessageTimeoutA; lParam carries a pointer for WM_DEVMODECHANGE.
  virtual std::intptr_t SendMessageTimeoutA(std::uintptr_t window, std::uint32_t message,
                                            std::uintptr_t wParam, std::intptr_t lParam,
                                            std::uint32_t flags, std::uint32_t timeoutMs,
                                            std::uintptr_t* result) = 0;
};

}  // namespace ps::platform

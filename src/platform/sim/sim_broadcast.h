// Message broadcast: every message is recorded in the machine's log.
#pragma once

#include <cstdint>

#include "platform/broadcast.h"
#include "platform/sim/machine.h"

namespace ps::sim {

// Delivers nothing to a window: SendMessageTimeoutA adds the call to the machine's broadcast log
// and returns 1 only once that entry is saved. It holds a reference, so the Impl must outlive it.
class SimBroadcast final : public platform::Broadcast {
 public:
  explicit SimBroadcast(Machine::Impl& machine) : m_(machine) {}

  std::intptr_t SendMessageTimeoutA(std::uintptr_t window, std::uint32_t message,
                                    std::uintptr_t wParam, std::intptr_t lParam,
                                    std::uint32_t flags, std::uint32_t timeoutMs,
                                    std::uintptr_t* result) override;

 private:
  Machine::Impl& m_;
};

}  // namespace ps::sim

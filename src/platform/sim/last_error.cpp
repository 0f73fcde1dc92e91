// The thread's last error, as Win32 keeps it: one per thread.
#include "platform/sim/machine.h"

namespace ps::sim {
namespace {
thread_local std::uint32_t tLastError = 0;
}

std::uint32_t LastError() { return tLastError; }
void SetLastError(std::uint32_t error) { tLastError = error; }

}  // namespace ps::sim

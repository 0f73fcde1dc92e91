// Wall-clock time of one call, for the benchmarks that time two ways of
// doing the same work against each other in one loop.
#pragma once

#include <chrono>

namespace ps::bench {

template <typename F>
double Seconds(F&& f) {
  using Clock = std::chrono::steady_clock;
  const auto start = Clock::now();
  f();
  return std::chrono::duration<double>(Clock::now() - start).count();
}

}  // namespace ps::bench

// The check a stand-in fixture makes when a case ends: no printer handle or
// registry key left open, no buffer of the library's left allocated.
#pragma once

#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "devmode/heap_buffer.h"
#include "platform/sim/machine.h"

namespace ps::test {

// The counts a fixture checks, each with what its failure adds (empty:
// nothing); a count left out is not checked.
struct LeftOver {
  std::optional<std::string> printers = std::nullopt;
  std::optional<std::string> keys = std::nullopt;
  std::optional<std::string> buffers = std::nullopt;
};

inline void ExpectNothingLeft(const sim::Machine& machine, const LeftOver& check) {
  if (check.keys) {
    EXPECT_EQ(machine.OpenKeyCount(), 0) << *check.keys;
  }
  if (check.printers) {
    EXPECT_EQ(machine.OpenPrinterCount(), 0) << *check.printers;
  }
  if (check.buffers) {
    EXPECT_EQ(HeapBuffer::LiveCountForTesting(), 0) << *check.buffers;
  }
}

}  // namespace ps::test

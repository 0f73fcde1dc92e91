// Puts a paper straight into a printer's stored DEVMODE, past the library,
// on any machine that reads and stores the user's DEVMODE as bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/le_bytes.h"
#include "platform/types.h"

namespace ps::test {

// The user's DEVMODE with another paper in it.
template <class Machine>
void SelectInDevMode(Machine& machine, const std::string& printer, std::int16_t id,
                     std::int16_t width, std::int16_t length) {
  using platform::DevModeA;
  auto dm = machine.CurrentDevMode(printer);
  StoreU16(dm.data() + offsetof(DevModeA, dmPaperSize), static_cast<std::uint16_t>(id));
  StoreU16(dm.data() + offsetof(DevModeA, dmPaperWidth), static_cast<std::uint16_t>(width));
  StoreU16(dm.data() + offsetof(DevModeA, dmPaperLength), static_cast<std::uint16_t>(length));
  machine.SetUserDevMode(printer, dm);
}

}  // namespace ps::test

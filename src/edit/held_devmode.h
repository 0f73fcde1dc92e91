// The DEVMODE a snapshot or an edit holds: a copy of what one access read,
// with the private record located once per copy.
#pragma once

#include <cstddef>
#include <optional>

#include "devmode/devmode_access.h"
#include "devmode/devmode_target.h"
#include "devmode/heap_buffer.h"
#include "devmode/private_block.h"

namespace ps::edit {

class HeldDevMode {
 public:
  // Copies the access's DEVMODE, its held bytes only. False, holding
  // nothing, when the access holds none or no memory can be had.
  bool Take(DevModeAccess& access);
  bool valid() const { return !bytes_.empty(); }
  DevModeTarget Target();

 private:
  HeapBuffer bytes_;
  std::optional<PrivateSettingsBlock> block_;
};

}  // namespace ps::edit

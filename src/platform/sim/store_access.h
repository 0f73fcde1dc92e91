// Inside the machine kept in a file: what its parts share beyond the
// public interface of persistent_store.h.
#pragma once

#include <string>

#include "platform/sim/machine.h"
#include "platform/sim/persistent_store.h"

namespace ps::sim {

// Reaches inside the machine and the store (both befriend it).
struct MachineStoreAccess {
  static Machine::Impl& Inner(Machine& machine) { return *machine.impl_; }
  static Machine& MachineOf(MachineStore& store);
};

// Gives a new machine what every default machine starts with: one printer,
// "Virtual Printer", made the default.
void FurnishNewMachine(Machine& machine);

// Whether this build keeps machines in files; without, the default machine
// lives in memory for as long as the process does.
bool MachinesAreKept();

}  // namespace ps::sim

// The machine file itself: making a new one whole, and checking that an
// existing one is a machine this version reads.
#pragma once

#include <string>

#include <sqlite3.h>

namespace ps::sim {

// Writes a new machine into a temporary file beside file and links it into
// place, so that no process ever sees a half-made machine; when another
// process got there first, its machine is used.
bool CreateMachineFile(const std::string& file, std::string* error);

// Whether an open file is a machine of this version; reads only.
bool CheckMachineFile(sqlite3* db, std::string* error);

}  // namespace ps::sim

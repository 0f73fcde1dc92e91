// The machine file itself: making a new one whole, and checking that an
// existing one is a machine this version reads.
#pragma once

#include <string>

#include <sqlite3.h>

namespace ps::sim {

// Writes a new machine into a temporary file beside file and links it into
// place, so that no process ever sees a half-made machine; when another
// process got there first, its machine is used.
// Fails, leaving nothing behind, unless every write and sync succeeded.
bool CreateMachineFile(const std::string& file, std::string* error);

// The directory file is in.
std::string DirectoryOf(const std::string& file);

// Removes what creations of file that were killed left beside it (their
// temporary files and those files' SQLite companions); a creation still
// running is left alone.
void RemoveStaleCreations(const std::string& file);

// Whether an open file is a machine of this version; reads only.
bool CheckMachineFile(sqlite3* db, std::string* error);

}  // namespace ps::sim

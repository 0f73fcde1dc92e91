// An SQLite VFS over the process's default one that opens a WAL file that
// exists already without asking to create it. SQLite syncs the directory
// after the first commit into a WAL it opened asking to create it; the
// machine's WAL stays between runs, so that sync would be one more durable
// sync in every run.
#pragma once

namespace ps::sim {

// The name of that VFS over the default VFS as it is now (registered at
// the first call for each default).
const char* ExistingWalVfs();

}  // namespace ps::sim

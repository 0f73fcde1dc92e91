// The stand-in machine kept in a file, so that what one process sets the next
// one reads: its registry, printers with their drivers and per-user DEVMODEs,
// and its broadcast log, in one SQLite database.
//
// Every call through the store's platform interfaces first brings the
// machine up to date with the file (when another process has committed since)
// and every call that changes the machine (a registry write, key creation or
// deletion, a stored DEVMODE, a broadcast) is saved as one SQLite transaction,
// taken under the file's write lock together with that update, so that each
// commit lands whole and commits to different values never undo each other.
// A value is written whole, though: a DEVMODE or a registry value that two
// processes each read and change at once keeps the later commit, as on
// Windows. A store file is created readable by its owner only; a file that
// is not a machine database, or is corrupt, is reported and never written.
//
// The library's default machine (what it sees while no machine is installed)
// is kept this way, in DefaultMachineFile().
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/sim/machine.h"

namespace ps::sim {

// The kept machine's public part (DefaultMachineFile, UseMachineFile,
// MachineStore, DefaultStore, the default printer) is in
// printer_settings_sim.h.

// Where the default printer is kept, as Windows keeps it: the current
// user's key of this path, value "Device", "name,winspool,Ne00:".
inline constexpr const char* kDefaultPrinterKey =
    "Software\\Microsoft\\Windows NT\\CurrentVersion\\Windows";

// ---- Inside the stand-in ----------------------------------------------------
// The default machine, behind the platform accessors while no machine is
// installed: the kept one, or, when its file cannot be used, a machine
// without printers whose registry refuses every access (and the reason is
// written once to standard error).
Machine& DefaultStoreMachine();
platform::Registry& DefaultRegistry();
platform::Spooler& DefaultSpooler();
platform::Broadcast& DefaultBroadcast();
platform::CodePages& DefaultCodePages();

}  // namespace ps::sim

// The platform interfaces the library reaches on the stand-in. Each call goes
// to the machine installed now (or the default one) and, when the stand-in
// itself throws (its containers found no memory, say), fails the way the
// platform does, with ERROR_NOT_ENOUGH_MEMORY, instead: a Win32 call never
// throws, and neither may the stand-in's.
#pragma once

#include "platform/broadcast.h"
#include "platform/code_pages.h"
#include "platform/registry.h"
#include "platform/spooler.h"

namespace ps::sim {

// What the library sees: the calls below, guarded.
platform::Registry& GuardedRegistry();
platform::Spooler& GuardedSpooler();
platform::Broadcast& GuardedBroadcast();
platform::CodePages& GuardedCodePages();

// The interfaces of the machine installed now, else of the default machine.
platform::Registry& InstalledRegistry();
platform::Spooler& InstalledSpooler();
platform::Broadcast& InstalledBroadcast();
platform::CodePages& InstalledCodePages();

}  // namespace ps::sim

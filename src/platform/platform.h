// Where the library reaches the platform. The win32 build answers with the
// real calls; every other build with the stand-in machine installed for the
// process (see sim/machine.h).
#pragma once

#include "platform/broadcast.h"
#include "platform/code_pages.h"
#include "platform/registry.h"
#include "platform/spooler.h"

namespace ps::platform {

Registry& TheRegistry();
Spooler& TheSpooler();
Broadcast& TheBroadcast();
CodePages& TheCodePages();

}  // namespace ps::platform

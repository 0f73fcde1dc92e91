// The stand-in machine's set-up interface is public: printer_settings_sim.h.
// Inside the library and its tests it comes with the platform interfaces the
// machine answers.
#pragma once

#include "platform/broadcast.h"
#include "platform/code_pages.h"
#include "platform/registry.h"
#include "platform/spooler.h"
#include "printer_settings_sim.h"

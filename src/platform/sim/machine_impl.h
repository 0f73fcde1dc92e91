// Inside the stand-in machine: its state, the objects that answer the
// platform interfaces over it, and what lives only while the process runs
// (open handles, call counts).
#pragma once

#include <cstdint>
#include <map>
#include <mutex>

#include "platform/sim/machine.h"
#include "platform/sim/machine_state.h"
#include "platform/sim/sim_broadcast.h"
#include "platform/sim/sim_code_pages.h"
#include "platform/sim/sim_registry.h"
#include "platform/sim/sim_spooler.h"

namespace ps::sim {

class MachineHooks;

struct OpenKey {
  std::uint64_t key = 0;
  std::uint32_t granted = 0;
  View view = View::Default;
};

struct Machine::Impl {
  Impl();

  // One lock for the whole machine: every call through the interfaces holds
  // it, as do the set-up functions.
  mutable std::recursive_mutex mutex;
  MachineState state;
  // Set by a keeper of the machine outside the process (machine_hooks.h).
  MachineHooks* hooks = nullptr;

  SimCodePages codePages;
  SimRegistry registry{*this};
  SimSpooler spooler{*this};
  SimBroadcast broadcast{*this};

  std::map<platform::HKey, OpenKey> openKeys;
  platform::HKey nextKey = 0x1000;
  std::map<platform::PrinterHandle, std::uint64_t> openPrinters;  // handle -> printer id
  platform::PrinterHandle nextPrinter = 0x2000;
  std::map<std::uint64_t, SpoolerCounts> counts;  // printer id -> counts

  PrinterRecord* FindPrinter(std::u16string_view name);
  const PrinterRecord* FindPrinter(std::u16string_view name) const;
  // By a name in the ANSI code page, as the spooler's A calls take it.
  PrinterRecord* FindPrinterByAnsiName(const char* name);
  PrinterRecord* PrinterById(std::uint64_t id);
};

}  // namespace ps::sim

// The stand-in machine's state as plain data: the registry tree, the
// printers with their drivers and per-user DEVMODEs and the broadcast log. The logic (sim_registry,
// sim_spooler, ...) works over it, so that a store can load and save it without knowing the logic.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/sim/machine.h"

namespace ps::sim {

struct ValueRecord {
  std::u16string name;  // as first written
  std::uint32_t type = 0;
  std::vector<std::uint8_t> data;
};

struct KeyRecord {
  std::uint64_t parent = 0;  // 0 for a root
  std::u16string name;       // as created
  // Subkey ids, kept in the order RegEnumKey reports them (case-insensitive).
  std::vector<std::uint64_t> children;
  std::vector<ValueRecord> values;
  // Rights refused to the user on this key alone, and on every key below it
  // (as an inherited ACL would).
  std::uint32_t denied = 0;
  std::uint32_t deniedBelow = 0;
};

struct RegistryState {
  std::map<std::uint64_t, KeyRecord> keys;
  std::uint64_t nextId = 1;
  std::uint64_t currentUser = 0;
  std::uint64_t localMachine = 0;
  // False: the local machine's Software branch has a 32-bit view (kept under
  // Software\Wow6432Node, as Windows keeps it) beside the 64-bit one.
  bool singleView = false;
};

struct PrinterRecord {
  std::uint64_t id = 0;
  std::u16string name;
  // The name upper-cased, made with it: what a lookup by name compares.
  std::u16string folded;
  DriverOptions driver;
  // The driver's default DEVMODE: 156 public bytes and driver.extraSize more.
  std::vector<std::uint8_t> driverDefault;
  // The user's level-9 DEVMODE as the spooler stores it, raw.
  std::optional<std::vector<std::uint8_t>> userDevMode;
};

struct MachineState {
  RegistryState registry;
  std::vector<PrinterRecord> printers;
  std::uint64_t nextPrinterId = 1;
  std::vector<BroadcastMessage> broadcasts;
  // The code pages live with the conversion (SimCodePages), which reads them
  // without the machine's lock.
};

}  // namespace ps::sim

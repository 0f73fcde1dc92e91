// The library's default machine: what it sees while no machine is
// installed. Kept in a file (DefaultMachineFile()) when this build keeps
// machines; a machine whose file cannot be used is one without printers
// whose registry refuses every access.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>

#include <pwd.h>
#include <unistd.h>

#include "platform/sim/persistent_store.h"
#include "platform/sim/store_access.h"

namespace ps::sim {
namespace {

constexpr const char* kFirstPrinter = "Virtual Printer";

std::string Environment(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? std::string(value) : std::string();
}

struct DefaultState {
  std::mutex mutex;
  bool opened = false;
  std::string file;
  std::unique_ptr<MachineStore> store;
  std::string error;
};

DefaultState& Defaults() {
  static DefaultState state;
  return state;
}

// What the library sees when the default machine's file cannot be used: no
// printers, and a registry that refuses every access.
Machine& Unreachable() {
  struct Refusing {
    Machine machine;
    Refusing() {
      machine.DenyAccess(Hive::CurrentUser, View::Default, "", platform::kKeyAllAccess);
      machine.DenyAccess(Hive::LocalMachine, View::View64, "", platform::kKeyAllAccess);
    }
  };
  static Refusing instance;
  return instance.machine;
}

// The default machine of a build that keeps none in files.
Machine& InMemory() {
  struct Default {
    Machine machine;
    Default() { FurnishNewMachine(machine); }
  };
  static Default instance;
  return instance.machine;
}

}  // namespace

void FurnishNewMachine(Machine& machine) {
  machine.AddPrinter(kFirstPrinter);
  SetDefaultPrinterOf(machine, kFirstPrinter);
}

std::string DefaultMachineFile() {
  std::string file = Environment("PRINTER_SETTINGS_MACHINE");
  if (!file.empty()) return file;
  std::string state = Environment("XDG_STATE_HOME");
  // The XDG directories must be absolute; a relative one is ignored.
  if (state.empty() || state.front() != '/') {
    std::string home = Environment("HOME");
    if (home.empty()) {
      if (const passwd* pw = getpwuid(getuid())) home = pw->pw_dir != nullptr ? pw->pw_dir : "";
    }
    state = home + "/.local/state";
  }
  return state + "/printer-settings/machine.db";
}

bool UseMachineFile(const std::string& file) {
  DefaultState& d = Defaults();
  std::lock_guard lock(d.mutex);
  if (d.opened) return false;
  d.file = file;
  return true;
}

MachineStore* DefaultStore(std::string* error) {
  DefaultState& d = Defaults();
  std::lock_guard lock(d.mutex);
  if (!d.opened) {
    d.opened = true;
    d.store = MachineStore::Open(d.file.empty() ? DefaultMachineFile() : d.file, &d.error);
  }
  if (d.store == nullptr && error != nullptr) *error = d.error;
  return d.store.get();
}

Machine& DefaultStoreMachine() {
  std::string error;
  if (MachineStore* store = DefaultStore(&error)) return MachineStoreAccess::MachineOf(*store);
  if (!MachinesAreKept()) return InMemory();
  static std::once_flag told;
  std::call_once(told, [&] {
    std::fprintf(stderr, "printer-settings stand-in machine: %s\n", error.c_str());
  });
  return Unreachable();
}

// The kept machine's own interfaces save what goes through them.
platform::Registry& DefaultRegistry() { return DefaultStoreMachine().Registry(); }
platform::Spooler& DefaultSpooler() { return DefaultStoreMachine().Spooler(); }
platform::Broadcast& DefaultBroadcast() { return DefaultStoreMachine().Broadcast(); }
platform::CodePages& DefaultCodePages() { return DefaultStoreMachine().CodePages(); }

}  // namespace ps::sim

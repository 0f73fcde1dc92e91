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

// PRINTER_SETTINGS_MACHINE when set, else
// $XDG_STATE_HOME/printer-settings/machine.db, else
// ~/.local/state/printer-settings/machine.db.
PS_SIM_API std::string DefaultMachineFile();

// Keeps the default machine in file instead. Only before the default
// machine is first used: false afterwards.
PS_SIM_API bool UseMachineFile(const std::string& file);

class PS_SIM_API MachineStore {
 public:
  // Opens the machine kept in file, creating it, with one printer "Virtual
  // Printer" made the default, when the file does not exist. Null, with the
  // reason in *error, when the file cannot be used.
  static std::unique_ptr<MachineStore> Open(const std::string& file, std::string* error);
  ~MachineStore();
  MachineStore(const MachineStore&) = delete;
  MachineStore& operator=(const MachineStore&) = delete;

  const std::string& File() const;

  // The platform interfaces over the kept machine.
  platform::Registry& Registry();
  platform::Spooler& Spooler();
  platform::Broadcast& Broadcast();
  platform::CodePages& CodePages();

  // Runs change on the machine, brought up to date, and saves what it
  // changed, as one transaction. False, with nothing saved and the machine
  // as the file has it, when the store fails.
  bool Update(const std::function<void(Machine&)>& change, std::string* error);
  // Runs read on the machine, brought up to date.
  bool Read(const std::function<void(const Machine&)>& read, std::string* error);

  // The most recent failure of the file since it was opened, or empty.
  std::string LastFailure() const;

  struct Impl;

 private:
  friend struct MachineStoreAccess;
  explicit MachineStore(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

// The store of the default machine, opened at the first call. Null, with the
// reason in *error, when its file cannot be used.
PS_SIM_API MachineStore* DefaultStore(std::string* error);

// The default printer, as Windows keeps it: the current user's
// Software\Microsoft\Windows NT\CurrentVersion\Windows "Device" value,
// "name,winspool,Ne00:". Empty when it is not set or names no printer.
PS_SIM_API std::string DefaultPrinterOf(const Machine& machine);
PS_SIM_API void SetDefaultPrinterOf(Machine& machine, const std::string& printer);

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

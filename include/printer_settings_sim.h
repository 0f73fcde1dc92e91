// printer-settings' stand-in Windows machine, for the tests of a host
// program on Linux (and every build that is not for Windows): an in-process
// registry, print spooler with a stand-in virtual-printer driver, message
// broadcast and code-page conversion, behaving as the Win32 calls the
// library makes.
//
// A test makes a fresh machine and installs it for the library:
//
//   ps::sim::Machine m;
//   m.AddPrinter("My Printer");
//   ps::sim::ScopedInstall install(m);
//   ... call the library, then inspect m ...
//
// While no machine is installed the library sees a process-wide default
// machine kept in a file (PRINTER_SETTINGS_MACHINE, else
// $XDG_STATE_HOME/printer-settings/machine.db), which starts with one
// printer, "Virtual Printer".
//
// Text in this set-up interface (printer names, registry paths and names) is
// UTF-8, whatever code pages the machine uses. Registry paths are relative to
// the root, "Software\\Example"; a View applies to the local machine's
// Software branch only (the current user has one view).
//
// The header is self-contained; the library exports what it declares.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#define PS_SIM_API __attribute__((visibility("default")))

// The library's own interfaces to the platform, which the machine answers.
namespace ps::platform {
class Registry;
class Spooler;
class Broadcast;
class CodePages;
}  // namespace ps::platform

namespace ps::sim {

enum class Hive { CurrentUser, LocalMachine };
// Default: the 32-bit view a 32-bit program sees. View64: what
// KEY_WOW64_64KEY selects. The same on a single-view machine.
enum class View { Default, View64 };

struct RegValue {
  std::uint32_t type = 0;
  std::vector<std::uint8_t> bytes;
  bool operator==(const RegValue&) const = default;
};

// How a printer's stand-in driver behaves.
struct DriverOptions {
  // dmDriverExtra of the driver's DEVMODE.
  std::uint16_t extraSize = 3344;
  // Where the private record's "www" marker lies in the driver-extra area.
  // The record is cut short when it does not fit the area.
  std::size_t recordOffset = 64;
  // False: the area holds no private record and no marker anywhere.
  bool privateRecord = true;
  // DocumentPropertiesA with DM_IN_BUFFER refuses every DEVMODE.
  bool refuseMerge = false;
  // SetPrinterA fails (last error 5).
  bool failSetPrinter = false;
  // OpenPrinterA fails (last error 5).
  bool refuseOpen = false;
  // Non-zero: the driver's merge lowers dmPrintQuality and dmYResolution
  // above this many dpi to it, as a driver of a lower top resolution does.
  // Kept while the process runs only.
  std::int16_t maxResolution = 0;
};

// Size of the private record from its marker.
inline constexpr std::size_t kPrivateRecordSize = 3273;

// Calls the spooler and the driver answered, per printer.
struct SpoolerCounts {
  int openPrinter = 0;    // successful OpenPrinterA
  int getPrinter = 0;     // GetPrinterA calls, size queries included
  int setPrinter = 0;     // SetPrinterA calls
  int stored = 0;         // SetPrinterA calls that stored a DEVMODE
  int sizeQueries = 0;    // DocumentPropertiesA mode 0
  int outCalls = 0;       // DocumentPropertiesA DM_OUT_BUFFER without DM_IN_BUFFER
  int mergeCalls = 0;     // DocumentPropertiesA with DM_IN_BUFFER
  int mergesRefused = 0;  // of those, refused
  bool operator==(const SpoolerCounts&) const = default;
};

// One SendMessageTimeoutA call.
struct BroadcastMessage {
  std::uintptr_t window = 0;
  std::uint32_t message = 0;
  std::uintptr_t wParam = 0;
  std::string text;  // the narrow text lParam pointed to (raw bytes), or empty
  std::uint32_t flags = 0;
  std::uint32_t timeoutMs = 0;
};

class PS_SIM_API Machine {
 public:
  // Two registry views, UTF-8 as both code pages, no printers.
  Machine();
  ~Machine();
  Machine(const Machine&) = delete;
  Machine& operator=(const Machine&) = delete;

  // The platform interfaces this machine answers; the library's own, of no
  // use to a host.
  platform::Registry& Registry();
  platform::Spooler& Spooler();
  platform::Broadcast& Broadcast();
  platform::CodePages& CodePages();

  // ---- Printers ----
  // Adds a printer (names compare case-insensitively); false if it exists.
  bool AddPrinter(const std::string& name, const DriverOptions& driver = {});
  bool RemovePrinter(const std::string& name);
  bool HasPrinter(const std::string& name) const;
  std::vector<std::string> Printers() const;
  // The driver's options; changing them rebuilds the driver's default
  // DEVMODE when the area layout changes, and keeps the user's DEVMODE.
  std::optional<DriverOptions> Driver(const std::string& printer) const;
  void SetDriver(const std::string& printer, const DriverOptions& driver);

  // The driver's own default DEVMODE (156 + extraSize bytes).
  std::vector<std::uint8_t> DriverDefault(const std::string& printer) const;
  // Replaces it; it should keep dmSize 156 and dmDriverExtra == extraSize.
  void SetDriverDefault(const std::string& printer, const std::vector<std::uint8_t>& devMode);
  // The user's level-9 DEVMODE, exactly as stored, or nothing.
  std::optional<std::vector<std::uint8_t>> UserDevMode(const std::string& printer) const;
  // Stores raw bytes as the user's DEVMODE; malformed bytes are kept as given.
  void SetUserDevMode(const std::string& printer, const std::vector<std::uint8_t>& devMode);
  void ClearUserDevMode(const std::string& printer);
  // What DocumentPropertiesA(DM_OUT_BUFFER) hands out now (not counted).
  std::vector<std::uint8_t> CurrentDevMode(const std::string& printer) const;

  SpoolerCounts Counts(const std::string& printer) const;
  void ResetCounts();
  // Printer handles open now.
  int OpenPrinterCount() const;

  // ---- Registry ----
  void SetSingleRegistryView(bool single);
  bool SingleRegistryView() const;
  // Creates the key and the keys above it.
  void CreateKey(Hive hive, View view, const std::string& path);
  bool KeyExists(Hive hive, View view, const std::string& path) const;
  // Removes the key and everything below it; a missing key is no error.
  void DeleteTree(Hive hive, View view, const std::string& path);
  // Subkey names in the order RegEnumKey reports them.
  std::vector<std::string> SubKeys(Hive hive, View view, const std::string& path) const;
  // Writes a value, creating its key; an empty name is the key's default value.
  void WriteValue(Hive hive, View view, const std::string& path, const std::string& name,
                  const RegValue& value);
  std::optional<RegValue> ReadValue(Hive hive, View view, const std::string& path,
                                    const std::string& name) const;
  bool DeleteValue(Hive hive, View view, const std::string& path, const std::string& name);
  // Convenience: REG_DWORD, and REG_SZ stored as UTF-16 with its terminator.
  void WriteDword(Hive hive, View view, const std::string& path, const std::string& name,
                  std::uint32_t value);
  void WriteString(Hive hive, View view, const std::string& path, const std::string& name,
                   const std::string& text);

  // Refuses rights (KEY_SET_VALUE, DELETE, ...) to the user on a key, creating
  // it when missing: opens asking for them fail with 5, and so do operations
  // that need them (creating a subkey needs KEY_CREATE_SUB_KEY on the parent,
  // deleting a key needs DELETE on it). With subkeys true the refusal also
  // covers every key below, present and future, as an inherited ACL does.
  void DenyAccess(Hive hive, View view, const std::string& path, std::uint32_t rights,
                  bool subkeys = true);
  void RestoreAccess(Hive hive, View view, const std::string& path);
  // Registry handles open now (the predefined roots are not counted).
  int OpenKeyCount() const;

  // ---- Code pages ----
  // 1252, 437, 936, 65001 and whatever else glibc's iconv knows as CP<n>.
  void SetCodePages(std::uint32_t ansi, std::uint32_t oem);
  std::uint32_t AnsiCodePage() const;
  std::uint32_t OemCodePage() const;

  // ---- Broadcast ----
  std::vector<BroadcastMessage> Broadcasts() const;
  // WM_DEVMODECHANGE messages whose text names the printer (case-insensitive).
  int DevModeChangeCount(const std::string& printer) const;
  void ClearBroadcasts();

  struct Impl;

 private:
  friend struct MachineStoreAccess;  // keeps the default machine in a file
  std::unique_ptr<Impl> impl_;
};

// Installs a machine for the library until destroyed; restores the one
// installed before it. Installs nest, innermost wins.
class PS_SIM_API ScopedInstall {
 public:
  explicit ScopedInstall(Machine& machine);
  ~ScopedInstall();
  ScopedInstall(const ScopedInstall&) = delete;
  ScopedInstall& operator=(const ScopedInstall&) = delete;

 private:
  Machine* previous_;
};

// The machine the library sees now: the installed one, else the default.
PS_SIM_API Machine& CurrentMachine();
// The process-wide default machine, kept in a file (MachineStore below);
// changes made through its set-up interface are saved only with the next
// change that goes through the platform interfaces or MachineStore::Update.
PS_SIM_API Machine& DefaultMachine();

// The thread's last error, shared by the spooler and the code pages.
PS_SIM_API std::uint32_t LastError();
PS_SIM_API void SetLastError(std::uint32_t error);

// The driver's default DEVMODE for a printer name (ANSI bytes of the device
// name) and options; what AddPrinter gives the driver.
PS_SIM_API std::vector<std::uint8_t> BuildDriverDefault(const std::string& deviceName,
                                                        const DriverOptions& driver);

// ---- The machine kept in a file ---------------------------------------------
// What one process sets the next one reads: the machine's registry,
// printers and broadcast log in one SQLite database, each change saved as
// one transaction. The library's default machine is kept this way.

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

}  // namespace ps::sim

// What the tool needs from the machine beyond the library's class: the list
// of printers and the default one, text conversion between the
// tool's UTF-8 and the library's code pages, and, over the stand-in machine,
// managing that machine. host_sim.cpp answers over the stand-in machine,
// host_win32.cpp over the real spooler and registry.
#pragma once

#include <cstddef>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace pstool::host {

// Prepares the machine for the library. machinePath names the stand-in
// machine's file (empty: its default place); on Windows it must be empty.
// Throws Failure (kExitStore, kExitUsage) when that cannot be done.
void Open(const std::string& machinePath);

// For commands over DEVMODE bytes alone (instead of Open): no machine is
// opened or made. Over the stand-in, text converts with its code pages as a
// new machine has them.
void WithoutMachine();

// After a value was not stored: why, when the machine's store failed (it
// then throws Failure with kExitStore); otherwise returns.
void CheckStore();

std::vector<std::string> Printers();
// Empty when the machine has no default printer.
std::string DefaultPrinter();

// The code page a getter's text comes back from the library in.
enum class GetterCodePage { Oem, Ansi };
// UTF-8 to the text a setter takes; nothing when it cannot be represented.
std::optional<std::string> ToLibrary(const std::string& utf8);
// A getter's text to UTF-8.
std::string FromLibrary(const char* text, GetterCodePage codePage);
// What a getter gives back for a text a setter took (code pages may differ).
std::string RoundTrip(const std::string& utf8, GetterCodePage codePage);
// The most bytes one UTF-16 unit takes in the code page texts are read back
// in.
std::size_t MostBytesPerUnit();
// A command-line argument to UTF-8.
std::string FromArgument(const char* argument);

bool StandardOutputIsTerminal();
// Standard input and output pass bytes unchanged from now on (Windows would
// turn line ends over otherwise).
void BinaryStandardInput();
void BinaryStandardOutput();

// Creates path as a new file for writing: never one that exists, nor through
// a link. With ownerOnly, only its owner may read it from the moment it
// exists (where the system keeps such rights), so that no other user can
// open it before a secret is written. Null, with errno set, when it cannot.
std::FILE* CreateNewFile(const std::string& path, bool ownerOnly);

// Reads one line from standard input; without echo when it is a terminal,
// after showing prompt there. Nothing at end of input.
std::optional<std::string> ReadSecretLine(const std::string& prompt);

// ---- Managing the stand-in machine -----------------------------------------
// Each throws Failure(kExitUsage) on Windows, where the machine is real.

struct MachineInfo {
  std::string path;
  std::vector<std::string> printers;
  std::string defaultPrinter;
  bool singleView = false;
};
MachineInfo Info();
// How an added printer's stand-in driver behaves, for experiments.
struct DriverQuirks {
  bool noPrivateRecord = false;  // its DEVMODE holds no private settings record
  bool refuseMerge = false;      // it refuses every changed DEVMODE
};
void AddPrinter(const std::string& name, const DriverQuirks& quirks);
void RemovePrinter(const std::string& name);
void SetDefaultPrinter(const std::string& name);
void SetSingleView(bool single);

struct LoggedBroadcast {
  unsigned message = 0;
  std::string text;
};
std::vector<LoggedBroadcast> Broadcasts();
void ClearBroadcasts();

}  // namespace pstool::host

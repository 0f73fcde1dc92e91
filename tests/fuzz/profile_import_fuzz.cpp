// Fuzz target: a profile file through the tool's import, over the stand-in's
// default machine (kept in a scratch file), its printer made fresh before
// every input.
//
// Checked beyond "no crash": import never ends in an internal error (an
// exception it did not expect), and a profile it refuses as malformed
// (status 2, "nothing is changed") leaves the printer's DEVMODE and
// registry branch as they were.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/sim/machine.h"
#include "platform/sim/persistent_store.h"

// The tool's main, compiled under this name for the target.
int PrinterSettingsToolMain(int argc, char** argv);

namespace {

using ps::sim::Hive;
using ps::sim::Machine;
using ps::sim::View;

constexpr const char* kPrinter = "Virtual Printer";

[[noreturn]] void Fail(const std::string& what) {
  std::fprintf(stderr, "profile_import_fuzz: %s\n", what.c_str());
  std::abort();
}

// A scratch directory for the machine file and the profile, removed at exit.
struct ScratchDirectory {
  std::string path;
  ScratchDirectory() {
    char pattern[] = "/tmp/ps-import-fuzz-XXXXXX";
    if (mkdtemp(pattern) == nullptr) Fail("no scratch directory");
    path = pattern;
  }
  ~ScratchDirectory() {
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
  }
};

const std::string& Scratch() {
  static const ScratchDirectory dir;
  return dir.path;
}

ps::sim::MachineStore& Store() {
  std::string error;
  ps::sim::MachineStore* store = ps::sim::DefaultStore(&error);
  if (store == nullptr) Fail("no machine: " + error);
  return *store;
}

// What a refused import must leave as it was.
struct PrinterState {
  std::optional<std::vector<std::uint8_t>> devMode;
  std::vector<std::string> userKeys, machineKeys;
  bool operator==(const PrinterState&) const = default;
};

PrinterState StateOf(const Machine& m) {
  const std::string branch = std::string("Software\\") + kPrinter;
  return {m.UserDevMode(kPrinter), m.SubKeys(Hive::CurrentUser, View::Default, branch),
          m.SubKeys(Hive::LocalMachine, View::View64, branch)};
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  setenv("PRINTER_SETTINGS_MACHINE", (Scratch() + "/machine.db").c_str(), 1);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool initialised = (LLVMFuzzerInitialize(nullptr, nullptr), true);
  (void)initialised;
  std::string error;
  const bool reset = Store().Update(
      [](Machine& m) {
        m.RemovePrinter(kPrinter);
        for (View v : {View::Default, View::View64})
          m.DeleteTree(Hive::LocalMachine, v, std::string("Software\\") + kPrinter);
        m.DeleteTree(Hive::CurrentUser, View::Default, std::string("Software\\") + kPrinter);
        m.AddPrinter(kPrinter);
        ps::sim::SetDefaultPrinterOf(m, kPrinter);
      },
      &error);
  if (!reset) Fail("the machine cannot be made fresh: " + error);
  PrinterState before;
  Store().Read([&](const Machine& m) { before = StateOf(m); }, &error);

  const std::string file = Scratch() + "/profile.json";
  {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  std::string args[] = {"printer-settings", "import", file};
  char* argv[] = {args[0].data(), args[1].data(), args[2].data(), nullptr};

  // The tool's own output is of no interest here.
  std::ostringstream sink;
  std::streambuf* out = std::cout.rdbuf(sink.rdbuf());
  std::streambuf* err = std::cerr.rdbuf(sink.rdbuf());
  const int status = PrinterSettingsToolMain(3, argv);
  std::cout.rdbuf(out);
  std::cerr.rdbuf(err);

  if (status == 1) Fail("internal error: " + sink.str());
  if (status == 2) {
    PrinterState after;
    Store().Read([&](const Machine& m) { after = StateOf(m); }, &error);
    if (!(after == before)) Fail("a refused profile changed the printer: " + sink.str());
  }
  return 0;
}

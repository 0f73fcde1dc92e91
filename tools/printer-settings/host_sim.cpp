// The tool's host over the stand-in machine, kept in its file.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>

#include <fcntl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include "control_characters.h"
#include "exit_status.h"
#include "host.h"
#include "messages.h"
#include "printer_settings_sim.h"
#include "values.h"

namespace pstool::host {
namespace {

using ps::sim::Machine;

ps::sim::MachineStore& Store() {
  std::string error;
  ps::sim::MachineStore* store = ps::sim::DefaultStore(&error);
  if (store == nullptr) throw Failure(kExitStore, "machine " + error);
  return *store;
}

// Runs read over the machine and throws when the store reports failure. Callers copy what they
// need into variables captured by reference, so nothing they return points into the machine.
void Read(const std::function<void(const Machine&)>& read) {
  std::string error;
  if (!Store().Read(read, &error)) throw Failure(kExitStore, "machine " + error);
}

// Changes the machine through change. A false result from the store means the store failed, not
// that a name was wrong, so callers carry that outcome out in a flag and throw once the update is
// over.
void Update(const std::function<void(Machine&)>& change) {
  std::string error;
  if (!Store().Update(change, &error)) throw Failure(kExitStore, "machine " + error);
}

// Gives name back when a listed printer matches it exactly, else an empty string. RemovePrinter
// thus does not count a default that names no listed printer.
std::string PrinterOr(const Machine& m, const std::string& name) {
  for (const auto& p : m.Printers()) {
    if (p == name) return p;
  }
  return {};
}

}  // namespace

// The file must be chosen before the first Store() call, and whether it exists must be looked up
// before that call too, since opening the store may make it.
void Open(const std::string& machinePath) {
  if (!machinePath.empty() && !ps::sim::UseMachineFile(machinePath)) {
    throw Failure(kExitInternal, "the machine was opened before --machine was seen");
  }
  // A mistyped --machine would otherwise start a new machine silently.
  const std::string file = machinePath.empty() ? ps::sim::DefaultMachineFile() : machinePath;
  struct stat st {};
  // Errors other than a missing file or folder, such as denied access, count as existing: the file
  // is then not announced as new, and opening the store reports the trouble.
  const bool existed = stat(file.c_str(), &st) == 0 || (errno != ENOENT && errno != ENOTDIR);
  // Only the default place is made with its folders; a file named by the
  // user is made only in a folder that is there, so that a mistyped path
  // is refused rather than made.
  const char* fromEnvironment = std::getenv("PRINTER_SETTINGS_MACHINE");
  // A variable that is set but empty names nothing, so the default place still applies.
  const bool named = !machinePath.empty() || (fromEnvironment != nullptr && *fromEnvironment);
  if (!existed && named) {
    std::string folder = std::filesystem::path(file).parent_path().string();
    // A bare name such as m.db has no parent path; its folder is the current one.
    if (folder.empty()) folder = ".";
    struct stat dir {};
    if (stat(folder.c_str(), &dir) != 0 || !S_ISDIR(dir.st_mode)) {
      throw Failure(kExitStore,
                    "machine file " + file + " not made: there is no folder " + folder +
                        " (check " +
                        (machinePath.empty() ? "PRINTER_SETTINGS_MACHINE" : "--machine") +
                        ", or create the folder)");
    }
  }
  Store();
  if (!existed) {
    Warn("created the machine file " + Store().File() + ", with one printer, 'Virtual Printer'");
  }
}

// Throws the store's last failure, if it has one; an empty text means there was none.
void CheckStore() {
  const std::string failure = Store().LastFailure();
  if (!failure.empty()) throw Failure(kExitStore, "machine " + failure);
}

std::vector<std::string> Printers() {
  std::vector<std::string> printers;
  Read([&](const Machine& m) { printers = m.Printers(); });
  return printers;
}

std::string DefaultPrinter() {
  std::string name;
  Read([&](const Machine& m) {
    // Info() gives the stored default without this fallback, so it can be empty there while a
    // printer is named here.
    name = ps::sim::DefaultPrinterOf(m);
    // Without one set, the first printer, as a convenience.
    if (name.empty() && !m.Printers().empty()) name = m.Printers().front();
  });
  return name;
}

// The stand-in machine's code pages are UTF-8 both ways.
std::optional<std::string> ToLibrary(const std::string& utf8) { return utf8; }
std::string FromLibrary(const char* text, GetterCodePage) { return text != nullptr ? text : ""; }
std::string RoundTrip(const std::string& utf8, GetterCodePage) { return utf8; }
std::string FromArgument(const char* argument) { return argument; }
// In UTF-8 a UTF-16 unit outside a surrogate pair takes at most three bytes; a pair takes four,
// which is two a unit.
std::size_t MostBytesPerUnit() { return 3; }

bool StandardOutputIsTerminal() { return isatty(STDOUT_FILENO) != 0; }

std::FILE* CreateNewFile(const std::string& path, bool ownerOnly) {
  // The process's umask still narrows 0666; the owner-only mode is set at creation, so there is no
  // moment with wider rights.
  const mode_t mode = ownerOnly ? S_IRUSR | S_IWUSR : 0666;
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
  if (fd < 0) return nullptr;
  std::FILE* file = fdopen(fd, "wb");
  if (file == nullptr) {
    // close may change errno, and the caller is to see why fdopen failed.
    const int error = errno;
    close(fd);
    errno = error;
  }
  return file;
}

void WithoutMachine() {
  // Both are static to outlast this call. The machine is declared first, so at exit it is
  // destroyed after the installation that refers to it.
  static ps::sim::Machine machine;
  static ps::sim::ScopedInstall install(machine);
}

// POSIX streams pass bytes as they are.
void BinaryStandardInput() {}
void BinaryStandardOutput() {}

std::optional<std::string> ReadSecretLine(const std::string& prompt) {
  termios saved{};
  // Echo is turned off only when the current terminal settings could be read, since they are put
  // back afterwards.
  const bool terminal = isatty(STDIN_FILENO) && tcgetattr(STDIN_FILENO, &saved) == 0;
  if (terminal) {
    std::cerr << prompt << std::flush;
    termios quiet = saved;
    quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
  }
  std::string line;
  const bool read = static_cast<bool>(std::getline(std::cin, line));
  if (terminal) {
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
    // The user's Enter was not echoed, so the line is ended here.
    std::cerr << "\n";
  }
  // An empty line that was read gives an empty string; nothing is returned just when input ended
  // before any character.
  if (!read && line.empty()) return std::nullopt;
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

MachineInfo Info() {
  MachineInfo info;
  info.path = Store().File();
  Read([&](const Machine& m) {
    info.printers = m.Printers();
    info.defaultPrinter = ps::sim::DefaultPrinterOf(m);
    info.singleView = m.SingleRegistryView();
  });
  return info;
}

void AddPrinter(const std::string& name, const DriverQuirks& quirks) {
  // A name that is not UTF-8 would be changed on its way into JSON, and one
  // with a control character would break the listings.
  if (name.empty() || name.size() > 220 || name.find_first_of("\\,") != std::string::npos ||
      Utf16Units(name) < 0 || HasControlCharacter(name)) {
    throw Failure(kExitUsage, "printer name " + Quoted(name) +
                                  " is not accepted; accepted: 1 to 220 bytes of UTF-8 without \\, "
                                  "a comma or control characters");
  }
  bool added = false;
  ps::sim::DriverOptions driver;
  // The quirk says the record is missing, the driver option that it is there, hence the negation.
  driver.privateRecord = !quirks.noPrivateRecord;
  driver.refuseMerge = quirks.refuseMerge;
  Update([&](Machine& m) { added = m.AddPrinter(name, driver); });
  if (!added) throw Failure(kExitUsage, "the machine already has a printer named " + Quoted(name));
}

void RemovePrinter(const std::string& name) {
  bool removed = false;
  Update([&](Machine& m) {
    // Must be worked out before the removal, after which the printer is no longer listed.
    const bool wasDefault =
        !ps::sim::DefaultPrinterOf(m).empty() && PrinterOr(m, ps::sim::DefaultPrinterOf(m)) == name;
    removed = m.RemovePrinter(name);
    if (removed && wasDefault) {
      const auto left = m.Printers();
      // The first remaining printer takes over as default; with none left, the default becomes
      // empty.
      ps::sim::SetDefaultPrinterOf(m, left.empty() ? std::string() : left.front());
    }
  });
  if (!removed) throw Failure(kExitNoPrinter, "printer " + Quoted(name) + " not found");
}

void SetDefaultPrinter(const std::string& name) {
  bool found = false;
  Update([&](Machine& m) {
    // Looked up inside the update, so the check and the change see the same machine; an unknown
    // name leaves the default as it was.
    found = m.HasPrinter(name);
    if (found) ps::sim::SetDefaultPrinterOf(m, name);
  });
  if (!found) throw Failure(kExitNoPrinter, "printer " + Quoted(name) + " not found");
}

void SetSingleView(bool single) {
  Update([&](Machine& m) { m.SetSingleRegistryView(single); });
}

std::vector<LoggedBroadcast> Broadcasts() {
  std::vector<LoggedBroadcast> out;
  Read([&](const Machine& m) {
    for (const auto& b : m.Broadcasts()) out.push_back({b.message, b.text});
  });
  return out;
}

void ClearBroadcasts() {
  Update([](Machine& m) { m.ClearBroadcasts(); });
}

}  // namespace pstool::host

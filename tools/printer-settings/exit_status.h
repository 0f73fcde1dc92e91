// The tool's exit statuses, one per class of failure; --help lists them.
#pragma once

#include <stdexcept>
#include <string>

namespace pstool {

enum ExitStatus : int {
  kExitOk = 0,
  kExitInternal = 1,   // an unexpected failure of the tool, or standard output lost
  kExitUsage = 2,      // bad command line, unknown setting, bad value, bad profile
  kExitNoPrinter = 3,  // the printer does not exist or cannot be opened
  kExitNotStored = 4,  // the printer did not keep what was asked
  kExitStore = 5,      // the machine's store cannot be read or written
  kExitFile = 6,       // a profile file (or export's standard output) cannot be read or written
  kExitNotHeld = 7,    // the printer does not hold a setting asked for
};

// What the help text says about them.
inline constexpr const char* kExitStatusHelp =
    "Exit status:\n"
    "  0  success\n"
    "  1  internal error of the tool, or standard output cannot be written\n"
    "  2  usage: unknown command, option or setting, a value of the wrong type\n"
    "     or out of range, a malformed profile (nothing is changed)\n"
    "  3  the printer does not exist or cannot be opened (nothing is changed)\n"
    "  4  a value was not stored: the printer kept something else, or nothing\n"
    "     (one line each). The DEVMODE values of a set are one commit, and its\n"
    "     header, footer and force-excel-page values a second one after it: when\n"
    "     a DEVMODE value is not stored, none of them is; when the second commit\n"
    "     fails, the DEVMODE values stay stored. An import stores what took\n"
    "  5  the machine's store cannot be read or written (the commit that failed\n"
    "     stored nothing; the DEVMODE commit made before the registry's stays)\n"
    "  6  a profile file cannot be read or written (for export to standard\n"
    "     output: standard output cannot be written)\n"
    "  7  the printer does not hold a setting that get asked for (its DEVMODE\n"
    "     has no private record); the settings it holds are shown. encode of\n"
    "     such a setting in DEVMODE bytes without the record writes nothing\n";

// A failure that ends the command: one line for standard error and its status.
class Failure : public std::runtime_error {
 public:
  Failure(ExitStatus status, const std::string& message)
      : std::runtime_error(message), status_(status) {}
  ExitStatus status() const { return status_; }

 private:
  ExitStatus status_;
};

}  // namespace pstool

// The table of the tool's commands.
#include "commands.h"

namespace pstool {
namespace {

// The rows are reached through Commands() in the order written here. A row that ends after its
// set-up function leaves the last two members to the defaults in Command. Aggregate initialization
// goes by position, so a row that must set the fifth member also has to write the fourth. That is
// why decode and version spell out false for hidden.
constexpr Command kCommands[] = {
    {"printers", "list the printers of the machine (* marks the default)", SetUpPrinters},
    {"show", "show every setting of the printer, grouped", SetUpShow},
    {"get", "show settings: the value alone for one, NAME=VALUE for several", SetUpGet},
    {"set", "change settings, each read back and shown as stored", SetUpSet},
    {"papers", "the printer's paper catalogue (default: list)", SetUpPapers},
    {"header", "show the page header, or change the fields given", SetUpHeader},
    {"footer", "show the page footer, or change the fields given", SetUpFooter},
    {"export", "write every setting of the printer as a JSON profile", SetUpExport},
    {"import", "apply a profile, listing what did not take", SetUpImport},
    {"reset", "put the DEVMODE settings back to the printer's defaults", SetUpReset},
    // name, summary, set-up, hidden, needs the machine
    {"decode", "print the settings of DEVMODE bytes (raw, hex text or a .reg export)", SetUpDecode,
     false, false},
    {"encode", "change settings in DEVMODE bytes and write the bytes out", SetUpEncode, false,
     false},
    {"machine", "manage the stand-in machine (Linux): printers and registry views", SetUpMachine},
    // name, summary, set-up, hidden, needs the machine
    {"version", "show the tool's version", SetUpVersion, false, false},
    {"help", "show the tool's help, or a command's", SetUpHelp, false, false},
    {"__complete", "candidates for the word being completed in a shell", SetUpComplete, true,
     false},
    {"__man", "write the manual page", SetUpManualPage, true, false},
};

}  // namespace

// The span refers to kCommands itself and copies nothing; the array has static storage, so the
// span and the references taken from it stay valid until the program ends.
std::span<const Command> Commands() { return kCommands; }

}  // namespace pstool

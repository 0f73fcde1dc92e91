// The machine's printers and the current user's default one, as the spooler
// lists them: names in the ANSI code page, as the narrow calls take them.
#pragma once

#include <string>
#include <vector>

namespace ps::platform {

// The local printers and the connections, in the spooler's order. False when
// the spooler could not list them (*names is then empty).
bool ListPrinterNames(std::vector<std::string>* names);

enum class DefaultPrinter {
  Found,   // *name holds it
  None,    // the user has no default printer
  Failed,  // the spooler could not say
};
DefaultPrinter DefaultPrinterName(std::string* name);

}  // namespace ps::platform

// What every function of the C interface shares: the handle, the guard that
// keeps exceptions inside, and the accesses to the stores with their
// failures as status codes.
#pragma once

#include <cstddef>
#include <new>
#include <optional>
#include <string>

#include "capi/call_message.h"
#include "devmode/devmode_access.h"
#include "papers/paper_catalogue.h"
#include "printer_settings_c.h"

// A handle holds the printer's name in the ANSI code page, as the spooler's
// narrow calls and the members take it, and nothing else.
struct ps_printer {
  char name[ps::DevModeAccess::kNameCapacity];
};

namespace ps::capi {

// Runs the body of a call and turns an exception into a status: only
// allocation throws in the library. The thread's message starts empty, and
// a refusal no check described names subject (a setting, paper or printer;
// null for none) with the status's sentence.
template <typename Body>
int Guarded(Body body, const char* subject = nullptr) noexcept {
  ClearMessage();
  int status = PS_E_NO_MEMORY;
  try {
    status = body();
  } catch (...) {
  }
  ExplainUnlessSaid(status, subject);
  return status;
}

// The status for an access that holds no DEVMODE: the printer is gone, or
// its DEVMODE cannot be had.
int EmptyAccessStatus(const ps_printer& printer);

// The current user's default printer in the ANSI code page:
// PS_E_NO_SUCH_PRINTER when there is none, PS_E_STORE_UNREACHABLE when the
// spooler could not say.
int DefaultPrinterAnsi(std::string* ansi);

// The printer's paper catalogue; PS_E_STORE_UNREACHABLE when its name can be
// no registry key, PS_E_NO_MEMORY when it could not be built.
int Catalogue(const ps_printer& printer, papers::PaperCatalogue* catalogue);

}  // namespace ps::capi

// What every function of the C interface shares: the handle, the guard that
// keeps exceptions inside, and the accesses to the stores with their
// failures as status codes.
#pragma once

#include <cstddef>
#include <new>
#include <optional>
#include <string>

#include "devmode/devmode_access.h"
#include "papers/paper_catalogue.h"
#include "printer_settings_c.h"

// A handle holds the printer's name in the ANSI code page, as the spooler's
// narrow calls and the members take it, and nothing else.
struct ps_printer {
  char name[ps::DevModeAccess::kNameCapacity];
};

namespace ps::capi {

// Runs the body and turns an exception into a status: only allocation
// throws in the library.
template <typename Body>
int Guarded(Body body) noexcept {
  try {
    return body();
  } catch (...) {
    return PS_E_NO_MEMORY;
  }
}

// The status for an access that holds no DEVMODE: the printer is gone, or
// its DEVMODE cannot be had.
int EmptyAccessStatus(const ps_printer& printer);

// The printer's paper catalogue; PS_E_STORE_UNREACHABLE when its name can be
// no registry key, PS_E_NO_MEMORY when it could not be built.
int Catalogue(const ps_printer& printer, papers::PaperCatalogue* catalogue);

}  // namespace ps::capi

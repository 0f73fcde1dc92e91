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
#include "schema/devmode_values.h"
#include "schema/schema.h"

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
  } catch (const std::bad_alloc&) {
    return PS_E_NO_MEMORY;
  } catch (...) {
    return PS_E_NO_MEMORY;
  }
}

// The status for an access that holds no DEVMODE: the printer is gone, or
// its DEVMODE cannot be had.
int EmptyAccessStatus(const ps_printer& printer);

// The view of an access's DEVMODE; the access must hold one.
schema::DevModeView ViewOf(DevModeAccess& access);

// The printer's paper catalogue; PS_E_STORE_UNREACHABLE when its name can be
// no registry key, PS_E_NO_MEMORY when it could not be built.
int Catalogue(const ps_printer& printer, papers::PaperCatalogue* catalogue);

// ---- Settings by name, shared by the printer's calls, edits and snapshots ----

// The call's kind, checked against the entry's type.
enum class Call { Int, Bool, Text };
bool Suits(const schema::Entry& e, Call call);
// A value a setter may store: PS_E_READ_ONLY or PS_E_OUT_OF_RANGE otherwise;
// a boolean call's value becomes 0 or 1.
int CheckNumber(const schema::Entry& e, Call call, int* value);
// A DEVMODE-kept number, page size and sides included.
int ReadViewNumber(const schema::DevModeView& view, const schema::Entry& e, int* value);
// A text of the private record, as UTF-8.
int ReadViewText(const schema::DevModeView& view, const schema::Entry& e, std::string* text);
// The number of an enumeration's name; PS_E_OUT_OF_RANGE when it has none.
int EnumerationValue(const schema::Entry& e, const char* name, int* value);
// An enumeration's name, or its number in decimal when it has none.
std::string EnumerationName(const schema::Entry& e, int value);
// A paper's name, or its id in decimal when the catalogue lacks it.
int PaperName(const ps_printer& printer, int id, std::string* text);

}  // namespace ps::capi

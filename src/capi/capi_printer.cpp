// The C interface's handles, status texts and schema.
#include <cstring>
#include <iterator>
#include <string>

#include "capi/capi_support.h"
#include "capi/utf8_text.h"
#include "papers/paper_names.h"
#include "platform/platform.h"
#include "schema/schema.h"

namespace ps::capi {
namespace {

// Whether the spooler opens the printer for use, as SetPrinterName checks.
bool PrinterOpens(const char* name) {
  // Opens the printer and closes it at once; the result is just whether that worked. The handle is
  // also tested for 0, so a call that reports success without giving a handle counts as a failure.
  auto& spooler = platform::TheSpooler();
  platform::PrinterDefaultsA defaults{nullptr, nullptr, platform::kPrinterAccessUse};
  platform::PrinterHandle handle = 0;
  if (!spooler.OpenPrinterA(name, &handle, &defaults) || handle == 0) return false;
  spooler.ClosePrinter(handle);
  return true;
}

// Indexed directly by status, so the order must be that of the PS_ codes, starting with success at
// 0. A new code needs its sentence at the same position.
constexpr const char* kStatusTexts[] = {
    "success",
    "no printer of that name can be opened",
    "no setting of that name",
    "the setting is of another type",
    "the value is outside the setting's range, or too long for it",
    "the store refused the change; what was stored before stays",
    "the setting's store cannot be read",
    "the buffer is too small for the result",
    "not enough memory",
    "the text holds a character the ANSI code page cannot hold",
    "a null pointer, or text that is not UTF-8",
    "the setting is read only",
    "the paper catalogue has no such paper",
    "the setting cannot change in the printer's present state",
    "the setting is kept in the registry, not in the DEVMODE an edit or snapshot holds",
    "the bytes are no DEVMODE: shorter than its public part or than its sizes claim",
};
// Catches a sentence too few or too many against the last code; it cannot notice two that have
// changed places.
static_assert(std::size(kStatusTexts) == PS_E_NOT_A_DEVMODE + 1);

}  // namespace

// For use after an access came back without a DEVMODE: if the printer still opens, its store is at
// fault, otherwise the printer is gone. This opens the printer again, so the answer is about now,
// not the moment of the failed access.
int EmptyAccessStatus(const ps_printer& printer) {
  return PrinterOpens(printer.name) ? PS_E_STORE_UNREACHABLE : PS_E_NO_SUCH_PRINTER;
}

// The name has to be converted for the key before the catalogue can be built, and ok() is tested
// before get(). The two failures have different statuses: an unusable key name is an unreachable
// store, a catalogue not built is lack of memory.
int Catalogue(const ps_printer& printer, papers::PaperCatalogue* catalogue) {
  const papers::KeyName name(printer.name);
  if (!name.ok()) return PS_E_STORE_UNREACHABLE;
  *catalogue = papers::BuildPaperCatalogue(name.get());
  return catalogue->built() ? PS_OK : PS_E_NO_MEMORY;
}

}  // namespace ps::capi

using ps::capi::Guarded;

extern "C" {

const char* PS_CALL ps_error_text(int status) {
  // Tested on both sides before indexing, so any int may be passed; -1 gives "unknown status".
  if (status < 0 || status >= static_cast<int>(std::size(ps::capi::kStatusTexts)))
    return "unknown status";
  return ps::capi::kStatusTexts[status];
}

const char* PS_CALL ps_last_error_message(void) { return ps::capi::Message(); }

unsigned PS_CALL ps_schema_count(void) {
  return static_cast<unsigned>(ps::schema::Entries().size());
}

const ps_setting_info* PS_CALL ps_schema_entry(unsigned index) {
  const auto entries = ps::schema::Entries();
  // Indexes run from 0 to ps_schema_count() less one; anything beyond gives null, so a loop may
  // also stop at the first null.
  return index < entries.size() ? &entries[index].info : nullptr;
}

const ps_setting_info* PS_CALL ps_schema_find(const char* name) {
  if (name == nullptr) return nullptr;
  const ps::schema::Entry* e = ps::schema::Find(name);
  return e != nullptr ? &e->info : nullptr;
}

int PS_CALL ps_open(const char* name, ps_printer** printer) {
  return Guarded(
      [&] {
        // From here *printer is null until the handle is ready, so a failed open does not leave an
        // old pointer there.
        if (printer == nullptr) return PS_E_INVALID_ARGUMENT;
        *printer = nullptr;
        std::string ansi;
        // A null name asks for the default printer, whose name already comes in ANSI and needs no
        // conversion; a given name is converted from UTF-8.
        if (const int status = name != nullptr ? ps::capi::Utf8ToAnsi(name, &ansi)
                                               : ps::capi::DefaultPrinterAnsi(&ansi);
            status != PS_OK)
          return status;
        // The capacity includes the terminator, so a name of exactly that many bytes is already
        // too long. It is reported as a missing printer, as is an empty name.
        if (ansi.empty() || ansi.size() >= ps::DevModeAccess::kNameCapacity)
          return PS_E_NO_SUCH_PRINTER;
        // Probed before the handle is made, so a handle is given out only for a printer that
        // opened at this moment.
        if (!ps::capi::PrinterOpens(ansi.c_str())) return PS_E_NO_SUCH_PRINTER;
        auto* opened = new (std::nothrow) ps_printer{};
        if (opened == nullptr) return PS_E_NO_MEMORY;
        // One byte more than the size takes the terminator along.
        std::memcpy(opened->name, ansi.c_str(), ansi.size() + 1);
        *printer = opened;
        return PS_OK;
      },
      name != nullptr ? name : "the default printer");
}

void PS_CALL ps_close(ps_printer* printer) { delete printer; }

}  // extern "C"

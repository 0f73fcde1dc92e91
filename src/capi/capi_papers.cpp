// The paper catalogue through the C interface: list, add, delete. Selection
// is the page-size setting.
#include <algorithm>
#include <cstring>
#include <string>

#include "capi/capi_support.h"
#include "capi/utf8_text.h"
#include "papers/custom_papers.h"
#include "papers/paper_names.h"
#include "papers/paper_selection.h"

namespace ps::capi {
namespace {

using papers::PaperCatalogue;
using papers::PaperEntry;

// A paper counts as custom when it has neither the custom-size id nor the name of a built-in
// paper. The name decides, so an entry under a built-in name is not custom whatever its id.
// AddPaper and DeletePaper both rest on this to leave such papers alone.
bool IsCustomPaper(const PaperEntry& paper) {
  if (paper.id == papers::kCustomSizeId) return false;
  for (const PaperEntry& builtIn : papers::kBuiltInPapers)
    if (papers::SamePaperName(builtIn.name, paper.name)) return false;
  return true;
}

// The count is set as soon as the catalogue is built, so a null or short array still learns how
// many entries to provide.
int ListPapers(ps_printer* printer, ps_paper* out, std::size_t capacity, std::size_t* count) {
  if (printer == nullptr || count == nullptr) return PS_E_INVALID_ARGUMENT;
  PaperCatalogue catalogue;
  if (const int status = Catalogue(*printer, &catalogue); status != PS_OK) return status;
  *count = catalogue.size();
  if (out == nullptr || capacity < catalogue.size()) return PS_E_BUFFER_TOO_SMALL;
  for (std::size_t i = 0; i < catalogue.size(); ++i) {
    const PaperEntry& paper = catalogue[i];
    std::string name;
    // Names are converted while entries are being written, so a name that fails can leave earlier
    // entries filled; the array counts only after PS_OK.
    if (const int status = WideToUtf8(paper.name, &name); status != PS_OK) return status;
    ps_paper& p = out[i];
    p.id = paper.id;
    // The catalogue keeps centimetres, the interface gives the DEVMODE's tenths of a millimetre: a
    // width of 21.0 cm comes out as 2100.
    p.width = papers::CentimetresToDevMode(paper.width);
    p.height = papers::CentimetresToDevMode(paper.height);
    std::memset(p.name, 0, sizeof p.name);
    // At most one byte less than the field is copied, so the cleared last byte remains as the
    // terminator.
    std::memcpy(p.name, name.data(), std::min(name.size(), sizeof p.name - 1));
  }
  return PS_OK;
}

// A paper name the catalogue can hold: 1 to 31 units, no backslash.
int PaperName(const char* utf8, std::u16string* wide) {
  // Converted first because the limit counts UTF-16 units, not UTF-8 bytes: 31 two-byte letters
  // take 62 bytes and still fit.
  if (const int status = Utf8ToWide(utf8, wide); status != PS_OK) return status;
  if (wide->empty() || wide->size() > static_cast<std::size_t>(papers::kLongestPaperName) ||
      wide->find(u'\\') != std::u16string::npos)
    return PS_E_OUT_OF_RANGE;
  return PS_OK;
}

// Checks name and size, refuses names that are not free to use, writes the paper, and then looks
// it up again to learn whether it was stored.
int AddPaper(ps_printer* printer, const char* name, int width, int height, int* id) {
  if (printer == nullptr) return PS_E_INVALID_ARGUMENT;
  std::u16string paper;
  if (const int status = PaperName(name, &paper); status != PS_OK) return status;
  std::int32_t w = 0;
  std::int32_t h = 0;
  // The sizes are tested before the catalogue is built or anything is written, so a bad width or
  // height leaves the store as it was.
  if (!papers::ToStoredTenths(width, papers::kUnitsTenthsOfMillimetre, &w) ||
      !papers::ToStoredTenths(height, papers::kUnitsTenthsOfMillimetre, &h))
    return PS_E_OUT_OF_RANGE;
  const papers::KeyName printerName(printer->name);
  if (!printerName.ok()) return PS_E_STORE_UNREACHABLE;
  // A built-in paper and the custom-size one keep their own size: their
  // names are refused before anything is written.
  {
    PaperCatalogue catalogue;
    if (const int status = Catalogue(*printer, &catalogue); status != PS_OK) return status;
    const PaperEntry* listed = catalogue.FindByName(paper.c_str());
    // A custom paper already listed under this name passes and goes on to the write. The
    // custom-size name is compared separately, so it is refused even if the catalogue does not
    // list it.
    if ((listed != nullptr && !IsCustomPaper(*listed)) ||
        papers::SamePaperName(paper.c_str(), papers::kCustomSizeEntry.name))
      return PS_E_READ_ONLY;
  }
  // The return value is either the paper's id or the mark of a refusal, so it is tested before it
  // is used as an id.
  const int added = papers::WritePaperKey(printerName.get(), paper.c_str(), w, h,
                                          papers::kUnitsTenthsOfMillimetre);
  if (added == papers::kAddPaperRefused) return PS_E_NOT_STORED;
  // The write reports no failure of its own: the catalogue shows whether
  // the paper is there.
  PaperCatalogue catalogue;
  if (const int status = Catalogue(*printer, &catalogue); status != PS_OK) return status;
  const PaperEntry* stored = catalogue.FindByName(paper.c_str());
  // The id must match as well as the name: an entry of that name under another id does not show
  // that this write arrived.
  if (stored == nullptr || stored->id != added) return PS_E_NOT_STORED;
  if (id != nullptr) *id = added;
  return PS_OK;
}

// Looks the paper up before and after the delete; the second lookup decides the status.
int DeletePaper(ps_printer* printer, const char* name) {
  if (printer == nullptr) return PS_E_INVALID_ARGUMENT;
  std::u16string paper;
  // A name the catalogue could not hold, such as an empty one, is simply a paper that does not
  // exist; other conversion failures keep their status.
  if (const int status = PaperName(name, &paper); status != PS_OK)
    return status == PS_E_OUT_OF_RANGE ? PS_E_NO_SUCH_PAPER : status;
  // The delete goes through the narrow calls.
  std::string ansi;
  // Converted before the delete, so a name without an ANSI form is refused while the paper is
  // still there.
  if (const int status = Utf8ToAnsi(name, &ansi); status != PS_OK) return status;
  PaperCatalogue catalogue;
  if (const int status = Catalogue(*printer, &catalogue); status != PS_OK) return status;
  const PaperEntry* found = catalogue.FindByName(paper.c_str());
  // Built-in papers and the custom-size one get the same answer as a missing name, and nothing is
  // deleted.
  if (found == nullptr || !IsCustomPaper(*found)) return PS_E_NO_SUCH_PAPER;
  papers::DeletePaper(printer->name, ansi.c_str());
  PaperCatalogue after;
  if (const int status = Catalogue(*printer, &after); status != PS_OK) return status;
  return after.FindByName(paper.c_str()) == nullptr ? PS_OK : PS_E_NOT_STORED;
}

}  // namespace
}  // namespace ps::capi

using ps::capi::Guarded;

extern "C" {

int PS_CALL ps_list_papers(ps_printer* printer, ps_paper* papers, size_t capacity, size_t* count) {
  return Guarded([&] { return ps::capi::ListPapers(printer, papers, capacity, count); });
}

int PS_CALL ps_add_paper(ps_printer* printer, const char* name, int width, int height, int* id) {
  // The name is passed to Guarded as well, as what the call was about.
  return Guarded([&] { return ps::capi::AddPaper(printer, name, width, height, id); }, name);
}

int PS_CALL ps_delete_paper(ps_printer* printer, const char* name) {
  return Guarded([&] { return ps::capi::DeletePaper(printer, name); }, name);
}

}  // extern "C"

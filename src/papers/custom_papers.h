// Adding, updating and deleting a printer's custom papers. Each custom paper
// is one subkey of the machine's CustomPapers key in the 64-bit view, named
// after the paper, holding "ID", "Units", "Width" and "Height".
#pragma once

#include <cstdint>

#include "papers/paper_catalogue.h"
#include "platform/types.h"

namespace ps::papers {

// What AddPaper returns for every refusal. Successes return 256-259 (a name
// of the built-in or custom-size entries), 300-32767 (ids this library hands
// out) or the id another paper key already carries.
inline constexpr int kAddPaperRefused = -1;
inline constexpr int kDeletePaperResult = 9;
inline constexpr int kFirstCustomPaperId = 300;
// Ids go into the DEVMODE's 16-bit dmPaperSize and are read back as such.
inline constexpr int kLastCustomPaperId = 32767;
// Entry names hold 31 units; a longer name could never be found again.
inline constexpr int kLongestPaperName = kEntryNameCapacity - 1;
// The caller's dimensions are already in tenths of a millimetre.
inline constexpr int kUnitsTenthsOfMillimetre = 2;

// The caller's dimension in tenths of a millimetre: truncated as it is for
// units 2, otherwise inches * 254 + 0.5 truncated. False (and *tenths
// untouched) for a value that is not finite, is negative, or exceeds the
// largest 32-bit signed value once converted.
bool ToStoredTenths(double value, int units, std::int32_t* tenths);

// The smallest id from `start` up to 32767 that no entry uses; -1 if none.
int FindFreePaperId(int start, const PaperCatalogue& catalogue);

// Creates or updates the paper's key: a paper whose key exists (the
// registry's own case folding decides) keeps its id and gets no "ID"
// written, and so do the built-in and custom-size names; a new one gets the
// smallest free id from 300. Returns the id, also when the write failed;
// kAddPaperRefused when no catalogue could be built or no id is free.
int WritePaperKey(const platform::WChar* printer, const platform::WChar* name, int width,
                  int height, int units);

// The member behind CPrinterSettings::AddCustomPaper; names in ANSI.
int AddPaper(const char* printer, const char* name, double width, double height, int units);
// The member behind CPrinterSettings::DeleteCustomPaper; names in ANSI.
void DeletePaper(const char* printer, const char* name);

// Deletes `subKey` of `parent` and everything below it, innermost first,
// every key opened and deleted in `view` (0 or the 64-bit flag). Returns 0
// or the first registry error; ERROR_BADKEY for a null or empty subKey.
long DeleteKeyTree(platform::HKey parent, const char* subKey, std::uint32_t view);

}  // namespace ps::papers

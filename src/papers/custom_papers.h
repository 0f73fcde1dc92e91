// Adding, updating and deleting a printer's custom papers. Each custom paper
// is one subkey of the machine's CustomPapers key in the 64-bit view, named
// after the paper, holding "ID", "Units", "Width" and "Height".
#pragma once

#include <cstdint>

#include "papers/paper_catalogue.h"
#include "platform/types.h"

namespace ps::papers {

// What AddPaper returns for every refusal and every failed write. Successes
// return 256-259 (a name of the built-in or custom-size entries), 300-32767
// (ids this library hands out) or the id another paper key already carries.
inline constexpr int kAddPaperRefused = -1;
inline constexpr int kDeletePaperResult = 9;
inline constexpr int kFirstCustomPaperId = 300;
// Ids go into the DEVMODE's 16-bit dmPaperSize and are read back as such.
inline constexpr int kLastCustomPaperId = 32767;
// The sizes a DEVMODE's dmPaperWidth and dmPaperLength hold, in tenths of a
// millimetre.
inline constexpr std::int32_t kSmallestPaperTenths = 1;
inline constexpr std::int32_t kLargestPaperTenths = 32767;
// Entry names hold 31 units; a longer name could never be found again.
inline constexpr int kLongestPaperName = kEntryNameCapacity - 1;
// The caller's dimensions are already in tenths of a millimetre.
inline constexpr int kUnitsTenthsOfMillimetre = 2;

// The caller's dimension in tenths of a millimetre: truncated as it is for
// units 2, otherwise inches * 254 + 0.5 truncated. False (and *tenths
// untouched) for a value that is not finite, or that converts to less than
// 1 or more than 32767 tenths: the DEVMODE's paper width and length are
// 16-bit and positive, and a paper it cannot hold could not be selected.
bool ToStoredTenths(double value, int units, std::int32_t* tenths);

// The smallest id from `start` up to 32767 that no entry uses and that is
// not `taken` (an id in use outside the catalogue); -1 if none.
int FindFreePaperId(int start, const PaperCatalogue& catalogue, int taken = -1);

// Creates or updates the paper's key: a paper whose key exists (the
// registry's own case folding decides) keeps its id and gets no "ID"
// written, and so do the built-in and custom-size names; a new one gets the
// smallest free id from 300 that is not `selected` (the id the caller's
// DEVMODE holds: a deleted paper's id stays taken while it is selected).
// Returns the id; kAddPaperRefused, and nothing written, when no catalogue
// could be built, no id is free, or the key holds an "ID" that reads as -1;
// kAddPaperRefused too when the key could not be created or a value not
// written (values written before the failure stay).
int WritePaperKey(const platform::WChar* printer, const platform::WChar* name, int width,
                  int height, int units, int selected = -1);

// The member behind CPrinterSettings::AddCustomPaper; names in ANSI.
int AddPaper(const char* printer, const char* name, double width, double height, int units);
// The member behind CPrinterSettings::DeleteCustomPaper; names in ANSI.
void DeletePaper(const char* printer, const char* name);

// Deletes `subKey` of `parent` and everything below it, innermost first,
// every key opened and deleted in `view` (0 or the 64-bit flag). Returns 0
// or the first registry error; ERROR_BADKEY for a null or empty subKey.
long DeleteKeyTree(platform::HKey parent, const char* subKey, std::uint32_t view);

}  // namespace ps::papers

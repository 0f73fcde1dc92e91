// Choosing the page size in a DEVMODE from the paper catalogue, changing
// the custom-size paper's dimensions, and answering questions about
// catalogue entries.
#pragma once

#include <cstdint>

#include "papers/paper_catalogue.h"
#include "platform/types.h"

namespace ps::papers {

// Selecting by id also marks the form name; selecting by name does not.
inline constexpr std::uint32_t kSelectByIdFields = platform::kDmPaperSize |
                                                   platform::kDmPaperLength |
                                                   platform::kDmPaperWidth | platform::kDmFormName;
inline constexpr std::uint32_t kSelectByNameFields =
    platform::kDmPaperSize | platform::kDmPaperLength | platform::kDmPaperWidth;
static_assert(kSelectByIdFields == 0x1000E && kSelectByNameFields == 0xE);

// Centimetres to a DEVMODE dimension: * 100 in double precision, truncated
// toward zero, kept to the field's 16 bits.
std::int16_t CentimetresToDevMode(double centimetres);
// Centimetres truncated toward zero to whole centimetres.
int WholeCentimetres(double centimetres);

// Puts the entry's id, dimensions and name into the DEVMODE and sets
// `fields`. The name goes into dmFormName (StoreFormName), so the DEVMODE
// never names a paper other than the one it selects.
void ApplyPaper(platform::DevModeA& devMode, const PaperEntry& entry, std::uint32_t fields);
// dmFormName becomes the name in the ANSI code page, zero-filled after its
// terminator; empty (naming no paper) when the name does not fit the field
// or a character of it has no byte of its own in that code page.
void StoreFormName(platform::DevModeA& devMode, const platform::WChar* name);
// The first entry with this id, applied with kSelectByIdFields; false if none.
bool SelectPaperById(platform::DevModeA& devMode, const PaperCatalogue& catalogue, int id);
// The first entry of this name, applied with kSelectByNameFields; false if none.
bool SelectPaperByName(platform::DevModeA& devMode, const PaperCatalogue& catalogue,
                       const platform::WChar* name);

// DEVMODE bytes with no printer behind them have no catalogue: a paper id
// other than a built-in one is selected by its number alone. dmPaperSize
// takes the id (1 .. 32767) and its mark; the form name is emptied, so that
// it names no other paper (the custom-size paper, 256, gets its own name);
// the dimensions stay, for the driver to set when it merges the DEVMODE.
// False, changing nothing, for an id outside that range.
bool SelectPaperNumber(platform::DevModeA& devMode, int id);

enum class PaperSide { Width, Length };
// When the DEVMODE holds the custom-size paper: stores the low 16 bits of
// `value` on that side, sets kSelectByIdFields and the custom-size paper's
// form name, and returns true with the
// size to record as the custom size (the whole `value` for that side, the
// DEVMODE's other side). Otherwise changes nothing and returns false.
bool ResizeCustomPaper(platform::DevModeA& devMode, PaperSide side, int value, int* recordWidth,
                       int* recordHeight);

// The entry's size in whole centimetres; a null output is not written.
// False, outputs untouched, when no entry has that name.
bool WholePaperSize(const PaperCatalogue& catalogue, const platform::WChar* name, int* width,
                    int* height);

}  // namespace ps::papers

// The printer's paper catalogue as the tool lists it: the built-in papers,
// the custom papers the machine keeps, and the custom-size paper, with ids
// from the library.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

class CPrinterSettings;

namespace pstool {

inline constexpr long long kCustomSizeId = 256;
// The custom-size paper's name in the catalogue.
inline constexpr const char* kCustomSizeName = "custom size";
// What the library takes a custom paper's width or height to be when the
// machine keeps none, in tenths of a millimetre.
inline constexpr long long kMissingDimension = 2200;

struct Paper {
  enum class Origin { BuiltIn, Custom, CustomSize };
  long long id = 0;
  std::string name;  // kCustomSizeName for the custom-size paper
  double widthCm = 0;
  double heightCm = 0;
  Origin origin = Origin::BuiltIn;
};

std::vector<Paper> BuildCatalogue(CPrinterSettings& printer, const std::string& printerName);

// Paper names compare with ASCII letters in any case, as the library does.
bool SamePaperName(std::string_view a, std::string_view b);
bool IsBuiltInPaperName(std::string_view name);

const Paper* FindPaper(const std::vector<Paper>& papers, long long id);
const Paper* FindPaper(const std::vector<Paper>& papers, std::string_view name);

// A paper as `get page-size` shows it, "300 (Label)": its id and the name in
// parentheses; nothing for other texts.
struct ShownPaper {
  long long id;
  std::string_view name;
};
std::optional<ShownPaper> ReadShownPaper(std::string_view text);

// "21.00 x 29.70 cm".
std::string SizeText(double widthCm, double heightCm);

}  // namespace pstool

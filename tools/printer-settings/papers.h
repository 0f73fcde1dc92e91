// The printer's paper catalogue as the tool lists it: the built-in papers,
// the custom papers the machine keeps, and the custom-size paper, read from
// the library once per command.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pstool {

inline constexpr long long kCustomSizeId = 256;
// The custom-size paper's name in the catalogue.
inline constexpr const char* kCustomSizeName = "custom size";
// The size, in tenths of a millimetre, that the library gives a side of the
// custom-size paper it keeps none for: what a profile's custom size is
// compared with before the printer has a custom-paper key.
inline constexpr long long kMissingDimension = 2200;

struct Paper {
  enum class Origin { BuiltIn, Custom, CustomSize };
  long long id = 0;
  std::string name;  // kCustomSizeName for the custom-size paper
  // Tenths of a millimetre, as the library lists them.
  long long width = 0;
  long long height = 0;
  Origin origin = Origin::BuiltIn;
};

// The library's catalogue of the printer (its name in UTF-8), in the
// library's order. A printer whose catalogue the library cannot reach (a
// name that can be no registry key) has the built-in papers alone;
// Failure(kExitInternal) when the library has no memory for it.
std::vector<Paper> ReadCatalogue(const std::string& printer);
// The papers DEVMODE bytes with no printer behind them can name: the
// built-in papers and the custom-size paper.
std::vector<Paper> PapersWithoutPrinter();

// Paper names compare with ASCII letters in any case, as the library does.
bool SamePaperName(std::string_view a, std::string_view b);
bool IsBuiltInPaperName(std::string_view name);

const Paper* FindPaper(const std::vector<Paper>& papers, long long id);
// A built-in or custom paper of that name.
const Paper* FindPaper(const std::vector<Paper>& papers, std::string_view name);
const Paper* FindCustomPaper(const std::vector<Paper>& papers, std::string_view name);
// Null when the printer has no custom-paper key yet.
const Paper* FindCustomSize(const std::vector<Paper>& papers);

// A paper as `get page-size` shows it, "300 (Label)": its id and the name in
// parentheses; nothing for other texts.
struct ShownPaper {
  long long id;
  std::string_view name;
};
std::optional<ShownPaper> ReadShownPaper(std::string_view text);

// "21.00 x 29.70 cm", from tenths of a millimetre.
std::string SizeText(long long width, long long height);
// Tenths of a millimetre in centimetres.
inline double Centimetres(long long tenths) { return static_cast<double>(tenths) / 100.0; }

}  // namespace pstool

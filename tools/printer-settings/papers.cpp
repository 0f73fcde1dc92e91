#include "papers.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "host.h"
#include "printer_settings.h"

namespace pstool {
namespace {

// The library's built-in papers, as its header lists them.
struct BuiltIn {
  const char* name;
  double widthCm;
  double heightCm;
};
constexpr BuiltIn kBuiltIns[] = {
    {"test page 1s", 32.0, 59.4}, {"test page 2s", 39.7, 42.0}, {"test page 3s", 41.0, 29.7}};

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

double Centimetres(std::optional<long long> tenths, double missingCm) {
  return tenths ? static_cast<double>(*tenths) / 100.0 : missingCm;
}

}  // namespace

bool SamePaperName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (Lower(a[i]) != Lower(b[i])) return false;
  }
  return true;
}

bool IsBuiltInPaperName(std::string_view name) {
  for (const BuiltIn& b : kBuiltIns) {
    if (SamePaperName(name, b.name)) return true;
  }
  return false;
}

std::vector<Paper> BuildCatalogue(CPrinterSettings& printer, const std::string& printerName) {
  std::vector<Paper> papers;
  for (const BuiltIn& b : kBuiltIns) {
    const long long id = printer.QueryCustomPaper(b.name);
    if (id < 0) continue;
    papers.push_back({id, b.name, b.widthCm, b.heightCm, Paper::Origin::BuiltIn});
  }
  const host::StoredPapers stored = host::ReadStoredPapers(printerName);
  for (const host::StoredPaper& s : stored.papers) {
    // A custom paper named like a built-in one is found as the built-in one.
    if (IsBuiltInPaperName(s.name)) continue;
    const auto name = host::ToLibrary(s.name);
    if (!name) continue;
    const long long id = printer.QueryCustomPaper(name->c_str());
    if (id < 0) continue;  // a key the library does not list
    int w = 0;
    int h = 0;
    printer.QueryCustomPaperSize(name->c_str(), &w, &h);
    papers.push_back(
        {id, s.name, Centimetres(s.width, w), Centimetres(s.height, h), Paper::Origin::Custom});
  }
  if (stored.hasKey) {
    papers.push_back(
        {kCustomSizeId, kCustomSizeName, Centimetres(stored.customWidth, kMissingDimension / 100.0),
         Centimetres(stored.customHeight, kMissingDimension / 100.0), Paper::Origin::CustomSize});
  }
  return papers;
}

const Paper* FindPaper(const std::vector<Paper>& papers, long long id) {
  for (const Paper& p : papers) {
    if (p.id == id) return &p;
  }
  return nullptr;
}

const Paper* FindPaper(const std::vector<Paper>& papers, std::string_view name) {
  for (const Paper& p : papers) {
    if (p.origin != Paper::Origin::CustomSize && SamePaperName(p.name, name)) return &p;
  }
  return nullptr;
}

std::optional<ShownPaper> ReadShownPaper(std::string_view text) {
  const std::size_t open = text.find(" (");
  if (open == std::string_view::npos || open == 0 || text.size() < open + 3 || text.back() != ')')
    return std::nullopt;
  long long id = 0;
  const char* first = text.data();
  const char* last = text.data() + open;
  if (*first == '+') ++first;
  const auto [end, error] = std::from_chars(first, last, id);
  if (error != std::errc() || end != last || first == last) return std::nullopt;
  return ShownPaper{id, text.substr(open + 2, text.size() - open - 3)};
}

std::string SizeText(double widthCm, double heightCm) {
  char text[64];
  std::snprintf(text, sizeof text, "%.2f x %.2f cm", widthCm, heightCm);
  return text;
}

}  // namespace pstool

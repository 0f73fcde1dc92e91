#include "papers.h"

#include <charconv>
#include <cstdio>

#include "exit_status.h"
#include "printer_handle.h"
#include "printer_settings_c.h"

namespace pstool {
namespace {

// The library's built-in papers, as its header lists them: the first
// entries of every catalogue.
constexpr Paper::Origin kBuiltIn = Paper::Origin::BuiltIn;
struct BuiltIn {
  long long id;
  const char* name;
  long long width;
  long long height;
};
constexpr BuiltIn kBuiltIns[] = {{257, "test page 1s", 3200, 5940},
                                 {258, "test page 2s", 3970, 4200},
                                 {259, "test page 3s", 4100, 2970}};
constexpr std::size_t kBuiltInCount = std::size(kBuiltIns);

// Room for this many papers at the first ask; a catalogue that holds more
// is asked for again, with the room it needs.
constexpr std::size_t kFirstRoom = 256;

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

std::vector<Paper> BuiltInsAlone() {
  std::vector<Paper> papers;
  for (const BuiltIn& b : kBuiltIns) papers.push_back({b.id, b.name, b.width, b.height, kBuiltIn});
  return papers;
}

// The library's list, in its order: PS_OK or its status.
int ListPapers(const std::string& printer, std::vector<ps_paper>* listed) {
  ps_printer* opened = nullptr;
  if (const int status = ps_open(printer.c_str(), &opened); status != PS_OK) return status;
  const PrinterHandle handle(opened);
  listed->resize(kFirstRoom);
  for (int attempt = 0; attempt < 3; ++attempt) {
    std::size_t count = 0;
    const int status = ps_list_papers(handle.get(), listed->data(), listed->size(), &count);
    if (status == PS_OK) {
      listed->resize(count);
      return PS_OK;
    }
    if (status != PS_E_BUFFER_TOO_SMALL) return status;
    // Room for papers added meanwhile too.
    listed->resize(count + kFirstRoom);
  }
  return PS_E_BUFFER_TOO_SMALL;
}

}  // namespace

std::vector<Paper> PapersWithoutPrinter() {
  std::vector<Paper> papers = BuiltInsAlone();
  papers.push_back({kCustomSizeId, kCustomSizeName, kMissingDimension, kMissingDimension,
                    Paper::Origin::CustomSize});
  return papers;
}

std::vector<Paper> ReadCatalogue(const std::string& printer) {
  std::vector<ps_paper> listed;
  const int status = ListPapers(printer, &listed);
  // A printer that can be no registry key, or has gone: the built-in papers
  // alone, as the library's members find them.
  if (status == PS_E_STORE_UNREACHABLE || status == PS_E_NO_SUCH_PRINTER) return BuiltInsAlone();
  if (status != PS_OK) {
    throw Failure(kExitInternal,
                  std::string("the paper catalogue cannot be read: ") + ps_error_text(status));
  }
  std::vector<Paper> papers;
  papers.reserve(listed.size());
  for (std::size_t i = 0; i < listed.size(); ++i) {
    const ps_paper& l = listed[i];
    Paper p{l.id, l.name, l.width, l.height, Paper::Origin::Custom};
    if (i < kBuiltInCount) {
      p.origin = kBuiltIn;
    } else if (i + 1 == listed.size()) {
      // Last after the built-in papers, when the printer has a custom-paper
      // key: the custom-size paper, under a name of the tool's.
      p.origin = Paper::Origin::CustomSize;
      p.name = kCustomSizeName;
    } else if (IsBuiltInPaperName(p.name)) {
      // A custom paper named like a built-in one is found as the built-in
      // one.
      continue;
    }
    papers.push_back(std::move(p));
  }
  return papers;
}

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

const Paper* FindCustomPaper(const std::vector<Paper>& papers, std::string_view name) {
  const Paper* p = FindPaper(papers, name);
  return p != nullptr && p->origin == Paper::Origin::Custom ? p : nullptr;
}

const Paper* FindCustomSize(const std::vector<Paper>& papers) {
  for (const Paper& p : papers) {
    if (p.origin == Paper::Origin::CustomSize) return &p;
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

std::string SizeText(long long width, long long height) {
  char text[64];
  std::snprintf(text, sizeof text, "%.2f x %.2f cm", Centimetres(width), Centimetres(height));
  return text;
}

}  // namespace pstool

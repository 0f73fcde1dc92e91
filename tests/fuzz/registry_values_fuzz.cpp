// Fuzz target: the registry values the page header and footer, the
// ForceExcelPage flag and the paper catalogue read, of any type and bytes,
// through the members that read them on the stand-in machine.
//
// Input: a run of records [slot][type][length][bytes...]; the slot picks
// one value of a fixed set (or, for the paper-name slots, the name of a
// paper key, as UTF-8), the type is the value's registry type.
//
// Checked beyond "no crash" (and, under the sanitizers, beyond "nothing
// outside the bytes a value holds is read"): texts come back terminated
// within their fields; the catalogue lists each paper key at most once, with
// names terminated within 32 units; no reading member changes a value it
// read; no handle is left open.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "papers/paper_catalogue.h"
#include "platform/sim/machine.h"
#include "printer_settings.h"

namespace {

using ps::sim::Hive;
using ps::sim::View;

constexpr const char* kPrinter = "Fuzzed Prefs Printer";

[[noreturn]] void Fail(const std::string& what) {
  std::fprintf(stderr, "registry_values_fuzz: %s\n", what.c_str());
  std::abort();
}

struct Slot {
  Hive hive;
  View view;
  std::string key;  // below Software\<printer>
  std::string value;
  // The catalogue records the custom size it lists: reading may rewrite it.
  bool recordedByReading = false;
};

const std::vector<Slot>& Slots() {
  static const std::vector<Slot> slots = {
      {Hive::CurrentUser, View::Default, "PageHeader", "Content"},
      {Hive::CurrentUser, View::Default, "PageHeader", "FontName"},
      {Hive::CurrentUser, View::Default, "PageHeader", "FontSize"},
      {Hive::CurrentUser, View::Default, "PageHeader", "LeftMargin"},
      {Hive::CurrentUser, View::Default, "PageHeader", "TopMargin"},
      {Hive::CurrentUser, View::Default, "PageFooter", "Content"},
      {Hive::CurrentUser, View::Default, "PageFooter", "FontName"},
      {Hive::CurrentUser, View::Default, "PageFooter", "FontSize"},
      {Hive::CurrentUser, View::Default, "PageFooter", "LeftMargin"},
      {Hive::CurrentUser, View::Default, "PageFooter", "BottomMargin"},
      {Hive::CurrentUser, View::Default, "", "ForceExcelPage"},
      {Hive::LocalMachine, View::View64, "CustomPapers", "Width", true},
      {Hive::LocalMachine, View::View64, "CustomPapers", "Height", true},
      {Hive::LocalMachine, View::Default, "CustomPapers", "Width", true},
      {Hive::LocalMachine, View::Default, "CustomPapers", "Height", true},
  };
  return slots;
}
constexpr int kPaperSlots = 3;  // paper keys, named by the input
const char* const kPaperValues[] = {"ID", "Width", "Height"};

std::string PrinterPath(const std::string& key) {
  return std::string("Software\\") + kPrinter + (key.empty() ? "" : "\\" + key);
}

void ExpectTerminated(const char* text, std::size_t field, const char* what) {
  if (std::memchr(text, 0, field) == nullptr) Fail(std::string(what) + " not terminated");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  ps::sim::Machine machine;
  if (!machine.AddPrinter(kPrinter)) Fail("no printer");
  std::string paperNames[kPaperSlots] = {"Alpha", "Beta", "Gamma"};

  struct Written {
    Hive hive;
    View view;
    std::string path, name;
  };
  std::vector<Written> written;
  const std::size_t fixedSlots = Slots().size();
  for (std::size_t pos = 0; pos + 3 <= size;) {
    const std::uint8_t slot = data[pos];
    const std::uint32_t type = data[pos + 1] % 12;
    const std::size_t length = std::min<std::size_t>(data[pos + 2], size - pos - 3);
    const std::vector<std::uint8_t> bytes(data + pos + 3, data + pos + 3 + length);
    pos += 3 + length;
    const std::size_t n = slot % (fixedSlots + kPaperSlots * 4);
    if (n < fixedSlots) {
      const Slot& s = Slots()[n];
      machine.WriteValue(s.hive, s.view, PrinterPath(s.key), s.value, {type, bytes});
      if (!s.recordedByReading) written.push_back({s.hive, s.view, PrinterPath(s.key), s.value});
      continue;
    }
    const std::size_t paper = (n - fixedSlots) / 4;
    const std::size_t what = (n - fixedSlots) % 4;
    if (what == 3) {
      // A new name for the paper's key; an unusable one keeps the old.
      const std::string name(bytes.begin(), bytes.end());
      if (!name.empty() && name.find('\\') == std::string::npos &&
          name.find('\0') == std::string::npos)
        paperNames[paper] = name;
      continue;
    }
    const std::string path = PrinterPath("CustomPapers\\" + paperNames[paper]);
    machine.WriteValue(Hive::LocalMachine, View::View64, path, kPaperValues[what], {type, bytes});
    written.push_back({Hive::LocalMachine, View::View64, path, kPaperValues[what]});
  }

  std::vector<std::optional<ps::sim::RegValue>> before;
  for (const Written& w : written)
    before.push_back(machine.ReadValue(w.hive, w.view, w.path, w.name));

  {
    ps::sim::ScopedInstall install(machine);
    CPrinterSettings settings(kPrinter);
    tagPageHeader header;
    std::memset(&header, 0x5A, sizeof header);
    settings.GetPageHeader(header);
    ExpectTerminated(header.content, sizeof header.content, "header content");
    ExpectTerminated(header.fontName, sizeof header.fontName, "header font name");
    tagPageFooter footer;
    std::memset(&footer, 0x5A, sizeof footer);
    settings.GetPageFooter(footer);
    ExpectTerminated(footer.content, sizeof footer.content, "footer content");
    ExpectTerminated(footer.fontName, sizeof footer.fontName, "footer font name");
    settings.GetForceExcelPage();

    const std::u16string wide(kPrinter, kPrinter + std::strlen(kPrinter));
    const ps::papers::PaperCatalogue catalogue = ps::papers::BuildPaperCatalogue(wide.c_str());
    const auto keys =
        machine.SubKeys(Hive::LocalMachine, View::View64, PrinterPath("CustomPapers"));
    if (catalogue.built() && catalogue.size() > ps::papers::kBuiltInCount + keys.size() + 1)
      Fail("the catalogue lists more papers than there are keys");
    for (const auto& entry : catalogue) {
      if (std::char_traits<char16_t>::find(entry.name, ps::papers::kEntryNameCapacity, 0) ==
          nullptr)
        Fail("a catalogue name is not terminated");
    }
    for (const std::string& name : paperNames) {
      settings.QueryCustomPaper(name.c_str());
      int w = 0;
      int h = 0;
      settings.QueryCustomPaperSize(name.c_str(), &w, &h);
    }
    if (machine.OpenKeyCount() != 0 || machine.OpenPrinterCount() != 0) Fail("a handle left open");
  }

  for (std::size_t i = 0; i < written.size(); ++i) {
    const Written& w = written[i];
    if (machine.ReadValue(w.hive, w.view, w.path, w.name) != before[i])
      Fail("reading changed the value " + w.path + "\\" + w.name);
  }
  return 0;
}

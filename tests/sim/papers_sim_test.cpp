// Paper cases only the stand-in machine can show: a registry with one view,
// ANSI and OEM code pages that differ, refused registry rights, and the
// count of keys left open.
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "devmode/heap_buffer.h"
#include "papers/paper_catalogue.h"
#include "platform/le_bytes.h"
#include "platform/sim/machine.h"
#include "platform/types.h"
#include "printer_settings.h"
#include "sim/nothing_left.h"
#include "support/select_paper.h"

namespace ps::test {
namespace {

using papers::PaperCatalogue;
using platform::DevModeA;
using sim::Hive;
using sim::View;

// Exercises adding, finding, selecting and deleting papers, and recording the custom size, on a
// simulated machine whose registry views, code pages and access rights each case arranges. The
// tests write keys straight into the machine, act through CPrinterSettings or the catalogue
// functions, then compare results with the registry values or DEVMODE bytes. PaperSimTest supplies
// the printer, key paths and leak check; DifferentCodePagesTest reuses it with a printer whose
// name has different bytes in ANSI and UTF-8. Machine-wide choices such as a single view or the
// code pages are made before the first library call.
constexpr Hive kLM = Hive::LocalMachine;
constexpr Hive kCU = Hive::CurrentUser;

class PaperSimTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(machine_.AddPrinter(printer_)); }
  // The case's settings objects and catalogues are destroyed before this runs, so a buffer still
  // counted here has outlived its owner.
  void TearDown() override {
    ExpectNothingLeft(machine_, {.printers = "",
                                 .keys = "a registry key was left open",
                                 .buffers = "a catalogue or DEVMODE buffer was not freed"});
  }

  // The printer name as the host passes it: ANSI bytes.
  void UsePrinter(const std::string& utf8, const std::string& ansi) {
    // The UTF-8 form names the printer on the machine's side and builds the key paths; the ANSI
    // form is what Settings passes to the library. Call this before building paths or settings.
    // Called from a test body, it adds a second printer beside the one from SetUp.
    printer_ = utf8;
    ASSERT_TRUE(machine_.AddPrinter(printer_));
    ansiPrinter_ = ansi;
  }
  CPrinterSettings Settings() const {
    // An empty ansiPrinter_ means that both forms have the same bytes, as for a plain ASCII name.
    return CPrinterSettings(ansiPrinter_.empty() ? printer_.c_str() : ansiPrinter_.c_str());
  }
  std::string PrinterKey() const { return "Software\\" + printer_; }
  std::string PapersKey() const { return PrinterKey() + "\\CustomPapers"; }
  std::string PaperKey(const std::string& name) const { return PapersKey() + "\\" + name; }
  // Puts a paper in the registry without going through AddCustomPaper, so a case can choose its id
  // and use names that the library's ANSI interface could not pass.
  void WritePaper(const std::string& name, std::uint32_t id) {
    machine_.WriteDword(kLM, View::View64, PaperKey(name), "ID", id);
    machine_.WriteDword(kLM, View::View64, PaperKey(name), "Width", 1000);
    machine_.WriteDword(kLM, View::View64, PaperKey(name), "Height", 2000);
  }
  void SelectInDevMode(std::int16_t id, std::int16_t width, std::int16_t length) {
    // The qualifier is needed: inside the class the plain name finds this member, which hides the
    // free function and takes fewer arguments.
    test::SelectInDevMode(machine_, printer_, id, width, length);
  }

  std::string printer_ = "Sim Paper Printer";
  std::string ansiPrinter_;
  sim::Machine machine_;
  // Must follow machine_, so that it is set up after the machine and undone before the machine is
  // destroyed.
  sim::ScopedInstall install_{machine_};
};

TEST_F(PaperSimTest, SingleViewReusesADeletedId) {
  machine_.SetSingleRegistryView(true);
  CPrinterSettings s = Settings();
  EXPECT_EQ(s.AddCustomPaper("First", 10, 20, 2), 300);
  EXPECT_EQ(s.AddCustomPaper("Second", 10, 20, 2), 301);
  EXPECT_EQ(s.DeleteCustomPaper("First"), 9);
  // The returned 9 does not prove the deletion, since a protected paper gives 9 as well, so the
  // key itself is looked up.
  EXPECT_FALSE(machine_.KeyExists(kLM, View::View64, PaperKey("First")));
  // 301 is still taken by "Second", and the freed 300 is handed out again in place of 302.
  EXPECT_EQ(s.AddCustomPaper("Third", 10, 20, 2), 300);
}

TEST_F(PaperSimTest, SingleViewReadsTheCustomSizeWithoutRecordingIt) {
  machine_.SetSingleRegistryView(true);
  machine_.CreateKey(kLM, View::View64, PapersKey());
  const PaperCatalogue c = papers::BuildPaperCatalogue(u"Sim Paper Printer");
  // Three built-in papers come first and the custom-size paper last; papers from the registry
  // would stand between them.
  ASSERT_EQ(c.size(), 4u);
  EXPECT_EQ(c[3].id, 256);
  EXPECT_DOUBLE_EQ(c[3].width, 22.0);
  EXPECT_DOUBLE_EQ(c[3].height, 22.0);
  // With two views, building the catalogue records the starting size under this key; with one view
  // nothing may be written, neither here nor under the current user.
  EXPECT_FALSE(machine_.ReadValue(kLM, View::View64, PapersKey(), "Width"));
  EXPECT_FALSE(machine_.KeyExists(kCU, View::Default, PapersKey()));
}

TEST_F(PaperSimTest, DeletingWorksInThe64BitViewAndLeavesTheDefaultViewAlone) {
  CPrinterSettings s = Settings();
  ASSERT_EQ(s.AddCustomPaper("Sheet", 10, 20, 2), 300);
  // A key of the same name in the other view, made by hand, shows which view the deletion works
  // on.
  machine_.CreateKey(kLM, View::Default, PaperKey("Sheet"));
  EXPECT_EQ(s.DeleteCustomPaper("Sheet"), 9);
  EXPECT_FALSE(machine_.KeyExists(kLM, View::View64, PaperKey("Sheet")));
  EXPECT_TRUE(machine_.KeyExists(kLM, View::Default, PaperKey("Sheet")));
  EXPECT_EQ(s.QueryCustomPaper("Sheet"), -1);
  // The key left in the default view does not keep 300 in use.
  EXPECT_EQ(s.AddCustomPaper("Other", 10, 20, 2), 300);
}

// With ANSI 1252 and OEM 437 a name with non-ASCII letters must reach the
// same key on every path: "ü" is 0xFC in 1252 and 0x81 in 437.
class DifferentCodePagesTest : public PaperSimTest {
 protected:
  // Replaces the base SetUp without calling it, so the machine has just this one printer. The code
  // pages are set first, before a name is handed over in ANSI.
  void SetUp() override {
    machine_.SetCodePages(1252, 437);
    UsePrinter("B\xC3\xBCro", "B\xFCro");
  }
  // Nothing was written under another spelling of the printer's name.
  void ExpectOnlyThePrintersKey() {
    auto machineKeys = machine_.SubKeys(kLM, View::View64, "Software");
    // The 64-bit view of Software also shows the node that holds the 32-bit view; it is no
    // printer's key and would spoil the comparison.
    std::erase(machineKeys, "Wow6432Node");
    EXPECT_EQ(machineKeys, std::vector<std::string>{"B\xC3\xBCro"});
    EXPECT_TRUE(machine_.SubKeys(kLM, View::Default, "Software").empty());
    EXPECT_TRUE(machine_.SubKeys(kCU, View::Default, "Software").empty());
  }
};

TEST_F(DifferentCodePagesTest, CustomSizeIsRecordedUnderThePrintersOwnKey) {
  machine_.CreateKey(kLM, View::View64, PapersKey());
  CPrinterSettings s = Settings();
  EXPECT_EQ(s.QueryCustomPaper("test page 1s"), 257);  // builds the catalogue
  // The bytes are little-endian: 0x0898 is 2200, the starting width, which the catalogue lists as
  // 22.0.
  EXPECT_EQ(machine_.ReadValue(kLM, View::View64, PapersKey(), "Width"),
            (sim::RegValue{platform::kRegDword, {0x98, 0x08, 0, 0}}));
  ExpectOnlyThePrintersKey();
}

TEST_F(DifferentCodePagesTest, CustomSizeFromSetPageWidthReachesThePrintersKey) {
  // A width is taken by the custom-size paper alone, so 256 has to be selected before SetPageWidth
  // can reach the registry.
  SelectInDevMode(256, 1000, 2000);
  Settings().SetPageWidth(2500);
  // 0x09C4 is 2500, the width just set.
  EXPECT_EQ(machine_.ReadValue(kLM, View::View64, PapersKey(), "Width"),
            (sim::RegValue{platform::kRegDword, {0xC4, 0x09, 0, 0}}));
  ExpectOnlyThePrintersKey();
}

// The form name is ANSI text; a name 1252 cannot hold (the custom-size
// paper's Chinese one, a Greek letter) leaves it empty rather than naming a
// paper of question marks or best-fit letters.
TEST_F(DifferentCodePagesTest, FormNameIsTheAnsiNameOrEmpty) {
  const auto formName = [&] {
    const auto dm = machine_.CurrentDevMode(printer_);
    const auto* at = reinterpret_cast<const char*>(dm.data() + offsetof(DevModeA, dmFormName));
    // dmFormName is a fixed field of 32 bytes that need not end in a zero, so the length is
    // bounded before the copy.
    return std::string(at, strnlen(at, 32));
  };
  CPrinterSettings s = Settings();
  ASSERT_EQ(s.AddCustomPaper("T\xFCr", 10, 20, 2), 300);
  // Written directly because code page 1252 has no byte for the first letter, so no ANSI argument
  // to AddCustomPaper could spell it.
  machine_.WriteDword(kLM, View::View64, PaperKey("\xCE\xA9mega"), "ID", 301);  // "Ωmega"
  EXPECT_EQ(s.SetPageSize(300), 300);
  EXPECT_EQ(formName(), "T\xFCr");
  // The selection succeeds by id even though the form name cannot be given.
  EXPECT_EQ(s.SetPageSize(301), 301);
  EXPECT_EQ(formName(), "");
  EXPECT_EQ(s.SetPageSize(256), 256);
  EXPECT_EQ(formName(), "");
  EXPECT_EQ(s.SetPageSize(257), 257);
  s.SetPageWidth(1000);
  EXPECT_EQ(formName(), "test page 1s") << "only the custom-size paper takes a width";
}

TEST_F(PaperSimTest, CustomSizeFormNameInUtf8) {
  machine_.CreateKey(kLM, View::View64, PapersKey());
  CPrinterSettings s = Settings();
  EXPECT_EQ(s.SetPageSize(256), 256);
  const auto dm = machine_.CurrentDevMode(printer_);
  const auto* at = reinterpret_cast<const char*>(dm.data() + offsetof(DevModeA, dmFormName));
  // Five characters of three bytes each make 15 bytes, so the name fits the 32-byte field with its
  // terminator.
  EXPECT_STREQ(at, "\xE8\x87\xAA\xE5\xAE\x9A\xE4\xB9\x89\xE5\xA4\xA7\xE5\xB0\x8F");
}

TEST_F(DifferentCodePagesTest, PaperWithNonAsciiNameIsAddedFoundAndDeleted) {
  CPrinterSettings s = Settings();
  const char* tuer = "T\xFCr";  // ANSI "Tür"
  EXPECT_EQ(s.AddCustomPaper(tuer, 10, 20, 2), 300);
  // The key carries the UTF-8 spelling: the ANSI byte 0xFC was converted by 1252. Read as 437 it
  // would have named another key.
  EXPECT_EQ(machine_.SubKeys(kLM, View::View64, PapersKey()),
            (std::vector<std::string>{"T\xC3\xBCr"}));
  EXPECT_EQ(s.QueryCustomPaper(tuer), 300);
  EXPECT_EQ(s.SetPaperByName(tuer), true);
  EXPECT_EQ(s.GetPageSize(), 300);
  // The paper is deleted while it is the selected one; the DEVMODE goes on naming 300, which
  // matters for the id given below.
  EXPECT_EQ(s.DeleteCustomPaper(tuer), 9);
  EXPECT_TRUE(machine_.SubKeys(kLM, View::View64, PapersKey()).empty());
  EXPECT_EQ(s.QueryCustomPaper(tuer), -1);
  // 300 is still selected, so the paper added again gets another id.
  EXPECT_EQ(s.AddCustomPaper(tuer, 10, 20, 2), 301);
}

TEST_F(PaperSimTest, PaperKeyThatCannotBeOpenedIsLeftOut) {
  WritePaper("Alpha", 300);
  WritePaper("Beta", 301);
  WritePaper("Gamma", 302);
  machine_.DenyAccess(kLM, View::View64, PaperKey("Beta"), platform::kKeyQueryValue);
  const PaperCatalogue c = papers::BuildPaperCatalogue(u"Sim Paper Printer");
  // Three built-in papers, Alpha, Gamma and the custom size make six; the refused key leaves no
  // gap and does not end the listing.
  ASSERT_EQ(c.size(), 6u);
  EXPECT_EQ(c[3].id, 300);
  EXPECT_EQ(c[4].id, 302);
  EXPECT_EQ(std::u16string(c[4].name), u"Gamma");
  EXPECT_EQ(c[5].id, 256);
}

TEST_F(PaperSimTest, CustomSizeFallsToTheLastStageWhenTheMachinesKeyRefusesFullAccess) {
  machine_.CreateKey(kLM, View::View64, PapersKey());
  // Full access includes the right to delete, so refusing that one right fails an open for full
  // access while one that asks for less can still succeed.
  machine_.DenyAccess(kLM, View::View64, PapersKey(), platform::kDelete, false);
  // The result is false although the size is written, so the values are checked as well: 0x0457 is
  // 1111, and the ID bytes 0, 1 make 256.
  EXPECT_FALSE(papers::StoreCustomPaperSize("Sim Paper Printer", 1111, 2222));
  EXPECT_EQ(machine_.ReadValue(kLM, View::View64, PapersKey(), "Width"),
            (sim::RegValue{platform::kRegDword, {0x57, 0x04, 0, 0}}));
  EXPECT_EQ(machine_.ReadValue(kLM, View::View64, PapersKey(), "Units"),
            (sim::RegValue{platform::kRegDword, {1, 0, 0, 0}}));
  EXPECT_EQ(machine_.ReadValue(kLM, View::View64, PapersKey(), "ID"),
            (sim::RegValue{platform::kRegDword, {0, 1, 0, 0}}));

  machine_.DenyAccess(kLM, View::View64, PapersKey(), platform::kKeySetValue, false);
  // Width is removed first; otherwise the value left by the first call would look like a write by
  // the second.
  machine_.DeleteValue(kLM, View::View64, PapersKey(), "Width");
  EXPECT_FALSE(papers::StoreCustomPaperSize("Sim Paper Printer", 1111, 2222));
  EXPECT_FALSE(machine_.ReadValue(kLM, View::View64, PapersKey(), "Width"));
}

TEST_F(PaperSimTest, AddWhoseWriteFailsReturnsMinusOne) {
  machine_.CreateKey(kLM, View::View64, PapersKey());
  machine_.DenyAccess(kLM, View::View64, PapersKey(), platform::kKeyCreateSubKey, false);
  EXPECT_EQ(Settings().AddCustomPaper("Blocked", 10, 20, 2), -1);
  EXPECT_TRUE(machine_.SubKeys(kLM, View::View64, PapersKey()).empty());

  // An existing paper whose values cannot be written.
  machine_.RestoreAccess(kLM, View::View64, PapersKey());
  WritePaper("Locked", 300);
  machine_.DenyAccess(kLM, View::View64, PaperKey("Locked"), platform::kKeySetValue);
  EXPECT_EQ(Settings().AddCustomPaper("Locked", 30, 40, 2), -1);
  // 0x03E8 is the 1000 that WritePaper stored; the refused call did not replace it with 30.
  EXPECT_EQ(machine_.ReadValue(kLM, View::View64, PaperKey("Locked"), "Width"),
            (sim::RegValue{platform::kRegDword, {0xE8, 0x03, 0, 0}}));
}

// A network printer's DEVMODE takes the built-in papers; its name reaches
// no registry key, so it has neither custom papers nor the custom size.
TEST_F(PaperSimTest, NetworkPrinterSelectsTheBuiltInPapers) {
  // The empty ANSI form makes Settings pass this same name to the library.
  UsePrinter("\\\\server\\queue", "");
  // A paper under a key named after the server part; the -1 for SetPageSize(300) below shows that
  // it is not picked up.
  machine_.WriteDword(kLM, View::View64, "Software\\server\\CustomPapers\\Kept", "ID", 300);
  SelectInDevMode(9, 2100, 2970);
  CPrinterSettings s = Settings();
  EXPECT_EQ(s.SetPageSize(258), 258);
  EXPECT_EQ(s.GetPageWidth(), 3970);
  EXPECT_TRUE(s.SetPaperByName("TEST PAGE 3S"));
  EXPECT_EQ(s.GetPageSize(), 259);
  EXPECT_EQ(s.SetPageSize(300), -1);
  EXPECT_EQ(s.SetPageSize(256), -1);
  // The two refused selections leave the earlier paper in place.
  EXPECT_EQ(s.GetPageSize(), 259);
  s.SetPageWidth(1234);
  EXPECT_EQ(s.GetPageWidth(), 4100) << "only the custom-size paper takes a width";
}

TEST_F(PaperSimTest, DeleteOfAProtectedPaperReturns9AndKeepsIt) {
  WritePaper("Locked", 300);
  // The refusal sits on a subkey, so deleting the paper's tree fails below the key that was named.
  // The result is 9 all the same, and the subkey shows what was kept.
  machine_.CreateKey(kLM, View::View64, PaperKey("Locked\\Inner"));
  machine_.DenyAccess(kLM, View::View64, PaperKey("Locked\\Inner"), platform::kDelete);
  EXPECT_EQ(Settings().DeleteCustomPaper("Locked"), 9);
  EXPECT_TRUE(machine_.KeyExists(kLM, View::View64, PaperKey("Locked\\Inner")));
}

TEST_F(PaperSimTest, EveryPaperCallClosesTheKeysItOpens) {
  WritePaper("Alpha", 300);
  machine_.WriteDword(kCU, View::Default, PapersKey(), "Width", 1000);
  SelectInDevMode(256, 1000, 2000);
  CPrinterSettings s = Settings();
  int w = 0;
  int h = 0;
  // The order matters, as the calls share one machine: "Beta" is added before it is deleted,
  // "alpha" finds the stored Alpha, and 256 is selected before the width and height are set.
  const std::pair<const char*, std::function<void()>> calls[] = {
      {"AddCustomPaper new", [&] { s.AddCustomPaper("Beta", 10, 20, 2); }},
      {"AddCustomPaper existing", [&] { s.AddCustomPaper("alpha", 10, 20, 2); }},
      {"AddCustomPaper refused", [&] { s.AddCustomPaper("", 10, 20, 2); }},
      {"DeleteCustomPaper", [&] { s.DeleteCustomPaper("Beta"); }},
      {"DeleteCustomPaper missing", [&] { s.DeleteCustomPaper("Gamma"); }},
      {"SetPageSize", [&] { s.SetPageSize(300); }},
      {"SetPageSize missing", [&] { s.SetPageSize(9); }},
      {"SetPaperByName", [&] { s.SetPaperByName("test page 2s"); }},
      {"QueryCustomPaper", [&] { s.QueryCustomPaper("alpha"); }},
      {"QueryCustomPaperSize", [&] { s.QueryCustomPaperSize("alpha", &w, &h); }},
      {"SetPageSize 256", [&] { s.SetPageSize(256); }},
      {"SetPageWidth", [&] { s.SetPageWidth(2500); }},
      {"SetPageHeight", [&] { s.SetPageHeight(2500); }},
  };
  for (const auto& [what, call] : calls) {
    call();
    // Checked after each call, so a failure names the call that left something open. The settings
    // object is still alive here, so it may not hold a key or buffer between calls either.
    EXPECT_EQ(machine_.OpenKeyCount(), 0) << what;
    EXPECT_EQ(HeapBuffer::LiveCountForTesting(), 0) << what;
  }
}

}  // namespace
}  // namespace ps::test

namespace ps::test {
namespace {

// The registry folds the case of every letter, the catalogue of ASCII ones
// only, and the catalogue lists long names cut to 31 characters: adding a
// paper goes by the key the registry really has.
TEST_F(PaperSimTest, AddingGoesByTheKeyTheRegistryHas) {
  // Gives 0xDEADBEEF for a missing value or one that is not four bytes long, so a comparison with
  // an expected number fails instead of reading past the data.
  const auto DwordOf = [this](const std::string& path, const char* name) -> std::uint32_t {
    const auto v = machine_.ReadValue(kLM, View::View64, path, name);
    return v && v->bytes.size() == 4 ? LoadU32(v->bytes.data()) : 0xDEADBEEF;
  };
  CPrinterSettings s = Settings();
  ASSERT_EQ(s.AddCustomPaper("Other", 10, 20, 2), 300);
  ASSERT_EQ(s.AddCustomPaper("B\xC3\xBCro", 10, 20, 2), 301);  // "Büro", UTF-8 machine
  // "BÜRO" is the same key to the registry: it keeps its id, gets no new one.
  EXPECT_EQ(s.AddCustomPaper("B\xC3\x9CRO", 30, 40, 2), 301);
  EXPECT_EQ(s.QueryCustomPaper("B\xC3\xBCro"), 301);
  // The width went from 10 to 30: adding under the other spelling updated the existing key.
  EXPECT_EQ(DwordOf(PaperKey("B\xC3\xBCro"), "Width"), 30u);

  // A 31-character name that is only the listed cut of a longer stored one
  // is a paper of its own, with an id of its own.
  const std::string longName(40, 'x');
  const std::string cut(31, 'x');
  // The stored name has 40 characters; cut to 31 it equals the name added next, so a lookup by
  // listed name alone would take the two for one paper.
  WritePaper(longName, 310);
  const int id = s.AddCustomPaper(cut.c_str(), 10, 20, 2);
  // 300 and 301 are taken, so 302 is next; the 310 of the long name neither raises the new id nor
  // is passed on to it.
  EXPECT_EQ(id, 302);
  EXPECT_EQ(DwordOf(PaperKey(cut), "ID"), 302u);
  EXPECT_EQ(DwordOf(PaperKey(longName), "ID"), 310u);
}

}  // namespace
}  // namespace ps::test

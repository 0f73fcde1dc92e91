// The Win32 behaviour the stand-in machine copies, seen through the
// library's own platform layer. They run on both machines: under Wine they
// check the real calls, natively the stand-in's model of them. When one fails
// under a new Wine, the stand-in's model of Windows needs a second look.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "platform/le_bytes.h"
#include "platform/platform.h"
#include "platform/scoped_key.h"
#include "platform/types.h"
#include "support/test_machine.h"

namespace ps::test {
namespace {

using namespace ps::platform;

constexpr char kBase[] = "Software\\printer-settings facts";

// Each test works below one scratch key, held open in base_ from SetUp to TearDown. Names passed
// to Create and Open are relative to it, and TearDown sweeps the tree so that the next test starts
// without the keys of the last.
class RegistryFactsTest : public MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    ASSERT_EQ(base_.CreateA(kHkeyCurrentUser, kBase, kKeyAllAccess), kErrorSuccess);
  }
  void TearDown() override {
    base_.Close();
    machine().DeleteTree(Root::CurrentUser, View::Default, kBase);
    // The views test also writes under the local machine, through the 64-bit view, so both views
    // are swept there. The user's branch is the same in both, and one deletion covers it.
    for (View view : {View::Default, View::View64}) {
      machine().DeleteTree(Root::LocalMachine, view, kBase);
    }
    MachineTest::TearDown();
  }
  // A failed ASSERT here ends the helper and not the test that called it, since it returns from
  // this function alone.
  void Create(const char* path) {
    ScopedKey key;
    ASSERT_EQ(key.CreateA(base_.get(), path, kKeyAllAccess), kErrorSuccess) << path;
  }
  long Open(const char* path) {
    ScopedKey key;
    return key.OpenA(base_.get(), path, kKeyRead);
  }

  ScopedKey base_;
};

TEST_F(RegistryFactsTest, NamesCompareWithoutCase) {
  Create("Alpha");
  EXPECT_EQ(Open("ALPHA"), kErrorSuccess);
  const std::uint8_t four[4] = {4, 0, 0, 0};
  ASSERT_EQ(TheRegistry().SetValueExA(base_.get(), "Width", 0, kRegDword, four, 4), kErrorSuccess);
  std::uint8_t read[4] = {0xEE, 0xEE, 0xEE, 0xEE};
  std::uint32_t size = sizeof read, type = 0;
  EXPECT_EQ(TheRegistry().QueryValueExA(base_.get(), "width", nullptr, &type, read, &size),
            kErrorSuccess);
  EXPECT_EQ(type, kRegDword);
  EXPECT_EQ(read[0], 4);
}

TEST_F(RegistryFactsTest, SubkeysEnumerateInCaseInsensitiveOrder) {
  // Created out of order on purpose. Plain code order would put Gamma ahead of alpha2 and beta,
  // because capitals sort before small letters; with case folded it comes fourth.
  for (const char* name : {"zeta", "Gamma", "beta", "alpha2", "Alpha"}) Create(name);
  std::vector<std::u16string> names;
  for (std::uint32_t i = 0;; ++i) {
    WChar name[64];
    if (TheRegistry().EnumKeyW(base_.get(), i, name, 64) != kErrorSuccess) break;
    names.emplace_back(name);
  }
  EXPECT_EQ(names, (std::vector<std::u16string>{u"Alpha", u"alpha2", u"beta", u"Gamma", u"zeta"}));
}

// The registry folds the simple upper case of letters well past Latin-1,
// and keeps four letters apart from the capitals they resemble.
TEST_F(RegistryFactsTest, KeyNamesFoldTheLettersThePlatformFolds) {
  struct Case {
    const char* what;
    char16_t created, opened;
    bool same;
  };
  // In the first nine pairs the registry treats the two letters as one. The last four have such
  // capitals in Unicode's simple mapping too, yet the registry keeps them as separate names, so
  // folding with a general Unicode table would find keys that Windows does not.
  const Case cases[] = {
      {"Latin Extended-B f with hook", u'\u0192', u'\u0191', true},
      {"Latin Extended Additional", u'\u1E01', u'\u1E00', true},
      {"Greek Extended", u'\u1F00', u'\u1F08', true},
      {"Armenian", u'\u0561', u'\u0531', true},
      {"Cherokee small letter", u'\u13F8', u'\u13F0', true},
      {"Roman numeral", u'\u2170', u'\u2160', true},
      {"circled letter", u'\u24D0', u'\u24B6', true},
      {"fullwidth letter", u'\uFF41', u'\uFF21', true},
      {"Cyrillic", u'\u0436', u'\u0416', true},
      {"micro sign and capital mu", u'\u00B5', u'\u039C', false},
      {"dotless i and I", u'\u0131', u'I', false},
      {"final sigma and capital sigma", u'\u03C2', u'\u03A3', false},
      {"long s and S", u'\u017F', u'S', false},
  };
  WChar tag = u'a';  // each case under a name of its own
  for (const Case& c : cases) {
    const WChar created[] = {u'k', tag, c.created, 0};
    const WChar opened[] = {u'k', tag, c.opened, 0};
    ++tag;
    ScopedKey key;
    ASSERT_EQ(key.CreateW(base_.get(), created, kKeyAllAccess), kErrorSuccess) << c.what;
    key.Close();
    EXPECT_EQ(key.OpenW(base_.get(), opened, kKeyRead), c.same ? kErrorSuccess : kErrorFileNotFound)
        << c.what;
  }
}

// Windows keeps key names to 255 characters. (Wine also takes 256; only
// lengths both refuse are checked here.)
TEST_F(RegistryFactsTest, KeyNamesLongerThan255CharactersAreRefused) {
  for (std::size_t length : {255, 257, 300}) {
    const std::u16string name(length, u'n');
    // With 255 this path is 257 characters long and still accepted: the limit holds for each part
    // of a path, not for the whole.
    const std::u16string path = u"x\\" + name;
    const long want = length <= 255 ? kErrorSuccess : kErrorInvalidParameter;
    ScopedKey key;
    EXPECT_EQ(key.CreateW(base_.get(), name.c_str(), kKeyAllAccess), want) << length;
    key.Close();
    EXPECT_EQ(key.OpenW(base_.get(), name.c_str(), kKeyRead), want) << length;
    key.Close();
    EXPECT_EQ(key.CreateW(base_.get(), path.c_str(), kKeyAllAccess), want)
        << "as the second part of a path, " << length;
  }
}

TEST_F(RegistryFactsTest, PathShapes) {
  Create("Alpha");
  struct Case {
    const char* path;
    long expected;
  };
  // A backslash at the end is ignored, one at the start is an error of its own, and an empty path
  // opens the base key itself.
  for (const Case c : {Case{"Alpha\\", kErrorSuccess}, Case{"\\Alpha", kErrorBadPathname},
                       Case{"", kErrorSuccess}, Case{"Missing", kErrorFileNotFound}}) {
    EXPECT_EQ(Open(c.path), c.expected) << "'" << c.path << "'";
  }
  ScopedKey same;
  EXPECT_EQ(same.OpenW(base_.get(), u"", kKeyRead), kErrorSuccess);
  EXPECT_NE(same.get(), 0u);
  EXPECT_NE(same.get(), base_.get()) << "an empty path gives a new handle";
}

TEST_F(RegistryFactsTest, CreateMakesEveryLevelAndDeleteNeedsALeaf) {
  Create("n1\\n2");
  EXPECT_EQ(Open("n1"), kErrorSuccess);
  EXPECT_EQ(Open("n1\\n2"), kErrorSuccess);
  // n1 still holds n2, so the delete is refused and changes nothing. Code that removes a tree this
  // way has to work from the leaves up, as the next two deletes do.
  EXPECT_EQ(TheRegistry().DeleteKeyExA(base_.get(), "n1", 0, 0), kErrorAccessDenied);
  EXPECT_EQ(Open("n1"), kErrorSuccess) << "the key stays";
  EXPECT_EQ(TheRegistry().DeleteKeyExA(base_.get(), "n1\\n2", 0, 0), kErrorSuccess);
  EXPECT_EQ(TheRegistry().DeleteKeyExA(base_.get(), "n1", 0, 0), kErrorSuccess);
  EXPECT_EQ(TheRegistry().DeleteKeyExA(base_.get(), "n1", 0, 0), kErrorFileNotFound);
}

TEST_F(RegistryFactsTest, ViewsOfTheMachineBranchButNotOfTheUsers) {
  for (HKey root : {kHkeyLocalMachine, kHkeyCurrentUser}) {
    SCOPED_TRACE(root == kHkeyLocalMachine ? "local machine" : "current user");
    const std::string path = std::string(kBase) + "\\only 64";
    ScopedKey created;
    // Created in the 64-bit view and then looked up without a flag. Where the machine branch has
    // two views, the plain open looks in the other one and misses the key; under the user's
    // branch, or with a single view, both ways lead to the same key.
    ASSERT_EQ(created.CreateA(root, path.c_str(), kKeyAllAccess | kKeyWow64_64Key), kErrorSuccess);
    ScopedKey seen;
    const long rc = seen.OpenA(root, path.c_str(), kKeyRead);
    const bool twoViews = root == kHkeyLocalMachine && !machine().SingleRegistryView();
    EXPECT_EQ(rc, twoViews ? kErrorFileNotFound : kErrorSuccess);
    seen.Close();
    created.Close();
    // Deleting goes by the view too: without the flag the 64-bit key is not
    // there to delete; with it, it goes.
    EXPECT_EQ(TheRegistry().DeleteKeyExA(root, path.c_str(), 0, 0),
              twoViews ? kErrorFileNotFound : kErrorSuccess);
    // With two views the plain delete above found nothing, so the key is still there. With one it
    // is already gone, and a second delete would fail.
    if (twoViews) {
      EXPECT_EQ(TheRegistry().DeleteKeyExA(root, path.c_str(), kKeyWow64_64Key, 0), kErrorSuccess);
    }
    EXPECT_EQ(seen.OpenA(root, path.c_str(), kKeyRead | kKeyWow64_64Key), kErrorFileNotFound);
  }
}

TEST_F(RegistryFactsTest, ValuesComeBackAsStored) {
  const std::uint8_t dword[4] = {1, 2, 3, 4};
  const std::uint8_t binary[5] = {9, 8, 7, 6, 5};
  ASSERT_EQ(TheRegistry().SetValueExA(base_.get(), "d", 0, kRegDword, dword, 4), kErrorSuccess);
  ASSERT_EQ(TheRegistry().SetValueExA(base_.get(), "b", 0, kRegBinary, binary, 5), kErrorSuccess);

  std::uint8_t small[2] = {0xEE, 0xEE};
  std::uint32_t size = sizeof small;
  // Two bytes cannot hold four: the call reports more data and raises size from 2 to the 4 the
  // caller needs for a second try.
  EXPECT_EQ(TheRegistry().QueryValueExW(base_.get(), u"d", nullptr, nullptr, small, &size),
            kErrorMoreData);
  EXPECT_EQ(size, 4u);

  std::uint8_t read[8];
  std::memset(read, 0xEE, sizeof read);
  std::uint32_t type = 0;
  // The size goes in as the room available, 8, and comes out as the bytes stored, 5, so it has to
  // be set again before each query.
  size = sizeof read;
  EXPECT_EQ(TheRegistry().QueryValueExA(base_.get(), "b", nullptr, &type, read, &size),
            kErrorSuccess);
  EXPECT_EQ(type, kRegBinary);
  ASSERT_EQ(size, 5u);
  EXPECT_EQ(std::memcmp(read, binary, 5), 0);

  // A text stored without its terminator: whatever the reader gets, the
  // size it is told covers the text.
  const std::uint8_t text[3] = {'a', 'b', 'c'};
  ASSERT_EQ(TheRegistry().SetValueExA(base_.get(), "t", 0, kRegSz, text, 3), kErrorSuccess);
  std::memset(read, 0xEE, sizeof read);
  size = sizeof read;
  EXPECT_EQ(TheRegistry().QueryValueExA(base_.get(), "t", nullptr, &type, read, &size),
            kErrorSuccess);
  // At least 3, since a reader may be given an added terminator and told a size that counts it.
  EXPECT_GE(size, 3u);
  EXPECT_EQ(std::memcmp(read, text, 3), 0);
}

class CodePageFactsTest : public MachineTest {};

// Code page 1252 leaves five bytes unassigned; the platform maps them to the
// C1 controls of the same value and back, as valid text.
TEST_F(CodePageFactsTest, The1252HolesMapToTheirC1ControlsBothWays) {
  // With this flag the conversion fails on bytes that have no mapping. The holes must pass with it
  // set, which shows they count as mapped.
  constexpr std::uint32_t kMbErrInvalidChars = 0x8;
  for (unsigned char byte : {0x81, 0x8D, 0x8F, 0x90, 0x9D}) {
    const char in[] = {static_cast<char>(byte)};
    for (std::uint32_t flags : {0u, kMbErrInvalidChars}) {
      WChar out[2] = {0xEEEE, 0xEEEE};
      EXPECT_EQ(TheCodePages().MultiByteToWideChar(1252, flags, in, 1, out, 2), 1) << int(byte);
      EXPECT_EQ(out[0], byte) << int(byte);
    }
    const WChar unit[] = {static_cast<WChar>(byte)};
    char back[2] = {'#', '#'};
    bool used = true;
    EXPECT_EQ(TheCodePages().WideCharToMultiByte(1252, 0, unit, 1, back, 2, nullptr, &used), 1);
    EXPECT_EQ(static_cast<unsigned char>(back[0]), byte);
    EXPECT_FALSE(used) << int(byte);
  }
}

// A character the code page lacks takes its best-fit byte, without the
// default character, unless WC_NO_BEST_FIT_CHARS asks for the default.
TEST_F(CodePageFactsTest, CharactersThe1252CodePageLacksBestFitUnlessAskedNotTo) {
  constexpr std::uint32_t kWcNoBestFitChars = 0x400;
  struct Case {
    WChar unit;
    char fit;  // 0: none, the default character
  };
  // Omega fits O and the fullwidth a fits a, but U+4E00 has no near form and gives the question
  // mark whatever the flags say.
  const Case cases[] = {
      {u'\u03A9', 'O'}, {u'\u0131', 'i'}, {u'\uFF41', 'a'}, {u'\u0100', 'A'}, {u'\u4E00', 0}};
  for (const Case& c : cases) {
    for (std::uint32_t flags : {0u, kWcNoBestFitChars}) {
      const WChar unit[] = {c.unit};
      char out[2] = {'#', '#'};
      bool used = false;
      EXPECT_EQ(TheCodePages().WideCharToMultiByte(1252, flags, unit, 1, out, 2, nullptr, &used),
                1);
      // A best fit does not count as using the default character, so used stays false for a lossy
      // conversion. A caller that wants to detect loss has to pass the flag or convert back.
      const bool fits = c.fit != 0 && flags == 0;
      EXPECT_EQ(out[0], fits ? c.fit : '?') << int(c.unit) << " flags " << flags;
      EXPECT_EQ(used, !fits) << int(c.unit) << " flags " << flags;
    }
  }
}

// The OEM code pages best-fit too: a character 437 or 850 lacks takes the
// byte of its nearest form (the text getters of the record convert through
// the OEM page), and WC_NO_BEST_FIT_CHARS asks for the default instead. A
// character the page holds converts to its own byte either way.
TEST_F(CodePageFactsTest, CharactersTheOemCodePagesLackBestFitAsIn1252) {
  constexpr std::uint32_t kWcNoBestFitChars = 0x400;
  struct Case {
    std::uint32_t codePage;
    WChar unit;
    unsigned char byte;
    bool own;  // the page's own byte for the unit, not a best fit
  };
  // The same character can be native to one page and foreign to another: dotless i has byte 0xD5
  // in 850 but becomes i in 437 and 1252. The fit itself differs too, as the left quote turns into
  // a backtick in 437 and an apostrophe in 850, while 1252 has its own 0x91 for it.
  const Case cases[] = {
      {437, u'\u0131', 'i', false},  {437, u'\u0100', 'A', false},  {437, u'\u0142', 'l', false},
      {437, u'\u2018', '`', false},  {437, u'\u2019', '\'', false}, {437, u'\u00E9', 0x82, true},
      {850, u'\u0131', 0xD5, true},  {850, u'\u0100', 'A', false},  {850, u'\u0142', 'l', false},
      {850, u'\u2018', '\'', false}, {1252, u'\u0131', 'i', false}, {1252, u'\u0142', 'l', false},
      {1252, u'\u2018', 0x91, true},
  };
  for (const Case& c : cases) {
    for (std::uint32_t flags : {0u, kWcNoBestFitChars}) {
      char out[2] = {'#', '#'};
      bool used = true;
      EXPECT_EQ(
          TheCodePages().WideCharToMultiByte(c.codePage, flags, &c.unit, 1, out, 2, nullptr, &used),
          1);
      // With the flag, e acute still gives 0x82 in 437, while the l with stroke falls back to the
      // question mark.
      const bool converted = c.own || flags == 0;
      EXPECT_EQ(static_cast<unsigned char>(out[0]), converted ? c.byte : '?')
          << "code page " << c.codePage << " unit " << int(c.unit) << " flags " << flags;
      EXPECT_EQ(used, !converted) << "code page " << c.codePage << " unit " << int(c.unit);
      EXPECT_EQ(out[1], '#');
    }
  }
}

// How many BMP units each page best-fits: a byte that is not the default
// character and does not read back as the unit.
TEST_F(CodePageFactsTest, HowManyUnitsEachSingleBytePageBestFits) {
  // The totals cover the whole best-fit table of each page, so a single entry missing or added
  // shows even when no case above names it.
  const struct {
    std::uint32_t codePage;
    int bestFits;
  } pages[] = {{437, 472}, {850, 468}, {1252, 441}};
  for (const auto& page : pages) {
    int bestFits = 0;
    for (std::uint32_t u = 1; u < 0x10000; ++u) {
      if (u >= 0xD800 && u < 0xE000) continue;
      const WChar unit = static_cast<WChar>(u);
      char out[2] = {'#', '#'};
      bool used = true;
      ASSERT_EQ(
          TheCodePages().WideCharToMultiByte(page.codePage, 0, &unit, 1, out, 2, nullptr, &used), 1)
          << u;
      WChar back = 0xEEEE;
      ASSERT_EQ(TheCodePages().MultiByteToWideChar(page.codePage, 0, out, 1, &back, 1), 1) << u;
      // Converting back separates the cases. A character the page holds returns as itself, and one
      // replaced by the default sets used; what remains was fitted, as U+0100 is in 1252, which
      // comes back as A.
      if (!used && back != unit) ++bestFits;
    }
    EXPECT_EQ(bestFits, page.bestFits) << "code page " << page.codePage;
  }
}

// A character outside the BMP, as a surrogate pair, to a single-byte page
// gives one default character per UTF-16 unit, best fit or not.
TEST_F(CodePageFactsTest, ASurrogatePairToASingleBytePageGivesTwoDefaultCharacters) {
  constexpr std::uint32_t kWcNoBestFitChars = 0x400;
  // This is U+1F600, one character in two units. None of the pages holds it, and a conversion that
  // worked by character would give one question mark instead of two.
  const WChar pair[] = {0xD83D, 0xDE00};
  for (std::uint32_t codePage : {437u, 850u, 1252u}) {
    for (std::uint32_t flags : {0u, kWcNoBestFitChars}) {
      char out[4];
      std::memset(out, '#', sizeof out);
      bool used = false;
      EXPECT_EQ(
          TheCodePages().WideCharToMultiByte(codePage, flags, pair, 2, out, 4, nullptr, &used), 2)
          << codePage;
      EXPECT_EQ(std::string(out, 3), "??#") << codePage;
      EXPECT_TRUE(used) << codePage;
      // Without a buffer the call just counts, and its answer must agree with what the real
      // conversion wrote.
      EXPECT_EQ(TheCodePages().WideCharToMultiByte(codePage, flags, pair, 2, nullptr, 0, nullptr,
                                                   nullptr),
                2)
          << codePage;
    }
  }
}

class SpoolerFactsTest : public MachineTest {};

TEST_F(SpoolerFactsTest, MissingPrinterAndSizeQueries) {
  PrinterHandle handle = 0xBAD;
  TheSpooler().SetLastError(0);
  EXPECT_FALSE(TheSpooler().OpenPrinterA("No Such Printer", &handle, nullptr));
  EXPECT_EQ(TheSpooler().GetLastError(), static_cast<std::uint32_t>(kErrorInvalidPrinterName));

  std::string printer = machine().AddVirtualPrinter("Facts Printer");
  ASSERT_TRUE(TheSpooler().OpenPrinterA(printer.c_str(), &handle, nullptr));
  std::uint32_t needed = 0;
  TheSpooler().SetLastError(0);
  EXPECT_FALSE(TheSpooler().GetPrinterA(handle, 9, nullptr, 0, &needed));
  EXPECT_EQ(TheSpooler().GetLastError(), static_cast<std::uint32_t>(kErrorInsufficientBuffer));
  EXPECT_GT(needed, 0u);

  const std::int32_t size =
      TheSpooler().DocumentPropertiesA(0, handle, printer.data(), nullptr, nullptr, 0);
  // A negative result means failure. Cast straight to size_t it would ask for an enormous vector,
  // so it becomes 0 and the ASSERT below ends the test before the buffer is written.
  std::vector<std::uint8_t> devMode(static_cast<std::size_t>(size > 0 ? size : 0));
  ASSERT_GT(size, static_cast<std::int32_t>(kDevModePublicSize));
  EXPECT_EQ(TheSpooler().DocumentPropertiesA(0, handle, printer.data(),
                                             reinterpret_cast<DevModeA*>(devMode.data()), nullptr,
                                             kDmOutBuffer),
            kIdOk);
  // The size the driver asks for is the public part plus its own extra bytes, as the record it
  // then fills states in dmDriverExtra.
  EXPECT_EQ(size, static_cast<std::int32_t>(kDevModePublicSize +
                                            LoadU16(&devMode[offsetof(DevModeA, dmDriverExtra)])));
  EXPECT_TRUE(TheSpooler().ClosePrinter(handle));
}

TEST_F(SpoolerFactsTest, StoredDevModeIsWhatBothReadsReturn) {
  std::string printer = machine().AddVirtualPrinter("Facts Printer");
  std::vector<std::uint8_t> devMode = machine().CurrentDevMode(printer);
  // Index 99 of the driver's bytes is written below, so there must be at least 100 of them.
  ASSERT_GT(devMode.size(), kDevModePublicSize + 100);
  StoreU16(&devMode[offsetof(DevModeA, dmOrientation)], 2);
  devMode[kDevModePublicSize + 99] = 0x42;  // a driver-extra byte outside the record

  PrinterHandle handle = 0;
  ASSERT_TRUE(TheSpooler().OpenPrinterA(printer.c_str(), &handle, nullptr));
  // The structure holds a pointer, not a copy, so devMode has to stay alive and in place during
  // the call.
  PrinterInfo9 info{reinterpret_cast<DevModeA*>(devMode.data())};
  EXPECT_TRUE(TheSpooler().SetPrinterA(handle, 9, reinterpret_cast<std::uint8_t*>(&info), 0));
  EXPECT_TRUE(TheSpooler().ClosePrinter(handle));

  // The whole buffers are compared, so the change past the public part has to survive along with
  // the orientation.
  EXPECT_EQ(machine().UserDevMode(printer), devMode);
  EXPECT_EQ(machine().CurrentDevMode(printer), devMode);
}

TEST_F(SpoolerFactsTest, BroadcastCarriesThePrinterName) {
  std::string printer = machine().AddVirtualPrinter("Announced Printer");
  char name[64];
  // The message carries the address of the name as its last parameter, so the text sits in a local
  // buffer that outlasts the send.
  std::snprintf(name, sizeof name, "%s", printer.c_str());
  TheBroadcast().SendMessageTimeoutA(kHwndBroadcast, kWmDevModeChange, 0,
                                     reinterpret_cast<std::intptr_t>(name), kSmtoNormal, 1,
                                     nullptr);
  EXPECT_EQ(machine().DevModeChangeCount(printer), 1);
  EXPECT_EQ(machine().DevModeChangeCount("Other Printer"), 0);
}

}  // namespace
}  // namespace ps::test

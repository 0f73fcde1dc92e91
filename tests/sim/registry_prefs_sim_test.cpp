// The registry-kept preferences and RegKey over the stand-in registry, with
// one registry view and with two: access the user lacks, code pages, and
// that every key opened is closed again.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/platform.h"
#include "platform/sim/machine.h"
#include "printer_settings.h"
#include "registry_prefs/regkey.h"
#include "sim/nothing_left.h"

namespace ps::test {
namespace {

using sim::Hive;
using sim::View;

constexpr const char* kPrinter = "Prefs Sim Printer";
constexpr const char* kBranch = "Software\\Prefs Sim Printer";
constexpr const char* kHeaderKey = "Software\\Prefs Sim Printer\\PageHeader";
constexpr const char* kFooterKey = "Software\\Prefs Sim Printer\\PageFooter";

// Parameter: true for a machine with a single registry view.
class PrefsSimTest : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    machine_.SetSingleRegistryView(GetParam());
    ASSERT_TRUE(machine_.AddPrinter(kPrinter));
  }
  void TearDown() override { ExpectNothingLeft(machine_, {.keys = "a key was left open"}); }

  std::optional<std::uint32_t> Dword(const std::string& path, const std::string& name,
                                     View view = View::Default) {
    auto v = machine_.ReadValue(Hive::CurrentUser, view, path, name);
    if (!v || v->bytes.size() != 4) return std::nullopt;
    std::uint32_t n = 0;
    for (int i = 3; i >= 0; --i) n = (n << 8) | v->bytes[i];
    return n;
  }
  // The values a key holds now, to show a refused write changed nothing.
  std::vector<std::optional<sim::RegValue>> Snapshot(const std::string& path) {
    std::vector<std::optional<sim::RegValue>> values;
    for (const char* name :
         {"Content", "FontName", "FontSize", "LeftMargin", "TopMargin", "BottomMargin"}) {
      values.push_back(machine_.ReadValue(Hive::CurrentUser, View::Default, path, name));
    }
    return values;
  }

  sim::Machine machine_;
  sim::ScopedInstall install_{machine_};
};

INSTANTIATE_TEST_SUITE_P(Views, PrefsSimTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "SingleView" : "TwoViews"; });

// The current user has one view: the header and footer, written in the
// 64-bit view, and the flag, written in the default view, meet in one
// branch, and nothing lands under the local machine.
TEST_P(PrefsSimTest, EverythingLandsInTheCurrentUsersOneBranch) {
  CPrinterSettings s(kPrinter);
  s.SetPageHeader("Head", 10, "Arial", 1, 2);
  s.SetPageFooter("Foot", 11, "Arial", 3, 4);
  s.SetForceExcelPage(true);
  for (View view : {View::Default, View::View64}) {
    EXPECT_EQ(Dword(kHeaderKey, "TopMargin", view), 2u);
    EXPECT_EQ(Dword(kFooterKey, "BottomMargin", view), 4u);
    EXPECT_EQ(Dword(kBranch, "ForceExcelPage", view), 1u);
    EXPECT_FALSE(machine_.KeyExists(Hive::LocalMachine, view, kBranch));
  }
  machine_.WriteDword(Hive::CurrentUser, View::View64, kHeaderKey, "FontSize", 99);
  tagPageHeader h;
  std::memset(&h, 0xA5, sizeof h);
  ASSERT_TRUE(s.GetPageHeader(h));
  EXPECT_EQ(h.fontSize, 99);
  EXPECT_STREQ(h.content, "Head");
  EXPECT_TRUE(s.GetForceExcelPage());
}

// A key the user may read but not write: the setter changes nothing, the
// getter still reads.
TEST_P(PrefsSimTest, ReadOnlyKeysAreLeftAlone) {
  CPrinterSettings s(kPrinter);
  s.SetPageHeader("Kept", 10, "Arial", 1, 2);
  s.SetPageFooter("Kept", 10, "Arial", 1, 2);
  s.SetForceExcelPage(true);
  machine_.DenyAccess(Hive::CurrentUser, View::Default, kHeaderKey, platform::kKeySetValue);
  machine_.DenyAccess(Hive::CurrentUser, View::Default, kFooterKey, platform::kKeySetValue);
  machine_.DenyAccess(Hive::CurrentUser, View::Default, kBranch, platform::kKeySetValue,
                      /*subkeys=*/false);
  const auto header = Snapshot(kHeaderKey);
  const auto footer = Snapshot(kFooterKey);

  s.SetPageHeader("Changed", 20, "Courier", 5, 6);
  s.SetPageFooter("Changed", 20, "Courier", 5, 6);
  s.SetForceExcelPage(false);
  EXPECT_EQ(Snapshot(kHeaderKey), header);
  EXPECT_EQ(Snapshot(kFooterKey), footer);
  EXPECT_EQ(Dword(kBranch, "ForceExcelPage"), 1u);

  tagPageHeader h;
  tagPageFooter f;
  ASSERT_TRUE(s.GetPageHeader(h));
  ASSERT_TRUE(s.GetPageFooter(f));
  EXPECT_STREQ(h.content, "Kept");
  EXPECT_STREQ(f.content, "Kept");
  EXPECT_EQ(h.topMargin, 2);
  EXPECT_TRUE(s.GetForceExcelPage());
}

// A branch where the user may not create keys: the setters create nothing.
TEST_P(PrefsSimTest, NoKeyIsCreatedWhereCreatingIsRefused) {
  machine_.DenyAccess(Hive::CurrentUser, View::Default, "Software", platform::kKeyCreateSubKey,
                      /*subkeys=*/false);
  CPrinterSettings s(kPrinter);
  s.SetPageHeader("Head", 10, "Arial", 1, 2);
  s.SetPageFooter("Foot", 10, "Arial", 1, 2);
  s.SetForceExcelPage(true);
  EXPECT_FALSE(machine_.KeyExists(Hive::CurrentUser, View::Default, kBranch));
  tagPageHeader h;
  std::memset(&h, 0xA5, sizeof h);
  EXPECT_FALSE(s.GetPageHeader(h));
  EXPECT_EQ(h.content[0], 0);
  EXPECT_FALSE(s.GetForceExcelPage());
}

// A key the user may not read: the getters find no store.
TEST_P(PrefsSimTest, UnreadableKeysReadAsMissing) {
  CPrinterSettings s(kPrinter);
  s.SetPageHeader("Head", 10, "Arial", 1, 2);
  s.SetForceExcelPage(true);
  machine_.DenyAccess(Hive::CurrentUser, View::Default, kBranch, platform::kKeyQueryValue);
  tagPageHeader h;
  std::memset(&h, 0xA5, sizeof h);
  EXPECT_FALSE(s.GetPageHeader(h));
  tagPageHeader zero;
  std::memset(&zero, 0, sizeof zero);
  EXPECT_EQ(std::memcmp(&h, &zero, sizeof h), 0);
  EXPECT_FALSE(s.GetForceExcelPage());
}

// Under code page 1252 the narrow header path and the wide flag path name the
// same branch, and texts come back in the ANSI code page (not the OEM one).
TEST_P(PrefsSimTest, NarrowAndWidePathsAgreeUnderCodePage1252) {
  machine_.SetCodePages(1252, 437);
  CPrinterSettings s("Caf\xE9");
  s.SetPageHeader("na\xEFve", 1, "Caf\xE9 Sans", 2, 3);
  s.SetForceExcelPage(true);
  EXPECT_TRUE(machine_.KeyExists(Hive::CurrentUser, View::Default, "Software\\Café\\PageHeader"));
  EXPECT_EQ(Dword("Software\\Café", "ForceExcelPage"), 1u);
  auto content =
      machine_.ReadValue(Hive::CurrentUser, View::Default, "Software\\Café\\PageHeader", "Content");
  ASSERT_TRUE(content);
  EXPECT_EQ(content->bytes,
            (std::vector<std::uint8_t>{'n', 0, 'a', 0, 0xEF, 0, 'v', 0, 'e', 0, 0, 0}));
  tagPageHeader h;
  ASSERT_TRUE(s.GetPageHeader(h));
  EXPECT_STREQ(h.content, "na\xEFve");
  EXPECT_STREQ(h.fontName, "Caf\xE9 Sans");
  EXPECT_TRUE(s.GetForceExcelPage());
}

// A backslash is refused as the registry sees the name, in UTF-16: a
// double-byte character whose trail byte is 0x5C is no backslash.
TEST_P(PrefsSimTest, TrailBytesAreNoBackslash) {
  machine_.SetCodePages(932, 932);
  const char name[] = "\x95\x5C";  // one character of code page 932
  CPrinterSettings s(name);
  s.SetPageHeader("Head", 1, "Font", 2, 3);
  s.SetForceExcelPage(true);
  EXPECT_TRUE(machine_.KeyExists(Hive::CurrentUser, View::Default, "Software\\表\\PageHeader"));
  EXPECT_EQ(Dword("Software\\表", "ForceExcelPage"), 1u);
  tagPageHeader h;
  EXPECT_TRUE(s.GetPageHeader(h));
  EXPECT_STREQ(h.content, "Head");
}

// ---- RegKey ----

TEST_P(PrefsSimTest, RegKeyOwnsWhatItOpensAndNeverTheHandleItStartsFrom) {
  machine_.CreateKey(Hive::CurrentUser, View::Default, "Software\\Outer\\Inner\\Deepest");
  auto& registry = platform::TheRegistry();
  platform::HKey outer = 0;
  ASSERT_EQ(registry.OpenKeyExA(platform::kHkeyCurrentUser, "Software\\Outer", 0,
                                platform::kKeyRead, &outer),
            0);
  ASSERT_EQ(machine_.OpenKeyCount(), 1);
  {
    RegKey key(outer);
    EXPECT_EQ(key.Handle(), outer);
    EXPECT_FALSE(key.OwnsKeyForTesting());
    EXPECT_FALSE(key.Open("Missing", platform::kKeyRead));
    EXPECT_EQ(key.Handle(), outer) << "a failed open replaced the handle";
    ASSERT_TRUE(key.Open("Inner", platform::kKeyRead));
    EXPECT_EQ(machine_.OpenKeyCount(), 2);
    // Opening from the inner key replaces it, and the inner key is closed.
    ASSERT_TRUE(key.Open("Deepest", platform::kKeyRead));
    EXPECT_EQ(machine_.OpenKeyCount(), 2);
    EXPECT_FALSE(key.Open("Missing", platform::kKeyRead));
    EXPECT_EQ(machine_.OpenKeyCount(), 2) << "a failed open closed the current key";
    key.Close();
    EXPECT_EQ(key.Handle(), 0u);
    EXPECT_EQ(machine_.OpenKeyCount(), 1);
    key.Close();
    EXPECT_FALSE(key.Open("Inner", platform::kKeyRead)) << "opened from a closed key";
  }
  {
    RegKey unopened(outer);  // destroyed without opening anything
  }
  {
    RegKey key(outer);
    ASSERT_TRUE(key.Open("Inner", platform::kKeyRead));
  }  // the destructor closes what it opened
  EXPECT_EQ(machine_.OpenKeyCount(), 1);
  // The borrowed handle still works.
  platform::HKey inner = 0;
  EXPECT_EQ(registry.OpenKeyExA(outer, "Inner", 0, platform::kKeyRead, &inner), 0);
  registry.CloseKey(inner);
  registry.CloseKey(outer);
}

TEST_P(PrefsSimTest, RegKeyCreatesAlongThePathAndReplacesItsKey) {
  RegKey key(platform::kHkeyCurrentUser);
  ASSERT_TRUE(key.Create("Software\\Made\\Here"));
  EXPECT_TRUE(key.OwnsKeyForTesting());
  EXPECT_EQ(machine_.OpenKeyCount(), 1);
  ASSERT_TRUE(key.Create("Below"));
  EXPECT_EQ(machine_.OpenKeyCount(), 1) << "the key Create replaced was left open";
  EXPECT_TRUE(key.WriteDword("Here", 7));
  EXPECT_EQ(
      machine_.ReadValue(Hive::CurrentUser, View::Default, "Software\\Made\\Here\\Below", "Here"),
      (sim::RegValue{platform::kRegDword, {7, 0, 0, 0}}));
  key.Close();
  EXPECT_FALSE(key.Create("Again")) << "created from a closed key";
  EXPECT_EQ(machine_.OpenKeyCount(), 0);
}

TEST_P(PrefsSimTest, RegKeyValuesRoundTrip) {
  RegKey key(platform::kHkeyCurrentUser);
  ASSERT_TRUE(key.Create("Software\\Values"));
  EXPECT_TRUE(key.WriteDword("Number", 0xFFFFFFFEu));
  EXPECT_TRUE(key.WriteString("Text", "hello"));
  EXPECT_FALSE(key.WriteString("Null", nullptr));
  EXPECT_FALSE(machine_.ReadValue(Hive::CurrentUser, View::Default, "Software\\Values", "Null"));

  int number = 12345;
  EXPECT_TRUE(key.ReadDword("Number", &number));
  EXPECT_EQ(number, -2);
  number = 12345;
  EXPECT_FALSE(key.ReadDword("Missing", &number));
  EXPECT_EQ(number, 12345) << "written on failure";

  struct Case {
    std::size_t capacity;
    bool ok;
    const char* expected;
  };
  for (const Case c : {Case{6, true, "hello"}, Case{5, true, "hell"}, Case{1, true, ""},
                       Case{0, false, nullptr}}) {
    char out[8];
    std::memset(out, 'X', sizeof out);
    EXPECT_EQ(key.ReadString("Text", out, c.capacity), c.ok) << c.capacity;
    if (c.ok) {
      EXPECT_STREQ(out, c.expected) << c.capacity;
      EXPECT_EQ(out[c.capacity], 'X') << "wrote past the capacity " << c.capacity;
    } else {
      EXPECT_EQ(out[0], 'X');
    }
  }
  char out[8];
  std::memset(out, 'X', sizeof out);
  EXPECT_FALSE(key.ReadString("Missing", out, sizeof out));
  EXPECT_EQ(out[0], 'X') << "written on failure";
}

// ReadString into a room larger than the query: the text ends where the
// bytes returned end, even with no terminator and a query buffer full of
// what an earlier read left there.
TEST_P(PrefsSimTest, RegKeyReadStringStopsAtTheBytesReturned) {
  const std::string full(RegKey::kStringQuerySize, 'z');
  machine_.WriteValue(Hive::CurrentUser, View::Default, "Software\\Values", "Full",
                      sim::RegValue{platform::kRegBinary, {full.begin(), full.end()}});
  machine_.WriteValue(Hive::CurrentUser, View::Default, "Software\\Values", "Short",
                      sim::RegValue{platform::kRegBinary, {'a', 'b', 'c'}});
  machine_.WriteValue(Hive::CurrentUser, View::Default, "Software\\Values", "Over",
                      sim::RegValue{platform::kRegBinary,
                                    std::vector<std::uint8_t>(RegKey::kStringQuerySize + 1, 'o')});
  RegKey key(platform::kHkeyCurrentUser);
  ASSERT_TRUE(key.Open("Software\\Values", platform::kKeyRead));
  std::vector<char> out(1000, 'X');
  ASSERT_TRUE(key.ReadString("Full", out.data(), out.size()));
  EXPECT_EQ(std::string(out.data()), full);
  EXPECT_EQ(out[full.size() + 1], 'X');
  ASSERT_TRUE(key.ReadString("Short", out.data(), out.size()));
  EXPECT_STREQ(out.data(), "abc");
  std::fill(out.begin(), out.end(), 'X');
  EXPECT_FALSE(key.ReadString("Over", out.data(), out.size()));
  EXPECT_EQ(out[0], 'X') << "a value longer than the query buffer was read";
}

// The getters close their key also when the values they read are bad.
TEST_P(PrefsSimTest, BadValuesLeaveNoKeyOpen) {
  const std::vector<std::uint8_t> over(RegKey::kStringQuerySize + 1, 'o');
  for (const char* key : {kHeaderKey, kFooterKey}) {
    for (const char* name :
         {"Content", "FontName", "FontSize", "LeftMargin", "TopMargin", "BottomMargin"}) {
      machine_.WriteValue(Hive::CurrentUser, View::Default, key, name,
                          sim::RegValue{platform::kRegBinary, over});
    }
  }
  machine_.WriteValue(Hive::CurrentUser, View::Default, kBranch, "ForceExcelPage",
                      sim::RegValue{platform::kRegBinary, over});
  CPrinterSettings s(kPrinter);
  tagPageHeader h;
  tagPageFooter f;
  EXPECT_TRUE(s.GetPageHeader(h));
  EXPECT_EQ(machine_.OpenKeyCount(), 0);
  EXPECT_TRUE(s.GetPageFooter(f));
  EXPECT_EQ(machine_.OpenKeyCount(), 0);
  EXPECT_FALSE(s.GetForceExcelPage());
  EXPECT_EQ(machine_.OpenKeyCount(), 0);
  EXPECT_EQ(h.content[0], 0);
  EXPECT_EQ(f.fontSize, 0);
}

}  // namespace
}  // namespace ps::test

// The stand-in registry against the Win32 behaviour the library relies on:
// names, paths, views, value bytes, access rights and handles.
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/sim/machine.h"
#include "sim/nothing_left.h"

namespace ps::sim {
namespace {

using namespace ps::platform;

// Buffers are filled with this before a read, so a byte still holding it afterwards was not
// written by the call.
constexpr std::uint8_t kSentinel = 0xCD;
constexpr long kErrorKeyDeleted = 1018;  // ERROR_KEY_DELETED

// Each test plants keys, values and denials through the Machine's set-up calls, which take a hive,
// a view and a UTF-8 path. It then drives the Win32-shaped calls of reg() and looks at the outcome
// from the other side, with KeyExists, ReadValue, SubKeys or OpenKeyCount. A handle got from Open
// or Create has to go back through Close before the test ends, because TearDown looks for keys
// still open.
class SimRegistryTest : public ::testing::Test {
 protected:
  // GoogleTest also runs this after a failed ASSERT has left the test body early, so a report of
  // an open key may just follow from an earlier failure.
  void TearDown() override { test::ExpectNothingLeft(m_, {.keys = "a key was left open"}); }

  platform::Registry& reg() { return m_.Registry(); }

  // Opens (narrow), returning the code; the key goes to *key.
  long Open(HKey parent, const char* path, std::uint32_t access, HKey* key) {
    *key = 0xDEAD;
    // *key holds a non-zero junk value at this point, so a test that finds 0 after a failed open
    // knows the call itself cleared it.
    return reg().OpenKeyExA(parent, path, 0, access, key);
  }
  // Unlike Open, this leaves *key as the caller had it before the call, so a 0 after a failed
  // create may be the caller's own. Without a disposition argument the registry call gets a null
  // pointer for it.
  long Create(HKey parent, const char* path, std::uint32_t access, HKey* key,
              std::uint32_t* disposition = nullptr) {
    return reg().CreateKeyExA(parent, path, 0, nullptr, 0, access, nullptr, key, disposition);
  }
  // For handles that must still be valid. Tests that expect a close to fail, or that close a root,
  // call CloseKey directly.
  void Close(HKey key) { EXPECT_EQ(reg().CloseKey(key), kErrorSuccess); }

  // GoogleTest builds a new fixture object for each test, so each one starts from a newly
  // constructed Machine.
  Machine m_;
};

// Letter pairs outside ASCII are covered as well. Ä (U+00C4) and ä (U+00E4) lie 32 apart like
// ASCII letters, but Ÿ (U+0178) and ÿ (U+00FF) lie 121 apart, so folding by a fixed offset would
// pass the third case and fail the fourth.
TEST_F(SimRegistryTest, NamesCompareCaseInsensitively) {
  m_.CreateKey(Hive::CurrentUser, View::Default, "Software\\Alpha");
  m_.WriteDword(Hive::CurrentUser, View::Default, "Software\\Alpha", "Width", 0x11223344);
  m_.CreateKey(Hive::CurrentUser, View::Default, "Software\\\xC3\x84rger");  // Ärger
  m_.CreateKey(Hive::CurrentUser, View::Default, "Software\\\xC5\xB8");      // Ÿ
  struct Case {
    const char16_t* path;
  };
  for (const auto& c : {Case{u"Software\\ALPHA"}, Case{u"SOFTWARE\\alpha"},
                        Case{u"Software\\\u00E4RGER"}, Case{u"software\\\u00FF"}}) {
    HKey key = 0;
    // The wide call keeps the ANSI code page out of this test; narrow paths are converted through
    // it first.
    ASSERT_EQ(reg().OpenKeyExW(kHkeyCurrentUser, c.path, 0, kKeyRead, &key), kErrorSuccess)
        << std::string(c.path, c.path + std::char_traits<char16_t>::length(c.path));
    Close(key);
  }
  HKey key = 0;
  ASSERT_EQ(Open(kHkeyCurrentUser, "Software\\Alpha", kKeyRead, &key), kErrorSuccess);
  std::uint32_t value = 0;
  std::uint32_t size = 4;
  // The value was planted as "Width", so this shows that value names ignore case as key names do.
  // The 4 passed in size is just enough for a DWORD.
  EXPECT_EQ(reg().QueryValueExA(key, "width", nullptr, nullptr,
                                reinterpret_cast<std::uint8_t*>(&value), &size),
            kErrorSuccess);
  EXPECT_EQ(value, 0x11223344u);
  Close(key);
  // Rewriting a value under other letter case replaces it, keeping its name.
  m_.WriteDword(Hive::CurrentUser, View::Default, "Software\\Alpha", "WIDTH", 7);
  // A DWORD is stored lowest byte first: 7 gives 07 00 00 00, while the first value would have
  // given 44 33 22 11.
  EXPECT_EQ(m_.ReadValue(Hive::CurrentUser, View::Default, "Software\\Alpha", "Width")->bytes,
            (std::vector<std::uint8_t>{7, 0, 0, 0}));
}

// Windows refuses key names of 256 characters and more. Wine takes 256 as
// well (the shared facts test checks only what both refuse); the stand-in
// follows Windows. The set-up interface cannot plant such a key either.
TEST_F(SimRegistryTest, KeyNamesOf256CharactersAreRefusedAsWindowsDoes) {
  HKey key = 0;
  for (const std::size_t length : {256, 257}) {
    const std::string name(length, 'n');
    // The name is one component of the path, and its length alone decides. 256 is the first length
    // refused, 257 the next one up.
    EXPECT_EQ(Create(kHkeyCurrentUser, ("Software\\" + name).c_str(), kKeyAllAccess, &key, nullptr),
              kErrorInvalidParameter)
        << length;
    EXPECT_EQ(Open(kHkeyCurrentUser, ("Software\\" + name).c_str(), kKeyRead, &key),
              kErrorInvalidParameter)
        << length;
    // The result of this call is not looked at, so the KeyExists check after it is what shows that
    // no key was planted.
    m_.CreateKey(Hive::CurrentUser, View::Default, "Software\\" + name);
    EXPECT_FALSE(m_.KeyExists(Hive::CurrentUser, View::Default, "Software\\" + name));
  }
  // 255 is the longest name accepted. With "Software\" in front the whole path has 264 characters,
  // which shows that the limit applies to one name and not to the path.
  ASSERT_EQ(Create(kHkeyCurrentUser, ("Software\\" + std::string(255, 'n')).c_str(), kKeyAllAccess,
                   &key, nullptr),
            kErrorSuccess);
  Close(key);
}

// Windows documents no order for enumerated subkeys; its hives keep them
// sorted by upper-cased name, and so does the stand-in: "beta" (B E) before
// "b_1" (B _). Wine sorts lower-cased text and lists "b_1" first, so the
// shared tests never depend on the order of such names; this is a test of
// the stand-in's model alone.
TEST_F(SimRegistryTest, SubkeysWithPunctuationEnumerateByUpperCasedName) {
  // Upper-cased, the second characters are _ (5F), E (45), [ (5B), ] (5D), Z (5A), É (U+00C9) and
  // Ā (U+0100). Sorting those numbers gives the list expected below: 45, 5A, 5B, 5D, 5F, C9, 100.
  // The keys are planted in another order, so listing them as they were created would fail.
  for (const char* name : {"b_1", "beta", "b[", "B]", "bz", "b\xC3\xA9", "b\xC4\x81"})
    m_.CreateKey(Hive::CurrentUser, View::Default, std::string("Software\\P\\") + name);
  EXPECT_EQ(m_.SubKeys(Hive::CurrentUser, View::Default, "Software\\P"),
            (std::vector<std::string>{"beta", "bz", "b[", "B]", "b_1", "b\xC3\xA9", "b\xC4\x81"}));
}

// The wide and the narrow enumeration must agree on one order, whatever the order of creation.
// "Alpha" comes before "alpha2" because a name that is the beginning of another sorts first;
// letter case plays no part.
TEST_F(SimRegistryTest, SubkeysEnumerateInCaseInsensitiveOrder) {
  for (const char* name : {"zeta", "Gamma", "alpha2", "beta", "Alpha"}) {
    m_.CreateKey(Hive::LocalMachine, View::View64, std::string("Software\\P\\") + name);
  }
  HKey key = 0;
  // The keys were planted in the 64-bit view, so the flag is needed here; without it the open
  // would look in the 32-bit view and find no such key.
  ASSERT_EQ(Open(kHkeyLocalMachine, "Software\\P", kKeyRead | kKeyWow64_64Key, &key),
            kErrorSuccess);
  std::vector<std::u16string> wide;
  char16_t name[64];
  // EnumKeyW takes a capacity in characters and gives no length back, so each name is read up to
  // its terminator. Any failure ends this loop; the comparison after it catches one that came too
  // early.
  for (std::uint32_t i = 0; reg().EnumKeyW(key, i, name, 64) == kErrorSuccess; ++i)
    wide.push_back(name);
  EXPECT_EQ(wide, (std::vector<std::u16string>{u"Alpha", u"alpha2", u"beta", u"Gamma", u"zeta"}));

  std::vector<std::string> narrow;
  for (std::uint32_t i = 0;; ++i) {
    char buf[256];
    // Has to be set again in every round, because the call replaces the capacity with the length
    // of the name. Left alone it would be 5 after "Alpha", too little for "alpha2".
    std::uint32_t size = sizeof buf;
    const long rc = reg().EnumKeyExA(key, i, buf, &size, nullptr, nullptr, nullptr, nullptr);
    if (rc != kErrorSuccess) {
      // The loop stops on any error, so the code is checked to be the end of the list and not some
      // other failure.
      EXPECT_EQ(rc, kErrorNoMoreItems);
      break;
    }
    EXPECT_EQ(size, std::strlen(buf)) << "size is the length without terminator";
    narrow.emplace_back(buf);
  }
  EXPECT_EQ(narrow, (std::vector<std::string>{"Alpha", "alpha2", "beta", "Gamma", "zeta"}));

  // A name buffer one unit short: 234, nothing promised about the buffer.
  EXPECT_EQ(reg().EnumKeyW(key, 1, name, 6), kErrorMoreData);  // "alpha2" needs 7
  // Index 1 is "alpha2": six characters and a terminator, so a capacity of 7 is the smallest that
  // works.
  EXPECT_EQ(reg().EnumKeyW(key, 1, name, 7), kErrorSuccess);
  char small[6];
  std::uint32_t size = sizeof small;
  // The narrow call draws the line at the same place: 6 bytes would hold the letters but not the
  // terminator.
  EXPECT_EQ(reg().EnumKeyExA(key, 1, small, &size, nullptr, nullptr, nullptr, nullptr),
            kErrorMoreData);
  // Five subkeys take the indexes 0 to 4, so 5 is the first one past the end.
  EXPECT_EQ(reg().EnumKeyW(key, 5, name, 64), kErrorNoMoreItems);
  Close(key);
}

// Path shapes, each opened relative to HKCU where Software\Alpha exists.
TEST_F(SimRegistryTest, PathRules) {
  m_.CreateKey(Hive::CurrentUser, View::Default, "Software\\Alpha");
  struct Case {
    const char* path;
    long open;
  };
  // One trailing backslash is tolerated. A leading or a doubled one makes the path itself bad,
  // which is a different error from a well-formed path whose key does not exist.
  for (const auto& c :
       {Case{"Software\\Alpha", kErrorSuccess}, Case{"Software\\Alpha\\", kErrorSuccess},
        Case{"\\Software\\Alpha", kErrorBadPathname}, Case{"Software\\\\Alpha", kErrorBadPathname},
        Case{"Software\\Beta", kErrorFileNotFound}}) {
    HKey key = 0;
    const long rc = Open(kHkeyCurrentUser, c.path, kKeyRead, &key);
    EXPECT_EQ(rc, c.open) << c.path;
    if (rc == kErrorSuccess) {
      Close(key);
    } else {
      EXPECT_EQ(key, 0u) << c.path << ": a failed open leaves no key";
    }
  }
}

TEST_F(SimRegistryTest, EmptySubkeyOpensANewHandleToTheSameKey) {
  HKey alpha = 0;
  ASSERT_EQ(Create(kHkeyCurrentUser, "Software\\Alpha", kKeyAllAccess, &alpha), kErrorSuccess);
  // The cast is needed because the type of a braced list is deduced from its elements, and a bare
  // nullptr has a different type from "".
  for (const char* empty : {"", static_cast<const char*>(nullptr)}) {
    HKey again = 0;
    ASSERT_EQ(Open(alpha, empty, kKeyAllAccess, &again), kErrorSuccess);
    EXPECT_NE(again, alpha);
    // alpha and again count as two handles although they refer to one key. again is closed at the
    // end of each round, so the count is 2 in both.
    EXPECT_EQ(m_.OpenKeyCount(), 2);
    const std::uint32_t v = 5;
    ASSERT_EQ(
        reg().SetValueExA(again, "V", 0, kRegDword, reinterpret_cast<const std::uint8_t*>(&v), 4),
        kErrorSuccess);
    Close(again);
  }
  // The value was written through again but is found at alpha's path, so both handles lead to the
  // same key.
  EXPECT_TRUE(m_.ReadValue(Hive::CurrentUser, View::Default, "Software\\Alpha", "V"));
  Close(alpha);
}

// Create makes the missing parents along with the last key, and the disposition speaks of that
// last key. Later calls reuse key, which is fine because each handle is closed first.
TEST_F(SimRegistryTest, CreateMakesEveryLevelAndReportsWhetherItDid) {
  std::uint32_t disposition = 0;
  HKey key = 0;
  ASSERT_EQ(Create(kHkeyCurrentUser, "Software\\n1\\n2", kKeyWrite, &key, &disposition),
            kErrorSuccess);
  EXPECT_EQ(disposition, kRegCreatedNewKey);
  Close(key);
  EXPECT_TRUE(m_.KeyExists(Hive::CurrentUser, View::Default, "Software\\n1"));
  EXPECT_TRUE(m_.KeyExists(Hive::CurrentUser, View::Default, "Software\\n1\\n2"));
  // Other letter case and a trailing backslash still reach the existing key, so nothing is created
  // and the disposition changes.
  ASSERT_EQ(Create(kHkeyCurrentUser, "SOFTWARE\\N1\\N2\\", kKeyWrite, &key, &disposition),
            kErrorSuccess);
  EXPECT_EQ(disposition, kRegOpenedExistingKey);
  Close(key);
  // One entry in its first spelling shows that the second create neither added an "N2" beside "n2"
  // nor renamed it.
  EXPECT_EQ(m_.SubKeys(Hive::CurrentUser, View::Default, "Software\\n1"),
            (std::vector<std::string>{"n2"}));
  // A leading backslash is refused for creating as for opening, and no key is left behind.
  EXPECT_EQ(Create(kHkeyCurrentUser, "\\Software\\n3", kKeyWrite, &key), kErrorBadPathname);
  EXPECT_FALSE(m_.KeyExists(Hive::CurrentUser, View::Default, "Software\\n3"));
}

TEST_F(SimRegistryTest, DeleteKeyRules) {
  m_.CreateKey(Hive::CurrentUser, View::Default, "Software\\A\\Child");
  HKey software = 0;
  // The handle has kKeyRead and no delete right, yet the deletes below succeed through it. What
  // counts is whether the target key allows its deletion.
  ASSERT_EQ(Open(kHkeyCurrentUser, "Software", kKeyRead, &software), kErrorSuccess);
  // Deleting does not take subkeys along. The child has to go first, as the order of the two
  // successful deletes below shows.
  EXPECT_EQ(reg().DeleteKeyExA(software, "A", 0, 0), kErrorAccessDenied)
      << "a key with subkeys stays";
  EXPECT_TRUE(m_.KeyExists(Hive::CurrentUser, View::Default, "Software\\A"));
  EXPECT_EQ(reg().DeleteKeyExA(software, "Missing", 0, 0), kErrorFileNotFound);
  // The subkey may be a path of several levels, and its letter case does not matter.
  EXPECT_EQ(reg().DeleteKeyExA(software, "a\\CHILD", 0, 0), kErrorSuccess);
  EXPECT_EQ(reg().DeleteKeyExA(software, "A", 0, 0), kErrorSuccess);
  EXPECT_FALSE(m_.KeyExists(Hive::CurrentUser, View::Default, "Software\\A"));
  // An empty subkey names the key of the handle itself, which here is the root.
  EXPECT_EQ(reg().DeleteKeyExA(kHkeyCurrentUser, "", 0, 0), kErrorAccessDenied)
      << "a root is never deleted";
  Close(software);
}

TEST_F(SimRegistryTest, AHandleToADeletedKeyStopsWorking) {
  HKey key = 0;
  ASSERT_EQ(Create(kHkeyCurrentUser, "Software\\Gone", kKeyAllAccess, &key), kErrorSuccess);
  // The delete succeeds although key is still open on the deleted key.
  ASSERT_EQ(reg().DeleteKeyExA(kHkeyCurrentUser, "Software\\Gone", 0, 0), kErrorSuccess);
  m_.CreateKey(Hive::CurrentUser, View::Default, "Software\\Gone");  // same name, new key
  const std::uint32_t v = 1;
  // A handle stands for the key it was opened on, not for a path. If it were looked up by name
  // again, this write would succeed and land in the new key.
  EXPECT_EQ(reg().SetValueExA(key, "V", 0, kRegDword, reinterpret_cast<const std::uint8_t*>(&v), 4),
            kErrorKeyDeleted);
  EXPECT_FALSE(m_.ReadValue(Hive::CurrentUser, View::Default, "Software\\Gone", "V"));
  // A handle to a deleted key still has to be closed, and closing it succeeds.
  Close(key);
}

TEST_F(SimRegistryTest, SoftwareHasTwoViewsOnTheLocalMachineOnly) {
  HKey key = 0;
  // The flag picks the 64-bit view. The open that follows leaves it out and so looks in the 32-bit
  // one, where this key does not exist.
  ASSERT_EQ(
      Create(kHkeyLocalMachine, "Software\\P\\CustomPapers", kKeyAllAccess | kKeyWow64_64Key, &key),
      kErrorSuccess);
  Close(key);
  EXPECT_EQ(Open(kHkeyLocalMachine, "Software\\P\\CustomPapers", kKeyRead, &key),
            kErrorFileNotFound)
      << "the default view saw a key made in the 64-bit view";
  EXPECT_TRUE(m_.KeyExists(Hive::LocalMachine, View::View64, "Software\\P\\CustomPapers"));
  EXPECT_FALSE(m_.KeyExists(Hive::LocalMachine, View::Default, "Software\\P\\CustomPapers"));
  // The 32-bit view lives where Windows keeps it.
  ASSERT_EQ(Create(kHkeyLocalMachine, "Software\\Q", kKeyWrite, &key), kErrorSuccess);
  Close(key);
  // The same key has two paths: Software\Q in the default view is Software\Wow6432Node\Q in the
  // 64-bit view.
  EXPECT_TRUE(m_.KeyExists(Hive::LocalMachine, View::View64, "Software\\Wow6432Node\\Q"));

  // Under the current user the view flag is accepted but changes nothing: the key made with it is
  // found without it.
  ASSERT_EQ(Create(kHkeyCurrentUser, "Software\\P", kKeyAllAccess | kKeyWow64_64Key, &key),
            kErrorSuccess);
  Close(key);
  ASSERT_EQ(Open(kHkeyCurrentUser, "Software\\P", kKeyRead, &key), kErrorSuccess)
      << "the current user has one view";
  Close(key);
}

// The view is chosen when the parent is opened and then belongs to the handle. Both child opens
// pass plain kKeyRead, so a child found or missed can be put down to the parent's flag alone.
TEST_F(SimRegistryTest, RelativeOpensKeepTheParentsView) {
  m_.CreateKey(Hive::LocalMachine, View::View64, "Software\\P\\Sub64");
  m_.CreateKey(Hive::LocalMachine, View::Default, "Software\\P\\Sub32");
  struct Case {
    std::uint32_t parentFlag;
    const char* child;
    long expected;
  };
  // Each view of the parent is tried with the child planted there and with the one planted in the
  // other view, so a lookup that searched both views would fail two cases.
  for (const auto& c : {Case{kKeyWow64_64Key, "Sub64", kErrorSuccess},
                        Case{kKeyWow64_64Key, "Sub32", kErrorFileNotFound},
                        Case{0, "Sub32", kErrorSuccess}, Case{0, "Sub64", kErrorFileNotFound}}) {
    // From a key inside Software, and from the machine root itself.
    HKey p = 0;
    ASSERT_EQ(Open(kHkeyLocalMachine, "Software\\P", kKeyRead | c.parentFlag, &p), kErrorSuccess);
    HKey child = 0;
    EXPECT_EQ(Open(p, c.child, kKeyRead, &child), c.expected) << c.child;
    // A failed open sets child to 0, and there is then nothing to close.
    if (child != 0) Close(child);
    Close(p);
    HKey root = 0;
    // The predefined root carries no view of its own. Opening it with an empty subkey gives a real
    // handle that does, and the view is applied later, when a path through that handle enters
    // Software.
    ASSERT_EQ(Open(kHkeyLocalMachine, "", kKeyRead | c.parentFlag, &root), kErrorSuccess);
    const std::string path = std::string("Software\\P\\") + c.child;
    EXPECT_EQ(Open(root, path.c_str(), kKeyRead, &child), c.expected) << path;
    if (child != 0) Close(child);
    Close(root);
  }
}

TEST_F(SimRegistryTest, SingleViewMachineSeesOneSoftwareBranch) {
  // With two views, the 64-bit Software branch holds Wow6432Node from the start, before a test
  // plants anything.
  EXPECT_EQ(m_.SubKeys(Hive::LocalMachine, View::View64, "Software"),
            (std::vector<std::string>{"Wow6432Node"}));
  m_.SetSingleRegistryView(true);
  EXPECT_TRUE(m_.SingleRegistryView());
  EXPECT_TRUE(m_.SubKeys(Hive::LocalMachine, View::View64, "Software").empty()) << "no Wow6432Node";
  HKey key = 0;
  // Created with the 64-bit flag and opened below without it: on a single-view machine both reach
  // the same branch.
  ASSERT_EQ(Create(kHkeyLocalMachine, "Software\\P", kKeyAllAccess | kKeyWow64_64Key, &key),
            kErrorSuccess);
  Close(key);
  ASSERT_EQ(Open(kHkeyLocalMachine, "Software\\P", kKeyRead, &key), kErrorSuccess);
  Close(key);
  EXPECT_TRUE(m_.KeyExists(Hive::LocalMachine, View::Default, "Software\\P"));
  EXPECT_FALSE(m_.KeyExists(Hive::LocalMachine, View::View64, "Software\\Wow6432Node\\P"));
  m_.SetSingleRegistryView(false);
  // P was made while there was one view. Once the machine has two again, it does not show in the
  // 32-bit one.
  EXPECT_FALSE(m_.KeyExists(Hive::LocalMachine, View::Default, "Software\\P"))
      << "back to two views: the 32-bit one is separate again";
}

TEST_F(SimRegistryTest, QueryValueSizes) {
  m_.WriteDword(Hive::CurrentUser, View::Default, "Software\\V", "D", 0x04030201);
  HKey key = 0;
  ASSERT_EQ(Open(kHkeyCurrentUser, "Software\\V", kKeyRead, &key), kErrorSuccess);
  struct Case {
    const char* what;
    bool withData;
    std::uint32_t size;
    long rc;
    std::uint32_t sizeAfter;
  };
  // size goes in as the room in bytes and comes back as the size of the value, also when the
  // buffer is too small. Asking without a buffer is a success, not kErrorMoreData, even with a
  // size of 0.
  for (const auto& c : {Case{"2-byte buffer", true, 2, kErrorMoreData, 4},
                        Case{"exact buffer", true, 4, kErrorSuccess, 4},
                        Case{"large buffer", true, 16, kErrorSuccess, 4},
                        Case{"size only", false, 0, kErrorSuccess, 4}}) {
    std::uint8_t buf[16];
    std::memset(buf, kSentinel, sizeof buf);
    // Starts as a value that is no expected type, so kRegDword must come from the call. It is
    // checked for the buffer that is too small as well.
    std::uint32_t type = 0xFFFF;
    std::uint32_t size = c.size;
    EXPECT_EQ(reg().QueryValueExW(key, u"d", nullptr, &type, c.withData ? buf : nullptr, &size),
              c.rc)
        << c.what;
    EXPECT_EQ(size, c.sizeAfter) << c.what;
    EXPECT_EQ(type, kRegDword) << c.what;
    if (c.rc == kErrorSuccess && c.withData) {
      // 0x04030201 is stored lowest byte first, so its bytes are 1, 2, 3, 4 and a swapped order
      // would show at both ends.
      EXPECT_EQ(buf[0], 1);
      EXPECT_EQ(buf[3], 4);
      // With the exact buffer this byte lies beyond the room given; with the large one it is
      // inside the room but past the value. It must stay untouched in both.
      EXPECT_EQ(buf[4], kSentinel) << c.what << ": wrote past the value";
    }
  }
  std::uint32_t size = 4;
  std::uint8_t buf[4];
  EXPECT_EQ(reg().QueryValueExW(key, u"Missing", nullptr, nullptr, buf, &size), kErrorFileNotFound);
  Close(key);
}

// Stored bytes come back as they were set, except that string data is converted between the ANSI
// code page and UTF-16 when it passes through a narrow call. Each value is written in one form and
// most are read in both, to show where conversion happens.
TEST_F(SimRegistryTest, ValueBytesAreNotConvertedExceptNarrowStrings) {
  // In code page 1252 the byte 0xE9 is é, U+00E9, so the narrow and the wide form of the text
  // below can be written down exactly.
  m_.SetCodePages(1252, 437);
  HKey key = 0;
  ASSERT_EQ(Create(kHkeyCurrentUser, "Software\\V", kKeyAllAccess, &key), kErrorSuccess);
  // The zero in the middle would cut this short if it were treated as a string, and 0xE9 and 0xFF
  // would change if it were converted.
  const std::uint8_t binary[] = {0x68, 0xE9, 0x00, 0xFF, 0x41};
  ASSERT_EQ(reg().SetValueExA(key, "Bin", 0, kRegBinary, binary, sizeof binary), kErrorSuccess);
  const char text[] = "h\xE9llo";
  // The 6 counts the terminator: five letters and a zero byte. Stored as UTF-16 that becomes 12
  // bytes.
  ASSERT_EQ(
      reg().SetValueExA(key, "Text", 0, kRegSz, reinterpret_cast<const std::uint8_t*>(text), 6),
      kErrorSuccess);
  // A string set through the wide form, stored without a terminator.
  const char16_t bare[] = {u'a', u'b', u'c'};
  // The size is in bytes for the wide call too: three characters of two bytes each, with no
  // terminator among them.
  ASSERT_EQ(
      reg().SetValueExW(key, u"Bare", 0, kRegSz, reinterpret_cast<const std::uint8_t*>(bare), 6),
      kErrorSuccess);
  // A DWORD-typed value holding 2 bytes: types are not checked on reading.
  const std::uint8_t two[] = {9, 8};
  ASSERT_EQ(reg().SetValueExW(key, u"Short", 0, kRegDword, two, 2), kErrorSuccess);

  EXPECT_EQ(m_.ReadValue(Hive::CurrentUser, View::Default, "Software\\V", "Text")->bytes,
            (std::vector<std::uint8_t>{'h', 0, 0xE9, 0, 'l', 0, 'l', 0, 'o', 0, 0, 0}))
      << "REG_SZ is stored as UTF-16";

  struct Case {
    const char* name;
    bool narrow;
    std::uint32_t type;
    std::vector<std::uint8_t> bytes;
  };
  // "Bare" comes back without a terminator in both forms, 6 bytes wide and 3 narrow, so a reader
  // cannot count on one being there. "Short" keeps its two bytes although its type is kRegDword.
  for (const auto& c : {
           Case{"Bin", true, kRegBinary, {0x68, 0xE9, 0x00, 0xFF, 0x41}},
           Case{"Bin", false, kRegBinary, {0x68, 0xE9, 0x00, 0xFF, 0x41}},
           Case{"Text", true, kRegSz, {'h', 0xE9, 'l', 'l', 'o', 0}},
           Case{"Text", false, kRegSz, {'h', 0, 0xE9, 0, 'l', 0, 'l', 0, 'o', 0, 0, 0}},
           Case{"Bare", false, kRegSz, {'a', 0, 'b', 0, 'c', 0}},
           Case{"Bare", true, kRegSz, {'a', 'b', 'c'}},
           Case{"Short", true, kRegDword, {9, 8}},
       }) {
    std::uint8_t buf[32];
    std::memset(buf, kSentinel, sizeof buf);
    std::uint32_t size = sizeof buf;
    std::uint32_t type = 0;
    // Widening byte by byte is enough here, since the value names are plain ASCII.
    const std::u16string wide(c.name, c.name + std::strlen(c.name));
    const long rc = c.narrow ? reg().QueryValueExA(key, c.name, nullptr, &type, buf, &size)
                             : reg().QueryValueExW(key, wide.c_str(), nullptr, &type, buf, &size);
    ASSERT_EQ(rc, kErrorSuccess) << c.name;
    EXPECT_EQ(type, c.type) << c.name;
    EXPECT_EQ(std::vector<std::uint8_t>(buf, buf + size), c.bytes)
        << c.name << (c.narrow ? " A" : " W");
    // The longest result is 12 bytes in a buffer of 32, so this index stays inside the buffer.
    EXPECT_EQ(buf[size], kSentinel) << c.name << ": no terminator added";
  }
  Close(key);
}

// Each operation with a handle that lacks exactly the right it needs.
TEST_F(SimRegistryTest, AHandleDoesOnlyWhatItsAccessAllows) {
  // The enumerate case needs a subkey at index 0 and the query case needs the value D. Without
  // them those calls would fail for reasons other than access.
  m_.CreateKey(Hive::CurrentUser, View::Default, "Software\\K\\Sub");
  m_.WriteDword(Hive::CurrentUser, View::Default, "Software\\K", "D", 1);
  struct Case {
    const char* what;
    std::uint32_t needed;
    // A plain function pointer, so the lambdas below cannot capture and get the registry and the
    // handle as arguments.
    long (*call)(platform::Registry&, HKey);
  };
  const Case cases[] = {
      {"query", kKeyQueryValue,
       [](platform::Registry& r, HKey k) {
         std::uint8_t b[4];
         std::uint32_t s = 4;
         return r.QueryValueExA(k, "D", nullptr, nullptr, b, &s);
       }},
      {"set", kKeySetValue,
       [](platform::Registry& r, HKey k) {
         const std::uint8_t b[4] = {};
         return r.SetValueExA(k, "E", 0, kRegDword, b, 4);
       }},
      {"enumerate", kKeyEnumerateSubKeys,
       [](platform::Registry& r, HKey k) {
         char16_t n[16];
         return r.EnumKeyW(k, 0, n, 16);
       }},
      {"create subkey", kKeyCreateSubKey,
       [](platform::Registry& r, HKey k) {
         HKey c = 0;
         const long rc = r.CreateKeyExW(k, u"New", 0, nullptr, 0, kKeyRead, nullptr, &c, nullptr);
         // A refused create leaves c at 0. A granted one returns a handle of its own, which must
         // be closed here because the caller sees just the code.
         if (c != 0) r.CloseKey(c);
         return rc;
       }},
  };
  for (const auto& c : cases) {
    for (bool granted : {false, true}) {
      HKey key = 0;
      // The refused round holds every right but the one needed, so a refusal can be put down to
      // that single right. The granted round holds that right alone, which shows that it is
      // enough. Refusal is tried first, while the subkey "New" does not exist yet.
      const std::uint32_t access = granted ? c.needed : (kKeyAllAccess & ~c.needed);
      ASSERT_EQ(Open(kHkeyCurrentUser, "Software\\K", access, &key), kErrorSuccess);
      EXPECT_EQ(c.call(reg(), key), granted ? kErrorSuccess : kErrorAccessDenied)
          << c.what << (granted ? " with" : " without") << " the right";
      Close(key);
    }
  }
}

TEST_F(SimRegistryTest, DeniedRightsFailTheOpenAndTheOperation) {
  m_.CreateKey(Hive::LocalMachine, View::View64, "Software\\P\\Old");
  // Without a last argument the denial also covers the keys below, which the opens of Old in the
  // loop check.
  m_.DenyAccess(Hive::LocalMachine, View::View64, "Software\\P",
                kKeySetValue | kKeyCreateSubKey | kDelete);
  HKey key = 0;
  // Each of these asks for at least one denied right. In the last, kKeyEnumerateSubKeys alone
  // would be granted; one denied right is enough to fail the whole open.
  for (std::uint32_t access :
       {kKeyWrite, kKeyAllAccess, kKeySetValue, kDelete | kKeyEnumerateSubKeys}) {
    EXPECT_EQ(Open(kHkeyLocalMachine, "Software\\P", access | kKeyWow64_64Key, &key),
              kErrorAccessDenied)
        << std::hex << access;
    EXPECT_EQ(key, 0u);
    EXPECT_EQ(Open(kHkeyLocalMachine, "Software\\P\\Old", access | kKeyWow64_64Key, &key),
              kErrorAccessDenied)
        << "below, inherited: " << std::hex << access;
  }
  // kKeyRead contains none of the denied rights, so the denial does not get in its way.
  ASSERT_EQ(Open(kHkeyLocalMachine, "Software\\P", kKeyRead | kKeyWow64_64Key, &key),
            kErrorSuccess);
  Close(key);
  // Creating needs the right on the parent; opening an existing key through
  // CreateKeyEx needs the asked rights on the key.
  EXPECT_EQ(Create(kHkeyLocalMachine, "Software\\P\\New\\Deeper", kKeyRead | kKeyWow64_64Key, &key),
            kErrorAccessDenied);
  // The refusal comes at the first missing level, before anything is made, so no half-built path
  // is left.
  EXPECT_FALSE(m_.KeyExists(Hive::LocalMachine, View::View64, "Software\\P\\New"));
  EXPECT_EQ(Create(kHkeyLocalMachine, "Software\\P", kKeyAllAccess | kKeyWow64_64Key, &key),
            kErrorAccessDenied);
  // P exists, so this is in effect an open. The rights asked for are allowed, and the missing
  // right to create subkeys does not matter.
  ASSERT_EQ(Create(kHkeyLocalMachine, "Software\\P", kKeyRead | kKeyWow64_64Key, &key),
            kErrorSuccess);
  // The key to be deleted decides: Old has inherited the denial of kDelete from P.
  EXPECT_EQ(reg().DeleteKeyExA(key, "Old", 0, 0), kErrorAccessDenied)
      << "DELETE refused on the key";
  Close(key);
  EXPECT_TRUE(m_.KeyExists(Hive::LocalMachine, View::View64, "Software\\P\\Old"));

  // Refused on the key alone: a subkey is free.
  m_.RestoreAccess(Hive::LocalMachine, View::View64, "Software\\P");
  // The false keeps the denial on P itself, so Old below it can be deleted.
  m_.DenyAccess(Hive::LocalMachine, View::View64, "Software\\P", kDelete, false);
  EXPECT_EQ(reg().DeleteKeyExA(kHkeyLocalMachine, "Software\\P\\Old", 0, 0), kErrorFileNotFound)
      << "without the 64-bit flag the default view has no such key";
  HKey p64 = 0;
  ASSERT_EQ(Open(kHkeyLocalMachine, "Software\\P", kKeyRead | kKeyWow64_64Key, &p64),
            kErrorSuccess);
  // Passed without a view flag, yet the 64-bit key is found, because the delete follows the view
  // of the handle p64.
  EXPECT_EQ(reg().DeleteKeyExA(p64, "Old", 0, 0), kErrorSuccess);
  // Old is gone by now, so subkeys cannot be the reason for this refusal; the denial on P itself
  // is.
  EXPECT_EQ(reg().DeleteKeyExA(p64, "", 0, 0), kErrorAccessDenied);
  Close(p64);
  // The default view is the 32-bit one; its branch is not restricted.
  ASSERT_EQ(Create(kHkeyLocalMachine, "Software\\P\\Other", kKeyAllAccess, &key), kErrorSuccess);
  Close(key);
}

TEST_F(SimRegistryTest, HandlesAreCountedAndCheckedAndRootsNeverClose) {
  EXPECT_EQ(m_.OpenKeyCount(), 0);
  HKey a = 0;
  HKey b = 0;
  ASSERT_EQ(Open(kHkeyCurrentUser, "Software", kKeyRead, &a), kErrorSuccess);
  ASSERT_EQ(Open(kHkeyCurrentUser, "Software", kKeyRead, &b), kErrorSuccess);
  // Two opens of one key count as two, and each has to be closed by itself.
  EXPECT_EQ(m_.OpenKeyCount(), 2);
  Close(a);
  EXPECT_EQ(m_.OpenKeyCount(), 1);
  // b is still open on the same key, so this shows that the handle is checked and not the key
  // behind it.
  EXPECT_EQ(reg().CloseKey(a), kErrorInvalidHandle) << "closed twice";
  char16_t name[16];
  EXPECT_EQ(reg().EnumKeyW(a, 0, name, 16), kErrorInvalidHandle) << "used after close";
  EXPECT_EQ(reg().EnumKeyW(0, 0, name, 16), kErrorInvalidHandle);
  // Closing a predefined root reports success but has no effect, as the open through it below
  // shows.
  EXPECT_EQ(reg().CloseKey(kHkeyCurrentUser), kErrorSuccess);
  EXPECT_EQ(reg().CloseKey(kHkeyLocalMachine), kErrorSuccess);
  HKey c = 0;
  EXPECT_EQ(Open(kHkeyCurrentUser, "Software", kKeyRead, &c), kErrorSuccess) << "root still usable";
  Close(c);
  Close(b);
  EXPECT_EQ(m_.OpenKeyCount(), 0);
}

// One key is reached in three ways: made by a narrow path in the ANSI code page, looked up by its
// UTF-8 name, and opened by a wide path in other letter case.
TEST_F(SimRegistryTest, NarrowNamesGoThroughTheAnsiCodePage) {
  // The two pages disagree on the byte used below: 0xE9 is é in 1252 but Θ in 437, so taking the
  // second number for names would make a different key.
  m_.SetCodePages(1252, 437);
  HKey key = 0;
  ASSERT_EQ(Create(kHkeyCurrentUser, "Software\\Caf\xE9", kKeyAllAccess, &key), kErrorSuccess);
  Close(key);
  EXPECT_TRUE(m_.KeyExists(Hive::CurrentUser, View::Default, "Software\\Caf\xC3\xA9"));
  ASSERT_EQ(reg().OpenKeyExW(kHkeyCurrentUser, u"Software\\CAF\u00C9", 0, kKeyRead, &key),
            kErrorSuccess);
  Close(key);
}

TEST_F(SimRegistryTest, SetUpHelpers) {
  // The key is not created beforehand; writing a value makes it.
  m_.WriteString(Hive::CurrentUser, View::Default, "Software\\H", "S", "ab");
  // "ab" is stored as UTF-16 with its terminator, 6 bytes in all, in the form a REG_SZ has when
  // set through the narrow call.
  EXPECT_EQ(m_.ReadValue(Hive::CurrentUser, View::Default, "Software\\H", "s"),
            (RegValue{kRegSz, {'a', 0, 'b', 0, 0, 0}}));
  EXPECT_TRUE(m_.DeleteValue(Hive::CurrentUser, View::Default, "Software\\H", "S"));
  // The second call finds nothing to delete and says so by its result.
  EXPECT_FALSE(m_.DeleteValue(Hive::CurrentUser, View::Default, "Software\\H", "S"));
  m_.CreateKey(Hive::CurrentUser, View::Default, "Software\\H\\A\\B");
  // Takes the subkeys along, unlike DeleteKeyExA, which refuses a key that has any.
  m_.DeleteTree(Hive::CurrentUser, View::Default, "Software\\H");
  EXPECT_FALSE(m_.KeyExists(Hive::CurrentUser, View::Default, "Software\\H"));
  m_.DeleteTree(Hive::CurrentUser, View::Default, "Software\\H");  // missing: no error
  // The parent of the deleted tree stays.
  EXPECT_TRUE(m_.KeyExists(Hive::CurrentUser, View::Default, "Software"));
}

}  // namespace
}  // namespace ps::sim

// The stand-in's code-page conversion: the Win32 conventions of
// MultiByteToWideChar / WideCharToMultiByte and the machine's two pages.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/sim/machine.h"

namespace ps::sim {
namespace {

using namespace ps::platform;

// Fills buffers before a call, so a unit the conversion didn't touch can be told from one it
// wrote. No text used here contains it.
constexpr char16_t kWideSentinel = 0xCDCD;

// The machine is never installed; the tests call its converter directly through cp(), and kCpAcp
// and kCpOemCp stand for whatever pages m_ has at that moment.
class SimCodePagesTest : public ::testing::Test {
 protected:
  platform::CodePages& cp() { return m_.CodePages(); }
  // Length -1 makes the converter include the terminator, so the result ends in a NUL character
  // and expected strings must carry one too. The buffer holds 64 units, enough for short texts
  // only.
  std::u16string ToWide(std::uint32_t page, const char* text) {
    char16_t buf[64];
    const int n = cp().MultiByteToWideChar(page, 0, text, -1, buf, 64);
    return n > 0 ? std::u16string(buf, static_cast<std::size_t>(n)) : u"<failed>";
  }
  std::string ToNarrow(std::uint32_t page, const char16_t* text) {
    char buf[64];
    const int n = cp().WideCharToMultiByte(page, 0, text, -1, buf, 64, nullptr, nullptr);
    return n > 0 ? std::string(buf, static_cast<std::size_t>(n)) : "<failed>";
  }
  Machine m_;
};

TEST_F(SimCodePagesTest, ANewMachineUsesUtf8BothWays) {
  EXPECT_EQ(m_.AnsiCodePage(), 65001u);
  EXPECT_EQ(m_.OemCodePage(), 65001u);
  // The lengths are spelled out because a string built from a bare literal would end at the NUL.
  // The same text is 6 units wide but 7 bytes in UTF-8, where e-acute takes two.
  EXPECT_EQ(ToWide(kCpAcp, "h\xC3\xA9llo"), std::u16string(u"h\u00E9llo\0", 6));
  EXPECT_EQ(ToNarrow(kCpOemCp, u"h\u00E9llo"), std::string("h\xC3\xA9llo\0", 7));
}

TEST_F(SimCodePagesTest, AnsiInOemOutChangesNonAsciiText) {
  m_.SetCodePages(1252, 437);
  char16_t wide[16];
  std::fill(std::begin(wide), std::end(wide), kWideSentinel);
  ASSERT_EQ(cp().MultiByteToWideChar(kCpAcp, 0, "h\xE9llo", -1, wide, 16), 6)
      << "terminator included";
  EXPECT_EQ(std::u16string(wide, 6), std::u16string(u"h\u00E9llo\0", 6));
  EXPECT_EQ(wide[6], kWideSentinel);
  char narrow[16];
  // Reads wide up to the terminator the first conversion wrote, so it depends on that call's
  // success, which the ASSERT there makes sure of.
  ASSERT_EQ(cp().WideCharToMultiByte(kCpOemCp, 0, wide, -1, narrow, 16, nullptr, nullptr), 6);
  // char may be signed, and 0x82 would then compare as a negative number.
  EXPECT_EQ(static_cast<unsigned char>(narrow[1]), 0x82) << "é in code page 437";
  EXPECT_EQ(ToNarrow(kCpAcp, u"h\u00E9llo"), std::string("h\xE9llo\0", 6));
}

// The same text through each supported page and back.
TEST_F(SimCodePagesTest, PagesConvertBothWays) {
  struct Case {
    std::uint32_t page;
    const char* bytes;
    std::u16string text;
  };
  // Byte and code point need not agree: 0x80 in 1252 is U+20AC. Page 936 spends two bytes on each
  // of these characters, and U+1F600 takes four bytes in UTF-8 but a surrogate pair in UTF-16, so
  // that row turns 7 bytes into 3 units.
  for (const auto& c : {Case{1252, "\x80\xE9\xFF", u"\u20AC\u00E9\u00FF"},
                        Case{437, "\x82\x9C\xE1", u"\u00E9\u00A3\u00DF"},
                        Case{936, "\xC9\xAB\xB2\xCA", u"\u8272\u5F69"},
                        Case{65001, "\xE8\x89\xB2\xF0\x9F\x98\x80", u"\u8272\U0001F600"}}) {
    const std::u16string wide = ToWide(c.page, c.bytes);
    EXPECT_EQ(wide, c.text + u'\0') << c.page;
    EXPECT_EQ(ToNarrow(c.page, c.text.c_str()), std::string(c.bytes) + '\0') << c.page;
  }
  // 1252 decodes its five holes as the C1 controls of the same value.
  EXPECT_EQ(ToWide(1252, "\x81"), std::u16string(u"\u0081\0", 2));
}

TEST_F(SimCodePagesTest, CapacityRules) {
  // Explicit length without the terminator converts no terminator.
  EXPECT_EQ(cp().MultiByteToWideChar(kCpAcp, 0, "hello", 5, nullptr, 0), 5);
  EXPECT_EQ(cp().MultiByteToWideChar(kCpAcp, 0, "hello", -1, nullptr, 0), 6);
  EXPECT_EQ(cp().WideCharToMultiByte(kCpAcp, 0, u"hello", -1, nullptr, 0, nullptr, nullptr), 6);
  char16_t wide[8];
  m_.Spooler().SetLastError(0);
  // Five letters fill the stated capacity and leave no room for the terminator. The array itself
  // is larger; only the number passed counts.
  EXPECT_EQ(cp().MultiByteToWideChar(kCpAcp, 0, "hello", -1, wide, 5), 0) << "one unit short";
  EXPECT_EQ(LastError(), 122u);
  char narrow[8];
  SetLastError(0);
  EXPECT_EQ(cp().WideCharToMultiByte(kCpAcp, 0, u"h\u00E9llo", -1, narrow, 6, nullptr, nullptr), 0)
      << "é takes two bytes in UTF-8";
  EXPECT_EQ(LastError(), 122u);
  EXPECT_EQ(cp().WideCharToMultiByte(kCpAcp, 0, u"h\u00E9llo", -1, narrow, 7, nullptr, nullptr), 7);
  struct Bad {
    const char* what;
    std::uint32_t page;
    const char* text;
    int length;
    int capacity;
  };
  // Each row has one bad argument and is otherwise a valid size query, so error 87,
  // ERROR_INVALID_PARAMETER, can be put down to it.
  for (const auto& b :
       {Bad{"null text", kCpAcp, nullptr, -1, 0}, Bad{"zero length", kCpAcp, "a", 0, 0},
        Bad{"negative capacity", kCpAcp, "a", -1, -1}, Bad{"unknown page", 4242, "a", -1, 0}}) {
    // Clears the 87 left by the row before, which would otherwise pass for this row's.
    SetLastError(0);
    EXPECT_EQ(cp().MultiByteToWideChar(b.page, 0, b.text, b.length, nullptr, b.capacity), 0)
        << b.what;
    EXPECT_EQ(LastError(), 87u) << b.what;
  }
}

// Into a buffer too short the part that fits is written and the call fails
// with ERROR_INSUFFICIENT_BUFFER; nothing is written past the capacity. The
// same for ASCII on the pages that map it to itself and for other text.
TEST_F(SimCodePagesTest, AShortBufferGetsThePartThatFits) {
  struct Case {
    std::uint32_t page;
    std::string bytes;    // terminator included
    std::u16string text;  // terminator included
  };
  const std::string hello("hello", 6);
  const std::u16string wideHello(u"hello", 6);
  const Case cases[] = {
      {65001, hello, wideHello},
      {1252, hello, wideHello},
      {437, hello, wideHello},
      {850, hello, wideHello},
      {936, hello, wideHello},
      {65001, std::string("h\xC3\xA9llo", 7), std::u16string(u"h\u00E9llo", 6)},
      {1252, std::string("h\xE9llo", 6), std::u16string(u"h\u00E9llo", 6)},
      {437, std::string("h\x82llo", 6), std::u16string(u"h\u00E9llo", 6)},
      {936, std::string("\xC9\xAB\xB2\xCA", 5), std::u16string(u"\u8272\u5F69", 3)},
  };
  for (const Case& c : cases) {
    const int units = static_cast<int>(c.text.size());
    const int bytes = static_cast<int>(c.bytes.size());
    // From a size query through one unit, all but the terminator and an exact fit to room to
    // spare. For the 936 text, 3 units long, that gives 0, 1, 2, 3 and 7.
    for (const int capacity : {0, 1, units - 1, units, units + 4}) {
      // Eight units more than the text, so that even the largest capacity, units + 4, leaves four
      // sentinels to check.
      std::vector<char16_t> wide(c.text.size() + 8, kWideSentinel);
      SetLastError(0);
      const int n = cp().MultiByteToWideChar(c.page, 0, c.bytes.c_str(), -1,
                                             capacity > 0 ? wide.data() : nullptr, capacity);
      const int written = capacity == 0 ? 0 : std::min(capacity, units);
      // The full count comes back both for a size query and for a fit; in between the result is 0
      // although part of the text was written.
      EXPECT_EQ(n, capacity == 0 || capacity >= units ? units : 0) << c.page << " " << capacity;
      if (capacity > 0 && capacity < units) {
        EXPECT_EQ(LastError(), 122u) << c.page;
      }
      EXPECT_EQ(std::u16string(wide.data(), static_cast<std::size_t>(written)),
                c.text.substr(0, static_cast<std::size_t>(written)))
          << c.page << " " << capacity;
      for (std::size_t i = static_cast<std::size_t>(written); i < wide.size(); ++i)
        EXPECT_EQ(wide[i], kWideSentinel) << c.page << " " << capacity << " at " << i;
    }
    // Here the cut falls between bytes, not characters: at capacity 1 the 936 text is expected to
    // leave the single byte 0xC9, half of its first character.
    for (const int capacity : {0, 1, bytes - 1, bytes, bytes + 4}) {
      std::vector<char> narrow(c.bytes.size() + 8, '\xCD');
      SetLastError(0);
      const int n = cp().WideCharToMultiByte(c.page, 0, c.text.c_str(), -1,
                                             capacity > 0 ? narrow.data() : nullptr, capacity,
                                             nullptr, nullptr);
      const int written = capacity == 0 ? 0 : std::min(capacity, bytes);
      EXPECT_EQ(n, capacity == 0 || capacity >= bytes ? bytes : 0) << c.page << " " << capacity;
      if (capacity > 0 && capacity < bytes) {
        EXPECT_EQ(LastError(), 122u) << c.page;
      }
      EXPECT_EQ(std::string(narrow.data(), static_cast<std::size_t>(written)),
                c.bytes.substr(0, static_cast<std::size_t>(written)))
          << c.page << " " << capacity;
      for (std::size_t i = static_cast<std::size_t>(written); i < narrow.size(); ++i)
        EXPECT_EQ(narrow[i], '\xCD') << c.page << " " << capacity << " at " << i;
    }
  }
}

TEST_F(SimCodePagesTest, UnmappableCharactersAndInvalidInput) {
  m_.SetCodePages(1252, 437);
  bool used = false;
  char narrow[8];
  ASSERT_EQ(cp().WideCharToMultiByte(kCpAcp, 0, u"a\u8272", -1, narrow, 8, nullptr, &used), 3);
  EXPECT_EQ(std::string(narrow), "a?");
  EXPECT_TRUE(used);
  const char star = '*';
  ASSERT_EQ(cp().WideCharToMultiByte(kCpAcp, 0, u"a\u8272", -1, narrow, 8, &star, &used), 3);
  EXPECT_EQ(std::string(narrow), "a*");
  // used was found true above, so this also shows that the converter writes false and doesn't
  // merely leave the flag alone.
  ASSERT_EQ(cp().WideCharToMultiByte(kCpAcp, 0, u"ab", -1, narrow, 8, nullptr, &used), 3);
  EXPECT_FALSE(used);
  // UTF-8 takes no default character, and marks bad input with U+FFFD.
  SetLastError(0);
  EXPECT_EQ(cp().WideCharToMultiByte(kCpUtf8, 0, u"a", -1, narrow, 8, nullptr, &used), 0);
  EXPECT_EQ(LastError(), 87u);
  EXPECT_EQ(ToWide(kCpUtf8, "a\xFF"), std::u16string(u"a\uFFFD\0", 3));
  const char16_t lone[] = {u'a', 0xD800, 0};
  // The unpaired surrogate becomes U+FFFD, three bytes in UTF-8: 1 + 3 + 1 for the terminator
  // makes 5.
  EXPECT_EQ(ToNarrow(kCpUtf8, lone), std::string("a\xEF\xBF\xBD\0", 5));
  // The flag turns the replacement tested above into a failure, even in a size query; 1113 is
  // ERROR_NO_UNICODE_TRANSLATION.
  SetLastError(0);
  EXPECT_EQ(
      cp().MultiByteToWideChar(kCpUtf8, 0x8 /* MB_ERR_INVALID_CHARS */, "a\xFF", -1, nullptr, 0),
      0);
  EXPECT_EQ(LastError(), 1113u);
}

}  // namespace
}  // namespace ps::sim

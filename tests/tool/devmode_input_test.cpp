// DEVMODE bytes from what the tool is handed: raw bytes, hex text and
// registry exports in the forms the registry editor writes, and the one
// line that says why an input gives none.
#include "devmode_input.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "exit_status.h"

namespace pstool {
namespace {

using Bytes = std::vector<std::uint8_t>;

// UTF-8 text (two-byte sequences at most) as the registry editor writes a
// file: UTF-16LE, with or without the byte-order mark.
std::string Utf16(const std::string& utf8, bool mark = true) {
  // The mark goes in as its two bytes, low byte first, the same order in which the loop writes
  // each unit after it.
  std::string out = mark ? "\xFF\xFE" : "";
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    // The step through unsigned char matters where plain char is signed: 0xC3 would otherwise
    // widen to a huge value, and its high bits would spoil the test and the shifts below.
    unsigned unit = static_cast<unsigned char>(utf8[i]);
    // A lead byte gives its low five bits and the byte after it six, and ++i consumes that second
    // byte. For C3 BC that is (3 << 6) | 0x3C = 0xFC, written as FC 00. A lead byte at the very
    // end has no partner to read and stays as it is.
    if (unit >= 0xC0 && i + 1 < utf8.size())
      unit = ((unit & 0x1F) << 6) | (static_cast<unsigned char>(utf8[++i]) & 0x3F);
    out += static_cast<char>(unit & 0xFF);
    // For ASCII this is a NUL after each letter, 'W' becoming 57 00, so the result has to be
    // handled by its length and not as a C string.
    out += static_cast<char>(unit >> 8);
  }
  return out;
}

// Latin-1 names of an ANSI export to UTF-8, standing in for the ANSI code page.
std::string Latin1ToUtf8(std::string_view text) {
  std::string out;
  for (char c : text) {
    const auto u = static_cast<unsigned char>(c);
    // Below 0x80 the two encodings agree; from there on each Latin-1 byte needs two in UTF-8.
    if (u < 0x80) {
      out += c;
    } else {
      // The top two bits go into the lead byte and the low six into the next: E9 gives C0 | 3 =
      // C3, then 80 | 29 = A9, the spelling the ANSI export case expects.
      out += static_cast<char>(0xC0 | (u >> 6));
      out += static_cast<char>(0x80 | (u & 0x3F));
    }
  }
  return out;
}

// Used both to build the exports and as the key expected back. The doubled backslashes are C++
// escapes: inside the brackets of an export the path has single ones, while a value name in quotes
// has its backslashes escaped.
const char kKey[] = "HKEY_CURRENT_USER\\Printers\\DevModePerUser";

// As reg export writes one printer's DEVMODE: header, blank line, key,
// the value over continuation lines.
const std::string kOneValue = std::string("Windows Registry Editor Version 5.00\r\n\r\n[") + kKey +
                              "]\r\n"
                              "\"Office\"=hex:01,04,dc,00,\\\r\n"
                              "  5c,03,\\\r\n"
                              "  77\r\n\r\n";

const std::string kTwoValues = std::string("Windows Registry Editor Version 5.00\r\n\r\n[") + kKey +
                               "]\r\n"
                               "\"Office\"=hex:01,02\r\n"
                               "\"Fax\"=hex:03\r\n"
                               "\"Count\"=dword:00000002\r\n"
                               "\"Label\"=\"text\"\r\n";

// The same value name under two keys, as an export of the whole Printers key
// has it.
const std::string kTwoKeys =
    "Windows Registry Editor Version 5.00\r\n\r\n"
    "[HKEY_CURRENT_USER\\Printers\\DevModes2]\r\n\"Office\"=hex:0a\r\n\r\n"
    "[HKEY_CURRENT_USER\\Printers\\DevModePerUser]\r\n\"Office\"=hex:0b\r\n";

// The bytes of kOneValue once its continuation lines are joined: four, two and one.
const Bytes kSeven = {0x01, 0x04, 0xdc, 0x00, 0x5c, 0x03, 0x77};

// The file name given here is the prefix the refusal test looks for. An empty value asks for no
// value by name.
DevModeInputOptions Options(const std::optional<std::string>& value) {
  DevModeInputOptions options;
  options.file = "job.reg";
  options.value = value;
  options.ansiToUtf8 = Latin1ToUtf8;
  return options;
}

// An input that must be taken, with what the parser must report of it. The value asked for and the
// name reported are kept apart because they can differ: "FAX" finds "Fax", and a whole path finds
// "Office".
struct Taken {
  const char* what;
  // A std::string, since raw input holds NULs. Such cases give the length as well; without it, 01
  // 04 00 FF would end after two bytes.
  std::string input;
  std::optional<std::string> value;
  Bytes bytes;
  DevModeForm form;
  // Spelled as the export has it, even when the path was asked for in lower case; empty for raw
  // bytes and hex text, which have no key.
  std::string key;
  std::string valueName;
};

// The table copies kOneValue, kTwoValues, kTwoKeys and kSeven while it is initialized, so they
// must stay defined above it: objects at namespace scope in one file are initialized in the order
// of their definitions.
const Taken kTaken[] = {
    // Raw bytes pass through, NULs and all.
    {"raw", std::string("\x01\x04\x00\xff", 4), {}, {1, 4, 0, 0xff}, DevModeForm::Raw, "", ""},
    {"raw starting as a .reg mark",
     std::string("\xFF\xFE\x01\x00", 4),
     {},
     {0xff, 0xfe, 1, 0},
     DevModeForm::Raw,
     "",
     ""},
    // Hex text: pairs, spaces, commas, line ends, either case.
    {"hex spaced", "01 04 dc 00\n", {}, {1, 4, 0xdc, 0}, DevModeForm::Hex, "", ""},
    {"hex packed", "0104DC00", {}, {1, 4, 0xdc, 0}, DevModeForm::Hex, "", ""},
    {"hex with commas over lines",
     "01,04,\r\ndc,00,",
     {},
     {1, 4, 0xdc, 0},
     DevModeForm::Hex,
     "",
     ""},
    // Registry exports, in the editor's forms.
    {"utf-16 with mark", Utf16(kOneValue), {}, kSeven, DevModeForm::RegistryExport, kKey, "Office"},
    {"utf-16 without mark",
     Utf16(kOneValue, false),
     {},
     kSeven,
     DevModeForm::RegistryExport,
     kKey,
     "Office"},
    {"utf-8 with mark",
     "\xEF\xBB\xBF" + kOneValue,
     {},
     kSeven,
     DevModeForm::RegistryExport,
     kKey,
     "Office"},
    {"LF line ends",
     "Windows Registry Editor Version 5.00\n[K]\n\"A\"=hex:01,\\\n  02\n",
     {},
     {1, 2},
     DevModeForm::RegistryExport,
     "K",
     "A"},
    {"ansi export, name converted",
     "REGEDIT4\r\n\r\n[K]\r\n\"Caf\xE9\"=hex:07\r\n",
     "Caf\xC3\xA9",
     {7},
     DevModeForm::RegistryExport,
     "K",
     "Caf\xC3\xA9"},
    {"hex(3) is binary",
     "REGEDIT4\n[K]\n\"A\"=hex(3):05,06\n",
     {},
     {5, 6},
     DevModeForm::RegistryExport,
     "K",
     "A"},
    {"default value", "REGEDIT4\n[K]\n@=hex:09\n", {}, {9}, DevModeForm::RegistryExport, "K", "@"},
    {"escaped name",
     Utf16("Windows Registry Editor Version 5.00\r\n[K]\r\n"
           "\"\\\\\\\\srv\\\\Fax \\\"2\\\"\"=hex:01\r\n"),
     "\\\\srv\\Fax \"2\"",
     {1},
     DevModeForm::RegistryExport,
     "K",
     "\\\\srv\\Fax \"2\""},
    {"non-ASCII name of a UTF-16 export",
     Utf16("Windows Registry Editor Version 5.00\r\n[K]\r\n\"B\xC3\xBCro\"=hex:01\r\n"),
     "B\xC3\xBCro",
     {1},
     DevModeForm::RegistryExport,
     "K",
     "B\xC3\xBCro"},
    {"later line replaces",
     "REGEDIT4\n[K]\n\"A\"=hex:01\n\"A\"=hex:02\n",
     {},
     {2},
     DevModeForm::RegistryExport,
     "K",
     "A"},
    {"deleted value",
     "REGEDIT4\n[K]\n\"A\"=hex:01\n\"B\"=hex:02\n\"a\"=-\n",
     {},
     {2},
     DevModeForm::RegistryExport,
     "K",
     "B"},
    {"deleted key",
     "REGEDIT4\n[-K]\n\"A\"=hex:01\n[L]\n\"B\"=hex:02\n",
     {},
     {2},
     DevModeForm::RegistryExport,
     "L",
     "B"},
    {"comment ending in a backslash",
     "REGEDIT4\n[K]\n; a note \\\n\"A\"=hex:03\n",
     {},
     {3},
     DevModeForm::RegistryExport,
     "K",
     "A"},
    {"empty binary", "REGEDIT4\n[K]\n\"A\"=hex:\n", {}, {}, DevModeForm::RegistryExport, "K", "A"},
    // Choosing among several values.
    {"several, one asked in another case",
     kTwoValues,
     "FAX",
     {3},
     DevModeForm::RegistryExport,
     kKey,
     "Fax"},
    {"one name, two keys, asked by path",
     kTwoKeys,
     "hkey_current_user\\printers\\devmodeperuser\\office",
     {0x0b},
     DevModeForm::RegistryExport,
     "HKEY_CURRENT_USER\\Printers\\DevModePerUser",
     "Office"},
};

TEST(DevModeInput, TakesTheBytesOfEachForm) {
  for (const Taken& c : kTaken) {
    SCOPED_TRACE(c.what);
    // No Failure is expected here, so none is caught: one thrown would fail the test and end the
    // loop, leaving the later cases unchecked.
    const DevModeInput got = ParseDevModeInput(c.input, Options(c.value));
    // An empty list can be a right answer: a value written as "hex:" is taken with no bytes,
    // unlike an export without a binary value, which is refused.
    EXPECT_EQ(got.bytes, c.bytes);
    // The bytes alone would not show a wrong guess of the form; FF FE 01 00, for one, must be raw
    // although it starts with the UTF-16 mark.
    EXPECT_EQ(got.form, c.form);
    EXPECT_EQ(got.key, c.key);
    EXPECT_EQ(got.value, c.valueName);
  }
}

struct Refused {
  const char* what;
  std::string input;
  std::optional<std::string> value;
  const char* message;  // a part of it
};

const Refused kRefused[] = {
    {"empty", "", {}, "the input is empty"},
    {"hex odd", "01 4 05", {}, "line 1, column 4 are not whole bytes"},
    {"hex odd at the end", "0104\n050", {}, "line 2, column 1"},
    {"hex bad digit", "01 0g", {}, "'g' at line 1, column 5 is no hex digit"},
    {"hex of blanks", "  \n\t", {}, "no hex digits"},
    {"value of hex text", "0104", "Office", "this is hex text"},
    {"value of raw bytes", std::string("\x01\x00", 2), "Office", "this is raw bytes"},
    {"several, none asked",
     kTwoValues,
     {},
     "holds 2 binary values ('Office', 'Fax'); pick one with --value NAME"},
    {"asked value missing", kTwoValues, "Laser",
     "no value 'Laser'; its binary values: 'Office', 'Fax'"},
    {"asked value not binary", kTwoValues, "Count",
     "the value 'Count' (line 6) is not binary data"},
    {"one name, two keys", kTwoKeys, "Office",
     "under several keys; name one as KEY\\NAME, e.g. "
     "'HKEY_CURRENT_USER\\Printers\\DevModes2\\Office'"},
    {"one name, two keys, listed by path",
     kTwoKeys,
     {},
     "('HKEY_CURRENT_USER\\Printers\\DevModes2\\Office', "
     "'HKEY_CURRENT_USER\\Printers\\DevModePerUser\\Office')"},
    {"no binary value", "REGEDIT4\n[K]\n\"A\"=dword:00000001\n", {}, "holds no binary value"},
    {"values before any key", "REGEDIT4\n\"A\"=hex:01\n", {}, "holds no binary value"},
    {"bad byte",
     "REGEDIT4\n[K]\n\"A\"=hex:01,\\\n  zz,02\n",
     {},
     "the value 'A' (line 3) has 'zz' where a hex byte belongs"},
    {"byte of three digits", "REGEDIT4\n[K]\n\"A\"=hex:010\n", {}, "has '010' where a hex byte"},
    {"empty byte", "REGEDIT4\n[K]\n\"A\"=hex:01,,02\n", {}, "has '' where a hex byte"},
    {"odd UTF-16", Utf16(kOneValue) + "x", {}, "odd number of bytes"},
};

TEST(DevModeInput, SaysInOneLineWhyAnInputGivesNoBytes) {
  for (const Refused& c : kRefused) {
    SCOPED_TRACE(c.what);
    try {
      const DevModeInput got = ParseDevModeInput(c.input, Options(c.value));
      // Reached when the parser returned instead of throwing. It records the failure without
      // leaving the loop, so the remaining cases still run.
      ADD_FAILURE() << "taken: " << got.bytes.size() << " bytes";
    } catch (const Failure& f) {
      EXPECT_EQ(f.status(), kExitUsage);
      const std::string message = f.what();
      // With 0 as the last position, rfind can match at the start alone, which makes this a test
      // of the prefix.
      EXPECT_EQ(message.rfind("job.reg: ", 0), 0u) << message;
      EXPECT_NE(message.find(c.message), std::string::npos) << message;
      // Messages quote pieces of the input, so a line end carried over from it would break the
      // one-line promise.
      EXPECT_EQ(message.find('\n'), std::string::npos) << message;
    }
  }
}

// With default options no file is named, and the message has to name the source in words instead.
// Empty input serves because it is refused whatever the options.
TEST(DevModeInput, NamesStandardInputSo) {
  try {
    ParseDevModeInput("", DevModeInputOptions{});
    ADD_FAILURE() << "taken";
  } catch (const Failure& f) {
    EXPECT_EQ(std::string(f.what()).rfind("standard input: ", 0), 0u) << f.what();
  }
}

}  // namespace
}  // namespace pstool

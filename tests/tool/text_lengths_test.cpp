// Text settings take what their field holds and what can be read back,
// and say that limit in the one unit it is counted in.
#include "tool_fixture.h"

namespace pstool::test {
namespace {

class ToolTextLengths : public ToolTest {};

std::string Times(int n, const std::string& text) {
  std::string out;
  for (int i = 0; i < n; ++i) out += text;
  return out;
}

const std::string kE = "\xc3\xa9";              // é: one UTF-16 unit, two bytes of UTF-8
const std::string kEuro = "\xe2\x82\xac";       // €: one unit, three bytes
const std::string kEmoji = "\xf0\x9f\x98\x80";  // two units, four bytes

TEST_F(ToolTextLengths, EachTextTakesWhatItsLimitAllowsAndSaysThatLimitInOneUnit) {
  struct Case {
    const char* setting;
    std::string fits;
    std::string tooLong;
    const char* says;
    const char* accepted;
  };
  // The stand-in's code pages are UTF-8.
  const Case cases[] = {
      // The read-back buffer binds the 260-unit fields, in bytes.
      {"image-file-path", Times(129, kE) + "a", Times(130, kE),
       "too long (260 bytes in the printer's code page)",
       "at most 259 bytes in the printer's code page"},
      {"image-file-name", Times(64, kEmoji) + "abc", Times(65, kEmoji),
       "too long (260 bytes in the printer's code page)", "at most 259 bytes"},
      {"ftp-directory", Times(259, "a"), Times(259, "a") + kE,
       "too long (261 bytes in the printer's code page)", "at most 259 bytes"},
      {"notify-app-path", Times(86, kEuro) + "a", Times(87, kEuro),
       "too long (261 bytes in the printer's code page)", "at most 259 bytes"},
      // Shorter fields bind in UTF-16 units.
      {"ftp-host-name", Times(55, kE), Times(56, kE), "too long (56 UTF-16 units)",
       "at most 55 UTF-16 units (an emoji is two)"},
      {"ftp-user-name", Times(27, kEmoji) + "a", Times(28, kEmoji), "too long (56 UTF-16 units)",
       "at most 55 UTF-16 units"},
      {"ftp-password", Times(19, "a"), Times(20, "a"), "too long (20 UTF-16 units)",
       "at most 19 UTF-16 units (an emoji is two), or - to read it"},
      {"redirect-printer-name", Times(127, "a"), Times(128, "a"), "too long (128 UTF-16 units)",
       "at most 127 UTF-16 units (an emoji is two) and 259 bytes in the printer's code page"},
      // ... and there the read-back buffer too, in UTF-8.
      {"redirect-printer-name", Times(86, kEuro), Times(87, kEuro),
       "too long to be read back (261 bytes in the printer's code page)",
       "at most 127 UTF-16 units (an emoji is two) and 259 bytes"},
      // The header's and footer's fields are bytes.
      {"header-text", Times(129, kE) + "a", Times(130, kE),
       "too long (260 bytes in the printer's code page)", "at most 259 bytes"},
      {"footer-font", Times(55, "a"), Times(28, kE),
       "too long (56 bytes in the printer's code page)", "at most 55 bytes"},
  };
  for (const Case& c : cases) {
    const std::string name = c.setting;
    Ok({"set", name + "=" + c.fits});
    EXPECT_EQ(Ok({"get", name, "--show-secrets"}), c.fits + "\n") << name;
    const Result r = Run({"set", name + "=" + c.tooLong});
    EXPECT_EQ(r.status, kUsage) << name << "\n" << r.err;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(std::string("accepted: a text of ") + c.accepted), std::string::npos)
        << r.err;
    EXPECT_EQ(r.err.find("characters"), std::string::npos) << r.err;
    EXPECT_EQ(Lines(r.err), 1) << r.err;
    EXPECT_EQ(Ok({"get", name, "--show-secrets"}), c.fits + "\n") << name;
  }
}

TEST_F(ToolTextLengths, HelpGivesEachTextItsLimitInOneUnit) {
  const std::string help = Ok({"set", "--help"});
  for (const char* line : {"a text of at most 259 bytes in the printer's code page",
                           "a text of at most 55 UTF-16 units (an emoji is two)"}) {
    EXPECT_NE(help.find(line), std::string::npos) << line;
  }
  EXPECT_EQ(help.find("characters"), std::string::npos);
}

}  // namespace
}  // namespace pstool::test

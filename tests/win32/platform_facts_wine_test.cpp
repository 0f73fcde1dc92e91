// Win32 behaviour that only the real calls under Wine show: the stand-in
// differs here on purpose (see each case).
#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>

#include "platform/platform.h"
#include "platform/types.h"
#include "support/test_machine.h"

namespace ps::test {
namespace {

using namespace ps::platform;

class SpoolerFactsWineTest : public MachineTest {};

// Wine's spooler hands out a level-9 DEVMODE before the user ever stored one
// (the one the driver gave when the printer was added), so the library's
// path for a user without a DEVMODE of their own is shown on the stand-in
// machine only.
TEST_F(SpoolerFactsWineTest, LevelNineHasADevModeFromTheStart) {
  std::string printer = machine().AddVirtualPrinter("Fresh Printer");
  EXPECT_TRUE(machine().UserDevMode(printer));
}

// Wine's default locale: ANSI 1252 and OEM 437, so text read in through the
// ANSI page and handed back through the OEM page changes.
TEST(CodePageFacts, AnsiInOemOut) {
  WChar wide[16];
  std::fill(std::begin(wide), std::end(wide), u'\xBEEF');
  EXPECT_EQ(TheCodePages().MultiByteToWideChar(kCpAcp, 0, "h\xE9llo", -1, wide, 16), 6);
  EXPECT_EQ(std::u16string(wide), u"h\u00E9llo");
  char narrow[16];
  std::memset(narrow, 'X', sizeof narrow);
  EXPECT_EQ(TheCodePages().WideCharToMultiByte(kCpOemCp, 0, wide, -1, narrow, 16, nullptr, nullptr),
            6);
  EXPECT_EQ(static_cast<unsigned char>(narrow[1]), 0x82);
  EXPECT_EQ(TheCodePages().WideCharToMultiByte(kCpAcp, 0, wide, -1, narrow, 16, nullptr, nullptr),
            6);
  EXPECT_EQ(static_cast<unsigned char>(narrow[1]), 0xE9);
}

}  // namespace
}  // namespace ps::test

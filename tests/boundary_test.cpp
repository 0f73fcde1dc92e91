// The settings object's lifetime and name, the free exports, and the two
// text conversions.
#include <cstring>
#include <string>

#include "boundary/text_conversion.h"
#include "printer_settings.h"
#include "support/test_machine.h"

namespace ps::test {
namespace {

using platform::WChar;

TEST(FreeExports, AnswerAndCounter) {
  EXPECT_EQ(fnPrinterSettings(), 42);
  EXPECT_EQ(nPrinterSettings, 0);
}

TEST(PrinterName, NullObjectHasNoName) {
  CPrinterSettings s(nullptr);
  EXPECT_EQ(s.GetPrinterName(), nullptr);
  CPrinterSettings copy(s);
  EXPECT_EQ(copy.GetPrinterName(), nullptr);
}

TEST(PrinterName, CopiesOutliveTheirSource) {
  auto* source = new CPrinterSettings("Alpha");
  CPrinterSettings copy(*source);
  CPrinterSettings assigned(nullptr);
  assigned = *source;
  // Different pointers while the source is alive show that each object has a buffer of its own.
  // With a shared one, the string checks after the delete would read freed memory.
  EXPECT_NE(copy.GetPrinterName(), source->GetPrinterName());
  EXPECT_NE(assigned.GetPrinterName(), source->GetPrinterName());
  delete source;
  EXPECT_STREQ(copy.GetPrinterName(), "Alpha");
  EXPECT_STREQ(assigned.GetPrinterName(), "Alpha");
}

TEST(PrinterName, AssignmentReplacesAndSelfAssignmentKeeps) {
  CPrinterSettings a("Alpha");
  CPrinterSettings b("Beta");
  a = b;
  EXPECT_STREQ(a.GetPrinterName(), "Beta");
  // The reference makes a self-assignment without the plain a = a that compilers warn about. An
  // operator that released its buffer before copying would lose "Beta" here.
  CPrinterSettings& same = a;
  a = same;
  EXPECT_STREQ(a.GetPrinterName(), "Beta");
  CPrinterSettings none(nullptr);
  a = none;
  EXPECT_EQ(a.GetPrinterName(), nullptr);
}

TEST(PrinterName, ConstructorCopiesTheText) {
  char name[] = "Alpha";
  CPrinterSettings s(name);
  name[0] = 'X';
  EXPECT_STREQ(s.GetPrinterName(), "Alpha");
}

class SetPrinterNameTest : public MachineTest {};

TEST_F(SetPrinterNameTest, ExistingPrinterReturnsZero) {
  const std::string printer = machine().AddVirtualPrinter("Existing Printer");
  CPrinterSettings s(nullptr);
  EXPECT_EQ(s.SetPrinterName(printer.c_str()), 0);
  EXPECT_EQ(s.GetPrinterName(), std::string(printer));
}

TEST_F(SetPrinterNameTest, MissingPrinterKeepsTheNameAnyway) {
  CPrinterSettings s("Old");
  // The -1 reports the missing printer, yet the new name is stored. A null name also returns -1
  // but changes nothing, so the result alone does not tell which name the object holds.
  EXPECT_EQ(s.SetPrinterName("No Such Printer"), -1);
  EXPECT_STREQ(s.GetPrinterName(), "No Such Printer");
}

TEST_F(SetPrinterNameTest, TheObjectsOwnNameOrAPartOfItIsCopiedFirst) {
  const std::string printer = machine().AddVirtualPrinter("Own Name Printer");
  CPrinterSettings s(printer.c_str());
  EXPECT_EQ(s.SetPrinterName(s.GetPrinterName()), 0);
  EXPECT_EQ(s.GetPrinterName(), printer);
  // The argument points into the object's own buffer, so the setter must copy it before letting
  // the old name go. Without its first four characters the name matches no printer, hence -1, but
  // the shortened name is still stored.
  EXPECT_EQ(s.SetPrinterName(s.GetPrinterName() + 4), -1);
  EXPECT_EQ(s.GetPrinterName(), printer.substr(4));
}

TEST_F(SetPrinterNameTest, NullKeepsTheOldName) {
  CPrinterSettings s("Old");
  EXPECT_EQ(s.SetPrinterName(nullptr), -1);
  EXPECT_STREQ(s.GetPrinterName(), "Old");
}

class TextConversionTest : public MachineTest {};

TEST_F(TextConversionTest, NarrowToWideNeedsRoomForTheTerminator) {
  struct Case {
    int capacity;
    bool fits;
  };
  // Capacity counts units with the terminator: "hello" takes 5 + 1, so 5 is refused and 6 fits
  // exactly.
  for (const Case c : {Case{5, false}, Case{6, true}, Case{0, false}, Case{256, true}}) {
    WChar buffer[300];
    for (auto& u : buffer) u = 0xBEEF;
    EXPECT_EQ(NarrowToWide("hello", buffer, c.capacity), c.fits) << c.capacity;
    if (c.fits) {
      EXPECT_EQ(std::u16string(buffer), u"hello");
      // Unit 5 is the terminator and unit 6 the first one after it. At capacity 256 this also
      // shows that the spare room is not padded.
      EXPECT_EQ(buffer[6], 0xBEEF) << "wrote past the text";
    } else {
      EXPECT_EQ(buffer[0], 0xBEEF) << "wrote a partial result, capacity " << c.capacity;
    }
  }
}

TEST_F(TextConversionTest, WideToNarrowNeedsRoomForTheTerminator) {
  struct Case {
    int capacity;
    bool fits;
  };
  for (const Case c : {Case{5, false}, Case{6, true}}) {
    char buffer[16];
    std::memset(buffer, 'X', sizeof buffer);
    // The same limit in bytes: 6 holds "hello" and its terminator, and at 5 even the first byte
    // must keep its 'X'.
    EXPECT_EQ(WideToNarrow(u"hello", buffer, c.capacity), c.fits) << c.capacity;
    if (c.fits) {
      EXPECT_STREQ(buffer, "hello");
      EXPECT_EQ(buffer[6], 'X');
    } else {
      EXPECT_EQ(buffer[0], 'X');
    }
  }
}

TEST_F(TextConversionTest, NullTextConvertsToNothing) {
  WChar wide[4] = {0xBEEF, 0xBEEF, 0xBEEF, 0xBEEF};
  char narrow[4] = {'X', 'X', 'X', 'X'};
  EXPECT_FALSE(NarrowToWide(nullptr, wide, 4));
  EXPECT_FALSE(WideToNarrow(nullptr, narrow, 4));
  EXPECT_EQ(wide[0], 0xBEEF);
  EXPECT_EQ(narrow[0], 'X');
}

}  // namespace
}  // namespace ps::test

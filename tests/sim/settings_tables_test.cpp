// The colour-depth and compression tables against the driver's documented
// values, and their labels decoded from code page 936 with glibc's iconv
// (which the Windows build has not got).
#include <iconv.h>

#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "settings/color.h"

namespace ps::test {
namespace {

// Failures come back as text instead of stopping the test, so they show up as a label mismatch in
// the caller's EXPECT_EQ.
std::string Cp936ToUtf8(const char* text) {
  iconv_t cd = iconv_open("UTF-8", "CP936");
  if (cd == reinterpret_cast<iconv_t>(-1)) return "<no CP936 converter>";
  std::string in(text);
  // Every character takes at least one input byte and at most four in UTF-8, so the buffer can't
  // run out, and a failed conversion below means bad input.
  std::string out(in.size() * 4 + 4, '\0');
  char* inp = in.data();
  char* outp = out.data();
  std::size_t inLeft = in.size();
  std::size_t outLeft = out.size();
  const std::size_t done = iconv(cd, &inp, &inLeft, &outp, &outLeft);
  iconv_close(cd);
  // iconv returns no length, only a count of irreversible conversions or -1; the length follows
  // from the room left over.
  if (done == static_cast<std::size_t>(-1)) return "<not CP936>";
  out.resize(out.size() - outLeft);
  return out;
}

// Taking the array by reference keeps its size N, which a pointer would lose. The scan begins at
// the terminator: for a 15-byte text in a 57-byte label it covers 15 to 56.
template <std::size_t N>
bool NulPadded(const char (&label)[N]) {
  for (std::size_t i = std::strlen(label); i < N; ++i)
    if (label[i] != '\0') return false;
  return true;
}

TEST(ColorTables, DepthsAsDocumented) {
  struct Row {
    int bits, secondBits;
    const char* label;
  };
  const Row rows[] = {
      {1, 1, "黑/白  (1 bit)"}, {4, 4, "16 色  (4 bit)"},      {4, 24, "16色灰度  (8 bit)"},
      {8, 8, "256色  (8 bit)"}, {8, 24, "256色灰度  (8 bit)"}, {24, 24, "真彩色 (24 bit)"},
  };
  ASSERT_EQ(std::size(ColorDepthTable), std::size(rows));
  for (std::size_t i = 0; i < std::size(rows); ++i) {
    const ColorDepthEntry& e = ColorDepthTable[i];
    // A value doubles as the row's index, so reordering the table would fail here.
    EXPECT_EQ(e.value, i);
    EXPECT_EQ(e.bits, rows[i].bits) << i;
    EXPECT_EQ(e.secondBits, rows[i].secondBits) << i;
    EXPECT_EQ(Cp936ToUtf8(e.label), rows[i].label) << i;
    EXPECT_TRUE(NulPadded(e.label)) << i;
    EXPECT_EQ(sizeof e.label, 57u);
  }
}

TEST(ColorTables, CompressionsAsDocumented) {
  struct Row {
    // 0 where the label names no restriction, 1 for the black-and-white fax methods and 24 for
    // JPEG.
    int requiredDepth;
    const char* label;
  };
  // The spaces at the end of PackBits and Flate belong to the labels and are compared too.
  const Row rows[] = {
      {0, "非压缩"},
      {1, "CCIT Group 3 1D(Only FAX 黑白)"},
      {1, "CCIT Group 3 2D(Only FAX 黑白)"},
      {1, "CCIT Group 4 (Only FAX 黑白)"},
      {0, "LZW"},
      {24, "JPEG (Only 真彩)"},
      {0, "PackBits "},
      {0, "Flate (ZIP) "},
  };
  ASSERT_EQ(std::size(CompressionTable), std::size(rows));
  for (std::size_t i = 0; i < std::size(rows); ++i) {
    const CompressionEntry& e = CompressionTable[i];
    EXPECT_EQ(e.value, i);
    EXPECT_EQ(e.requiredDepth, rows[i].requiredDepth) << i;
    EXPECT_EQ(Cp936ToUtf8(e.label), rows[i].label) << i;
    EXPECT_TRUE(NulPadded(e.label)) << i;
    EXPECT_EQ(sizeof e.label, 56u);
  }
}

}  // namespace
}  // namespace ps::test

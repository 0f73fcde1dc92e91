// Orientation and resolution over the public DEVMODE fields.
#include <string>

#include "settings_fixture.h"

namespace ps::test {
namespace {

constexpr std::uint32_t kResolutionFlags = platform::kDmPrintQuality | platform::kDmYResolution;

// StoreResolution writes straight into the stored DEVMODE without using the class under test, so
// each case starts from values that no setter could have adjusted.
class ResolutionTest : public SettingsTest {
 protected:
  // The casts keep the 16-bit pattern, so -1 is stored as 0xFFFF. Bits in clearFields are switched
  // off; passing 0 leaves the flags as they were.
  void StoreResolution(std::int16_t x, std::int16_t y, std::uint32_t clearFields) {
    Edit([&](Bytes& dm) {
      StoreU16(&dm[kPrintQualityAt], static_cast<std::uint16_t>(x));
      StoreU16(&dm[kYResolutionAt], static_cast<std::uint16_t>(y));
      StoreU32(&dm[kFieldsAt], FieldsOf(dm) & ~clearFields);
    });
  }
};

TEST_F(ResolutionTest, SetKeepsTheFaxFamilyAndWritesTheTable) {
  struct Case {
    std::int16_t x, y;  // before
    int r;
    std::int16_t wantX, wantY;
    // Differs from r when r has no table row: 300x300 set to 11 stays 300x300 and so reads as 4.
    int readsAs;
  };
  // For 0 and 1 the old x picks the result. With x at 204, setting 0 gives 204x196, while 300x300
  // gives 200x200. The match is exact: 203x196 set to 1 gives 200x100.
  const Case cases[] = {
      {204, 98, 0, 204, 196, 0},
      {300, 300, 0, 200, 200, 0},
      {200, 100, 0, 200, 200, 0},
      {204, 196, 1, 204, 98, 1},
      {200, 200, 1, 200, 100, 1},
      {300, 300, 1, 200, 100, 1},
      {203, 196, 1, 200, 100, 1},
      {204, 196, 2, 1200, 1200, 2},
      {72, 72, 3, 600, 600, 3},
      {72, 72, 4, 300, 300, 4},
      {72, 72, 5, 150, 150, 5},
      {72, 72, 6, 120, 120, 6},
      {204, 98, 7, 100, 100, 7},
      {72, 72, 8, 75, 75, 8},
      {72, 72, 9, 60, 60, 9},
      {72, 72, 10, 50, 50, 10},
      // No table row: nothing but the two flags changes.
      {300, 300, 11, 300, 300, 4},
      {204, 98, -1, 204, 98, 1},
      {72, 72, 1000, 72, 72, -1},
  };
  CPrinterSettings s(printer_.c_str());
  for (const Case& c : cases) {
    const std::string what =
        std::to_string(c.x) + "x" + std::to_string(c.y) + " set " + std::to_string(c.r);
    // Both flags start cleared, so finding them set afterwards proves that SetResolution raised
    // them, even where x and y stay as they were.
    StoreResolution(c.x, c.y, kResolutionFlags);
    const Bytes before = Stored();
    // Counted after StoreResolution, so the difference belongs to the setter alone.
    const int sent = Broadcasts();
    s.SetResolution(static_cast<RESOLUTION>(c.r));
    const Bytes after = Stored();
    EXPECT_EQ(Load16At(after, kPrintQualityAt), c.wantX) << what;
    EXPECT_EQ(Load16At(after, kYResolutionAt), c.wantY) << what;
    EXPECT_EQ(FieldsOf(after) & kResolutionFlags, kResolutionFlags) << what;
    EXPECT_EQ(Broadcasts(), sent + 1) << what;
    ExpectOnlyChanged(before, after,
                      {One(kFieldsAt, 4), One(kPrintQualityAt, 2), One(kYResolutionAt, 2)}, what);
    EXPECT_EQ(s.GetResolution(), c.readsAs) << what;
  }
}

TEST_F(ResolutionTest, GetReadsTheVerticalResolution) {
  struct Case {
    std::int16_t x, y;
    int want;
  };
  // The vertical value decides, so 600x200 reads as 0 and 300x1200 as 2. Only 98 and 100 also need
  // x: 200 or 204 gives 1, any other x here gives 7. Near misses are not rounded: 204x97 reads as
  // -1.
  const Case cases[] = {
      {50, 50, 10},  {60, 60, 9},   {75, 75, 8},   {100, 100, 7},   {300, 100, 7},
      {200, 100, 1}, {204, 100, 1}, {204, 98, 1},  {200, 98, 1},    {100, 98, 7},
      {120, 120, 6}, {150, 150, 5}, {204, 196, 0}, {203, 196, 0},   {200, 200, 0},
      {600, 200, 0}, {300, 300, 4}, {600, 600, 3}, {1200, 1200, 2}, {300, 1200, 2},
      {72, 72, -1},  {204, 97, -1}, {0, 0, -1},    {-1, -1, -1},    {1200, 2400, -1},
  };
  CPrinterSettings s(printer_.c_str());
  for (const Case& c : cases) {
    StoreResolution(c.x, c.y, 0);
    const int sent = Broadcasts();
    EXPECT_EQ(s.GetResolution(), c.want) << c.x << "x" << c.y;
    // The raw queries return the stored numbers with their sign, even where GetResolution finds no
    // match, as with -1x-1.
    EXPECT_EQ(s.QueryPrintQuality(), c.x) << c.x << "x" << c.y;
    EXPECT_EQ(s.QueryPrintYResolution(), c.y) << c.x << "x" << c.y;
    EXPECT_EQ(Broadcasts(), sent) << "a getter broadcast";
  }
}

TEST_F(ResolutionTest, OrientationStoresItsLow16Bits) {
  struct Case {
    int set;
    int readsAs;
  };
  // Values the driver would refuse (0, -1, ...) are a stand-in case.
  const Case cases[] = {{2, 2}, {1, 1}, {0x10002, 2}, {0x20001, 1}, {-0x10000 + 2, 2}};
  CPrinterSettings s(printer_.c_str());
  for (const Case& c : cases) {
    // Clearing the flag first makes the check below depend on the setter raising it.
    Edit([](Bytes& dm) { StoreU32(&dm[kFieldsAt], FieldsOf(dm) & ~platform::kDmOrientation); });
    const Bytes before = Stored();
    s.SetPageOrientation(static_cast<ORIENTATION>(c.set));
    const Bytes after = Stored();
    EXPECT_EQ(FieldsOf(after) & platform::kDmOrientation, platform::kDmOrientation) << c.set;
    ExpectOnlyChanged(before, after, {One(kFieldsAt, 4), One(kOrientationAt, 2)},
                      "orientation " + std::to_string(c.set));
    EXPECT_EQ(s.GetPageOrientation(), c.readsAs) << c.set;
  }
}

}  // namespace
}  // namespace ps::test

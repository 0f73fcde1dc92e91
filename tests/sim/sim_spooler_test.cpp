// The stand-in spooler and driver: opening printers, the user's level-9
// DEVMODE, and DocumentPropertiesA's size, out and merge modes.
#include <cstddef>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/sim/machine.h"
#include "platform/sim/persistent_store.h"
#include "sim/nothing_left.h"

namespace ps::sim {
namespace {

using namespace ps::platform;
using Bytes = std::vector<std::uint8_t>;

constexpr const char* kPrinter = "Spool Printer";
// Output buffers are filled with this first, so the tests can tell which bytes a call wrote.
constexpr std::uint8_t kSentinel = 0xCD;

// Reads lowest byte first: 01 04 gives 0x0401. at() throws on an offset past the end, so a DEVMODE
// that is too short fails the test instead of being read out of bounds.
std::uint16_t U16(const Bytes& b, std::size_t at) {
  return static_cast<std::uint16_t>(b.at(at) | (b.at(at + 1) << 8));
}
// The low half comes first. The high half is widened before the shift, since a 16-bit value of
// 0x8000 or more shifted as a signed int would run into the sign bit.
std::uint32_t U32(const Bytes& b, std::size_t at) {
  return static_cast<std::uint32_t>(U16(b, at)) |
         (static_cast<std::uint32_t>(U16(b, at + 2)) << 16);
}
// The counterpart of U16, with the same byte order and the same exception for an offset past the
// end.
void Put16(Bytes& b, std::size_t at, std::uint16_t v) {
  b.at(at) = static_cast<std::uint8_t>(v);
  b.at(at + 1) = static_cast<std::uint8_t>(v >> 8);
}
void Put32(Bytes& b, std::size_t at, std::uint32_t v) {
  Put16(b, at, static_cast<std::uint16_t>(v));
  Put16(b, at + 2, static_cast<std::uint16_t>(v >> 16));
}
// Where the "www" triple first occurs in the driver-extra area, or npos.
std::size_t MarkerIn(const Bytes& devMode) {
  // 156 is the size of the public part of a DEVMODEA, where the driver's own area begins. The
  // result counts from there: a marker at byte 220 gives 64. Adding 2 to i, not subtracting it
  // from the size, keeps the test right for a buffer of fewer than two bytes.
  for (std::size_t i = 156; i + 2 < devMode.size(); ++i) {
    if (devMode[i] == 0x77 && devMode[i + 1] == 0x77 && devMode[i + 2] == 0x77) return i - 156;
  }
  return std::string::npos;
}

// Each test starts with one printer that has the default driver options. It calls the spooler
// through sp() as a Win32 program would, and uses the Machine to plant a state or to read what was
// stored and counted. DEVMODEs are handled as plain bytes: 156 public ones, then the driver's
// area, 3344 long by default. Handles from OpenOk have to be closed before the test ends, because
// TearDown looks for open printers.
class SimSpoolerTest : public ::testing::Test {
 protected:
  // A failed ASSERT in SetUp makes GoogleTest skip the test body, so no test runs without its
  // printer.
  void SetUp() override { ASSERT_TRUE(m_.AddPrinter(kPrinter)); }
  void TearDown() override { test::ExpectNothingLeft(m_, {.printers = "a printer was left open"}); }

  platform::Spooler& sp() { return m_.Spooler(); }

  // Goes on after a failed open and then returns whatever the call left in h. On success the
  // caller has to close the handle.
  PrinterHandle OpenOk(const char* name = kPrinter) {
    PrinterHandle h = 0;
    EXPECT_TRUE(sp().OpenPrinterA(name, &h, nullptr)) << name;
    return h;
  }
  // DocumentPropertiesA(DM_OUT_BUFFER) into a buffer with sentinel bytes past
  // the size mode 0 reports; checks they stay.
  Bytes OutBuffer(PrinterHandle h) {
    // Mode 0 writes nothing and returns the number of bytes the DEVMODE needs. Each OutBuffer call
    // thus adds one size query and one out call to the printer's counts.
    const int size = sp().DocumentPropertiesA(0, h, nullptr, nullptr, nullptr, 0);
    Bytes buf(static_cast<std::size_t>(size) + 16, kSentinel);
    EXPECT_EQ(sp().DocumentPropertiesA(0, h, nullptr, reinterpret_cast<DevModeA*>(buf.data()),
                                       nullptr, kDmOutBuffer),
              kIdOk);
    for (std::size_t i = static_cast<std::size_t>(size); i < buf.size(); ++i) {
      EXPECT_EQ(buf[i], kSentinel) << "wrote past the DEVMODE at " << i;
    }
    // Drops the 16 guard bytes, so the result can be compared with a whole DEVMODE.
    buf.resize(static_cast<std::size_t>(size));
    return buf;
  }
  // Merges in (mode 10, separate out buffer); returns the result code and
  // leaves what was written in *out.
  int Merge(PrinterHandle h, Bytes in, Bytes* out) {
    // 4000 bytes leave room past the default DEVMODE of 3500. The buffer is not cut down
    // afterwards, so tests can look at the bytes behind the DEVMODE and, after a refusal, at all
    // of it. in is a copy, which leaves the caller's DEVMODE as it was.
    out->assign(in.size() > 4000 ? in.size() : 4000, kSentinel);
    return sp().DocumentPropertiesA(0, h, nullptr, reinterpret_cast<DevModeA*>(out->data()),
                                    reinterpret_cast<DevModeA*>(in.data()),
                                    kDmInBuffer | kDmOutBuffer);
  }

  Machine m_;
};

TEST_F(SimSpoolerTest, OpeningPrinters) {
  DriverOptions closed;
  closed.refuseOpen = true;
  ASSERT_TRUE(m_.AddPrinter("Closed", closed));
  // Adding a printer whose name differs from an existing one in letter case alone is refused.
  EXPECT_FALSE(m_.AddPrinter("SPOOL printer")) << "names compare case-insensitively";
  struct Case {
    const char* name;
    bool opens;
    std::uint32_t error;
  };
  // 1801 is ERROR_INVALID_PRINTER_NAME, given for an unknown name and for a null one. 5 is
  // ERROR_ACCESS_DENIED, given for a printer that exists but refuses to open.
  for (const auto& c : {Case{kPrinter, true, 0}, Case{"spool PRINTER", true, 0},
                        Case{"No Such Printer", false, 1801}, Case{"Closed", false, 5},
                        Case{nullptr, false, 1801}}) {
    // Not 0, so the check on a failed open shows that the call cleared the handle.
    PrinterHandle h = 0xBAD;
    // Cleared in each round, so an error left by the case before cannot pass for this one's.
    sp().SetLastError(0);
    const PrinterDefaultsA defaults{nullptr, nullptr, kPrinterAccessUse};
    EXPECT_EQ(sp().OpenPrinterA(c.name, &h, &defaults), c.opens) << (c.name ? c.name : "null");
    if (c.opens) {
      EXPECT_NE(h, 0u);
      EXPECT_EQ(m_.OpenPrinterCount(), 1);
      EXPECT_TRUE(sp().ClosePrinter(h));
    } else {
      EXPECT_EQ(h, 0u);
      EXPECT_EQ(sp().GetLastError(), c.error) << (c.name ? c.name : "null");
    }
  }
  // The two successful opens, one of them in other letter case, count for the same printer. The
  // three failed ones add nothing to it.
  EXPECT_EQ(m_.Counts(kPrinter).openPrinter, 2);
}

// Tries a handle that was valid and is now closed, and a number that no open returned. 6 is
// ERROR_INVALID_HANDLE, and it is cleared before each call so that every call has to set it anew.
TEST_F(SimSpoolerTest, InvalidHandlesFailWith6) {
  const PrinterHandle h = OpenOk();
  ASSERT_TRUE(sp().ClosePrinter(h));
  std::uint32_t needed = 0;
  std::uint8_t buf[8];
  // Larger than the default DEVMODE of 3500 bytes, so a lack of room cannot be what makes the call
  // fail.
  Bytes dm(4000);
  for (PrinterHandle bad : {h, PrinterHandle{0x1234}}) {
    sp().SetLastError(0);
    EXPECT_FALSE(sp().ClosePrinter(bad));
    EXPECT_EQ(sp().GetLastError(), 6u);
    sp().SetLastError(0);
    EXPECT_FALSE(sp().GetPrinterA(bad, 9, nullptr, 0, &needed));
    EXPECT_EQ(sp().GetLastError(), 6u);
    sp().SetLastError(0);
    EXPECT_FALSE(sp().SetPrinterA(bad, 9, buf, 0));
    EXPECT_EQ(sp().GetLastError(), 6u);
    sp().SetLastError(0);
    // This function reports failure by a negative number, not by 0 as the others do.
    EXPECT_LT(sp().DocumentPropertiesA(0, bad, nullptr, reinterpret_cast<DevModeA*>(dm.data()),
                                       nullptr, kDmOutBuffer),
              0);
    EXPECT_EQ(sp().GetLastError(), 6u);
  }
}

TEST_F(SimSpoolerTest, DriverDefaultDevMode) {
  const Bytes d = m_.DriverDefault(kPrinter);
  ASSERT_EQ(d.size(), 156u + 3344u);
  // The device name is the first field of a DEVMODEA, so the bytes can be read as a string from
  // the start.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(d.data())), kPrinter);
  struct Field {
    const char* name;
    std::size_t offset;
    std::uint16_t value;
  };
  // Offsets are those of the DEVMODEA layout. Paper sizes are in tenths of a millimetre: 5940 by
  // 3200 is 594 mm by 320 mm.
  for (const auto& f :
       {Field{"dmSpecVersion", 32, 0x401}, Field{"dmSize", 36, 156},
        Field{"dmDriverExtra", 38, 3344}, Field{"dmOrientation", 44, 1},
        Field{"dmPaperSize", 46, 257}, Field{"dmPaperLength", 48, 5940},
        Field{"dmPaperWidth", 50, 3200}, Field{"dmCopies", 54, 1}, Field{"dmPrintQuality", 58, 300},
        Field{"dmColor", 60, 2}, Field{"dmYResolution", 64, 300}}) {
    EXPECT_EQ(U16(d, f.offset), f.value) << f.name;
  }
  const std::uint32_t fields = U32(d, 40);
  // A public field counts when its bit in dmFields is set, so a value without its bit would be
  // ignored by a reader of the DEVMODE.
  for (std::uint32_t bit : {kDmOrientation, kDmPaperSize, kDmPaperLength, kDmPaperWidth,
                            kDmPrintQuality, kDmColor, kDmYResolution}) {
    EXPECT_TRUE(fields & bit) << std::hex << bit;
  }
  // The private record at its default offset, clear of area bytes 58 and 60.
  ASSERT_EQ(MarkerIn(d), 64u);
  // The offsets in the table below count from the start of the record, byte 220 of the DEVMODE.
  // The JPEG quality at 3192 is thus at byte 3412, still inside the 3500.
  const std::size_t r = 156 + 64;
  struct RecordField {
    const char* name;
    std::size_t offset;
    std::uint32_t size;
    std::uint32_t value;
  };
  for (const auto& f :
       {RecordField{"colour depth", 8, 4, 5}, RecordField{"compression", 20, 4, 0},
        RecordField{"TIFF JPEG quality", 24, 4, 75}, RecordField{"FTP port", 2516, 2, 21},
        RecordField{"JPEG quality", 3192, 4, 75}, RecordField{"PDF image quality", 3220, 4, 75}}) {
    // Two-byte fields need their own read: taking four bytes would mix in whatever follows them.
    EXPECT_EQ(f.size == 2 ? U16(d, r + f.offset) : U32(d, r + f.offset), f.value) << f.name;
  }
  // This byte is in the driver's area but in front of the record, which starts at 64.
  EXPECT_EQ(d[156 + 58], 3) << "colour mode byte of true colour";
}

TEST_F(SimSpoolerTest, DriverLayoutKnobs) {
  struct Case {
    const char* what;
    DriverOptions driver;
    std::size_t marker;
  };
  DriverOptions atZero;
  atZero.recordOffset = 0;
  DriverOptions big;
  big.extraSize = 5000;
  big.recordOffset = 1000;
  // The area ends 1100 bytes into the record, so the marker is there while later fields, such as
  // the one at 3192, are not.
  DriverOptions cut;
  cut.extraSize = 1200;
  cut.recordOffset = 100;
  DriverOptions none;
  none.privateRecord = false;
  for (const auto& c :
       {Case{"offset 0", atZero, 0}, Case{"large area", big, 1000},
        Case{"record cut short", cut, 100}, Case{"no record", none, std::string::npos}}) {
    // Each case needs a name of its own, because a printer cannot be added twice.
    const std::string name = std::string("Knob ") + c.what;
    ASSERT_TRUE(m_.AddPrinter(name, c.driver));
    const PrinterHandle h = OpenOk(name.c_str());
    EXPECT_EQ(sp().DocumentPropertiesA(0, h, nullptr, nullptr, nullptr, 0),
              156 + c.driver.extraSize)
        << c.what;
    const Bytes d = OutBuffer(h);
    EXPECT_EQ(U16(d, 38), c.driver.extraSize) << c.what;
    EXPECT_EQ(MarkerIn(d), c.marker) << c.what;
    // The user has stored nothing for this printer, so the out buffer holds the driver's default
    // unchanged.
    EXPECT_EQ(d, m_.DriverDefault(name)) << c.what;
    EXPECT_TRUE(sp().ClosePrinter(h));
  }
}

TEST_F(SimSpoolerTest, LevelNineBeforeAndAfterTheUserStoresADevMode) {
  const PrinterHandle h = OpenOk();
  std::uint32_t needed = 0;
  sp().SetLastError(0);
  // 122 is ERROR_INSUFFICIENT_BUFFER, the normal answer to a size query. needed then tells how
  // much to allocate.
  EXPECT_FALSE(sp().GetPrinterA(h, 9, nullptr, 0, &needed));
  EXPECT_EQ(sp().GetLastError(), 122u);
  // Room for the structure and nothing more, since its DEVMODE pointer will be null.
  ASSERT_EQ(needed, sizeof(PrinterInfo9));
  std::vector<std::uint8_t> buf(needed, kSentinel);
  ASSERT_TRUE(sp().GetPrinterA(h, 9, buf.data(), needed, &needed));
  // Copied out because a byte vector holds no PrinterInfo9 object that could be read through a
  // cast pointer.
  PrinterInfo9 info{};
  std::memcpy(&info, buf.data(), sizeof info);
  EXPECT_EQ(info.pDevMode, nullptr) << "the user has no DEVMODE of their own yet";

  Bytes mine = m_.DriverDefault(kPrinter);
  // Orientation 2 is landscape. It differs from the default of 1, so what comes back later can be
  // told from the driver's own DEVMODE.
  Put16(mine, 44, 2);
  PrinterInfo9 set{reinterpret_cast<DevModeA*>(mine.data())};
  ASSERT_TRUE(sp().SetPrinterA(h, 9, reinterpret_cast<std::uint8_t*>(&set), 0));
  EXPECT_EQ(m_.UserDevMode(kPrinter), mine);

  EXPECT_FALSE(sp().GetPrinterA(h, 9, nullptr, 0, &needed));
  // At least, not exactly, since there may be padding between the structure and the DEVMODE.
  ASSERT_GE(needed, sizeof(PrinterInfo9) + mine.size());
  buf.assign(needed - 1, kSentinel);
  sp().SetLastError(0);
  EXPECT_FALSE(sp().GetPrinterA(h, 9, buf.data(), needed - 1, &needed)) << "one byte short";
  EXPECT_EQ(sp().GetLastError(), 122u);
  buf.assign(needed, kSentinel);
  ASSERT_TRUE(sp().GetPrinterA(h, 9, buf.data(), needed, &needed));
  std::memcpy(&info, buf.data(), sizeof info);
  ASSERT_NE(info.pDevMode, nullptr);
  const auto* at = reinterpret_cast<const std::uint8_t*>(info.pDevMode);
  // The pointer must lead into the caller's own buffer, behind the structure, and the line after
  // this checks that the whole DEVMODE ends inside it too.
  ASSERT_GE(at, buf.data() + sizeof(PrinterInfo9));
  ASSERT_LE(at + mine.size(), buf.data() + buf.size());
  EXPECT_EQ(Bytes(at, at + mine.size()), mine);
  // And the driver now starts from it.
  EXPECT_EQ(OutBuffer(h), mine);
  EXPECT_TRUE(sp().ClosePrinter(h));
  const auto counts = m_.Counts(kPrinter);
  // Two calls before the DEVMODE was stored and three after it; size queries and the call one byte
  // short count as well.
  EXPECT_EQ(counts.getPrinter, 5);
  EXPECT_EQ(counts.setPrinter, 1);
  EXPECT_EQ(counts.stored, 1);
}

TEST_F(SimSpoolerTest, MalformedUserDevModeIsHandedOutAsStored) {
  Bytes cut = m_.DriverDefault(kPrinter);
  // 656 bytes are stored although the header claims 156 + 3344 = 3500.
  cut.resize(156 + 500);  // dmDriverExtra still claims 3344
  m_.SetUserDevMode(kPrinter, cut);
  const PrinterHandle h = OpenOk();
  std::uint32_t needed = 0;
  EXPECT_FALSE(sp().GetPrinterA(h, 9, nullptr, 0, &needed));
  // Rounds up to a multiple of 8, where the DEVMODE starts. A structure of one pointer gives 8 for
  // pointers of 4 bytes as well as of 8, so needed is 8 + 656 = 664.
  const std::size_t at = (sizeof(PrinterInfo9) + 7) & ~std::size_t{7};
  EXPECT_EQ(needed, at + cut.size()) << "needed counts the bytes really stored";
  std::vector<std::uint8_t> buf(needed + 32, kSentinel);
  ASSERT_TRUE(sp().GetPrinterA(h, 9, buf.data(), static_cast<std::uint32_t>(buf.size()), &needed));
  PrinterInfo9 info{};
  std::memcpy(&info, buf.data(), sizeof info);
  ASSERT_EQ(reinterpret_cast<std::uint8_t*>(info.pDevMode), buf.data() + at);
  EXPECT_EQ(Bytes(buf.begin() + static_cast<std::ptrdiff_t>(at),
                  buf.begin() + static_cast<std::ptrdiff_t>(at + cut.size())),
            cut);
  // Copying as many bytes as the header claims would run over this one.
  EXPECT_EQ(buf[at + cut.size()], kSentinel);
  // The driver merges what it can read onto its default: the full size.
  Put16(cut, 44, 2);
  m_.SetUserDevMode(kPrinter, cut);
  const Bytes out = OutBuffer(h);
  EXPECT_EQ(out.size(), 156u + 3344u);
  EXPECT_EQ(U16(out, 44), 2) << "named public field taken from the user's";
  const Bytes d = m_.DriverDefault(kPrinter);
  // The whole area must equal the default, not the 500 stored bytes followed by zeros.
  EXPECT_EQ(Bytes(out.begin() + 156, out.end()), Bytes(d.begin() + 156, d.end()))
      << "an area shorter than claimed is not taken";
  EXPECT_TRUE(sp().ClosePrinter(h));
}

// Without a merge the DEVMODE handed out is the driver's size whatever is
// stored: a shorter one ends in zeros, a longer one is cut, and a user's of
// the driver's shape comes out byte for byte.
TEST_F(SimSpoolerTest, OutBufferIsTheDriversSizeWhateverIsStored) {
  const Bytes d = m_.DriverDefault(kPrinter);
  Bytes patterned = d;
  // The values run from 0x10 to 0x70, so none can be taken for zero padding, for the sentinel or
  // for a marker byte 0x77. The record's marker is overwritten too; a user's DEVMODE without it
  // still comes out, since nothing is merged.
  for (std::size_t i = 156; i < patterned.size(); ++i)
    patterned[i] = static_cast<std::uint8_t>(0x10 + i % 0x61);
  Bytes shorter(d.begin(), d.begin() + 156 + 100);
  Bytes longer = patterned;
  // The header is left as it was and still claims 3344, so these 40 bytes lie past the size the
  // driver reports.
  longer.insert(longer.end(), 40, 0xAB);
  struct Case {
    const char* what;
    bool user;  // stored as the user's, else as the driver's default
    Bytes stored;
    Bytes expected;
  };
  Bytes shorterOut = shorter;
  // The 256 bytes kept are followed by zeros up to the full 3500.
  shorterOut.resize(d.size(), 0);
  const Case cases[] = {
      {"a shorter driver default", false, shorter, shorterOut},
      {"a longer driver default", false, longer, patterned},
      {"a user's of the driver's shape", true, patterned, patterned},
  };
  for (const Case& c : cases) {
    // The user's case needs the normal default back, because the round before left a longer one
    // there.
    m_.SetDriverDefault(kPrinter, c.user ? d : c.stored);
    // Without a stored DEVMODE the driver starts from its own default. One left by the user would
    // be used in its place, so the other cases clear it.
    if (c.user)
      m_.SetUserDevMode(kPrinter, c.stored);
    else
      m_.ClearUserDevMode(kPrinter);
    const PrinterHandle h = OpenOk();
    EXPECT_EQ(OutBuffer(h), c.expected) << c.what;
    EXPECT_TRUE(sp().ClosePrinter(h));
  }
}

TEST_F(SimSpoolerTest, MergeTakesNamedPublicFieldsAndTheExtraArea) {
  const PrinterHandle h = OpenOk();
  Bytes in = m_.DriverDefault(kPrinter);
  Put32(in, 40, kDmOrientation | kDmColor);  // names two fields only
  Put16(in, 44, 2);                          // named: taken
  Put16(in, 60, 1);                          // named: taken
  Put16(in, 58, 600);                        // not named: the driver keeps 300
  in[156 + 58] = 0x42;                       // extra bytes: taken as they are
  in[156 + 64 + 3000] = 0x99;
  Bytes out;
  ASSERT_EQ(Merge(h, in, &out), kIdOk);
  EXPECT_EQ(U16(out, 44), 2);
  EXPECT_EQ(U16(out, 60), 1);
  EXPECT_EQ(U16(out, 58), 300);
  EXPECT_EQ(out[156 + 58], 0x42);
  EXPECT_EQ(out[156 + 64 + 3000], 0x99);
  // in named just two fields, yet the result names all that the driver had: dmFields of the input
  // selects what is taken and is not copied.
  EXPECT_EQ(U32(out, 40), U32(m_.DriverDefault(kPrinter), 40)) << "the driver's fields stay named";
  // Byte 3500 is the first one behind the DEVMODE, in a buffer of 4000.
  EXPECT_EQ(out[156 + 3344], kSentinel) << "wrote past the DEVMODE";
  EXPECT_FALSE(m_.UserDevMode(kPrinter)) << "a merge stores nothing";

  // In and out one buffer.
  Bytes same = in;
  // The result has to be the same as with two buffers. A driver that wrote its default to the
  // output before reading the input would lose the caller's changes here.
  ASSERT_EQ(sp().DocumentPropertiesA(0, h, nullptr, reinterpret_cast<DevModeA*>(same.data()),
                                     reinterpret_cast<DevModeA*>(same.data()),
                                     kDmInBuffer | kDmOutBuffer),
            kIdOk);
  EXPECT_EQ(same, Bytes(out.begin(), out.begin() + 156 + 3344));
  EXPECT_TRUE(sp().ClosePrinter(h));
  EXPECT_EQ(m_.Counts(kPrinter).mergeCalls, 2);
  EXPECT_EQ(m_.Counts(kPrinter).mergesRefused, 0);
}

TEST_F(SimSpoolerTest, MergeRefusesABadRecordAndWritesNothing) {
  struct Case {
    const char* what;
    std::size_t offset;
    std::uint16_t value;
    bool byte;
  };
  // Each case spoils one thing in an otherwise good DEVMODE. The sizes must match exactly, as one
  // byte less is refused, and the first and the last marker byte, at 220 and 222, are both
  // checked.
  for (const auto& c :
       {Case{"dmSize 148", 36, 148, false}, Case{"dmDriverExtra one less", 38, 3343, false},
        Case{"marker moved", 156 + 64, 0x00, true},
        Case{"marker's last byte", 156 + 66, 0x76, true}}) {
    const PrinterHandle h = OpenOk();
    Bytes in = m_.DriverDefault(kPrinter);
    if (c.byte) {
      in[c.offset] = static_cast<std::uint8_t>(c.value);
    } else {
      Put16(in, c.offset, c.value);
    }
    Bytes out;
    EXPECT_LT(Merge(h, in, &out), 0) << c.what;
    // Compares the whole buffer with a fresh one of the same length, so a write anywhere in it
    // shows.
    EXPECT_EQ(out, Bytes(out.size(), kSentinel)) << c.what << ": wrote on refusal";
    EXPECT_TRUE(sp().ClosePrinter(h));
  }
  EXPECT_EQ(m_.Counts(kPrinter).mergesRefused, 4);

  // Told to refuse, a good DEVMODE is refused too; a driver without a record
  // checks no marker.
  DriverOptions refuse;
  refuse.refuseMerge = true;
  m_.SetDriver(kPrinter, refuse);
  // The driver was changed after the last handle was closed, and the printer is opened again for
  // each new setting.
  PrinterHandle h = OpenOk();
  Bytes out;
  EXPECT_LT(Merge(h, m_.DriverDefault(kPrinter), &out), 0);
  EXPECT_TRUE(sp().ClosePrinter(h));
  DriverOptions none;
  none.privateRecord = false;
  m_.SetDriver(kPrinter, none);
  h = OpenOk();
  EXPECT_EQ(Merge(h, m_.DriverDefault(kPrinter), &out), kIdOk);
  EXPECT_TRUE(sp().ClosePrinter(h));
}

TEST_F(SimSpoolerTest, SetPrinterStoresDmSizePlusDriverExtraAndCanFail) {
  const PrinterHandle h = OpenOk();
  Bytes buf = m_.DriverDefault(kPrinter);
  // 156 + 100 = 256 bytes are claimed, while the buffer holds 3508 once the extra bytes are added.
  Put16(buf, 38, 100);  // claims a shorter area than the buffer holds
  buf.insert(buf.end(), 8, 0xEE);
  PrinterInfo9 info{reinterpret_cast<DevModeA*>(buf.data())};
  ASSERT_TRUE(sp().SetPrinterA(h, 9, reinterpret_cast<std::uint8_t*>(&info), 0));
  // The header decides how much is stored, so neither the rest of the area nor the 8 bytes added
  // behind it are kept.
  EXPECT_EQ(m_.UserDevMode(kPrinter), Bytes(buf.begin(), buf.begin() + 256));

  DriverOptions fail;
  fail.failSetPrinter = true;
  m_.SetDriver(kPrinter, fail);
  Bytes other = m_.DriverDefault(kPrinter);
  info.pDevMode = reinterpret_cast<DevModeA*>(other.data());
  sp().SetLastError(0);
  // 5 is ERROR_ACCESS_DENIED. The DEVMODE passed is a valid one, so the failure comes from the
  // driver option alone.
  EXPECT_FALSE(sp().SetPrinterA(h, 9, reinterpret_cast<std::uint8_t*>(&info), 0));
  EXPECT_EQ(sp().GetLastError(), 5u);
  EXPECT_EQ(m_.UserDevMode(kPrinter), Bytes(buf.begin(), buf.begin() + 256)) << "kept as it was";
  EXPECT_TRUE(sp().ClosePrinter(h));
  // setPrinter counts the failed call as well, stored just the one that took effect.
  EXPECT_EQ(m_.Counts(kPrinter).setPrinter, 2);
  EXPECT_EQ(m_.Counts(kPrinter).stored, 1);
}

TEST_F(SimSpoolerTest, CountsPerModeAndReset) {
  const PrinterHandle h = OpenOk();
  sp().DocumentPropertiesA(0, h, nullptr, nullptr, nullptr, 0);
  OutBuffer(h);  // one more size query, one out call
  Bytes out;
  // Has the out flag set as well, but counts as a merge and not as an out call: outCalls stays at
  // the 1 that came from OutBuffer.
  Merge(h, m_.DriverDefault(kPrinter), &out);
  EXPECT_TRUE(sp().ClosePrinter(h));
  SpoolerCounts expected;
  expected.openPrinter = 1;
  // One from the direct call with mode 0 and one from inside OutBuffer.
  expected.sizeQueries = 2;
  expected.outCalls = 1;
  expected.mergeCalls = 1;
  EXPECT_EQ(m_.Counts(kPrinter), expected);
  m_.ResetCounts();
  EXPECT_EQ(m_.Counts(kPrinter), SpoolerCounts{});
}

// EnumPrintersA level 4: the records, then the names they point to; a size
// query and a buffer one byte short write nothing.
TEST_F(SimSpoolerTest, EnumPrintersListsEachPrinterOnceWithItsSizeQuery) {
  ASSERT_TRUE(m_.AddPrinter("Second"));
  const std::uint32_t flags = kPrinterEnumLocal | kPrinterEnumConnections;
  std::uint32_t needed = 0;
  // A junk value, so the 0 expected after the size query must have been written by the call.
  std::uint32_t count = 77;
  sp().SetLastError(0);
  EXPECT_FALSE(sp().EnumPrintersA(flags, nullptr, 4, nullptr, 0, &needed, &count));
  EXPECT_EQ(sp().GetLastError(), 122u);
  EXPECT_EQ(count, 0u);
  // Two records, then "Spool Printer" with its terminator, 14 bytes, and "Second" with its own, 7.
  // Where a record takes 24 bytes this makes 48 + 14 + 7 = 69.
  const std::size_t want = 2 * sizeof(PrinterInfo4A) + std::strlen(kPrinter) + 1 + 7;
  ASSERT_EQ(needed, want);

  Bytes buffer(want + 16, kSentinel);
  EXPECT_FALSE(sp().EnumPrintersA(flags, nullptr, 4, buffer.data(), needed - 1, &needed, &count));
  EXPECT_EQ(Bytes(buffer.size(), kSentinel), buffer) << "a buffer too small is left untouched";

  ASSERT_TRUE(sp().EnumPrintersA(flags, nullptr, 4, buffer.data(), needed, &needed, &count));
  ASSERT_EQ(count, 2u);
  std::vector<std::string> names;
  for (std::uint32_t i = 0; i < count; ++i) {
    PrinterInfo4A info;
    // The names are pointed to from the records and lie in the same buffer, so it has to stay
    // alive and unchanged until they have been copied into names.
    std::memcpy(&info, buffer.data() + i * sizeof info, sizeof info);
    ASSERT_NE(info.pPrinterName, nullptr);
    names.push_back(info.pPrinterName);
    EXPECT_EQ(info.pServerName, nullptr);
    EXPECT_EQ(info.Attributes, kPrinterAttributeLocal);
  }
  // The printers come in the order in which they were added, the one from SetUp first.
  EXPECT_EQ(names, (std::vector<std::string>{kPrinter, "Second"}));
  for (std::size_t i = want; i < buffer.size(); ++i) EXPECT_EQ(buffer[i], kSentinel) << i;

  struct Refused {
    std::uint32_t level;
    const char* server;
    std::uint32_t error;
  };
  // 124 is ERROR_INVALID_LEVEL, 123 is ERROR_INVALID_NAME. The buffer is large enough in both
  // cases, so its size cannot be the cause.
  for (const Refused& r : {Refused{2, nullptr, 124}, Refused{4, "\\\\server", 123}}) {
    EXPECT_FALSE(sp().EnumPrintersA(flags, const_cast<char*>(r.server), r.level, buffer.data(),
                                    needed, &needed, &count));
    EXPECT_EQ(sp().GetLastError(), r.error) << r.level;
  }
  // Connections only: the stand-in has none.
  EXPECT_TRUE(sp().EnumPrintersA(kPrinterEnumConnections, nullptr, 4, nullptr, 0, &needed, &count));
  // With nothing to list, the call succeeds even without a buffer, unlike the size query above.
  EXPECT_EQ(needed, 0u);
  EXPECT_EQ(count, 0u);
}

// GetDefaultPrinterA reads the user's "Device" value up to its comma.
TEST_F(SimSpoolerTest, GetDefaultPrinterGivesTheDeviceValuesNameWithItsSizeQuery) {
  char buffer[32];
  std::uint32_t size = sizeof buffer;
  EXPECT_FALSE(sp().GetDefaultPrinterA(buffer, &size));
  // 2 is ERROR_FILE_NOT_FOUND.
  EXPECT_EQ(sp().GetLastError(), 2u) << "no default printer";

  SetDefaultPrinterOf(m_, kPrinter);
  // The size includes the terminator, here 14, both when asking and when the name is delivered.
  const auto want = static_cast<std::uint32_t>(std::strlen(kPrinter) + 1);
  size = 0;
  EXPECT_FALSE(sp().GetDefaultPrinterA(nullptr, &size));
  EXPECT_EQ(sp().GetLastError(), 122u);
  EXPECT_EQ(size, want);
  std::memset(buffer, kSentinel, sizeof buffer);
  // 13 bytes would hold the letters but not the terminator, so the call must fail, report 14 and
  // write nothing.
  size = want - 1;
  EXPECT_FALSE(sp().GetDefaultPrinterA(buffer, &size));
  EXPECT_EQ(size, want);
  // The cast matters where char is signed: 0xCD would then be a negative number and differ from
  // the sentinel.
  for (const char c : buffer) EXPECT_EQ(static_cast<std::uint8_t>(c), kSentinel);
  size = want;
  ASSERT_TRUE(sp().GetDefaultPrinterA(buffer, &size));
  EXPECT_STREQ(buffer, kPrinter);
  EXPECT_EQ(size, want);
  EXPECT_EQ(static_cast<std::uint8_t>(buffer[want]), kSentinel);
}

TEST_F(SimSpoolerTest, LastErrorIsPerThread) {
  sp().SetLastError(1234);
  std::uint32_t seen = 0;
  std::thread other([&] {
    seen = sp().GetLastError();
    sp().SetLastError(99);
  });
  // seen is written by the other thread, so it may be read here once that thread has been joined.
  other.join();
  // The new thread starts with 0 and not with the 1234 set before it was started; the 99 it sets
  // must not show up here either.
  EXPECT_EQ(seen, 0u);
  EXPECT_EQ(sp().GetLastError(), 1234u);
}

}  // namespace
}  // namespace ps::sim

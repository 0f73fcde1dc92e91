// DEVMODE access over the stand-in spooler: what each mode fetches, what the
// end of a write access commits, and that every handle and buffer is
// released on every path.
#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "devmode/devmode_access.h"
#include "devmode/printer_record.h"
#include "platform/le_bytes.h"
#include "platform/sim/machine.h"
#include "sim/nothing_left.h"

namespace ps::test {
namespace {

using platform::DevModeA;
using sim::DriverOptions;

// Each case opens a DevModeAccess in an inner scope against a simulated machine, edits the DEVMODE
// it hands out, and checks the machine after the scope has closed. The inner scope matters because
// a write access commits in its destructor, so stored bytes, call counters and broadcasts show the
// outcome only afterwards. The fixture supplies one printer that starts without a user DEVMODE,
// and tests seed one where they need it. The last test needs no machine: it checks directly the
// bounds arithmetic that decides how many bytes of a stored DEVMODE are really held.
constexpr const char* kPrinter = "Access Printer";

class DevModeAccessTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(machine_.AddPrinter(kPrinter)); }
  // Runs after the test body has returned, so accesses declared at the body's top level have been
  // destroyed by the time this counts.
  void TearDown() override {
    // Whatever the path, nothing is left open or allocated.
    ExpectNothingLeft(machine_, {.printers = "", .keys = "", .buffers = ""});
  }

  // Serves both as seed and as expected value: it differs from the driver's default in
  // dmOrientation alone, so comparing whole buffers also catches a stray change elsewhere.
  std::vector<std::uint8_t> DefaultWithOrientation(std::int16_t orientation) {
    auto bytes = machine_.DriverDefault(kPrinter);
    StoreU16(bytes.data() + offsetof(DevModeA, dmOrientation),
             static_cast<std::uint16_t>(orientation));
    return bytes;
  }

  sim::Machine machine_;
  // Declared after machine_ because it refers to it: members are destroyed in reverse order, so
  // the installation ends while the machine still exists.
  sim::ScopedInstall install_{machine_};
};

TEST_F(DevModeAccessTest, ReadModeHandsOutAPrivateCopyAndClosesThePrinter) {
  machine_.SetUserDevMode(kPrinter, DefaultWithOrientation(2));
  {
    DevModeAccess access(kPrinter, DevModeAccess::kReadNoCommit);
    ASSERT_NE(access.DevMode(), nullptr);
    EXPECT_EQ(access.DevMode()->dmOrientation, 2);
    EXPECT_EQ(machine_.OpenPrinterCount(), 0) << "read access keeps the printer open";
    access.DevMode()->dmOrientation = 1;  // a private copy: never stored
  }
  const auto counts = machine_.Counts(kPrinter);
  EXPECT_EQ(counts.setPrinter, 0);
  EXPECT_EQ(counts.mergeCalls, 0);
  EXPECT_TRUE(machine_.Broadcasts().empty());
  // The seed held 2 and the copy was set to 1, so a copy that reached storage would fail here.
  EXPECT_EQ(machine_.UserDevMode(kPrinter), DefaultWithOrientation(2));
}

TEST_F(DevModeAccessTest, WriteWithoutUserDevModeStartsFromTheDriversAndStoresIt) {
  ASSERT_FALSE(machine_.UserDevMode(kPrinter));
  {
    DevModeAccess access(kPrinter, DevModeAccess::kWriteCommitAtEnd);
    ASSERT_NE(access.DevMode(), nullptr);
    EXPECT_EQ(machine_.OpenPrinterCount(), 1) << "write access holds the printer until it ends";
    access.DevMode()->dmOrientation = 2;
  }
  const auto stored = machine_.UserDevMode(kPrinter);
  ASSERT_TRUE(stored);
  EXPECT_EQ(LoadI16(stored->data() + offsetof(DevModeA, dmOrientation)), 2);
  // With no user DEVMODE to start from, the driver is asked for its own exactly once.
  EXPECT_EQ(machine_.Counts(kPrinter).outCalls, 1);
  EXPECT_EQ(machine_.Counts(kPrinter).stored, 1);
}

TEST_F(DevModeAccessTest, WriteChangesTheUsersDevModeInPlace) {
  auto user = DefaultWithOrientation(1);
  // This is byte 3156 of the buffer, well inside the driver-extra area that begins at 156.
  user[156 + 3000] = 0xA5;  // a driver byte outside the record; kept as is
  machine_.SetUserDevMode(kPrinter, user);
  {
    DevModeAccess access(kPrinter, DevModeAccess::kWriteCommitAtEnd);
    ASSERT_NE(access.DevMode(), nullptr);
    access.DevMode()->dmOrientation = 2;
  }
  auto expected = user;
  StoreU16(expected.data() + offsetof(DevModeA, dmOrientation), 2);
  EXPECT_EQ(machine_.UserDevMode(kPrinter), expected);
  EXPECT_EQ(machine_.Counts(kPrinter).outCalls, 0) << "asked the driver although the user has one";
}

TEST_F(DevModeAccessTest, EveryWriteCommitsAndBroadcastsOnceEvenWithoutAChange) {
  // The counters and broadcasts are not cleared between passes, so after pass i each must equal i.
  // The first pass starts from the driver's DEVMODE, the later ones from what the previous pass
  // stored.
  for (int i = 1; i <= 3; ++i) {
    { DevModeAccess access(kPrinter, DevModeAccess::kWriteCommitAtEnd); }
    EXPECT_EQ(machine_.Counts(kPrinter).mergeCalls, i);
    EXPECT_EQ(machine_.Counts(kPrinter).stored, i);
    ASSERT_EQ(machine_.Broadcasts().size(), static_cast<std::size_t>(i));
  }
  const auto message = machine_.Broadcasts().back();
  EXPECT_EQ(message.window, 0xFFFFu);
  EXPECT_EQ(message.message, 0x001Bu);
  EXPECT_EQ(message.wParam, 0u);
  EXPECT_EQ(message.text, kPrinter);
  EXPECT_EQ(message.flags, 0u);
  EXPECT_EQ(message.timeoutMs, 1u);
}

TEST_F(DevModeAccessTest, RefusedCommitStoresAndBroadcastsNothing) {
  struct Case {
    const char* what;
    DriverOptions driver;
  };
  DriverOptions refuseMerge;
  refuseMerge.refuseMerge = true;
  DriverOptions failStore;
  failStore.failSetPrinter = true;
  // Both cases share one machine, so the driver options, the user DEVMODE and the broadcasts are
  // set afresh each time.
  for (const auto& c : {Case{"merge refused", refuseMerge}, Case{"store failed", failStore}}) {
    machine_.SetDriver(kPrinter, c.driver);
    machine_.SetUserDevMode(kPrinter, DefaultWithOrientation(1));
    machine_.ClearBroadcasts();
    {
      DevModeAccess access(kPrinter, DevModeAccess::kWriteCommitAtEnd);
      // The access itself opens normally in both cases. The failure comes only in the destructor,
      // which returns nothing, so it shows solely in the machine's state.
      ASSERT_NE(access.DevMode(), nullptr) << c.what;
      access.DevMode()->dmOrientation = 2;
    }
    EXPECT_EQ(machine_.UserDevMode(kPrinter), DefaultWithOrientation(1)) << c.what;
    EXPECT_TRUE(machine_.Broadcasts().empty()) << c.what;
    EXPECT_EQ(machine_.OpenPrinterCount(), 0) << c.what;
    // Checked inside the loop as well as in TearDown, so a leak is reported against the case that
    // caused it.
    EXPECT_EQ(HeapBuffer::LiveCountForTesting(), 0) << c.what;
  }
}

TEST_F(DevModeAccessTest, UnreachablePrinterGivesAnEmptyAccess) {
  DriverOptions refuseOpen;
  refuseOpen.refuseOpen = true;
  ASSERT_TRUE(machine_.AddPrinter("Closed Printer", refuseOpen));
  const std::string longest(255, 'L');
  const std::string tooLong(256, 'L');
  // The overlong name is registered as a real printer, so the empty access below comes from its
  // length and not from a missing printer. 255 characters plus the terminator take 256 bytes; 256
  // characters would need 257.
  ASSERT_TRUE(machine_.AddPrinter(tooLong));
  struct Case {
    const char* what;
    const char* name;
  };
  for (const auto& c : {Case{"missing", "No Such Printer"}, Case{"refuses open", "Closed Printer"},
                        Case{"null name", nullptr}, Case{"256 bytes", tooLong.c_str()}}) {
    for (int mode : {DevModeAccess::kReadNoCommit, DevModeAccess::kWriteCommitAtEnd}) {
      DevModeAccess access(c.name, mode);
      EXPECT_EQ(access.DevMode(), nullptr) << c.what;
      EXPECT_EQ(access.PrivateBlock(), nullptr) << c.what;
    }
  }
  EXPECT_TRUE(machine_.Broadcasts().empty());
  ASSERT_TRUE(machine_.AddPrinter(longest));
  DevModeAccess access(longest.c_str(), DevModeAccess::kReadNoCommit);
  EXPECT_NE(access.DevMode(), nullptr) << "a 255-byte name fits with its terminator";
}

TEST_F(DevModeAccessTest, FindsTheRecordWhereTheDriverPutIt) {
  // 70 is not a multiple of four, so a search that moved in four-byte steps from the start of the
  // driver-extra area would miss the record there.
  for (std::size_t offset : {std::size_t{0}, std::size_t{64}, std::size_t{70}}) {
    DriverOptions driver;
    driver.recordOffset = offset;
    machine_.SetDriver(kPrinter, driver);
    // The write access of the previous pass stored a DEVMODE with the record at the old offset;
    // left in place, it would be used instead of the new driver's.
    machine_.ClearUserDevMode(kPrinter);
    for (int mode : {DevModeAccess::kReadNoCommit, DevModeAccess::kWriteCommitAtEnd}) {
      DevModeAccess access(kPrinter, mode);
      ASSERT_NE(access.PrivateBlock(), nullptr) << offset;
      // The block points into the access's own buffer rather than at a copy, so changes made
      // through it are part of what a write commits.
      EXPECT_EQ(access.PrivateBlock()->bytes(), access.DriverExtra() + offset);
    }
  }
  DriverOptions none;
  none.privateRecord = false;
  machine_.SetDriver(kPrinter, none);
  machine_.ClearUserDevMode(kPrinter);
  DevModeAccess access(kPrinter, DevModeAccess::kReadNoCommit);
  ASSERT_NE(access.DevMode(), nullptr);
  // A DEVMODE without a record is still usable, so callers must test the two pointers separately.
  EXPECT_EQ(access.PrivateBlock(), nullptr);
}

TEST_F(DevModeAccessTest, SearchStartsAt156WhateverDmSizeSays) {
  auto user = machine_.DriverDefault(kPrinter);
  // 148 is eight less than the 156-byte public part, so an access that trusted dmSize would place
  // the driver-extra area eight bytes too early.
  StoreU16(user.data() + offsetof(DevModeA, dmSize), 148);
  machine_.SetUserDevMode(kPrinter, user);
  DevModeAccess access(kPrinter, DevModeAccess::kWriteCommitAtEnd);
  ASSERT_NE(access.PrivateBlock(), nullptr);
  EXPECT_EQ(access.PrivateBlock()->bytes(),
            access.DriverExtra() + machine_.Driver(kPrinter)->recordOffset);
}

TEST_F(DevModeAccessTest, TouchesOnlyTheBytesTheSpoolerReallyReturned) {
  // The stored DEVMODE claims its full driver-extra area but holds only part
  // of it, cut inside the record. A write access takes the rest from the
  // driver's current DEVMODE instead of reading past the bytes it was given.
  auto user = machine_.DriverDefault(kPrinter);
  // recordOffset counts from the driver-extra area, so the 156 public bytes are added to get a
  // position in the whole buffer.
  const std::size_t recordAt = 156 + machine_.Driver(kPrinter)->recordOffset;
  user.resize(recordAt + 1000);
  user[recordAt + 500] = 0x5A;  // a byte of the user's own, before the cut
  machine_.SetUserDevMode(kPrinter, user);
  const auto driver = machine_.CurrentDevMode(kPrinter);
  {
    DevModeAccess access(kPrinter, DevModeAccess::kWriteCommitAtEnd);
    ASSERT_NE(access.DevMode(), nullptr);
    // The buffer has grown from the cut length to the full one. The two comparisons below split it
    // at user.size(): stored bytes before that point, driver bytes from there on.
    ASSERT_EQ(access.HeldBytes(), driver.size());
    const auto* held = reinterpret_cast<const std::uint8_t*>(access.DevMode());
    EXPECT_TRUE(std::equal(user.begin(), user.end(), held)) << "the bytes read are kept";
    EXPECT_TRUE(std::equal(driver.begin() + static_cast<std::ptrdiff_t>(user.size()), driver.end(),
                           held + user.size()))
        << "the rest is the driver's";
    EXPECT_NE(access.PrivateBlock(), nullptr);
  }
  {
    DevModeAccess access(kPrinter, DevModeAccess::kReadNoCommit);
    ASSERT_NE(access.DevMode(), nullptr);
  }
}

TEST_F(DevModeAccessTest, StoresNothingOfADevModeNobodyCanComplete) {
  // The stored DEVMODE claims more driver-extra bytes than it holds and than
  // the driver's own DEVMODE has: the missing bytes would be zeros.
  auto user = machine_.DriverDefault(kPrinter);
  user.resize(400);
  // The claim is now 156 + 6000 = 6156 bytes. The driver's 3500 can fill positions 400 to 3499,
  // which leaves 2656 bytes that have no source.
  StoreU16(user.data() + offsetof(DevModeA, dmDriverExtra), 6000);
  machine_.SetUserDevMode(kPrinter, user);
  machine_.ResetCounts();
  {
    DevModeAccess access(kPrinter, DevModeAccess::kWriteCommitAtEnd);
    ASSERT_NE(access.DevMode(), nullptr);
    // The DEVMODE can still be read and edited, but the destructor drops the edit before either
    // the merge or the store is called.
    access.DevMode()->dmOrientation = 2;
  }
  EXPECT_EQ(machine_.Counts(kPrinter).setPrinter, 0);
  EXPECT_EQ(machine_.Counts(kPrinter).mergeCalls, 0);
  EXPECT_TRUE(machine_.Broadcasts().empty());
  EXPECT_EQ(machine_.UserDevMode(kPrinter), user);
}

TEST(StoredDevModeBytes, OnlyADevModePackedAfterTheRecordAndInsideTheBuffer) {
  alignas(8) std::uint8_t record[600] = {};
  constexpr std::size_t kInfo = sizeof(platform::PrinterInfo9);
  struct Case {
    std::ptrdiff_t at;
    std::optional<std::size_t> held;
  };
  // The result is the distance from the pointer to the buffer's end, given only if at least 156
  // bytes remain. Offset 8 gives 600 - 8 = 592, offset 444 leaves exactly 156, and offset 445
  // leaves 155 and is refused.
  const Case cases[] = {
      {0, std::nullopt},  // over the pointer itself
      {1, std::nullopt},
      {static_cast<std::ptrdiff_t>(kInfo) - 1, std::nullopt},
      {static_cast<std::ptrdiff_t>(kInfo), 600 - kInfo},
      {8, 592},
      {600 - 156, 156},
      {600 - 155, std::nullopt},  // no room for the public part
      {600, std::nullopt},
  };
  for (const Case& c : cases) {
    // The largest offset is 600, one past the end, which is still a valid pointer to form though
    // not to read.
    const std::uint8_t* p = record + c.at;
    EXPECT_EQ(ps::StoredDevModeBytes(record, sizeof record, p), c.held) << c.at;
  }
}

}  // namespace
}  // namespace ps::test

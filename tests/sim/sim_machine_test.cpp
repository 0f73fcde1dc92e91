// Installing machines, the default machine, the broadcast log, and the
// fixture that behaviour tests run on.
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/platform.h"
#include "platform/sim/failing_calls.h"
#include "platform/sim/machine.h"
#include "support/test_machine.h"

namespace ps::sim {
namespace {

using namespace ps::platform;

// Asks whichever machine is installed at the time, so the answer tells the machines apart. The
// handle is closed at once, but a successful call still adds to that machine's openPrinter count.
bool Opens(const char* printer) {
  PrinterHandle h = 0;
  if (!TheSpooler().OpenPrinterA(printer, &h, nullptr)) return false;
  TheSpooler().ClosePrinter(h);
  return true;
}

// Each machine has a printer with a name of its own, which lets Opens show where calls go: to the
// default machine, to outer, to inner, and back again as each scope ends.
TEST(SimMachineTest, InstallsNestAndRestore) {
  Machine outer;
  outer.AddPrinter("Outer");
  Machine inner;
  inner.AddPrinter("Inner");
  EXPECT_TRUE(Opens("Virtual Printer")) << "the default machine's printer";
  {
    ScopedInstall a(outer);
    EXPECT_EQ(&CurrentMachine(), &outer);
    EXPECT_TRUE(Opens("Outer"));
    EXPECT_FALSE(Opens("Virtual Printer"));
    {
      ScopedInstall b(inner);
      EXPECT_TRUE(Opens("Inner"));
      EXPECT_FALSE(Opens("Outer"));
      // The library's calls reach the innermost machine's interfaces.
      EXPECT_EQ(&ps::sim::InstalledRegistry(), &inner.Registry());
      EXPECT_EQ(&ps::sim::InstalledCodePages(), &inner.CodePages());
      EXPECT_EQ(&ps::sim::InstalledBroadcast(), &inner.Broadcast());
      EXPECT_EQ(&ps::sim::InstalledSpooler(), &inner.Spooler());
    }
    EXPECT_TRUE(Opens("Outer"));
  }
  EXPECT_EQ(&CurrentMachine(), &DefaultMachine());
  // Closed handles count too: one open came before inner was installed and one after it was
  // removed. The attempt in between went to inner.
  EXPECT_EQ(outer.Counts("Outer").openPrinter, 2);
}

TEST(SimMachineTest, FreshMachinesShareNothing) {
  // The second round is the real test: its checks would find the printer, registry key or
  // broadcast of the first round if machines shared them.
  for (int round = 0; round < 2; ++round) {
    Machine m;
    ScopedInstall install(m);
    EXPECT_TRUE(m.Printers().empty());
    EXPECT_FALSE(m.KeyExists(Hive::CurrentUser, View::Default, "Software\\Left"));
    EXPECT_TRUE(m.Broadcasts().empty());
    m.AddPrinter("P");
    m.WriteDword(Hive::CurrentUser, View::Default, "Software\\Left", "V", 1);
    TheBroadcast().SendMessageTimeoutA(kHwndBroadcast, kWmDevModeChange, 0,
                                       reinterpret_cast<std::intptr_t>("P"), kSmtoNormal, 1,
                                       nullptr);
    m.SetCodePages(1252, 437);
    HKey leak = 0;
    ASSERT_EQ(TheRegistry().OpenKeyExA(kHkeyCurrentUser, "Software", 0, kKeyRead, &leak), 0);
    EXPECT_EQ(m.OpenKeyCount(), 1);
    TheRegistry().CloseKey(leak);
  }
}

TEST(SimMachineTest, BroadcastRecordsEveryMessage) {
  Machine m;
  ScopedInstall install(m);
  char name[] = "Virtual Printer";
  std::uintptr_t result = 77;
  EXPECT_NE(TheBroadcast().SendMessageTimeoutA(kHwndBroadcast, kWmDevModeChange, 0,
                                               reinterpret_cast<std::intptr_t>(name), kSmtoNormal,
                                               1, &result),
            0);
  // Differs from the first message only in the case of the name and must count for the same
  // printer.
  TheBroadcast().SendMessageTimeoutA(kHwndBroadcast, kWmDevModeChange, 0,
                                     reinterpret_cast<std::intptr_t>("VIRTUAL printer"),
                                     kSmtoNormal, 1, nullptr);
  // Not a DEVMODE change: it has to appear in the log and yet stay out of DevModeChangeCount.
  TheBroadcast().SendMessageTimeoutA(0x1234, 0x0010, 5, 0, 2, 100, nullptr);
  const auto log = m.Broadcasts();
  ASSERT_EQ(log.size(), 3u);
  EXPECT_EQ(log[0].window, kHwndBroadcast);
  EXPECT_EQ(log[0].message, kWmDevModeChange);
  EXPECT_EQ(log[0].wParam, 0u);
  EXPECT_EQ(log[0].text, "Virtual Printer");
  EXPECT_EQ(log[0].flags, kSmtoNormal);
  EXPECT_EQ(log[0].timeoutMs, 1u);
  EXPECT_EQ(log[2].window, 0x1234u);
  EXPECT_EQ(log[2].message, 0x0010u);
  EXPECT_EQ(log[2].wParam, 5u);
  EXPECT_EQ(log[2].text, "");
  EXPECT_EQ(log[2].timeoutMs, 100u);
  EXPECT_EQ(m.DevModeChangeCount("Virtual Printer"), 2);
  EXPECT_EQ(m.DevModeChangeCount("Other"), 0);
  m.ClearBroadcasts();
  EXPECT_TRUE(m.Broadcasts().empty());
}

// Calls from several threads at once each see a whole machine: the later
// store wins, nothing is lost from the counts and every handle is closed.
TEST(SimMachineTest, CallsFromSeveralThreads) {
  Machine m;
  m.AddPrinter("P");
  // Installed before the threads start and removed after they are joined, so one installation
  // serves them all.
  ScopedInstall install(m);
  constexpr int kThreads = 4;
  constexpr int kRounds = 50;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    // t is copied because the loop goes on changing it while the threads run; each thread needs
    // its own number for its registry key.
    threads.emplace_back([t] {
      for (int i = 0; i < kRounds; ++i) {
        HKey key = 0;
        const std::string path = "Software\\T" + std::to_string(t);
        if (TheRegistry().CreateKeyExA(kHkeyCurrentUser, path.c_str(), 0, nullptr, 0, kKeyAllAccess,
                                       nullptr, &key, nullptr) == 0) {
          const std::uint32_t v = static_cast<std::uint32_t>(i);
          TheRegistry().SetValueExA(key, "V", 0, kRegDword,
                                    reinterpret_cast<const std::uint8_t*>(&v), 4);
          TheRegistry().CloseKey(key);
        }
        PrinterHandle h = 0;
        // A failed open skips the rest of the round, which the totals below would show as fewer
        // than 4 * 50 = 200.
        if (!TheSpooler().OpenPrinterA("P", &h, nullptr)) continue;
        // Without an output buffer DocumentPropertiesA returns the size needed, extra area
        // included; the second call fills the buffer.
        std::vector<std::uint8_t> dm(static_cast<std::size_t>(
            TheSpooler().DocumentPropertiesA(0, h, nullptr, nullptr, nullptr, 0)));
        auto* devMode = reinterpret_cast<DevModeA*>(dm.data());
        TheSpooler().DocumentPropertiesA(0, h, nullptr, devMode, nullptr, kDmOutBuffer);
        // Level 9 is the per-user DEVMODE. info only points into dm, so dm has to live until
        // SetPrinterA returns.
        PrinterInfo9 info{devMode};
        TheSpooler().SetPrinterA(h, 9, reinterpret_cast<std::uint8_t*>(&info), 0);
        TheSpooler().ClosePrinter(h);
      }
    });
  }
  for (auto& th : threads) th.join();
  EXPECT_EQ(m.Counts("P").stored, kThreads * kRounds);
  EXPECT_EQ(m.Counts("P").openPrinter, kThreads * kRounds);
  EXPECT_EQ(m.OpenPrinterCount(), 0);
  EXPECT_EQ(m.OpenKeyCount(), 0);
  // Each round stores back just what it read, so the result equals the driver's default however
  // the threads interleave.
  EXPECT_EQ(m.UserDevMode("P"), m.DriverDefault("P"));
  // No two threads share a key, so each one's last write, 49, is what stays; in little-endian
  // order that value lies in the first byte.
  for (int t = 0; t < kThreads; ++t) {
    EXPECT_EQ(m.ReadValue(Hive::CurrentUser, View::Default, "Software\\T" + std::to_string(t), "V")
                  ->bytes[0],
              kRounds - 1);
  }
}

// The fixture behaviour tests use, over this machine.
class SimFixtureTest : public ps::test::MachineTest {};

TEST_F(SimFixtureTest, GivesAFreshInstalledMachine) {
  EXPECT_NE(&CurrentMachine(), &DefaultMachine());
  const std::string a = machine().AddVirtualPrinter("Fixture Printer");
  // Asking for a taken name yields another one, so callers must use the returned name and not the
  // one they asked for.
  const std::string b = machine().AddVirtualPrinter("Fixture Printer");
  EXPECT_EQ(a, "Fixture Printer");
  EXPECT_NE(a, b);
  EXPECT_TRUE(Opens(b.c_str()));
  EXPECT_FALSE(machine().UserDevMode(a));
  EXPECT_EQ(machine().RecordOffsetInExtra(a), 64u);
  // With no user DEVMODE set, a complete one still comes back: 156 public bytes and 3344 of the
  // driver's.
  auto dm = machine().CurrentDevMode(a);
  ASSERT_EQ(dm.size(), 156u + 3344u);
  // Byte 220 is the first of the private record, 64 into the extra area.
  EXPECT_EQ(dm[156 + 64], 0x77);
  // Offset 44 is the low byte of dmOrientation, and 2 means landscape.
  dm[44] = 2;
  machine().SetUserDevMode(a, dm);
  EXPECT_EQ(machine().UserDevMode(a), dm);
  EXPECT_EQ(machine().CurrentDevMode(a), dm);

  using ps::test::Root;
  using ps::test::View;
  // The 64-bit view and the default one are separate here, so the key written below to one must be
  // missing from the other.
  EXPECT_FALSE(machine().SingleRegistryView());
  machine().WriteDword(Root::LocalMachine, View::View64, "Software\\F\\CustomPapers", "Width",
                       2100);
  // The value was written as Width; names are matched without regard to case.
  EXPECT_EQ(
      machine().ReadDword(Root::LocalMachine, View::View64, "Software\\F\\CustomPapers", "width"),
      2100u);
  EXPECT_FALSE(machine().KeyExists(Root::LocalMachine, View::Default, "Software\\F\\CustomPapers"));
  machine().CreateKey(Root::CurrentUser, View::Default, "Software\\F\\PageHeader");
  machine().WriteString(Root::CurrentUser, View::Default, "Software\\F\\PageHeader", "Content",
                        "hi");
  // Strings are stored as UTF-16 with their terminator, so two letters take 6 bytes.
  EXPECT_EQ(machine()
                .ReadValue(Root::CurrentUser, View::Default, "Software\\F\\PageHeader", "Content")
                ->bytes,
            (std::vector<std::uint8_t>{'h', 0, 'i', 0, 0, 0}));
  EXPECT_EQ(machine().SubKeys(Root::CurrentUser, View::Default, "Software\\F"),
            (std::vector<std::string>{"PageHeader"}));
  machine().DeleteTree(Root::CurrentUser, View::Default, "Software\\F");
  EXPECT_FALSE(machine().KeyExists(Root::CurrentUser, View::Default, "Software\\F"));

  TheBroadcast().SendMessageTimeoutA(kHwndBroadcast, kWmDevModeChange, 0,
                                     reinterpret_cast<std::intptr_t>(a.c_str()), kSmtoNormal, 1,
                                     nullptr);
  EXPECT_EQ(machine().DevModeChangeCount(a), 1);
  EXPECT_EQ(machine().DevModeChangeCount(b), 0);
}

}  // namespace
}  // namespace ps::sim

// The stand-in machine kept in a file: two stores on one file stand for two
// processes.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/sim/persistent_store.h"

namespace ps::sim {
namespace {

namespace fs = std::filesystem;
using namespace ps::platform;

// Tests that a machine kept in an SQLite file is shared, durable and private. Each test gets a
// fresh temporary directory, and Open() may be called several times on the one file in it, so that
// what one store writes has to reach another through that file. Registry values go in and out
// through the WriteDword and ReadDword helpers, printers and DEVMODEs through the stores' Update
// and Read callbacks. Tests that check what is on disk close their stores first, since an open
// store may still have data in the log.
class PersistentStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "ps-store-test-XXXXXX").string();
    // mkdtemp replaces the XXXXXX in the string's own buffer, so pattern holds the real directory
    // name only after this call.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    file_ = (dir_ / "machine.db").string();
  }
  void TearDown() override {
    std::error_code ignored;
    // The error_code overload doesn't throw, so a failed cleanup can't fail a test.
    fs::remove_all(dir_, ignored);
  }
  std::unique_ptr<MachineStore> Open() {
    std::string error;
    auto store = MachineStore::Open(file_, &error);
    // EXPECT rather than ASSERT, because ASSERT returns void and this method returns a pointer. On
    // failure the caller receives null and must check for it.
    EXPECT_NE(store, nullptr) << error;
    return store;
  }
  fs::path dir_;
  std::string file_;
};

// Writes a REG_DWORD through the store's registry, as the library does.
long WriteDword(MachineStore& s, const std::string& path, const char* name, std::uint32_t value) {
  HKey key = 0;
  long rc = s.Registry().CreateKeyExA(kHkeyCurrentUser, path.c_str(), 0, nullptr, 0, kKeyAllAccess,
                                      nullptr, &key, nullptr);
  if (rc != 0) return rc;
  std::uint8_t bytes[4];
  std::memcpy(bytes, &value, 4);
  rc = s.Registry().SetValueExA(key, name, 0, kRegDword, bytes, 4);
  // Reached whether or not the value was set, so the key is closed on failure too; rc keeps the
  // result of the set.
  s.Registry().CloseKey(key);
  return rc;
}

std::optional<std::uint32_t> ReadDword(MachineStore& s, const std::string& path, const char* name) {
  HKey key = 0;
  if (s.Registry().OpenKeyExA(kHkeyCurrentUser, path.c_str(), 0, kKeyRead, &key) != 0)
    return std::nullopt;
  // The filler shows up in the result if the query succeeds but writes fewer than four bytes.
  std::uint8_t bytes[4] = {0xEE, 0xEE, 0xEE, 0xEE};
  std::uint32_t size = 4;
  const long rc = s.Registry().QueryValueExA(key, name, nullptr, nullptr, bytes, &size);
  s.Registry().CloseKey(key);
  if (rc != 0) return std::nullopt;
  std::uint32_t value;
  std::memcpy(&value, bytes, 4);
  return value;
}

TEST_F(PersistentStoreTest, ANewFileHoldsTheVirtualPrinterForItsOwnerOnly) {
  auto store = Open();
  ASSERT_NE(store, nullptr);
  std::vector<std::string> printers;
  std::string defaultPrinter;
  ASSERT_TRUE(store->Read(
      [&](const Machine& m) {
        printers = m.Printers();
        defaultPrinter = DefaultPrinterOf(m);
      },
      nullptr));
  EXPECT_EQ(printers, std::vector<std::string>{"Virtual Printer"});
  EXPECT_EQ(defaultPrinter, "Virtual Printer");
  // The mask drops bits such as set-user-id and leaves the nine access bits, which must be exactly
  // 0600.
  EXPECT_EQ(fs::status(file_).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);
  // Nothing is left beside it but SQLite's own files.
  for (const auto& entry : fs::directory_iterator(dir_)) {
    // rfind with position 0 matches only at the start, so this is a prefix test: machine.db and
    // machine.db-wal pass, a stray temporary file doesn't.
    EXPECT_EQ(entry.path().string().rfind(file_, 0), 0u) << entry.path();
  }
}

TEST_F(PersistentStoreTest, WhatOneStoreCommitsTheOtherReads) {
  auto a = Open();
  auto b = Open();
  ASSERT_TRUE(a && b);
  // A registry value, a printer with a DEVMODE of the user's, and a broadcast.
  ASSERT_EQ(WriteDword(*a, "Software\\Kept", "Value", 0x01020304), 0);
  const std::vector<std::uint8_t> devMode(156 + 3344, 0x5A);
  ASSERT_TRUE(a->Update(
      [&](Machine& m) {
        m.AddPrinter("Second");
        m.SetUserDevMode("Second", devMode);
      },
      nullptr));
  const char name[] = "Second";
  a->Broadcast().SendMessageTimeoutA(kHwndBroadcast, kWmDevModeChange, 0,
                                     reinterpret_cast<std::intptr_t>(name), kSmtoNormal, 1,
                                     nullptr);

  // b was opened before a wrote anything, so a store that only loaded the file at opening would
  // fail here.
  EXPECT_EQ(ReadDword(*b, "Software\\Kept", "Value"), 0x01020304u);
  std::optional<std::vector<std::uint8_t>> seen;
  int broadcasts = 0;
  ASSERT_TRUE(b->Read(
      [&](const Machine& m) {
        seen = m.UserDevMode("Second");
        broadcasts = m.DevModeChangeCount("Second");
      },
      nullptr));
  EXPECT_EQ(seen, devMode);
  EXPECT_EQ(broadcasts, 1);

  // Later changes of either reach the other, and a third store from the file.
  ASSERT_EQ(WriteDword(*b, "Software\\Kept", "Value", 7), 0);
  EXPECT_EQ(ReadDword(*a, "Software\\Kept", "Value"), 7u);
  // Both stores are closed before the third opens, so the 7 can only come from the file.
  a.reset();
  b.reset();
  auto c = Open();
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(ReadDword(*c, "Software\\Kept", "Value"), 7u);
}

TEST_F(PersistentStoreTest, StoresWritingAtOnceKeepEveryCommit) {
  constexpr int kStores = 3;
  constexpr int kWrites = 40;
  std::vector<std::unique_ptr<MachineStore>> stores;
  for (int i = 0; i < kStores; ++i) stores.push_back(Open());
  std::vector<std::thread> threads;
  for (int i = 0; i < kStores; ++i) {
    // i is captured by value because the loop goes on changing it. The rest is by reference, which
    // holds because stores is already filled and the threads are joined before it goes out of
    // scope.
    threads.emplace_back([&, i] {
      for (int n = 0; n < kWrites; ++n) {
        // Each a key of its own under one shared parent, as custom papers are.
        const std::string path =
            "Software\\Shared\\S" + std::to_string(i) + "-" + std::to_string(n);
        EXPECT_EQ(WriteDword(*stores[i], path, "N", static_cast<std::uint32_t>(n)), 0);
      }
    });
  }
  for (auto& t : threads) t.join();
  auto check = Open();
  std::vector<std::string> keys;
  check->Read(
      [&](const Machine& m) {
        keys = m.SubKeys(Hive::CurrentUser, View::Default, "Software\\Shared");
      },
      nullptr);
  // 3 stores times 40 writes give 120 distinct names; a commit that overwrote another's would
  // leave fewer.
  EXPECT_EQ(keys.size(), static_cast<std::size_t>(kStores * kWrites));
  for (int i = 0; i < kStores; ++i) {
    EXPECT_EQ(
        ReadDword(*check,
                  "Software\\Shared\\S" + std::to_string(i) + "-" + std::to_string(kWrites - 1),
                  "N"),
        static_cast<std::uint32_t>(kWrites - 1));
  }
}

// Whether the bytes of file hold text.
bool FileHolds(const std::string& file, const std::string& text) {
  std::ostringstream bytes;
  // A missing or empty file puts nothing in the stream, so it counts as not holding the text.
  bytes << std::ifstream(file, std::ios::binary).rdbuf();
  return bytes.str().find(text) != std::string::npos;
}

// A DEVMODE of the user's that holds text, as the private record holds a
// password.
bool StoreDevModeHolding(MachineStore& s, const std::string& text) {
  std::vector<std::uint8_t> devMode(156 + 3344, 0x5A);
  // Offset 600 lies past the first 156 bytes, and text must fit in the 2900 that remain of 3500.
  std::copy(text.begin(), text.end(), devMode.begin() + 600);
  return s.Update([&](Machine& m) { m.SetUserDevMode("Virtual Printer", devMode); }, nullptr);
}

// Many runs, each opening the file, committing and closing it, as the tool
// does: the WAL stays bounded, a replaced secret is in neither file, and a
// copy of the database file alone holds the last commit.
TEST_F(PersistentStoreTest, AfterManyRunsTheLogIsBoundedAndTheFileAloneIsTheMachine) {
  constexpr int kRuns = 200;
  constexpr std::uintmax_t kLogBound = 64 * 1024;
  // Adding 1000 keeps the number at four digits, from secret-1000-word to secret-1199-word, so no
  // secret is part of another.
  auto secret = [](int run) { return "secret-" + std::to_string(1000 + run) + "-word"; };
  std::uintmax_t largest = 0;
  for (int run = 0; run < kRuns; ++run) {
    auto store = Open();
    ASSERT_NE(store, nullptr);
    ASSERT_EQ(WriteDword(*store, "Software\\Kept", "Run", static_cast<std::uint32_t>(run)), 0);
    ASSERT_TRUE(StoreDevModeHolding(*store, secret(run)));
    // The store is closed before the log is measured, as at the end of a run. If no log remains,
    // file_size sets the error and the run is skipped.
    store.reset();
    std::error_code none;
    const std::uintmax_t log = fs::file_size(file_ + "-wal", none);
    if (!none) largest = std::max(largest, log);
  }
  EXPECT_LE(largest, kLogBound);
  for (const char* suffix : {"", "-wal"}) {
    EXPECT_FALSE(FileHolds(file_ + suffix, secret(0))) << "an old secret in machine.db" << suffix;
    // Run 198's secret was replaced only by the last run, so it has had the least time to be
    // overwritten.
    EXPECT_FALSE(FileHolds(file_ + suffix, secret(kRuns - 2)))
        << "an old secret in machine.db" << suffix;
  }
  const fs::path alone = dir_ / "alone";
  fs::create_directory(alone);
  // Only the main file is copied, without its log, so run 199's value must already have been moved
  // into it.
  fs::copy_file(file_, alone / "machine.db");
  std::string error;
  auto copy = MachineStore::Open((alone / "machine.db").string(), &error);
  ASSERT_NE(copy, nullptr) << error;
  EXPECT_EQ(ReadDword(*copy, "Software\\Kept", "Run"), static_cast<std::uint32_t>(kRuns - 1));
}

TEST_F(PersistentStoreTest, AFileThatIsNoMachineIsRefusedAndLeftAlone) {
  struct Case {
    const char* name;
    std::string bytes;
    const char* says;
  };
  const Case cases[] = {
      {"text", "just some text that is not a database, long enough to have a header\n",
       "not a machine"},
      {"empty", "", "not a printer-settings machine"},
  };
  for (const Case& c : cases) {
    const std::string file = (dir_ / c.name).string();
    { std::ofstream(file, std::ios::binary) << c.bytes; }
    std::string error;
    // SQLite itself takes a zero-length file for a new database, so the empty case needs the
    // store's own refusal.
    EXPECT_EQ(MachineStore::Open(file, &error), nullptr) << c.name;
    EXPECT_NE(error.find(c.says), std::string::npos) << error;
    std::ostringstream after;
    after << std::ifstream(file, std::ios::binary).rdbuf();
    // For the empty case this also means that no header or table was written before the refusal.
    EXPECT_EQ(after.str(), c.bytes) << c.name;
  }
}

}  // namespace
}  // namespace ps::sim

// The machine a behaviour test runs on, seen through what the test needs to
// set up and inspect. Two implementations: the stand-in machine (native
// builds) and the real Win32 calls (the Windows build, run under Wine).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace ps::test {

enum class Root { CurrentUser, LocalMachine };
// Which registry view a path is addressed in. Default is the 32-bit view a
// 32-bit program sees; View64 is what KEY_WOW64_64KEY selects.
enum class View { Default, View64 };

struct RegValue {
  std::uint32_t type = 0;
  std::vector<std::uint8_t> bytes;
};

class TestMachine {
 public:
  virtual ~TestMachine() = default;

  // A virtual printer whose driver keeps the private record in its
  // driver-extra area. Returns the name to use (unique on the machine).
  virtual std::string AddVirtualPrinter(const std::string& wantedName) = 0;
  // The same with the private record at recordOffset of the driver-extra
  // area (the area grows when the record needs more room).
  virtual std::string AddVirtualPrinterWithRecordAt(const std::string& wantedName,
                                                    std::size_t recordOffset) = 0;

  // The user's level-9 DEVMODE (public part and driver-extra bytes), or
  // nothing when the user has none.
  virtual std::optional<std::vector<std::uint8_t>> UserDevMode(const std::string& printer) = 0;
  // Stores bytes as the user's level-9 DEVMODE, bypassing the library.
  virtual void SetUserDevMode(const std::string& printer,
                              const std::vector<std::uint8_t>& devMode) = 0;
  // The DEVMODE the driver hands out now (DocumentProperties, DM_OUT_BUFFER).
  virtual std::vector<std::uint8_t> CurrentDevMode(const std::string& printer) = 0;
  // Where the private record starts inside the driver-extra area.
  virtual std::size_t RecordOffsetInExtra(const std::string& printer) = 0;

  // WM_DEVMODECHANGE broadcasts seen so far that named this printer.
  virtual int DevModeChangeCount(const std::string& printer) = 0;

  // Registry, bypassing the library.
  virtual void WriteValue(Root root, View view, const std::string& path, const std::string& name,
                          const RegValue& value) = 0;
  virtual std::optional<RegValue> ReadValue(Root root, View view, const std::string& path,
                                            const std::string& name) = 0;
  virtual bool KeyExists(Root root, View view, const std::string& path) = 0;
  virtual void CreateKey(Root root, View view, const std::string& path) = 0;
  // Deletes the key and everything below it; a missing key is no error.
  virtual void DeleteTree(Root root, View view, const std::string& path) = 0;
  virtual std::vector<std::string> SubKeys(Root root, View view, const std::string& path) = 0;

  // True when the local machine's Software branch has one view only.
  virtual bool SingleRegistryView() = 0;

  // The printer's driver refuses every merge (or accepts again).
  virtual void SetDriverRefusesMerge(const std::string& printer, bool refuse) = 0;
  // The printer's driver lowers resolutions above dpi to dpi when it merges
  // (0: no limit).
  virtual void SetDriverMaxResolution(const std::string& printer, int dpi) = 0;

  // Convenience over WriteValue/ReadValue.
  void WriteDword(Root root, View view, const std::string& path, const std::string& name,
                  std::uint32_t value);
  void WriteString(Root root, View view, const std::string& path, const std::string& name,
                   const std::string& ascii);
  std::optional<std::uint32_t> ReadDword(Root root, View view, const std::string& path,
                                         const std::string& name);
};

// A fresh machine for this test case, with the library pointed at it.
std::unique_ptr<TestMachine> MakeTestMachine();

// Base fixture: machine() is fresh for every case.
class MachineTest : public ::testing::Test {
 protected:
  void SetUp() override { machine_ = MakeTestMachine(); }
  void TearDown() override { machine_.reset(); }
  TestMachine& machine() { return *machine_; }

 private:
  std::unique_ptr<TestMachine> machine_;
};

}  // namespace ps::test

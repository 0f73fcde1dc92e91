// The behaviour tests' machine over the real Win32 calls (run under Wine):
// printers are added to the real spooler with the stand-in driver of
// driver/, the registry is written with the Reg... calls in the view a test
// names, and WM_DEVMODECHANGE is counted by a hidden top-level window.
//
// Text in this interface (printer names, registry paths and names) is UTF-8,
// as on the stand-in machine; it reaches Windows through the wide calls.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "support/test_machine.h"

namespace ps::test {

class Win32TestMachine final : public TestMachine {
 public:
  Win32TestMachine();
  // Deletes the printers it added and the registry keys it created.
  ~Win32TestMachine() override;
  Win32TestMachine(const Win32TestMachine&) = delete;
  Win32TestMachine& operator=(const Win32TestMachine&) = delete;

  std::string AddVirtualPrinter(const std::string& wantedName) override;
  std::string AddVirtualPrinterWithRecordAt(const std::string& wantedName,
                                            std::size_t recordOffset) override;
  std::optional<std::vector<std::uint8_t>> UserDevMode(const std::string& printer) override;
  void SetUserDevMode(const std::string& printer,
                      const std::vector<std::uint8_t>& devMode) override;
  std::vector<std::uint8_t> CurrentDevMode(const std::string& printer) override;
  std::size_t RecordOffsetInExtra(const std::string& printer) override;
  int DevModeChangeCount(const std::string& printer) override;

  void WriteValue(Root root, View view, const std::string& path, const std::string& name,
                  const RegValue& value) override;
  std::optional<RegValue> ReadValue(Root root, View view, const std::string& path,
                                    const std::string& name) override;
  bool KeyExists(Root root, View view, const std::string& path) override;
  void CreateKey(Root root, View view, const std::string& path) override;
  void DeleteTree(Root root, View view, const std::string& path) override;
  std::vector<std::string> SubKeys(Root root, View view, const std::string& path) override;
  bool SingleRegistryView() override;
  void SetDriverRefusesMerge(const std::string& printer, bool refuse) override;
  void SetDriverMaxResolution(const std::string& printer, int dpi) override;

  // ---- Only on this machine ----

  // Leaves the user only read access to the key and every key below it
  // (creating the key when missing). Undone when the machine goes.
  void DenyWrites(Root root, View view, const std::string& path);
  // The queue of the private print server, when the run has one: a printer
  // whose DEVMODE comes from Wine's own PostScript driver.
  static std::optional<std::string> ServerPrinter();

 private:
  struct CreatedKey {
    Root root;
    View view;
    std::string path;
  };
  void RememberNewKeys(Root root, View view, const std::string& path);
  void RemovePrinter(const std::string& printer);
  void RestoreAccess(const CreatedKey& key);

  std::vector<std::string> printers_;
  // Broadcasts seen before this machine was made do not count.
  std::size_t watchFrom_ = 0;
  std::vector<CreatedKey> createdKeys_;
  std::vector<CreatedKey> deniedKeys_;
};

}  // namespace ps::test

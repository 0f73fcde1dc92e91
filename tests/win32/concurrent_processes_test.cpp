// Processes of this library that change one printer of the real spooler at
// once: each sets a text setting of its own, over and over, and reads it back
// after every set (writer_host). The printer's lock, which every process of
// the library in the session takes from a commit's fresh read to its store,
// leaves none of them reading back another's old value.
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "printer_settings_c.h"
#include "win32/win32_test_machine.h"

namespace ps::test {
namespace {

class ConcurrentProcessesTest : public MachineTest {};

TEST_F(ConcurrentProcessesTest, ProcessesSettingTheirOwnSettingsLoseNoUpdate) {
  const std::string printer = machine().AddVirtualPrinter("Processes printer");
  const char* const settings[] = {"image-file-name", "notify-app-path", "redirect-printer-name",
                                  "ftp-host-name"};
  constexpr int kSets = 200;
  std::vector<PROCESS_INFORMATION> processes;
  for (const char* setting : settings) {
    std::string command = std::string("\"") + PS_WRITER_HOST_PATH + "\" \"" + printer + "\" " +
                          setting + " " + std::to_string(kSets);
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    ASSERT_TRUE(CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, CREATE_SUSPENDED,
                               nullptr, nullptr, &startup, &process))
        << GetLastError();
    processes.push_back(process);
  }
  // All four start together, so that their commits overlap.
  for (const PROCESS_INFORMATION& process : processes) ResumeThread(process.hThread);
  for (std::size_t i = 0; i < processes.size(); ++i) {
    WaitForSingleObject(processes[i].hProcess, 300000);
    DWORD exitCode = 3;
    GetExitCodeProcess(processes[i].hProcess, &exitCode);
    CloseHandle(processes[i].hThread);
    CloseHandle(processes[i].hProcess);
    EXPECT_EQ(exitCode, 0u) << settings[i] << ": 1 lost updates, 2 a call failed (its output)";
  }
  ps_printer* handle = nullptr;
  ASSERT_EQ(ps_open(printer.c_str(), &handle), PS_OK);
  for (const char* setting : settings) {
    char value[128] = {};
    EXPECT_EQ(ps_get_text(handle, setting, value, sizeof value, nullptr), PS_OK) << setting;
    EXPECT_EQ(std::string(value), std::string(setting) + "-" + std::to_string(kSets - 1));
  }
  ps_close(handle);
}

}  // namespace
}  // namespace ps::test

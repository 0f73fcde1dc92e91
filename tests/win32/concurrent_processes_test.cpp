// Processes of this library that change one printer of the real spooler at
// once (writer_host): each sets a text setting of its own, over and over, and
// reads it back after every set; or each adds custom papers of its own. The
// printer's lock, which every process of the library in the session takes
// from a commit's fresh read to its store, and from finding a free paper id
// to writing it, leaves none of them reading back another's old value, and
// gives no two papers one id.
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "printer_settings_c.h"
#include "win32/win32_test_machine.h"

namespace ps::test {
namespace {

class ConcurrentProcessesTest : public MachineTest {
 protected:
  // Starts one writer_host per argument list, all at once, and waits for
  // them; the exit status of each.
  std::vector<DWORD> RunTogether(const std::vector<std::string>& argumentLists) {
    // Each host says it is ready (its library loaded, its printer open) and
    // waits for the others before its first call.
    const LONG hosts = static_cast<LONG>(argumentLists.size());
    HANDLE ready = CreateSemaphoreA(nullptr, 0, hosts, "Local\\ps-test-writer-hosts-ready");
    HANDLE go = CreateEventA(nullptr, TRUE, FALSE, "Local\\ps-test-writer-hosts-go");
    EXPECT_NE(ready, nullptr);
    EXPECT_NE(go, nullptr);
    std::vector<PROCESS_INFORMATION> processes;
    for (const std::string& arguments : argumentLists) {
      std::string command = std::string("\"") + PS_WRITER_HOST_PATH + "\" " + arguments;
      STARTUPINFOA startup{};
      startup.cb = sizeof startup;
      PROCESS_INFORMATION process{};
      EXPECT_TRUE(CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, CREATE_SUSPENDED,
                                 nullptr, nullptr, &startup, &process))
          << GetLastError();
      if (process.hProcess != nullptr) processes.push_back(process);
    }
    for (const PROCESS_INFORMATION& process : processes) ResumeThread(process.hThread);
    // All begin together, so that their commits overlap.
    for (std::size_t i = 0; i < processes.size(); ++i) WaitForSingleObject(ready, 60000);
    SetEvent(go);
    std::vector<DWORD> exitCodes;
    for (const PROCESS_INFORMATION& process : processes) {
      WaitForSingleObject(process.hProcess, 300000);
      DWORD exitCode = 3;
      GetExitCodeProcess(process.hProcess, &exitCode);
      CloseHandle(process.hThread);
      CloseHandle(process.hProcess);
      exitCodes.push_back(exitCode);
    }
    CloseHandle(ready);
    CloseHandle(go);
    return exitCodes;
  }
};

TEST_F(ConcurrentProcessesTest, ProcessesSettingTheirOwnSettingsLoseNoUpdate) {
  const std::string printer = machine().AddVirtualPrinter("Processes printer");
  const char* const settings[] = {"image-file-name", "notify-app-path", "redirect-printer-name",
                                  "ftp-host-name"};
  constexpr int kSets = 200;
  std::vector<std::string> arguments;
  for (const char* setting : settings)
    arguments.push_back("\"" + printer + "\" " + setting + " " + std::to_string(kSets));
  const std::vector<DWORD> exitCodes = RunTogether(arguments);
  ASSERT_EQ(exitCodes.size(), std::size(settings));
  for (std::size_t i = 0; i < exitCodes.size(); ++i)
    EXPECT_EQ(exitCodes[i], 0u) << settings[i] << ": 1 lost updates, 2 a call failed (its output)";
  ps_printer* handle = nullptr;
  ASSERT_EQ(ps_open(printer.c_str(), &handle), PS_OK);
  for (const char* setting : settings) {
    char value[128] = {};
    EXPECT_EQ(ps_get_text(handle, setting, value, sizeof value, nullptr), PS_OK) << setting;
    EXPECT_EQ(std::string(value), std::string(setting) + "-" + std::to_string(kSets - 1));
  }
  ps_close(handle);
}

TEST_F(ConcurrentProcessesTest, ProcessesAddingPapersGetDistinctIdsAndLoseNone) {
  const std::string printer = machine().AddVirtualPrinter("Papers printer");
  const char* const prefixes[] = {"North", "East", "South", "West", "Up", "Down", "In", "Out"};
  constexpr int kPapers = 30;
  std::vector<std::string> arguments;
  for (const char* prefix : prefixes)
    arguments.push_back("\"" + printer + "\" --papers " + prefix + " " + std::to_string(kPapers));
  const std::vector<DWORD> exitCodes = RunTogether(arguments);
  ASSERT_EQ(exitCodes.size(), std::size(prefixes));
  for (std::size_t i = 0; i < exitCodes.size(); ++i)
    EXPECT_EQ(exitCodes[i], 0u) << prefixes[i] << ": an add failed (its output)";

  ps_printer* handle = nullptr;
  ASSERT_EQ(ps_open(printer.c_str(), &handle), PS_OK);
  std::size_t count = 0;
  EXPECT_EQ(ps_list_papers(handle, nullptr, 0, &count), PS_E_BUFFER_TOO_SMALL);
  std::vector<ps_paper> papers(count);
  EXPECT_EQ(ps_list_papers(handle, papers.data(), papers.size(), &count), PS_OK);
  std::set<int> ids;
  std::set<std::string> names;
  for (const ps_paper& paper : papers) {
    EXPECT_TRUE(ids.insert(paper.id).second)
        << paper.name << " has the id of another: " << paper.id;
    names.insert(paper.name);
  }
  for (const char* prefix : prefixes)
    for (int n = 0; n < kPapers; ++n) {
      const std::string name = std::string(prefix) + " " + std::to_string(n);
      EXPECT_EQ(names.count(name), 1u) << name << " was lost";
      // The keys outlive the printer: a later run of the suite starts anew.
      ps_delete_paper(handle, name.c_str());
    }
  ps_close(handle);
}

}  // namespace
}  // namespace ps::test

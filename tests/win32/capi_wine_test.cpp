// The C interface on Windows: the DLL exports each name of the shipped
// module-definition file undecorated, and the C program, linked through an
// import library made from that file, sets and reads back every setting of
// a printer of the real spooler.
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "win32/win32_test_machine.h"

namespace ps::test {
namespace {

// The export names of the .def file's EXPORTS, each as name@N.
std::vector<std::string> DefinitionEntries() {
  std::ifstream def(PS_CAPI_DEF_PATH);
  std::vector<std::string> names;
  std::string line;
  bool exports = false;
  while (std::getline(def, line)) {
    const auto first = line.find_first_not_of(" \t\r");
    if (first == std::string::npos || line[first] == ';') continue;
    const std::string word = line.substr(first, line.find_first_of(" \t\r", first) - first);
    if (word == "EXPORTS") {
      exports = true;
    } else if (exports) {
      names.push_back(word);
    }
  }
  return names;
}

TEST(CApiDll, ExportsEveryDefinitionUndecorated) {
  HMODULE library = LoadLibraryA(PS_LIBRARY_DLL_PATH);
  ASSERT_NE(library, nullptr);
  const std::vector<std::string> entries = DefinitionEntries();
  EXPECT_GE(entries.size(), 18u);
  for (const std::string& entry : entries) {
    const auto at = entry.find('@');
    ASSERT_NE(at, std::string::npos) << entry << " has no @N";
    const std::string plain = entry.substr(0, at);
    EXPECT_NE(GetProcAddress(library, plain.c_str()), nullptr) << plain;
    EXPECT_EQ(GetProcAddress(library, entry.c_str()), nullptr) << entry << " is decorated";
    EXPECT_EQ(GetProcAddress(library, ("_" + entry).c_str()), nullptr) << entry;
  }
  FreeLibrary(library);
}

class CApiProgramTest : public MachineTest {};

TEST_F(CApiProgramTest, RoundTripsEverySettingOfAPrinter) {
  const std::string printer = machine().AddVirtualPrinter("C interface printer");
  std::string command = std::string("\"") + PS_CAPI_PROGRAM_PATH + "\" \"" + printer + "\"";
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  ASSERT_TRUE(CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                             &startup, &process))
      << GetLastError();
  WaitForSingleObject(process.hProcess, 120000);
  DWORD exitCode = 1;
  GetExitCodeProcess(process.hProcess, &exitCode);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  EXPECT_EQ(exitCode, 0u) << "the program's output says what failed";
}

}  // namespace
}  // namespace ps::test

// Keeps the test processes' default machine out of the user's state
// directory: a test that reaches it without installing a machine of its own
// gets one in a temporary directory, removed when the process ends.
#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "platform/sim/persistent_store.h"

namespace {

struct TemporaryDefaultMachine {
  std::filesystem::path dir;
  TemporaryDefaultMachine() {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") +
                          "/printer-settings-tests-XXXXXX";
    if (mkdtemp(pattern.data()) != nullptr) {
      dir = pattern;
      ps::sim::UseMachineFile((dir / "machine.db").string());
    }
  }
  ~TemporaryDefaultMachine() {
    std::error_code ignored;
    if (!dir.empty()) std::filesystem::remove_all(dir, ignored);
  }
};

const TemporaryDefaultMachine gDefaultMachine;

TEST(DefaultMachineFile, IsTemporaryInTests) {
  ASSERT_FALSE(gDefaultMachine.dir.empty());
  std::string error;
  ps::sim::MachineStore* store = ps::sim::DefaultStore(&error);
  ASSERT_NE(store, nullptr) << error;
  EXPECT_EQ(std::filesystem::path(store->File()).parent_path(), gDefaultMachine.dir);
}

}  // namespace

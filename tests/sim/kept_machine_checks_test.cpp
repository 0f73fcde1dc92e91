// How often the machine kept in a file checks whether another process
// committed: once per access of the library, however many registry keys the
// access reads. Each check takes SQLite's file locks, so the fcntl calls an
// access makes are counted (through SQLite's own hook for its system calls).
#include <cstdarg>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include "platform/sim/machine.h"
#include "platform/sim/persistent_store.h"
#include "platform/sim/store_access.h"
#include "printer_settings.h"
#include "printer_settings_c.h"

namespace ps::sim {
namespace {

namespace fs = std::filesystem;

constexpr const char* kPrinter = "Virtual Printer";

// ---- SQLite's fcntl, counted ------------------------------------------------

using Fcntl = int (*)(int, int, ...);
Fcntl gRealFcntl = nullptr;
int gFcntlCalls = 0;

// SQLite passes one pointer or integer after the command.
int CountedFcntl(int fd, int command, ...) {
  va_list args;
  va_start(args, command);
  void* arg = va_arg(args, void*);
  va_end(args);
  ++gFcntlCalls;
  return gRealFcntl(fd, command, arg);
}

class CountedFcntlCalls {
 public:
  CountedFcntlCalls() : vfs_(sqlite3_vfs_find("unix")) {
    gRealFcntl = reinterpret_cast<Fcntl>(vfs_->xGetSystemCall(vfs_, "fcntl"));
    vfs_->xSetSystemCall(vfs_, "fcntl", reinterpret_cast<sqlite3_syscall_ptr>(CountedFcntl));
  }
  ~CountedFcntlCalls() { vfs_->xSetSystemCall(vfs_, "fcntl", nullptr); }
  CountedFcntlCalls(const CountedFcntlCalls&) = delete;
  CountedFcntlCalls& operator=(const CountedFcntlCalls&) = delete;

  // The calls that `access` makes, on a machine whose connection has read
  // since its last commit (the first read after one maps the WAL's index).
  int Of(const std::function<void()>& access) const {
    access();
    gFcntlCalls = 0;
    access();
    return gFcntlCalls;
  }

 private:
  sqlite3_vfs* vfs_;
};

// ---- A machine file with custom papers ----------------------------------------

class KeptMachineChecksTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "ps-checks-test-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
  }

  // A new machine file whose printer has `papers` custom papers, and the
  // custom size in the default view too, so that reading the catalogue
  // writes nothing.
  std::unique_ptr<MachineStore> MachineWithPapers(int papers) {
    std::string error;
    auto store = MachineStore::Open((dir_ / ("papers-" + std::to_string(papers))).string(), &error);
    EXPECT_NE(store, nullptr) << error;
    if (store == nullptr) return store;
    const std::string root = std::string("Software\\") + kPrinter + "\\CustomPapers";
    EXPECT_TRUE(store->Update(
        [&](Machine& m) {
          for (int i = 0; i < papers; ++i) {
            const std::string key = root + "\\Paper " + std::to_string(i);
            m.WriteDword(Hive::LocalMachine, View::View64, key, "ID",
                         static_cast<std::uint32_t>(300 + i));
            m.WriteDword(Hive::LocalMachine, View::View64, key, "Width", 2100);
            m.WriteDword(Hive::LocalMachine, View::View64, key, "Height", 2970);
          }
          for (const char* side : {"Width", "Height"})
            m.WriteDword(Hive::LocalMachine, View::Default, root, side, 2200);
        },
        &error))
        << error;
    return store;
  }

  fs::path dir_;
};

struct AccessCase {
  const char* what;
  std::function<void()> access;
};

const AccessCase kAccesses[] = {
    {"a getter", [] { CPrinterSettings(kPrinter).GetJPEGQuality(); }},
    {"a paper query", [] { CPrinterSettings(kPrinter).QueryCustomPaper("Paper 5"); }},
    {"the C interface's paper list",
     [] {
       ps_printer* printer = nullptr;
       ASSERT_EQ(ps_open(kPrinter, &printer), PS_OK);
       std::size_t count = 0;
       ps_list_papers(printer, nullptr, 0, &count);
       ps_close(printer);
     }},
};

TEST_F(KeptMachineChecksTest, AnAccessChecksTheFileAsOftenWhateverThePapers) {
  auto few = MachineWithPapers(10);
  auto many = MachineWithPapers(200);
  ASSERT_TRUE(few && many);
  const CountedFcntlCalls calls;
  // What one check of the file costs: a getter opens the printer once.
  int oneCheck = 0;
  {
    ScopedInstall install(MachineStoreAccess::MachineOf(*few));
    oneCheck = calls.Of(kAccesses[0].access);
  }
  ASSERT_GT(oneCheck, 0) << "the count reaches no fcntl call";

  for (const AccessCase& c : kAccesses) {
    SCOPED_TRACE(c.what);
    int atFew = 0;
    int atMany = 0;
    {
      ScopedInstall install(MachineStoreAccess::MachineOf(*few));
      atFew = calls.Of(c.access);
    }
    {
      ScopedInstall install(MachineStoreAccess::MachineOf(*many));
      atMany = calls.Of(c.access);
    }
    EXPECT_EQ(atMany, atFew);
    // The printer's open and the catalogue's span: at most two checks.
    EXPECT_LE(atFew, 2 * oneCheck);
  }
}

}  // namespace
}  // namespace ps::sim

// The behaviour tests' machine over the stand-in: a fresh ps::sim::Machine
// per case, installed for the library while the case runs.
#include <memory>

#include "devmode/private_block.h"
#include "platform/sim/machine.h"
#include "sim/nothing_left.h"
#include "support/test_machine.h"

namespace ps::test {
namespace {

// The stand-in driver writes the record the library reads.
static_assert(sim::kPrivateRecordSize == PrivateSettingsBlock::kSize);

// Every Root other than CurrentUser ends up as LocalMachine, so a new enumerator would silently
// land there until it gets its own case.
sim::Hive HiveOf(Root root) {
  return root == Root::CurrentUser ? sim::Hive::CurrentUser : sim::Hive::LocalMachine;
}
sim::View ViewOf(View view) {
  return view == View::View64 ? sim::View::View64 : sim::View::Default;
}

// Adapts the TestMachine interface to one sim::Machine that it owns: registry calls go through
// HiveOf and ViewOf, and printer calls go to the machine under the printer's name.
class SimTestMachine final : public TestMachine {
 public:
  SimTestMachine() : install_(machine_) {}
  // Every call of the library releases what it took: after each case no
  // registry key, printer handle or buffer of the library's is left.
  ~SimTestMachine() override {
    // A destructor's body runs before the members are destroyed, so machine_ is still alive and
    // installed while it is checked.
    ExpectNothingLeft(machine_, {.printers = "printer handles left open",
                                 .keys = "registry keys left open",
                                 .buffers = "buffers left allocated"});
  }

  // The returned name can differ from the wanted one, so callers must use the result. With "A"
  // refused, the loop tries "A (2)", then "A (3)", each built from wantedName so that suffixes
  // don't pile up.
  std::string AddVirtualPrinter(const std::string& wantedName) override {
    std::string name = wantedName;
    for (int n = 2; !machine_.AddPrinter(name); ++n) {
      name = wantedName + " (" + std::to_string(n) + ")";
    }
    return name;
  }
  std::string AddVirtualPrinterWithRecordAt(const std::string& wantedName,
                                            std::size_t recordOffset) override {
    sim::DriverOptions driver;
    driver.recordOffset = recordOffset;
    // The driver's extra bytes must hold the whole record: they grow to exactly offset plus record
    // size when the default is too small, and otherwise keep the default. The sum has to fit in 16
    // bits.
    if (recordOffset + sim::kPrivateRecordSize > driver.extraSize)
      driver.extraSize = static_cast<std::uint16_t>(recordOffset + sim::kPrivateRecordSize);
    std::string name = wantedName;
    for (int n = 2; !machine_.AddPrinter(name, driver); ++n)
      name = wantedName + " (" + std::to_string(n) + ")";
    return name;
  }
  std::optional<std::vector<std::uint8_t>> UserDevMode(const std::string& printer) override {
    return machine_.UserDevMode(printer);
  }
  void SetUserDevMode(const std::string& printer,
                      const std::vector<std::uint8_t>& devMode) override {
    machine_.SetUserDevMode(printer, devMode);
  }
  std::vector<std::uint8_t> CurrentDevMode(const std::string& printer) override {
    return machine_.CurrentDevMode(printer);
  }
  std::size_t RecordOffsetInExtra(const std::string& printer) override {
    const auto driver = machine_.Driver(printer);
    // An unknown printer gives 0, the same answer as a record at the very start of the extra
    // bytes.
    return driver ? driver->recordOffset : 0;
  }
  int DevModeChangeCount(const std::string& printer) override {
    return machine_.DevModeChangeCount(printer);
  }
  void WriteValue(Root root, View view, const std::string& path, const std::string& name,
                  const RegValue& value) override {
    machine_.WriteValue(HiveOf(root), ViewOf(view), path, name,
                        sim::RegValue{value.type, value.bytes});
  }
  std::optional<RegValue> ReadValue(Root root, View view, const std::string& path,
                                    const std::string& name) override {
    auto v = machine_.ReadValue(HiveOf(root), ViewOf(view), path, name);
    // A missing value comes back as nullopt, distinct from a value that exists with no bytes.
    if (!v) return std::nullopt;
    return RegValue{v->type, v->bytes};
  }
  bool KeyExists(Root root, View view, const std::string& path) override {
    return machine_.KeyExists(HiveOf(root), ViewOf(view), path);
  }
  void CreateKey(Root root, View view, const std::string& path) override {
    machine_.CreateKey(HiveOf(root), ViewOf(view), path);
  }
  void DeleteTree(Root root, View view, const std::string& path) override {
    machine_.DeleteTree(HiveOf(root), ViewOf(view), path);
  }
  std::vector<std::string> SubKeys(Root root, View view, const std::string& path) override {
    return machine_.SubKeys(HiveOf(root), ViewOf(view), path);
  }
  bool SingleRegistryView() override { return machine_.SingleRegistryView(); }
  void SetDriverRefusesMerge(const std::string& printer, bool refuse) override {
    // SetDriver takes a whole set of options, so the present ones are copied and one field
    // changed, which keeps the record offset. For an unknown printer, value() throws.
    auto driver = machine_.Driver(printer).value();
    driver.refuseMerge = refuse;
    machine_.SetDriver(printer, driver);
  }
  void SetDriverMaxResolution(const std::string& printer, int dpi) override {
    auto driver = machine_.Driver(printer).value();
    // Stored in 16 signed bits, so dpi can be at most 32767.
    driver.maxResolution = static_cast<std::int16_t>(dpi);
    machine_.SetDriver(printer, driver);
  }

 private:
  // Must stay declared before install_: members are built in this order and destroyed in reverse,
  // so the machine exists for as long as it is installed.
  sim::Machine machine_;
  sim::ScopedInstall install_;
};

}  // namespace

std::unique_ptr<TestMachine> MakeTestMachine() { return std::make_unique<SimTestMachine>(); }

}  // namespace ps::test

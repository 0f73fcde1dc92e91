// The store of a build without SQLite: no machine is kept in a file.
#include <memory>
#include <string>

#include "platform/sim/persistent_store.h"
#include "platform/sim/store_access.h"

namespace ps::sim {

struct MachineStore::Impl {
  std::string file;
  Machine machine;
};

bool MachinesAreKept() { return false; }

Machine& MachineStoreAccess::MachineOf(MachineStore& store) { return store.impl_->machine; }

MachineStore::MachineStore(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
MachineStore::~MachineStore() = default;

std::unique_ptr<MachineStore> MachineStore::Open(const std::string&, std::string* error) {
  // Worded to follow "machine", as the tool and the library's notice put it.
  if (error != nullptr) *error = "cannot be kept between runs: this build has no SQLite";
  return nullptr;
}

// No store is ever opened: what follows only completes the class.
const std::string& MachineStore::File() const { return impl_->file; }
platform::Registry& MachineStore::Registry() { return impl_->machine.Registry(); }
platform::Spooler& MachineStore::Spooler() { return impl_->machine.Spooler(); }
platform::Broadcast& MachineStore::Broadcast() { return impl_->machine.Broadcast(); }
platform::CodePages& MachineStore::CodePages() { return impl_->machine.CodePages(); }
bool MachineStore::Update(const std::function<void(Machine&)>&, std::string*) { return false; }
bool MachineStore::Read(const std::function<void(const Machine&)>&, std::string*) { return false; }
std::string MachineStore::LastFailure() const { return {}; }

}  // namespace ps::sim

// The machine object, its set-up interface, installing, and the accessors
// through which the library reaches the installed machine.
#include "platform/sim/machine.h"

#include <algorithm>
#include <atomic>
#include <mutex>

#include "platform/le_bytes.h"
#include "platform/platform.h"
#include "platform/sim/case_fold.h"
#include "platform/sim/failing_calls.h"
#include "platform/sim/machine_impl.h"
#include "platform/sim/persistent_store.h"
#include "platform/sim/registry_tree.h"
#include "platform/sim/sim_driver.h"

namespace ps::sim {

// ---- Impl -------------------------------------------------------------------

Machine::Impl::Impl() { RegistryTree::Initialise(state.registry); }

PrinterRecord* Machine::Impl::FindPrinter(std::u16string_view name) {
  const auto& self = *this;
  // Shares the search of the const overload. Casting const away is sound because this overload
  // runs only on a non-const Impl, so the record found is itself modifiable.
  return const_cast<PrinterRecord*>(self.FindPrinter(name));
}

const PrinterRecord* Machine::Impl::FindPrinter(std::u16string_view name) const {
  // Only the name asked for is upper-cased, unit by unit as it is compared.
  for (const auto& p : state.printers) {
    // Folding maps one unit to one unit, so names of different lengths cannot match. The length
    // test comes first also because std::equal reads as many units of folded as name has.
    if (p.folded.size() == name.size() &&
        std::equal(name.begin(), name.end(), p.folded.begin(),
                   [](char16_t c, char16_t upper) { return UpperCase(c) == upper; }))
      return &p;
  }
  return nullptr;
}

PrinterRecord* Machine::Impl::FindPrinterByAnsiName(const char* name) {
  // The name must not be null, since its length is measured here.
  const std::string_view narrow(name);
  // ASCII on a page that maps it to itself widens unit for unit: it is
  // compared as it is, with no wide copy made.
  if (!AsciiIsItself(codePages.Ansi()) || !IsAscii(narrow))
    return FindPrinter(codePages.ToWide(platform::kCpAcp, narrow));
  for (auto& p : state.printers) {
    if (p.folded.size() == narrow.size() &&
        std::equal(narrow.begin(), narrow.end(), p.folded.begin(), [](char c, char16_t upper) {
          // Both tests above have passed, so each byte is ASCII and equals its UTF-16 unit: 'a' is
          // folded to 'A' and compared with the stored 'A'.
          return UpperCase(static_cast<unsigned char>(c)) == upper;
        }))
      return &p;
  }
  return nullptr;
}

PrinterRecord* Machine::Impl::PrinterById(std::uint64_t id) {
  // AddPrinter hands out ids by counting up, so the id of a removed printer finds nothing here
  // rather than a printer added later under the same name.
  for (auto& p : state.printers) {
    if (p.id == id) return &p;
  }
  return nullptr;
}

namespace {

using Lock = std::lock_guard<std::recursive_mutex>;

std::uint64_t RootOf(const RegistryState& s, Hive hive) {
  // Any hive other than CurrentUser is taken as the local machine.
  return hive == Hive::CurrentUser ? s.currentUser : s.localMachine;
}

// The key at a set-up path, or 0. No access checks.
std::uint64_t Find(const RegistryState& s, Hive hive, View view, const std::string& path) {
  std::vector<std::u16string> parts;
  if (RegistryTree::Split(FromUtf8(path), &parts) != 0) return 0;
  // RegistryTree takes a modifiable state, hence the cast. The const methods of Machine rely on
  // this lookup, so it must stay one that changes nothing.
  return RegistryTree(const_cast<RegistryState&>(s)).Resolve(RootOf(s, hive), parts, view);
}

std::uint64_t FindOrCreate(RegistryState& s, Hive hive, View view, const std::string& path) {
  std::vector<std::u16string> parts;
  if (RegistryTree::Split(FromUtf8(path), &parts) != 0) return 0;
  RegistryTree tree(s);
  // The walk starts at the hive's root, so a path with no parts yields the root itself, while a
  // path that Split refuses has already returned 0.
  std::uint64_t id = RootOf(s, hive);
  bool created = false;
  // Each step enters the child or makes it, so missing keys along the way are created too.
  // StepOrCreate reports through the flag whether it made a key, which does not matter here.
  for (const auto& part : parts) id = tree.StepOrCreate(id, part, view, &created);
  return id;
}

std::string DeviceName(const Machine::Impl& m, std::u16string_view name) {
  // Narrowed through the ANSI page in force at the time of the call.
  return m.codePages.ToNarrow(platform::kCpAcp, name);
}

}  // namespace

// ---- Machine ----------------------------------------------------------------

Machine::Machine() : impl_(std::make_unique<Impl>()) {}
// Defined here because destroying the unique_ptr needs the complete Impl type.
Machine::~Machine() = default;

// The four interfaces are members of Impl, so these references are valid only as long as the
// machine lives.
platform::Registry& Machine::Registry() { return impl_->registry; }
platform::Spooler& Machine::Spooler() { return impl_->spooler; }
platform::Broadcast& Machine::Broadcast() { return impl_->broadcast; }
platform::CodePages& Machine::CodePages() { return impl_->codePages; }

bool Machine::AddPrinter(const std::string& name, const DriverOptions& driver) {
  Lock lock(impl_->mutex);
  const std::u16string wide = FromUtf8(name);
  // FindPrinter ignores case, so "OFFICE" is refused when "Office" exists. The lock is held from
  // this check to the append, so two threads cannot both add the name.
  if (wide.empty() || impl_->FindPrinter(wide) != nullptr) return false;
  PrinterRecord p;
  p.id = impl_->state.nextPrinterId++;
  p.name = wide;
  // FindPrinter compares only the folded name, so it must be set together with name and change
  // with it.
  p.folded = UpperCased(wide);
  p.driver = driver;
  p.driverDefault = BuildDriverDefault(DeviceName(*impl_, wide), driver);
  impl_->state.printers.push_back(std::move(p));
  return true;
}

bool Machine::RemovePrinter(const std::string& name) {
  Lock lock(impl_->mutex);
  auto& list = impl_->state.printers;
  const std::u16string wide = FromUtf8(name);
  for (auto it = list.begin(); it != list.end(); ++it) {
    if (EqualNoCase(it->name, wide)) {
      list.erase(it);
      // Returning at once matters, as the erased iterator must not be advanced. The driver default
      // and user DEVMODE go with the record.
      return true;
    }
  }
  return false;
}

bool Machine::HasPrinter(const std::string& name) const {
  Lock lock(impl_->mutex);
  return impl_->FindPrinter(FromUtf8(name)) != nullptr;
}

std::vector<std::string> Machine::Printers() const {
  Lock lock(impl_->mutex);
  std::vector<std::string> names;
  for (const auto& p : impl_->state.printers) names.push_back(ToUtf8(p.name));
  return names;
}

std::optional<DriverOptions> Machine::Driver(const std::string& printer) const {
  Lock lock(impl_->mutex);
  const PrinterRecord* p = impl_->FindPrinter(FromUtf8(printer));
  if (p == nullptr) return std::nullopt;
  return p->driver;
}

void Machine::SetDriver(const std::string& printer, const DriverOptions& driver) {
  Lock lock(impl_->mutex);
  PrinterRecord* p = impl_->FindPrinter(FromUtf8(printer));
  if (p == nullptr) return;
  // Compared before the driver is overwritten. The default is rebuilt only when one of these three
  // changes, because they shape its layout; other changes keep a default stored through
  // SetDriverDefault.
  const bool relayout = p->driver.extraSize != driver.extraSize ||
                        p->driver.recordOffset != driver.recordOffset ||
                        p->driver.privateRecord != driver.privateRecord;
  p->driver = driver;
  if (relayout) p->driverDefault = BuildDriverDefault(DeviceName(*impl_, p->name), driver);
}

std::vector<std::uint8_t> Machine::DriverDefault(const std::string& printer) const {
  Lock lock(impl_->mutex);
  const PrinterRecord* p = impl_->FindPrinter(FromUtf8(printer));
  return p == nullptr ? std::vector<std::uint8_t>{} : p->driverDefault;
}

void Machine::SetDriverDefault(const std::string& printer,
                               const std::vector<std::uint8_t>& devMode) {
  Lock lock(impl_->mutex);
  // The bytes are stored as given, with no check of their size, and an unknown printer is ignored.
  if (PrinterRecord* p = impl_->FindPrinter(FromUtf8(printer))) p->driverDefault = devMode;
}

std::optional<std::vector<std::uint8_t>> Machine::UserDevMode(const std::string& printer) const {
  Lock lock(impl_->mutex);
  const PrinterRecord* p = impl_->FindPrinter(FromUtf8(printer));
  if (p == nullptr) return std::nullopt;
  // No value can mean either an unknown printer or one without a user DEVMODE; HasPrinter tells
  // the two apart.
  return p->userDevMode;
}

void Machine::SetUserDevMode(const std::string& printer, const std::vector<std::uint8_t>& devMode) {
  Lock lock(impl_->mutex);
  if (PrinterRecord* p = impl_->FindPrinter(FromUtf8(printer))) p->userDevMode = devMode;
}

void Machine::ClearUserDevMode(const std::string& printer) {
  Lock lock(impl_->mutex);
  // Resetting differs from storing an empty vector, which UserDevMode would return as a value that
  // is present.
  if (PrinterRecord* p = impl_->FindPrinter(FromUtf8(printer))) p->userDevMode.reset();
}

std::vector<std::uint8_t> Machine::CurrentDevMode(const std::string& printer) const {
  Lock lock(impl_->mutex);
  const PrinterRecord* p = impl_->FindPrinter(FromUtf8(printer));
  if (p == nullptr) return {};
  Bytes view = CurrentView(*p);
  // Cut or padded with zeros to exactly the public part plus the driver's extra bytes, so the size
  // follows the driver even when the stored DEVMODE was shorter or longer.
  view.resize(platform::kDevModePublicSize + p->driver.extraSize, 0);
  return view;
}

SpoolerCounts Machine::Counts(const std::string& printer) const {
  Lock lock(impl_->mutex);
  const PrinterRecord* p = impl_->FindPrinter(FromUtf8(printer));
  if (p == nullptr) return {};
  auto it = impl_->counts.find(p->id);
  // Counts are kept by printer id and an entry may be absent, as after ResetCounts, which reads as
  // zero counts. Looking up with find adds no entry from this const method.
  return it == impl_->counts.end() ? SpoolerCounts{} : it->second;
}

void Machine::ResetCounts() {
  Lock lock(impl_->mutex);
  impl_->counts.clear();
}

int Machine::OpenPrinterCount() const {
  Lock lock(impl_->mutex);
  return static_cast<int>(impl_->openPrinters.size());
}

void Machine::SetSingleRegistryView(bool single) {
  Lock lock(impl_->mutex);
  RegistryState& s = impl_->state.registry;
  s.singleView = single;
  RegistryTree tree(s);
  bool created = false;
  // Software is created if absent, so that there is a key to look under and to add the child to.
  const std::uint64_t software =
      tree.StepOrCreate(s.localMachine, u"Software", View::View64, &created);
  // Zero means the key is absent. Both branches test for that, so repeating the call with the same
  // argument changes nothing further.
  const std::uint64_t wow = tree.Step(software, u"Wow6432Node", View::View64);
  if (!single) {
    // The 32-bit view needs its home.
    if (wow == 0) tree.AddChild(software, u"Wow6432Node");
  } else if (wow != 0 && tree.Key(wow)->children.empty() && tree.Key(wow)->values.empty()) {
    // A 32-bit Windows has no such key; one that holds something stays.
    tree.RemoveTree(wow);
  }
}

bool Machine::SingleRegistryView() const {
  Lock lock(impl_->mutex);
  return impl_->state.registry.singleView;
}

void Machine::CreateKey(Hive hive, View view, const std::string& path) {
  Lock lock(impl_->mutex);
  // Existing keys are left as they are, and a path that cannot be split is ignored without notice.
  FindOrCreate(impl_->state.registry, hive, view, path);
}

bool Machine::KeyExists(Hive hive, View view, const std::string& path) const {
  Lock lock(impl_->mutex);
  return Find(impl_->state.registry, hive, view, path) != 0;
}

void Machine::DeleteTree(Hive hive, View view, const std::string& path) {
  Lock lock(impl_->mutex);
  RegistryState& s = impl_->state.registry;
  const std::uint64_t id = Find(s, hive, view, path);
  RegistryTree tree(s);
  // An empty path may resolve to the hive's root. Removing that would leave the stored root id
  // pointing at nothing, so roots are kept.
  if (id != 0 && !tree.IsRoot(id)) tree.RemoveTree(id);
}

std::vector<std::string> Machine::SubKeys(Hive hive, View view, const std::string& path) const {
  Lock lock(impl_->mutex);
  const RegistryState& s = impl_->state.registry;
  std::vector<std::string> names;
  const std::uint64_t id = Find(s, hive, view, path);
  if (id == 0) return names;
  RegistryTree tree(const_cast<RegistryState&>(s));
  // Names come in the order the tree keeps its children, spelled as stored.
  for (std::uint64_t child : tree.Key(id)->children) names.push_back(ToUtf8(tree.Key(child)->name));
  return names;
}

void Machine::WriteValue(Hive hive, View view, const std::string& path, const std::string& name,
                         const RegValue& value) {
  Lock lock(impl_->mutex);
  RegistryState& s = impl_->state.registry;
  const std::uint64_t id = FindOrCreate(s, hive, view, path);
  // Missing keys have been created by now, so the id is 0 only for a path that could not be split;
  // nothing is written then.
  if (id != 0) RegistryTree(s).SetValue(id, FromUtf8(name), value.type, value.bytes);
}

std::optional<RegValue> Machine::ReadValue(Hive hive, View view, const std::string& path,
                                           const std::string& name) const {
  Lock lock(impl_->mutex);
  RegistryState& s = impl_->state.registry;
  const std::uint64_t id = Find(s, hive, view, path);
  if (id == 0) return std::nullopt;
  const ValueRecord* v = RegistryTree(s).Value(id, FromUtf8(name));
  if (v == nullptr) return std::nullopt;
  // The record belongs to the tree and may change once the lock is released, so the type and bytes
  // are copied out.
  return RegValue{v->type, v->data};
}

bool Machine::DeleteValue(Hive hive, View view, const std::string& path, const std::string& name) {
  Lock lock(impl_->mutex);
  RegistryState& s = impl_->state.registry;
  const std::uint64_t id = Find(s, hive, view, path);
  return id != 0 && RegistryTree(s).RemoveValue(id, FromUtf8(name));
}

void Machine::WriteDword(Hive hive, View view, const std::string& path, const std::string& name,
                         std::uint32_t value) {
  // The four bytes must exist before StoreU32 writes through the raw pointer. WriteValue takes the
  // lock itself, so none is taken here.
  RegValue v{platform::kRegDword, std::vector<std::uint8_t>(4)};
  StoreU32(v.bytes.data(), value);
  WriteValue(hive, view, path, name, v);
}

void Machine::WriteString(Hive hive, View view, const std::string& path, const std::string& name,
                          const std::string& text) {
  // UTF-16 little-endian with its terminator.
  std::u16string units = FromUtf8(text);
  // The terminator is part of the stored data: "ab" takes six bytes, 61 00 62 00 00 00.
  units.push_back(u'\0');
  WriteValue(hive, view, path, name, RegValue{platform::kRegSz, Utf16ToLeBytes(units)});
}

void Machine::DenyAccess(Hive hive, View view, const std::string& path, std::uint32_t rights,
                         bool subkeys) {
  Lock lock(impl_->mutex);
  RegistryState& s = impl_->state.registry;
  // The key is created if needed, so access can be denied on a path nothing has written yet.
  const std::uint64_t id = FindOrCreate(s, hive, view, path);
  KeyRecord* k = RegistryTree(s).Key(id);
  if (k == nullptr) return;
  // Rights add up over calls. A later call with subkeys false leaves an earlier denial for the
  // keys below in place; RestoreAccess clears both.
  k->denied |= rights;
  if (subkeys) k->deniedBelow |= rights;
}

void Machine::RestoreAccess(Hive hive, View view, const std::string& path) {
  Lock lock(impl_->mutex);
  RegistryState& s = impl_->state.registry;
  // An absent path gives id 0, and the null test below covers it. Only this key's own two masks
  // are cleared; denials recorded on other keys stay.
  KeyRecord* k = RegistryTree(s).Key(Find(s, hive, view, path));
  if (k == nullptr) return;
  k->denied = 0;
  k->deniedBelow = 0;
}

int Machine::OpenKeyCount() const {
  Lock lock(impl_->mutex);
  return static_cast<int>(impl_->openKeys.size());
}

void Machine::SetCodePages(std::uint32_t ansi, std::uint32_t oem) {
  impl_->codePages.Set(ansi, oem);
}
std::uint32_t Machine::AnsiCodePage() const { return impl_->codePages.Ansi(); }
std::uint32_t Machine::OemCodePage() const { return impl_->codePages.Oem(); }

std::vector<BroadcastMessage> Machine::Broadcasts() const {
  Lock lock(impl_->mutex);
  return impl_->state.broadcasts;
}

int Machine::DevModeChangeCount(const std::string& printer) const {
  Lock lock(impl_->mutex);
  const std::u16string wanted = FromUtf8(printer);
  int n = 0;
  for (const auto& b : impl_->state.broadcasts) {
    if (b.message != platform::kWmDevModeChange) continue;
    // Broadcast text is narrow, so it is widened through the current ANSI page before the
    // comparison, which ignores case as printer lookup does.
    if (EqualNoCase(impl_->codePages.ToWide(platform::kCpAcp, b.text), wanted)) ++n;
  }
  return n;
}

void Machine::ClearBroadcasts() {
  Lock lock(impl_->mutex);
  impl_->state.broadcasts.clear();
}

// ---- Installing -------------------------------------------------------------

namespace {
// One pointer for the whole process, not one per thread, and it does not own the machine. Null
// means the default machine is used.
std::atomic<Machine*> gInstalled{nullptr};
}

// The exchange installs the new machine and fetches the old one in a single step. Scopes nest and
// must end in reverse order: with A and then B installed, ending B brings A back, and ending A
// restores what came before. The machine must outlive its scope.
ScopedInstall::ScopedInstall(Machine& machine) : previous_(gInstalled.exchange(&machine)) {}
ScopedInstall::~ScopedInstall() { gInstalled.store(previous_); }

Machine& DefaultMachine() { return DefaultStoreMachine(); }

Machine& CurrentMachine() {
  // Loaded once, so the test and the use see the same pointer even if another thread installs a
  // machine in between.
  Machine* m = gInstalled.load();
  return m != nullptr ? *m : DefaultMachine();
}

}  // namespace ps::sim

namespace ps::sim {

// The default machine's calls go through its store, which keeps it in a file.
platform::Registry& InstalledRegistry() {
  Machine* m = gInstalled.load();
  // DefaultRegistry is reached only when nothing is installed, so a program that always installs a
  // machine never opens the default machine's file through here.
  return m != nullptr ? m->Registry() : DefaultRegistry();
}
platform::Spooler& InstalledSpooler() {
  Machine* m = gInstalled.load();
  return m != nullptr ? m->Spooler() : DefaultSpooler();
}
platform::Broadcast& InstalledBroadcast() {
  Machine* m = gInstalled.load();
  return m != nullptr ? m->Broadcast() : DefaultBroadcast();
}
platform::CodePages& InstalledCodePages() {
  Machine* m = gInstalled.load();
  return m != nullptr ? m->CodePages() : DefaultCodePages();
}

}  // namespace ps::sim

namespace ps::platform {

// The library enters here: the guarded wrapper looks up the installed interface for each call, so
// callers may keep this reference while the installed machine changes.
Registry& TheRegistry() { return sim::GuardedRegistry(); }
Spooler& TheSpooler() { return sim::GuardedSpooler(); }
Broadcast& TheBroadcast() { return sim::GuardedBroadcast(); }
CodePages& TheCodePages() { return sim::GuardedCodePages(); }

}  // namespace ps::platform

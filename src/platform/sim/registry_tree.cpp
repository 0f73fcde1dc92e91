/*
 * Keeps a registry as a flat table of key records that refer to each other by number, with 0
 * meaning no key. A path is first cut into names, then followed one name at a time from a root,
 * and the number reached is what the value and access functions take. All of them work on the one
 * RegistryState handed to the tree, so a change is seen at once by whoever else holds that state.
 * The child lists must stay sorted by case-folded name, because lookups search them by halves.
 */
#include "platform/sim/registry_tree.h"

#include <algorithm>

#include "platform/sim/case_fold.h"
#include "platform/types.h"

namespace ps::sim {
namespace {

constexpr std::u16string_view kSoftware = u"Software";
constexpr std::u16string_view kWow6432Node = u"Wow6432Node";

// A plain user may not create keys or values at the top of the local machine.
constexpr std::uint32_t kMachineRootDenied =
    platform::kKeySetValue | platform::kKeyCreateSubKey | platform::kDelete;

}  // namespace

void RegistryTree::Initialise(RegistryState& state) {
  state = RegistryState{};
  RegistryTree tree(state);
  // Roots are put into the table directly, since AddChild needs a parent that already exists.
  auto root = [&](std::u16string name) {
    const std::uint64_t id = state.nextId++;
    KeyRecord k;
    k.name = std::move(name);
    state.keys.emplace(id, std::move(k));
    return id;
  };
  state.currentUser = root(u"HKEY_CURRENT_USER");
  state.localMachine = root(u"HKEY_LOCAL_MACHINE");
  state.keys[state.localMachine].denied = kMachineRootDenied;
  tree.AddChild(state.currentUser, kSoftware);
  const std::uint64_t software = tree.AddChild(state.localMachine, kSoftware);
  tree.AddChild(software, kWow6432Node);
}

// An empty path succeeds with no parts and so means the starting key itself. One trailing
// backslash is accepted ("A\B\" gives A and B), but a leading or doubled one is refused. After an
// error, parts may still hold the names cut before it.
long RegistryTree::Split(std::u16string_view path, std::vector<std::u16string>* parts) {
  parts->clear();
  if (path.empty()) return platform::kErrorSuccess;
  if (path.front() == u'\\') return platform::kErrorBadPathname;
  std::size_t start = 0;
  while (start < path.size()) {
    const std::size_t end = path.find(u'\\', start);
    const std::size_t stop = end == std::u16string_view::npos ? path.size() : end;
    if (stop == start) return platform::kErrorBadPathname;
    if (stop - start > kLongestKeyName) return platform::kErrorInvalidParameter;
    parts->emplace_back(path.substr(start, stop - start));
    if (end == std::u16string_view::npos) break;
    start = end + 1;
  }
  return platform::kErrorSuccess;
}

KeyRecord* RegistryTree::Key(std::uint64_t id) {
  auto it = s_.keys.find(id);
  return it == s_.keys.end() ? nullptr : &it->second;
}

const KeyRecord* RegistryTree::Key(std::uint64_t id) const {
  auto it = s_.keys.find(id);
  return it == s_.keys.end() ? nullptr : &it->second;
}

std::uint64_t RegistryTree::Step(std::uint64_t from, std::u16string_view name, View view) const {
  const KeyRecord* key = Key(from);
  if (key == nullptr) return 0;
  // Children are kept in the order of their upper-cased names, so a binary
  // search finds one. It is also the enumeration order: Windows promises
  // none, but its hives keep subkeys sorted so (Wine, which sorts lower-cased
  // names, differs for "[ \\ ] ^ _" and non-ASCII letters).
  const auto& children = key->children;
  auto pos = std::lower_bound(children.begin(), children.end(), name,
                              [this](std::uint64_t a, std::u16string_view n) {
                                return CompareNoCase(Key(a)->name, n) < 0;
                              });
  // The search yields the first child not below the name, which may be a different key, hence the
  // equality test.
  if (pos == children.end() || !EqualNoCase(Key(*pos)->name, name)) return 0;
  const std::uint64_t child = *pos;
  // In the default view, Software under the local machine leads to its Wow6432Node subkey, so
  // "Software\X" is read from "Software\Wow6432Node\X". If that subkey is missing the result is 0,
  // not the plain Software key.
  if (from == s_.localMachine && !s_.singleView && view == View::Default &&
      EqualNoCase(name, kSoftware)) {
    return Step(child, kWow6432Node, View::View64);
  }
  return child;
}

std::uint64_t RegistryTree::Resolve(std::uint64_t from, const std::vector<std::u16string>& parts,
                                    View view) const {
  // A starting number whose key has since been removed gives 0, even with no parts to follow.
  std::uint64_t id = Key(from) != nullptr ? from : 0;
  for (const auto& part : parts) {
    if (id == 0) return 0;
    id = Step(id, part, view);
  }
  return id;
}

// The parent must exist and must not yet have a child of this name, as neither is checked here;
// StepOrCreate looks first.
std::uint64_t RegistryTree::AddChild(std::uint64_t parent, std::u16string_view name) {
  const std::uint64_t id = s_.nextId++;
  KeyRecord k;
  k.parent = parent;
  k.name = std::u16string(name);
  s_.keys.emplace(id, std::move(k));
  auto& children = s_.keys[parent].children;
  auto pos = std::lower_bound(children.begin(), children.end(), name,
                              [this](std::uint64_t a, std::u16string_view n) {
                                return CompareNoCase(Key(a)->name, n) < 0;
                              });
  children.insert(pos, id);
  return id;
}

// Sets created to true when it adds a key but never to false, so the caller clears it beforehand
// and can share one flag over a whole path.
std::uint64_t RegistryTree::StepOrCreate(std::uint64_t from, std::u16string_view name, View view,
                                         bool* created) {
  if (from == s_.localMachine && !s_.singleView && view == View::Default &&
      EqualNoCase(name, kSoftware)) {
    // The 64-bit view reaches the real Software key, where the default view would be redirected
    // again.
    std::uint64_t software = Step(from, name, View::View64);
    if (software == 0) {
      software = AddChild(from, kSoftware);
      *created = true;
    }
    return StepOrCreate(software, kWow6432Node, View::View64, created);
  }
  std::uint64_t id = Step(from, name, view);
  if (id == 0) {
    id = AddChild(from, name);
    *created = true;
  }
  return id;
}

void RegistryTree::RemoveTree(std::uint64_t id) {
  KeyRecord* key = Key(id);
  if (key == nullptr) return;
  // Works on a copy, because each recursive call takes its own number out of this key's list.
  const std::vector<std::uint64_t> children = key->children;
  for (std::uint64_t child : children) RemoveTree(child);
  if (KeyRecord* parent = Key(Key(id)->parent)) {
    auto& list = parent->children;
    list.erase(std::remove(list.begin(), list.end(), id), list.end());
  }
  s_.keys.erase(id);
}

// Combines the key's own denied bits with deniedBelow of every ancestor. An ancestor's plain
// denied bits are not inherited, so the ban on creating keys at the top of the local machine does
// not reach into Software.
std::uint32_t RegistryTree::Denied(std::uint64_t id) const {
  const KeyRecord* key = Key(id);
  if (key == nullptr) return 0;
  std::uint32_t denied = key->denied;
  for (const KeyRecord* up = Key(key->parent); up != nullptr; up = Key(up->parent)) {
    denied |= up->deniedBelow;
  }
  return denied;
}

// The pointer leads into the key's own list, so do not keep it across a SetValue or RemoveValue.
ValueRecord* RegistryTree::Value(std::uint64_t key, std::u16string_view name) {
  KeyRecord* k = Key(key);
  if (k == nullptr) return nullptr;
  for (auto& v : k->values) {
    if (EqualNoCase(v.name, name)) return &v;
  }
  return nullptr;
}

void RegistryTree::SetValue(std::uint64_t key, std::u16string_view name, std::uint32_t type,
                            std::vector<std::uint8_t> data) {
  // Overwriting keeps the value's place and the spelling of its first name: setting "DEVICE" over
  // "Device" leaves "Device".
  if (ValueRecord* v = Value(key, name)) {
    v->type = type;
    v->data = std::move(data);
    return;
  }
  KeyRecord* k = Key(key);
  // A write to a key that does not exist is dropped without a report.
  if (k == nullptr) return;
  k->values.push_back(ValueRecord{std::u16string(name), type, std::move(data)});
}

bool RegistryTree::RemoveValue(std::uint64_t key, std::u16string_view name) {
  KeyRecord* k = Key(key);
  if (k == nullptr) return false;
  for (auto it = k->values.begin(); it != k->values.end(); ++it) {
    if (EqualNoCase(it->name, name)) {
      k->values.erase(it);
      // Returning at once is right, since the erase ends the iterator's use and SetValue never
      // stores two names differing only in case.
      return true;
    }
  }
  return false;
}

}  // namespace ps::sim

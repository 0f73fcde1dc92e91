/*
 * Answers registry calls from a key tree held in the machine's state, beside a separate table of
 * open handles. The narrow and wide forms turn their text into UTF-16 and share private methods
 * that do the work inside a ReadCall or ChangeCall. There Lookup turns a handle into a key id, its
 * granted rights and its view, and RegistryTree walks or edits the keys. Rights are settled when a
 * handle is made, and value and enumeration calls test what was granted then. A change counts only
 * once ChangeCall::Save succeeds, so edits of the tree belong inside such a call.
 */
#include "platform/sim/sim_registry.h"

#include <cstring>
#include <mutex>
#include <vector>

#include "platform/le_bytes.h"
#include "platform/sim/machine_hooks.h"
#include "platform/sim/machine_impl.h"
#include "platform/sim/registry_tree.h"

namespace ps::sim {
namespace {

using platform::HKey;
using platform::kErrorAccessDenied;
using platform::kErrorFileNotFound;
using platform::kErrorInvalidHandle;
using platform::kErrorInvalidParameter;
using platform::kErrorMoreData;
using platform::kErrorNoMoreItems;
using platform::kErrorSuccess;
using platform::kKeyAllAccess;

constexpr std::uint32_t kGenericRead = 0x80000000u;
constexpr std::uint32_t kGenericWrite = 0x40000000u;
constexpr std::uint32_t kGenericExecute = 0x20000000u;
constexpr std::uint32_t kGenericAll = 0x10000000u;
constexpr std::uint32_t kMaximumAllowed = 0x02000000u;
constexpr std::uint32_t kRegMultiSz = 7;

// Covers seven handles, 0x80000000 to 0x80000006 with both ends included. Lookup maps just the
// current-user and local-machine roots to keys, while CloseKey accepts the whole range.
bool IsPredefined(HKey key) {
  return key >= platform::PredefinedRoot(static_cast<std::int32_t>(0x80000000u)) &&
         key <= platform::PredefinedRoot(static_cast<std::int32_t>(0x80000006u));
}

// The key rights asked for, generic rights mapped; MAXIMUM_ALLOWED asks for
// whatever the key grants. The view flags are not rights.
std::uint32_t Requested(std::uint32_t access, std::uint32_t allowed) {
  // Bits outside kKeyAllAccess drop out here, so callers can compare the result directly with what
  // a key allows.
  std::uint32_t rights = access & kKeyAllAccess;
  if (access & (kGenericRead | kGenericExecute)) rights |= platform::kKeyRead;
  if (access & kGenericWrite) rights |= platform::kKeyWrite;
  if (access & kGenericAll) rights |= kKeyAllAccess;
  // Adding exactly the allowed rights means this flag alone cannot make the caller's check fail.
  // Rights named beside it are still asked for and can be refused.
  if (access & kMaximumAllowed) rights |= allowed;
  return rights;
}

bool IsStringType(std::uint32_t type) {
  return type == platform::kRegSz || type == platform::kRegExpandSz || type == kRegMultiSz;
}

// Null becomes an empty string, as in FromAnsi, so the shared methods need not tell the two apart.
std::u16string WideArg(const platform::WChar* text) {
  return text == nullptr ? std::u16string() : std::u16string(text);
}

// What Lookup finds behind a handle. The key is an id and not a pointer, so it has to be looked up
// in the tree again before the record is used.
struct Target {
  std::uint64_t key = 0;
  std::uint32_t granted = 0;
  View view = View::Default;
};

// Fills t only on success. The two roots work without an entry in openKeys, and their rights are
// worked out afresh on each call; an opened handle keeps the rights it was given, whatever the key
// refuses later.
long Lookup(Machine::Impl& m, HKey handle, Target* t) {
  RegistryTree tree(m.state.registry);
  if (handle == platform::kHkeyCurrentUser || handle == platform::kHkeyLocalMachine) {
    t->key = handle == platform::kHkeyCurrentUser ? m.state.registry.currentUser
                                                  : m.state.registry.localMachine;
    t->granted = kKeyAllAccess & ~tree.Denied(t->key);
    t->view = View::Default;
    return kErrorSuccess;
  }
  auto it = m.openKeys.find(handle);
  if (it == m.openKeys.end()) return kErrorInvalidHandle;
  // A handle outlives its key: DeleteKey leaves openKeys alone, so a handle can point to an id
  // with no record. Callers rely on this check when they use the key's record without a null test.
  if (tree.Key(it->second.key) == nullptr) return kErrorKeyDeleted;
  t->key = it->second.key;
  t->granted = it->second.granted;
  t->view = it->second.view;
  return kErrorSuccess;
}

// The 64-bit flag wins when both are set. Without either flag the parent handle's view carries on:
// a subkey opened through a View64 handle stays in View64, while the 32-bit flag switches it back
// to Default.
View ViewFor(std::uint32_t access, View inherited) {
  if (access & platform::kKeyWow64_64Key) return View::View64;
  if (access & platform::kKeyWow64_32Key) return View::Default;
  return inherited;
}

// Handles go up in steps of 4, and closing one does not move nextKey back, so a stale handle does
// not come to mean a newer key through this function.
HKey NewHandle(Machine::Impl& m, std::uint64_t key, std::uint32_t granted, View view) {
  const HKey h = m.nextKey;
  m.nextKey += 4;
  m.openKeys[h] = OpenKey{key, granted, view};
  return h;
}

// Runs one change of the registry as one call of the machine: kept, or
// reported as an I/O failure with nothing changed.
template <class Change>
long Changing(Machine::Impl& m, Change&& change) {
  ChangeCall call(m);
  if (!call.Begun()) return kErrorRegistryIoFailed;
  const long rc = change();
  return call.Save() ? rc : kErrorRegistryIoFailed;
}

}  // namespace

std::u16string SimRegistry::FromAnsi(const char* text) const {
  if (text == nullptr) return {};
  return m_.codePages.ToWide(platform::kCpAcp, std::string_view(text, std::strlen(text)));
}

// The parent handle supplies the starting key and the view, but its granted rights are not
// consulted; what counts is what the target key itself refuses. An empty path opens the parent's
// key again, with rights of its own.
long SimRegistry::Open(HKey parent, const std::u16string& subKey, std::uint32_t access,
                       HKey* result) {
  if (result == nullptr) return kErrorInvalidParameter;
  *result = 0;
  Target t;
  if (long rc = Lookup(m_, parent, &t)) return rc;
  std::vector<std::u16string> parts;
  if (long rc = RegistryTree::Split(subKey, &parts)) return rc;
  RegistryTree tree(m_.state.registry);
  const View view = ViewFor(access, t.view);
  const std::uint64_t id = tree.Resolve(t.key, parts, view);
  if (id == 0) return kErrorFileNotFound;
  const std::uint32_t allowed = kKeyAllAccess & ~tree.Denied(id);
  const std::uint32_t rights = Requested(access, allowed);
  // One refused right fails the whole open instead of being trimmed away. Where a key refuses
  // kKeySetValue, asking for that right fails, while MAXIMUM_ALLOWED alone succeeds and gives a
  // handle without it.
  if (rights & ~allowed) return kErrorAccessDenied;
  *result = NewHandle(m_, id, rights, view);
  return kErrorSuccess;
}

// Wraps CreateKeys in one ChangeCall, so that a path of several new keys is kept or lost as a
// whole.
long SimRegistry::Create(HKey parent, const std::u16string& subKey, std::uint32_t access,
                         HKey* result, std::uint32_t* disposition) {
  ChangeCall call(m_);
  if (!call.Begun()) return kErrorRegistryIoFailed;
  const long rc = CreateKeys(parent, subKey, access, result, disposition);
  if (call.Save()) return rc;
  // A created key whose save failed is gone again; so is its handle.
  if (rc == kErrorSuccess && *result != 0) {
    // The handle table is not put back with the tree, so the entry has to be erased here. This
    // also applies when the key existed already, since the caller is told that the call failed.
    m_.openKeys.erase(*result);
    *result = 0;
  }
  return kErrorRegistryIoFailed;
}

// Opens the key when the whole path exists, otherwise creates what is missing. Must run inside
// Create's ChangeCall. Every refusal comes before the first StepOrCreate, so a call that returns
// an error has added no key.
long SimRegistry::CreateKeys(HKey parent, const std::u16string& subKey, std::uint32_t access,
                             HKey* result, std::uint32_t* disposition) {
  if (result == nullptr) return kErrorInvalidParameter;
  *result = 0;
  Target t;
  if (long rc = Lookup(m_, parent, &t)) return rc;
  std::vector<std::u16string> parts;
  if (long rc = RegistryTree::Split(subKey, &parts)) return rc;
  RegistryTree tree(m_.state.registry);
  const View view = ViewFor(access, t.view);

  // Find the deepest key that exists already.
  std::uint64_t id = t.key;
  std::size_t i = 0;
  // Afterwards id is the deepest existing key and i the index of the first missing part. For a
  // path of three parts where only the first exists, i is 1 and two keys are to be created.
  for (; i < parts.size(); ++i) {
    const std::uint64_t next = tree.Step(id, parts[i], view);
    if (next == 0) break;
    id = next;
  }
  if (i == parts.size()) {
    const std::uint32_t allowed = kKeyAllAccess & ~tree.Denied(id);
    const std::uint32_t rights = Requested(access, allowed);
    if (rights & ~allowed) return kErrorAccessDenied;
    if (disposition != nullptr) *disposition = platform::kRegOpenedExistingKey;
    *result = NewHandle(m_, id, rights, view);
    return kErrorSuccess;
  }

  // Creating below id: it must let the user add subkeys, and so must the
  // handle when id is the handle's own key. The new keys inherit what is
  // refused below id and above.
  if (tree.Denied(id) & platform::kKeyCreateSubKey) return kErrorAccessDenied;
  // If the walk has moved below the handle's key, the handle's own rights no longer matter and
  // only the check on id applies.
  if (id == t.key && !(t.granted & platform::kKeyCreateSubKey)) return kErrorAccessDenied;
  std::uint32_t inherited = 0;
  // Collects deniedBelow from id up through its ancestors, ending when a parent id has no record.
  // The keys do not exist yet, so their refusals cannot be read from them.
  for (const KeyRecord* k = tree.Key(id); k != nullptr; k = tree.Key(k->parent)) {
    inherited |= k->deniedBelow;
  }
  const std::uint32_t allowed = kKeyAllAccess & ~inherited;
  const std::uint32_t rights = Requested(access, allowed);
  if (rights & ~allowed) return kErrorAccessDenied;
  // Each new key except the last must itself take a subkey. With three parts and i at 1, 2 < 3
  // means a key in between, so the call is refused; with two parts, 2 < 2 is false and the single
  // new key is allowed.
  if ((inherited & platform::kKeyCreateSubKey) && i + 1 < parts.size()) return kErrorAccessDenied;

  bool created = false;
  // Runs at least once, and leaves id at the last key of the path, which is the one the handle
  // refers to.
  for (; i < parts.size(); ++i) id = tree.StepOrCreate(id, parts[i], view, &created);
  if (disposition != nullptr) *disposition = platform::kRegCreatedNewKey;
  *result = NewHandle(m_, id, rights, view);
  return kErrorSuccess;
}

long SimRegistry::OpenKeyExA(HKey parent, const char* subKey, std::uint32_t, std::uint32_t access,
                             HKey* result) {
  ReadCall call(m_, Reading::Opening);
  return Open(parent, FromAnsi(subKey), access, result);
}

long SimRegistry::OpenKeyExW(HKey parent, const platform::WChar* subKey, std::uint32_t,
                             std::uint32_t access, HKey* result) {
  ReadCall call(m_, Reading::Opening);
  return Open(parent, WideArg(subKey), access, result);
}

// The reserved, class, options and security arguments are ignored in both forms, so they have no
// effect on the key created.
long SimRegistry::CreateKeyExA(HKey parent, const char* subKey, std::uint32_t, const char*,
                               std::uint32_t, std::uint32_t access, const void*, HKey* result,
                               std::uint32_t* disposition) {
  return Create(parent, FromAnsi(subKey), access, result, disposition);
}

long SimRegistry::CreateKeyExW(HKey parent, const platform::WChar* subKey, std::uint32_t,
                               const platform::WChar*, std::uint32_t, std::uint32_t access,
                               const void*, HKey* result, std::uint32_t* disposition) {
  return Create(parent, WideArg(subKey), access, result, disposition);
}

// Called through Changing. The handle and its right are tested before the data, so a bad handle is
// reported even when the pointer is bad too.
long SimRegistry::SetValue(HKey key, const std::u16string& name, std::uint32_t type,
                           const std::uint8_t* data, std::uint32_t size, bool narrow) {
  Target t;
  if (long rc = Lookup(m_, key, &t)) return rc;
  if (!(t.granted & platform::kKeySetValue)) return kErrorAccessDenied;
  // Null data with size 0 passes and stores an empty value.
  if (data == nullptr && size != 0) return kErrorNoAccess;
  std::vector<std::uint8_t> bytes(data, data + size);
  // With a single-byte code page, the 3 bytes of "Ab" and its terminator become 6 stored bytes, 41
  // 00 62 00 00 00. Other types, and all wide calls, store the bytes untouched.
  if (narrow && IsStringType(type)) {
    // The narrow form stores the text converted from the ANSI code page,
    // exactly the bytes given (with the terminator when size counts it).
    bytes = ps::Utf16ToLeBytes(m_.codePages.ToWide(
        platform::kCpAcp, std::string_view(reinterpret_cast<const char*>(data), size)));
  }
  RegistryTree(m_.state.registry).SetValue(t.key, name, type, std::move(bytes));
  return kErrorSuccess;
}

long SimRegistry::SetValueExA(HKey key, const char* name, std::uint32_t, std::uint32_t type,
                              const std::uint8_t* data, std::uint32_t size) {
  return Changing(m_, [&] { return SetValue(key, FromAnsi(name), type, data, size, true); });
}

long SimRegistry::SetValueExW(HKey key, const platform::WChar* name, std::uint32_t,
                              std::uint32_t type, const std::uint8_t* data, std::uint32_t size) {
  return Changing(m_, [&] { return SetValue(key, WideArg(name), type, data, size, false); });
}

// With null data it reports only type and size, and with size null as well it merely tests that
// the value can be read. No terminator is added: text stored without one comes back without one.
long SimRegistry::QueryValue(HKey key, const std::u16string& name, std::uint32_t* reserved,
                             std::uint32_t* type, std::uint8_t* data, std::uint32_t* size,
                             bool narrow) {
  Target t;
  if (long rc = Lookup(m_, key, &t)) return rc;
  if (reserved != nullptr || (data != nullptr && size == nullptr)) return kErrorInvalidParameter;
  if (!(t.granted & platform::kKeyQueryValue)) return kErrorAccessDenied;
  const ValueRecord* v = RegistryTree(m_.state.registry).Value(t.key, name);
  if (v == nullptr) return kErrorFileNotFound;
  // Types are not checked: the bytes are handed out as stored, except that
  // the narrow form gives strings in the ANSI code page.
  std::vector<std::uint8_t> out = v->data;
  // Conversion has to come before the size is taken, because callers of the narrow form count
  // narrow bytes: 6 stored bytes may need only 3.
  if (narrow && IsStringType(v->type)) {
    const std::string text = m_.codePages.ToNarrow(platform::kCpAcp, ps::LeBytesToUtf16(v->data));
    out.assign(text.begin(), text.end());
  }
  // Set before the size check, so a caller that gets kErrorMoreData knows the type as well as the
  // size needed.
  if (type != nullptr) *type = v->type;
  const auto needed = static_cast<std::uint32_t>(out.size());
  if (data != nullptr) {
    // size cannot be null here, as data without it was refused above. Too small a buffer receives
    // nothing, not even a part.
    if (*size < needed) {
      *size = needed;
      return kErrorMoreData;
    }
    if (!out.empty()) std::memcpy(data, out.data(), out.size());
  }
  if (size != nullptr) *size = needed;
  return kErrorSuccess;
}

long SimRegistry::QueryValueExA(HKey key, const char* name, std::uint32_t* reserved,
                                std::uint32_t* type, std::uint8_t* data, std::uint32_t* size) {
  // A predefined root needs no open call first, so a read on it counts as an opening; other
  // handles continue an access that an open began.
  ReadCall call(m_, IsPredefined(key) ? Reading::Opening : Reading::ThroughHandle);
  return QueryValue(key, FromAnsi(name), reserved, type, data, size, true);
}

long SimRegistry::QueryValueExW(HKey key, const platform::WChar* name, std::uint32_t* reserved,
                                std::uint32_t* type, std::uint8_t* data, std::uint32_t* size) {
  ReadCall call(m_, IsPredefined(key) ? Reading::Opening : Reading::ThroughHandle);
  return QueryValue(key, WideArg(name), reserved, type, data, size, false);
}

long SimRegistry::EnumKeyW(HKey key, std::uint32_t index, platform::WChar* name,
                           std::uint32_t capacity) {
  ReadCall call(m_, IsPredefined(key) ? Reading::Opening : Reading::ThroughHandle);
  Target t;
  if (long rc = Lookup(m_, key, &t)) return rc;
  if (!(t.granted & platform::kKeyEnumerateSubKeys)) return kErrorAccessDenied;
  RegistryTree tree(m_.state.registry);
  const KeyRecord* k = tree.Key(t.key);
  // The index is a position in the children list, so callers count up from 0 until this code comes
  // back. Adding or deleting subkeys in between can shift the positions.
  if (index >= k->children.size()) return kErrorNoMoreItems;
  if (name == nullptr) return kErrorInvalidParameter;
  const std::u16string& child = tree.Key(k->children[index])->name;
  // Capacity counts UTF-16 units with the terminator: a name of 3 units needs 4.
  if (child.size() + 1 > capacity) return kErrorMoreData;
  std::memcpy(name, child.data(), child.size() * sizeof(char16_t));
  name[child.size()] = 0;
  return kErrorSuccess;
}

// On entry *size is the room with the terminator, on success the length without it: "Abc" needs 4
// and leaves 3. Callers must therefore reset it before each call. On kErrorMoreData it is left
// unchanged.
long SimRegistry::EnumKeyExA(HKey key, std::uint32_t index, char* name, std::uint32_t* size,
                             std::uint32_t* reserved, char* keyClass, std::uint32_t* classSize,
                             void* lastWriteTime) {
  ReadCall call(m_, IsPredefined(key) ? Reading::Opening : Reading::ThroughHandle);
  Target t;
  if (long rc = Lookup(m_, key, &t)) return rc;
  if (reserved != nullptr || name == nullptr || size == nullptr) return kErrorInvalidParameter;
  if (!(t.granted & platform::kKeyEnumerateSubKeys)) return kErrorAccessDenied;
  RegistryTree tree(m_.state.registry);
  const KeyRecord* k = tree.Key(t.key);
  if (index >= k->children.size()) return kErrorNoMoreItems;
  const std::string child =
      m_.codePages.ToNarrow(platform::kCpAcp, tree.Key(k->children[index])->name);
  if (child.size() + 1 > *size) return kErrorMoreData;
  std::memcpy(name, child.data(), child.size());
  name[child.size()] = 0;
  *size = static_cast<std::uint32_t>(child.size());
  // Keys here have no class, so it is reported as an empty string of length 0; the write time
  // below is given as zeros.
  if (keyClass != nullptr && classSize != nullptr && *classSize > 0) keyClass[0] = 0;
  if (classSize != nullptr) *classSize = 0;
  if (lastWriteTime != nullptr) std::memset(lastWriteTime, 0, 8);  // FILETIME
  return kErrorSuccess;
}

long SimRegistry::DeleteKeyExA(HKey parent, const char* subKey, std::uint32_t access,
                               std::uint32_t reserved) {
  return Changing(m_, [&] { return DeleteKey(parent, subKey, access, reserved); });
}

long SimRegistry::DeleteKey(HKey parent, const char* subKey, std::uint32_t access,
                            std::uint32_t reserved) {
  // Null must be refused here, because FromAnsi would turn it into an empty path, and that deletes
  // the handle's own key.
  if (subKey == nullptr || reserved != 0) return kErrorInvalidParameter;
  Target t;
  if (long rc = Lookup(m_, parent, &t)) return rc;
  std::vector<std::u16string> parts;
  if (long rc = RegistryTree::Split(FromAnsi(subKey), &parts)) return rc;
  RegistryTree tree(m_.state.registry);
  // An empty path deletes the key the handle refers to.
  const std::uint64_t id = tree.Resolve(t.key, parts, ViewFor(access, t.view));
  if (id == 0) return kErrorFileNotFound;
  if (tree.IsRoot(id)) return kErrorAccessDenied;
  // The right to delete is judged on the target key, not on what the parent handle was granted.
  if (tree.Denied(id) & platform::kDelete) return kErrorAccessDenied;
  if (!tree.Key(id)->children.empty()) return kErrorAccessDenied;
  // The key has no children at this point, so just this one goes. Handles still open on it give
  // kErrorKeyDeleted from Lookup until they are closed.
  tree.RemoveTree(id);
  return kErrorSuccess;
}

// Spans cover the whole machine, so the printer argument is ignored.
bool SimRegistry::BeginUpdate(const platform::SpanPrinter&) { return BeginSpan(m_); }
bool SimRegistry::EndUpdate() { return EndSpan(m_); }
void SimRegistry::BeginRead() { BeginReadSpan(m_); }
void SimRegistry::EndRead() { EndReadSpan(m_); }

long SimRegistry::CloseKey(HKey key) {
  std::lock_guard lock(m_.mutex);
  // The predefined roots are never really closed.
  if (IsPredefined(key)) return kErrorSuccess;
  // Does not go through Lookup, so a handle whose key was deleted can still be closed. Closing the
  // same handle twice gives kErrorInvalidHandle the second time.
  if (m_.openKeys.erase(key) == 0) return kErrorInvalidHandle;
  return kErrorSuccess;
}

}  // namespace ps::sim

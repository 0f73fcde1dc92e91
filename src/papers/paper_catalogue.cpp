#include "papers/paper_catalogue.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "papers/paper_names.h"
#include "platform/platform.h"
#include "platform/scoped_key.h"
#include "platform/scoped_read.h"
#include "platform/scoped_update.h"

namespace ps::papers {

using platform::kHkeyCurrentUser;
using platform::kHkeyLocalMachine;
using platform::kKeyAllAccess;
using platform::kKeyRead;
using platform::kKeyWow64_32Key;
using platform::kKeyWow64_64Key;
using platform::kKeyWrite;
using platform::ScopedKey;
using platform::WChar;

namespace {

constexpr WChar kIdValue[] = u"ID";
constexpr WChar kWidthValue[] = u"Width";
constexpr WChar kHeightValue[] = u"Height";
constexpr WChar kUnitsValue[] = u"Units";

std::uint32_t DimensionOrDefault(const ScopedKey& key, const WChar* name) {
  std::uint32_t value = kMissingDimension;
  key.QueryDword(name, &value);
  return value;
}

// Fills one entry from the paper's own key; false when the key cannot be
// opened, and the entry is then left out.
bool ReadPaperKey(const WChar* printer, const WChar* subKey, PaperEntry& entry) {
  const WidePath path(printer, subKey);
  ScopedKey key;
  if (!path.ok() || key.OpenW(kHkeyLocalMachine, path.get(), kKeyRead | kKeyWow64_64Key) != 0)
    return false;
  std::uint32_t id = static_cast<std::uint16_t>(kMissingPaperId);
  key.QueryDword(kIdValue, &id);
  entry.id = static_cast<std::int16_t>(id & 0xFFFFu);
  entry.height = TenthsToCentimetres(DimensionOrDefault(key, kHeightValue));
  entry.width = TenthsToCentimetres(DimensionOrDefault(key, kWidthValue));
  return true;
}

// The custom-size entry's dimensions: from the 32-bit view's key when it
// has one (the default view of a 32-bit program, named outright so that a
// 64-bit program reads the same key); otherwise from the 64-bit view's key
// (22.0 cm for a missing side), which are then recorded as the custom size.
void FillCustomSize(const WChar* printer, const ScopedKey& root64, PaperEntry& entry) {
  const WidePath path(printer);
  ScopedKey defaultView;
  if (path.ok() &&
      defaultView.OpenW(kHkeyLocalMachine, path.get(), kKeyRead | kKeyWow64_32Key) == 0) {
    entry.height = TenthsToCentimetres(DimensionOrDefault(defaultView, kHeightValue));
    entry.width = TenthsToCentimetres(DimensionOrDefault(defaultView, kWidthValue));
    return;
  }
  const std::uint32_t height = DimensionOrDefault(root64, kHeightValue);
  const std::uint32_t width = DimensionOrDefault(root64, kWidthValue);
  // The wide name goes on as it is: no round trip through a narrow code page.
  StoreCustomPaperSize(printer, static_cast<int>(width), static_cast<int>(height));
  entry.width = TenthsToCentimetres(width);
  entry.height = TenthsToCentimetres(height);
}

}  // namespace

static_assert(alignof(PaperEntry) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__,
              "a heap buffer's bytes hold entries");

PaperCatalogue::PaperCatalogue(std::size_t capacity)
    : entries_(capacity <= SIZE_MAX / sizeof(PaperEntry) ? capacity * sizeof(PaperEntry) : 0) {}

PaperCatalogue::PaperCatalogue(PaperCatalogue&& other) noexcept
    : entries_(std::move(other.entries_)), size_(std::exchange(other.size_, 0)) {}

PaperCatalogue& PaperCatalogue::operator=(PaperCatalogue&& other) noexcept {
  if (this != &other) {
    entries_ = std::move(other.entries_);
    size_ = std::exchange(other.size_, 0);
  }
  return *this;
}

const PaperEntry* PaperCatalogue::FindById(int id) const {
  for (const PaperEntry& e : *this)
    if (e.id == id) return &e;
  return nullptr;
}

const PaperEntry* PaperCatalogue::FindByName(const WChar* name) const {
  if (name == nullptr) return nullptr;
  for (const PaperEntry& e : *this)
    if (SamePaperName(e.name, name)) return &e;
  return nullptr;
}

bool PaperCatalogue::Append(const PaperEntry& entry) {
  PaperEntry* slot = Next();
  if (slot == nullptr) return false;
  *slot = entry;
  Commit();
  return true;
}

PaperEntry* PaperCatalogue::Next() { return size_ < capacity() ? Entries() + size_ : nullptr; }

int CountPaperKeys(const WChar* printer) {
  const WidePath path(printer);
  ScopedKey root;
  if (!path.ok() || root.OpenW(kHkeyLocalMachine, path.get(), kKeyRead | kKeyWow64_64Key) != 0)
    return 0;
  WChar name[kNameCapacity];
  int count = 0;
  while (platform::TheRegistry().EnumKeyW(root.get(), static_cast<std::uint32_t>(count), name,
                                          kNameCapacity) == 0)
    ++count;
  return count;
}

namespace {

// Papers added on Windows by another process between the count and the
// listing (a writer holds the printer's lock only while it writes) find no
// place: the listing starts again with a new count and room for this many
// more, up to kRecounts times.
constexpr std::size_t kRoomForAdded = 64;
constexpr int kRecounts = 8;

// The catalogue of the keys counted, with room for `spare` more; *complete
// false when more keys were there than it had room for.
PaperCatalogue ListCountedPapers(const WChar* printer, std::size_t spare, bool* complete) {
  PaperCatalogue catalogue(static_cast<std::size_t>(CountPaperKeys(printer)) + spare +
                           kBuiltInCount + 1);
  if (!catalogue.built()) return catalogue;
  for (const PaperEntry& e : kBuiltInPapers) catalogue.Append(e);

  const WidePath path(printer);
  ScopedKey root;
  if (!path.ok() || root.OpenW(kHkeyLocalMachine, path.get(), kKeyRead | kKeyWow64_64Key) != 0)
    return catalogue;

  WChar name[kNameCapacity];
  for (std::uint32_t index = 0;; ++index) {
    if (platform::TheRegistry().EnumKeyW(root.get(), index, name, kNameCapacity) != 0) break;
    // The last place is the custom-size entry's.
    if (catalogue.capacity() - catalogue.size() <= 1) {
      *complete = false;
      break;
    }
    name[kNameCapacity - 1] = 0;
    PaperEntry* entry = catalogue.Next();
    const std::size_t kept = std::min<std::size_t>(WideLength(name), kEntryNameCapacity - 1);
    std::memcpy(entry->name, name, kept * sizeof(WChar));
    entry->name[kept] = 0;
    if (ReadPaperKey(printer, name, *entry)) catalogue.Commit();
  }

  PaperEntry* custom = catalogue.Next();
  *custom = kCustomSizeEntry;
  FillCustomSize(printer, root, *custom);
  catalogue.Commit();
  return catalogue;
}

}  // namespace

PaperCatalogue BuildPaperCatalogue(const WChar* printer) {
  if (printer == nullptr) return PaperCatalogue();
  // One state of the registry for every key read below.
  const platform::ScopedRegistryRead span;
  for (int recount = 0;; ++recount) {
    bool complete = true;
    PaperCatalogue catalogue =
        ListCountedPapers(printer, recount == 0 ? 0 : kRoomForAdded, &complete);
    if (complete || recount == kRecounts) return catalogue;
  }
}

bool CanHaveCatalogue(const char* printer) { return printer != nullptr && *printer != '\0'; }

PaperCatalogue BuildPaperCatalogue(const char* printer) {
  if (!CanHaveCatalogue(printer)) return PaperCatalogue();
  const KeyName name(printer);
  if (name.ok()) return BuildPaperCatalogue(name.get());
  return BuiltInPaperCatalogue();
}

PaperCatalogue BuiltInPaperCatalogue() {
  PaperCatalogue catalogue(kBuiltInCount);
  for (const PaperEntry& e : kBuiltInPapers) catalogue.Append(e);
  return catalogue;
}

bool StoreCustomPaperSize(const char* printer, int width, int height) {
  const KeyName name(printer);
  if (!name.ok()) return false;
  return StoreCustomPaperSize(name.get(), width, height);
}

bool StoreCustomPaperSize(const WChar* printer, int width, int height) {
  if (printer == nullptr) return false;
  const WidePath path(printer);
  if (!path.ok()) return false;
  const auto w = static_cast<std::uint32_t>(width);
  const auto h = static_cast<std::uint32_t>(height);

  // The values are written together: one commit on a machine that keeps
  // its registry in a file.
  platform::ScopedRegistryUpdate update(printer);
  if (!update.Begun()) return false;

  // Stage 1: the user's own key, when there is one. Stage 2: the machine's.
  ScopedKey key;
  if (key.OpenW(kHkeyCurrentUser, path.get(), kKeyWrite) == 0 ||
      key.CreateW(kHkeyLocalMachine, path.get(), kKeyAllAccess | kKeyWow64_64Key) == 0) {
    key.SetDword(kWidthValue, w);
    const bool heightStored = key.SetDword(kHeightValue, h);
    key.Close();
    if (heightStored) return update.End();
  }

  // Stage 3: the machine's key again, with the custom-size entry's marks.
  if (key.OpenW(kHkeyLocalMachine, path.get(), kKeyWrite | kKeyWow64_64Key) != 0 &&
      key.CreateW(kHkeyLocalMachine, path.get(), kKeyWrite | kKeyWow64_64Key) != 0)
    return false;
  key.SetDword(kWidthValue, w);
  key.SetDword(kHeightValue, h);
  key.SetDword(kUnitsValue, 1);
  key.SetDword(kIdValue, static_cast<std::uint32_t>(kCustomSizeId));
  return false;
}

}  // namespace ps::papers

// The list of paper forms a printer offers: three built-in test pages, one
// entry per custom paper kept under the machine's CustomPapers key, and the
// custom-size entry last. Every paper operation builds it afresh, uses it
// and lets it go; nothing is cached.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>

#include "devmode/heap_buffer.h"
#include "platform/types.h"

namespace ps::papers {

// 31 units of name and the terminator.
inline constexpr int kEntryNameCapacity = 32;

struct PaperEntry {
  std::int16_t id;  // what goes into dmPaperSize
  double width;     // centimetres
  double height;    // centimetres
  platform::WChar name[kEntryNameCapacity];
};

inline constexpr PaperEntry kBuiltInPapers[] = {
    {257, 32.0, 59.4, u"test page 1s"},
    {258, 39.7, 42.0, u"test page 2s"},
    {259, 41.0, 29.7, u"test page 3s"},
};
inline constexpr std::size_t kBuiltInCount = std::size(kBuiltInPapers);

// DMPAPER_USER: the paper whose dimensions the user sets. Its name reads
// "custom size" in Chinese.
inline constexpr std::int16_t kCustomSizeId = 256;
inline constexpr PaperEntry kCustomSizeEntry = {kCustomSizeId, 0.0, 0.0,
                                                u"\u81EA\u5B9A\u4E49\u5927\u5C0F"};

// A paper key without an "ID" value lists with id 0, which no paper of this
// printer uses; one without "Width" or "Height" lists with 2200 tenths of a
// millimetre (22.0 cm) on that side, the same size the custom-size entry
// starts from. The custom-size entry follows the same rule when the key it
// reads lacks a dimension.
inline constexpr std::int16_t kMissingPaperId = 0;
inline constexpr std::uint32_t kMissingDimension = 2200;

// Registry dimensions (tenths of a millimetre, unsigned) to centimetres.
inline double TenthsToCentimetres(std::uint32_t tenths) { return tenths * 0.01; }

// A contiguous array of entries in a heap buffer of its own, freed when it
// goes out of scope. A catalogue that could not get memory is not built and
// has no entries.
class PaperCatalogue {
 public:
  PaperCatalogue() = default;
  explicit PaperCatalogue(std::size_t capacity);  // not built when no memory
  // Moving hands the entries over; the source is left not built.
  PaperCatalogue(PaperCatalogue&& other) noexcept;
  PaperCatalogue& operator=(PaperCatalogue&& other) noexcept;

  bool built() const { return !entries_.empty(); }
  std::size_t size() const { return size_; }
  std::size_t capacity() const { return entries_.size() / sizeof(PaperEntry); }
  const PaperEntry* begin() const { return Entries(); }
  const PaperEntry* end() const { return Entries() + size_; }
  const PaperEntry& operator[](std::size_t i) const { return Entries()[i]; }

  // The first entry with this id, or null.
  const PaperEntry* FindById(int id) const;
  // The first entry whose name matches (SamePaperName), or null.
  const PaperEntry* FindByName(const platform::WChar* name) const;

  // Appends a copy of the entry; false when the catalogue is full.
  bool Append(const PaperEntry& entry);
  // The next free place, not yet counted; null when full. Commit() counts it.
  PaperEntry* Next();
  void Commit() { ++size_; }

 private:
  PaperEntry* Entries() const { return reinterpret_cast<PaperEntry*>(entries_.data()); }

  HeapBuffer entries_;  // room for capacity() entries
  std::size_t size_ = 0;
};

// Subkeys of the 64-bit view's CustomPapers key; 0 when it cannot be opened.
int CountPaperKeys(const platform::WChar* printer);

// The catalogue of this printer (its name in UTF-16, as one key name). Not
// built when no memory could be had; such a catalogue finds nothing.
PaperCatalogue BuildPaperCatalogue(const platform::WChar* printer);

// The built-in papers alone: the catalogue of a printer that can have no
// custom-paper key, and of DEVMODE bytes with no printer behind them.
PaperCatalogue BuiltInPaperCatalogue();

// A printer named at all (not null, not empty) has a catalogue.
bool CanHaveCatalogue(const char* printer);
// The catalogue of a printer named in the ANSI code page. A name that
// cannot be one key name (a network printer's "\\server\queue", say) has
// no custom-paper key, so its catalogue is the built-in papers alone. Not
// built for a name that CanHaveCatalogue refuses.
PaperCatalogue BuildPaperCatalogue(const char* printer);

// Records the custom paper size (tenths of a millimetre) under the printer's
// CustomPapers key: the current user's when the user has one, otherwise the
// machine's 64-bit view. True when the first write that stored "Height" was
// to one of those two; every caller ignores it. The narrow form takes the
// printer name in the ANSI code page and stores nothing when it is not a
// usable key name.
bool StoreCustomPaperSize(const char* printer, int width, int height);
bool StoreCustomPaperSize(const platform::WChar* printer, int width, int height);

}  // namespace ps::papers

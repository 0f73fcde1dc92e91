// The driver's private settings record inside a DEVMODE's driver-extra area.
// Its layout is a format shared with the printer driver: every offset and
// width below is what the driver reads and writes.
#pragma once

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <optional>

#include "platform/le_bytes.h"
#include "platform/types.h"

namespace ps {

enum class FieldShape : std::uint8_t {
  Int32,  // 32-bit little-endian integer
  Int16,  // 16-bit little-endian integer (signed or unsigned by its reader)
  Flag,   // one byte
  Text,   // UTF-16 little-endian, NUL-terminated within its field
};

// One enumerator per field of the record, in the record's order.
enum class BlockField : std::uint8_t {
#define PS_RECORD_FIELD(Id, offset, shape, bytes) Id,
#define PS_RECORD_SETTING(Id, Member, Type, Setting, offset, shape, bytes, ...) Id,
#include "devmode/private_record_fields.inc"
  Count
};

struct FieldLayout {
  BlockField field;
  std::uint16_t offset;  // bytes from the first marker byte
  FieldShape shape;
  std::uint16_t bytes;  // width; a text field holds bytes / 2 units
};

// Bytes the library never touches (3, 13-15, 1092-1612, 2136-2139, 2141,
// 2403, 3190-3191, 3200-3207, 3225, 3267-3271) stay as the driver put them.
inline constexpr FieldLayout kBlockLayout[] = {
#define PS_RECORD_FIELD(Id, offset, shape, bytes) \
  {BlockField::Id, offset, FieldShape::shape, bytes},
#define PS_RECORD_SETTING(Id, Member, Type, Setting, offset, shape, bytes, ...) \
  {BlockField::Id, offset, FieldShape::shape, bytes},
#include "devmode/private_record_fields.inc"
};

constexpr const FieldLayout& LayoutOf(BlockField f) {
  return kBlockLayout[static_cast<std::size_t>(f)];
}

// The table is indexed by BlockField, and no field overlaps the next.
constexpr bool LayoutIsOrderedAndDisjoint() {
  for (std::size_t i = 0; i < std::size(kBlockLayout); ++i) {
    if (static_cast<std::size_t>(kBlockLayout[i].field) != i) return false;
    if (i > 0 && kBlockLayout[i - 1].offset + kBlockLayout[i - 1].bytes > kBlockLayout[i].offset)
      return false;
  }
  return true;
}
static_assert(std::size(kBlockLayout) == static_cast<std::size_t>(BlockField::Count));
static_assert(LayoutIsOrderedAndDisjoint());

class PrivateSettingsBlock {
 public:
  // The record ends with its last field.
  static constexpr std::size_t kSize = kBlockLayout[std::size(kBlockLayout) - 1].offset +
                                       kBlockLayout[std::size(kBlockLayout) - 1].bytes;
  static constexpr std::uint8_t kMarkerByte = 0x77;  // "www"

  // The offset of the block inside a driver-extra area of `size` bytes: the
  // first "www" whose whole layout fits the area, or nothing.
  static std::optional<std::size_t> Locate(const std::uint8_t* area, std::size_t size);

  // bytes must hold kSize bytes.
  explicit PrivateSettingsBlock(std::uint8_t* bytes) : bytes_(bytes) {}

  // Defined here: every getter reads through them.
  std::int32_t Int32(BlockField f) const {
    assert(LayoutOf(f).shape == FieldShape::Int32);
    return LoadI32(At(f));
  }
  void SetInt32(BlockField f, std::int32_t value) {
    assert(LayoutOf(f).shape == FieldShape::Int32);
    StoreU32(At(f), static_cast<std::uint32_t>(value));
  }
  std::uint16_t Int16(BlockField f) const {
    assert(LayoutOf(f).shape == FieldShape::Int16);
    return LoadU16(At(f));
  }
  void SetInt16(BlockField f, std::uint16_t value) {
    assert(LayoutOf(f).shape == FieldShape::Int16);
    StoreU16(At(f), value);
  }
  std::uint8_t Flag(BlockField f) const {
    assert(LayoutOf(f).shape == FieldShape::Flag);
    return *At(f);
  }
  void SetFlag(BlockField f, std::uint8_t value) {
    assert(LayoutOf(f).shape == FieldShape::Flag);
    *At(f) = value;
  }

  // Text fields hold TextCapacity units, terminator included.
  static constexpr std::size_t TextCapacity(BlockField f) { return LayoutOf(f).bytes / 2; }
  // Copies the field's text into out (TextCapacity + 1 units), up to its
  // terminator or the end of the field, and always terminates it. Returns
  // the units copied, the terminator not counted.
  std::size_t ReadText(BlockField f, platform::WChar* out) const;
  // Writes `units` units of text (at most TextCapacity); the rest of the
  // field keeps its bytes.
  void WriteText(BlockField f, const platform::WChar* text, std::size_t units);

  std::uint8_t* bytes() { return bytes_; }
  const std::uint8_t* bytes() const { return bytes_; }

 private:
  std::uint8_t* At(BlockField f) const { return bytes_ + LayoutOf(f).offset; }
  std::uint8_t* bytes_;
};

}  // namespace ps

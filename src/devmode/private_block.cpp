#include "devmode/private_block.h"

#include <cassert>

#include "platform/le_bytes.h"

namespace ps {

std::optional<std::size_t> PrivateSettingsBlock::Locate(const std::uint8_t* area,
                                                        std::size_t size) {
  if (area == nullptr) return std::nullopt;
  for (std::size_t i = 0; i + 2 < size; ++i) {
    if (area[i] == kMarkerByte && area[i + 1] == kMarkerByte && area[i + 2] == kMarkerByte) {
      // Only the first marker counts; a block that does not fit is no block.
      if (size - i >= kSize) return i;
      return std::nullopt;
    }
  }
  return std::nullopt;
}

std::int32_t PrivateSettingsBlock::Int32(BlockField f) const {
  assert(LayoutOf(f).shape == FieldShape::Int32);
  return LoadI32(At(f));
}

void PrivateSettingsBlock::SetInt32(BlockField f, std::int32_t value) {
  assert(LayoutOf(f).shape == FieldShape::Int32);
  StoreU32(At(f), static_cast<std::uint32_t>(value));
}

std::uint16_t PrivateSettingsBlock::Int16(BlockField f) const {
  assert(LayoutOf(f).shape == FieldShape::Int16);
  return LoadU16(At(f));
}

void PrivateSettingsBlock::SetInt16(BlockField f, std::uint16_t value) {
  assert(LayoutOf(f).shape == FieldShape::Int16);
  StoreU16(At(f), value);
}

std::uint8_t PrivateSettingsBlock::Flag(BlockField f) const {
  assert(LayoutOf(f).shape == FieldShape::Flag);
  return *At(f);
}

void PrivateSettingsBlock::SetFlag(BlockField f, std::uint8_t value) {
  assert(LayoutOf(f).shape == FieldShape::Flag);
  *At(f) = value;
}

void PrivateSettingsBlock::ReadText(BlockField f, platform::WChar* out) const {
  assert(LayoutOf(f).shape == FieldShape::Text);
  const std::uint8_t* field = At(f);
  const std::size_t capacity = TextCapacity(f);
  std::size_t i = 0;
  for (; i < capacity; ++i) {
    const std::uint16_t unit = LoadU16(field + 2 * i);
    if (unit == 0) break;
    out[i] = static_cast<platform::WChar>(unit);
  }
  out[i] = 0;
}

void PrivateSettingsBlock::WriteText(BlockField f, const platform::WChar* text, std::size_t units) {
  assert(LayoutOf(f).shape == FieldShape::Text);
  std::uint8_t* field = At(f);
  if (units > TextCapacity(f)) units = TextCapacity(f);
  for (std::size_t i = 0; i < units; ++i)
    StoreU16(field + 2 * i, static_cast<std::uint16_t>(text[i]));
}

}  // namespace ps

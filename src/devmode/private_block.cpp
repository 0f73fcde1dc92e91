/*
 * Finds the private record by its marker and moves text one 16-bit unit at a time through LoadU16
 * and StoreU16, as the marker may start at any byte offset.
 */
#include "devmode/private_block.h"

#include <cassert>
#include <cstring>

#include "platform/le_bytes.h"

namespace ps {

std::optional<std::size_t> PrivateSettingsBlock::Locate(const std::uint8_t* area,
                                                        std::size_t size) {
  if (area == nullptr || size < 3) return std::nullopt;
  // The loop stops short of end: with size 10 the last start tried is offset 7, so at[2] is the
  // area's last byte.
  const std::uint8_t* const end = area + size - 2;  // the last place a marker may start
  for (const std::uint8_t* at = area; at < end; ++at) {
    at = static_cast<const std::uint8_t*>(std::memchr(at, kMarkerByte, end - at));
    if (at == nullptr) return std::nullopt;
    if (at[1] == kMarkerByte && at[2] == kMarkerByte) {
      // Only the first marker counts; a block that does not fit is no block.
      const auto i = static_cast<std::size_t>(at - area);
      if (size - i >= kSize) return i;
      return std::nullopt;
    }
  }
  return std::nullopt;
}

std::size_t PrivateSettingsBlock::ReadText(BlockField f, platform::WChar* out) const {
  assert(LayoutOf(f).shape == FieldShape::Text);
  const std::uint8_t* field = At(f);
  const std::size_t capacity = TextCapacity(f);
  std::size_t i = 0;
  for (; i < capacity; ++i) {
    const std::uint16_t unit = LoadU16(field + 2 * i);
    if (unit == 0) break;
    out[i] = static_cast<platform::WChar>(unit);
  }
  // A field without a terminator leaves i at capacity, which is why out needs one unit more than
  // the field.
  out[i] = 0;
  return i;
}

void PrivateSettingsBlock::WriteText(BlockField f, const platform::WChar* text, std::size_t units) {
  assert(LayoutOf(f).shape == FieldShape::Text);
  std::uint8_t* field = At(f);
  // A terminator is written only when units counts it; without one, older text behind a shorter
  // new one would still be read.
  if (units > TextCapacity(f)) units = TextCapacity(f);
  for (std::size_t i = 0; i < units; ++i)
    StoreU16(field + 2 * i, static_cast<std::uint16_t>(text[i]));
}

}  // namespace ps

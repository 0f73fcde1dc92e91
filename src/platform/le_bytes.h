// Little-endian fields at any byte offset, read and written byte by byte so
// that no unaligned or type-punned access happens; and UTF-16 text as the
// little-endian bytes a record or registry value holds. Every layer above
// the platform reads and writes such fields through these helpers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ps {

inline std::uint16_t LoadU16(const std::uint8_t* p) {
  return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}
inline std::int16_t LoadI16(const std::uint8_t* p) { return static_cast<std::int16_t>(LoadU16(p)); }
inline std::uint32_t LoadU32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
inline std::int32_t LoadI32(const std::uint8_t* p) { return static_cast<std::int32_t>(LoadU32(p)); }

inline void StoreU16(std::uint8_t* p, std::uint16_t v) {
  p[0] = static_cast<std::uint8_t>(v);
  p[1] = static_cast<std::uint8_t>(v >> 8);
}
inline void StoreU32(std::uint8_t* p, std::uint32_t v) {
  p[0] = static_cast<std::uint8_t>(v);
  p[1] = static_cast<std::uint8_t>(v >> 8);
  p[2] = static_cast<std::uint8_t>(v >> 16);
  p[3] = static_cast<std::uint8_t>(v >> 24);
}

// UTF-16 units as little-endian bytes, two per unit, no terminator added.
inline std::vector<std::uint8_t> Utf16ToLeBytes(std::u16string_view units) {
  std::vector<std::uint8_t> bytes(units.size() * 2);
  for (std::size_t i = 0; i < units.size(); ++i) StoreU16(&bytes[2 * i], units[i]);
  return bytes;
}

// Little-endian bytes as UTF-16 units; an odd last byte is dropped.
inline std::u16string LeBytesToUtf16(const std::uint8_t* bytes, std::size_t size) {
  std::u16string units(size / 2, u'\0');
  for (std::size_t i = 0; i < units.size(); ++i)
    units[i] = static_cast<char16_t>(LoadU16(bytes + 2 * i));
  return units;
}
inline std::u16string LeBytesToUtf16(const std::vector<std::uint8_t>& bytes) {
  return LeBytesToUtf16(bytes.data(), bytes.size());
}

}  // namespace ps

// The bytes code pages 1252, 437 and 850 give characters they have no byte
// of their own for, when a conversion may best-fit (WideCharToMultiByte
// without WC_NO_BEST_FIT_CHARS): a letter without its accent, a fullwidth
// form as its ASCII one, and so on (U+03A9 Omega -> 'O', U+0131 dotless i ->
// 'i', U+0142 l with stroke -> 'l', U+FF41 fullwidth a -> 'a'). Read off the
// platform's own conversions of every BMP unit; 1252's agrees with
// Microsoft's published table.
#pragma once

#include <cstdint>
#include <optional>

namespace ps::sim {

// The best-fit byte of the code page for a unit it does not hold; nothing
// when the platform writes the default character instead, or for a code
// page without best fits here.
std::optional<std::uint8_t> BestFit(std::uint32_t codePage, char16_t unit);

}  // namespace ps::sim

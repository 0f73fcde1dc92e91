// The bytes code page 1252 gives characters it has no byte of its own for,
// when a conversion to it may best-fit (WideCharToMultiByte without
// WC_NO_BEST_FIT_CHARS): a letter without its accent, a fullwidth form as
// its ASCII one, and so on (U+03A9 Omega -> 'O', U+0131 dotless i -> 'I',
// U+FF41 fullwidth a -> 'a'). Read off the platform's own conversions of
// every BMP unit.
#pragma once

#include <cstdint>
#include <optional>

namespace ps::sim {

// The best-fit byte of 1252 for a unit 1252 does not hold; nothing when the
// platform writes the default character instead.
std::optional<std::uint8_t> BestFit1252(char16_t unit);

}  // namespace ps::sim

// Case-insensitive comparison of UTF-16 names as the registry and the spooler
// do it: each unit mapped through simple upper-casing, then compared by value.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace ps::sim {

// Upper-casing of one UTF-16 unit as the platform folds key and printer
// names: Unicode's simple upper case across the BMP (Latin, Greek and its
// extended block, Cyrillic, Armenian, Georgian, Cherokee, Roman numerals,
// circled and fullwidth letters, ...), but not the micro sign, dotless i,
// long s or final sigma. Other units map to themselves.
char16_t UpperCase(char16_t c);

// <0, 0, >0 comparing the upper-cased units.
int CompareNoCase(std::u16string_view a, std::u16string_view b);
inline bool EqualNoCase(std::u16string_view a, std::u16string_view b) {
  return CompareNoCase(a, b) == 0;
}
// text with each unit upper-cased: two names are equal without case when
// these are equal, and CompareNoCase orders them as these compare.
std::u16string UpperCased(std::u16string_view text);

// Marks a lone surrogate in what NextCodePoint returns.
inline constexpr char32_t kLoneSurrogate = 0xFFFFFFFF;

// The code point of text at i, pairing surrogates; moves i past it.
char32_t NextCodePoint(std::u16string_view text, std::size_t& i);

// UTF-8 <-> UTF-16 for the set-up interface (independent of code pages).
// Invalid input becomes U+FFFD.
std::u16string FromUtf8(std::string_view text);
std::string ToUtf8(std::u16string_view text);

}  // namespace ps::sim

/*
 * Finds control characters in UTF-8 text and rewrites them as visible escapes. Both public
 * functions walk the text in the same way: SequenceLength measures the sequence at the current
 * byte, IsC0OrDelete and IsC1 judge it, and the walk moves on by that length. A length of 0 marks
 * a byte outside UTF-8, which is stepped over singly so that the walk cannot stall.
 */
#include "control_characters.h"

#include <cstdio>

namespace pstool {
namespace {

// The length of the UTF-8 sequence at text[i], or 0 when none starts there.
std::size_t SequenceLength(std::string_view text, std::size_t i) {
  const auto c = static_cast<unsigned char>(text[i]);
  std::size_t length = 0;
  if (c < 0x80)
    length = 1;
  else if (c >= 0xC2 && c <= 0xDF)
    length = 2;
  else if (c >= 0xE0 && c <= 0xEF)
    length = 3;
  else if (c >= 0xF0 && c <= 0xF4)
    length = 4;
  else
    return 0;
  // A sequence cut off by the end of the text counts as none, which also keeps the loop below
  // within bounds.
  if (i + length > text.size()) return 0;
  for (std::size_t k = 1; k < length; ++k) {
    if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return 0;
  }
  return length;
}

bool IsC0OrDelete(unsigned char c) { return c < 0x20 || c == 0x7F; }

// U+0080..U+009F are C2 80..C2 9F.
bool IsC1(std::string_view text, std::size_t i, std::size_t length) {
  return length == 2 && static_cast<unsigned char>(text[i]) == 0xC2 &&
         static_cast<unsigned char>(text[i + 1]) <= 0x9F;
}

std::string Hex(const char* format, unsigned value) {
  char out[8];
  std::snprintf(out, sizeof out, format, value);
  return out;
}

}  // namespace

bool HasControlCharacter(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t length = SequenceLength(text, i);
    // A stray byte is no control character here, even 0x85 on its own; Escaped still shows it as
    // \x85.
    if (length == 0) {
      ++i;
      continue;
    }
    if (IsC0OrDelete(static_cast<unsigned char>(text[i])) || IsC1(text, i, length)) return true;
    i += length;
  }
  return false;
}

std::string Escaped(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const auto c = static_cast<unsigned char>(text[i]);
    const std::size_t length = SequenceLength(text, i);
    if (length == 0) {
      out += Hex("\\x%02X", c);
      ++i;
    } else if (IsC0OrDelete(c)) {
      out += c == '\n' ? "\\n" : c == '\r' ? "\\r" : c == '\t' ? "\\t" : Hex("\\x%02X", c);
      ++i;
    } else if (IsC1(text, i, length)) {
      out += Hex("\\u%04X", static_cast<unsigned char>(text[i + 1]));
      i += length;
    } else {
      out.append(text.substr(i, length));
      i += length;
    }
  }
  return out;
}

}  // namespace pstool

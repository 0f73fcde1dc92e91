// Control characters in the texts the tool takes and shows: a name may hold
// none, and text shown to people has them escaped, so that no value breaks a
// listing's lines or drives the terminal.
#pragma once

#include <string>
#include <string_view>

namespace pstool {

// True when text holds a C0 control character, DEL or a C1 control
// character (U+0000..U+001F, U+007F..U+009F).
bool HasControlCharacter(std::string_view text);

// text with each control character written as \n, \r, \t, \xHH (C0, DEL)
// or \u00HH (C1), and each byte that is not part of UTF-8 as \xHH. Other
// characters, the backslash among them, stay as they are.
std::string Escaped(std::string_view text);

}  // namespace pstool

// The library's text conversions: ANSI to UTF-16 on the way in, UTF-16 to
// OEM on the way out, and UTF-16 to ANSI for text the library itself puts
// into a DEVMODE. All convert the terminator too and never write a partial
// result: when the text does not fit the destination is untouched.
#pragma once

#include "platform/types.h"

namespace ps {

// capacity in UTF-16 units. A null text converts to nothing (false).
bool NarrowToWide(const char* text, platform::WChar* buffer, int capacity);
// capacity in bytes. A null text converts to nothing (false).
bool WideToNarrow(const platform::WChar* text, char* buffer, int capacity);
// Texts laid end to end, each with its terminator, `units` units in all,
// converted to OEM in one call: buffer gets them end to end, each
// terminated. The bytes written, or 0 (buffer's content undefined) when they
// do not fit `capacity` bytes or cannot be converted.
int WideToNarrowJoined(const platform::WChar* texts, int units, char* buffer, int capacity);
// capacity in bytes. False, buffer untouched, also when the ANSI code page
// has no byte of its own for a character (no default character, no best
// fit: the text must read back as it was).
bool WideToAnsiExactly(const platform::WChar* text, char* buffer, int capacity);

}  // namespace ps

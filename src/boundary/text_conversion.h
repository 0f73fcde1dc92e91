// The library's two text conversions: ANSI to UTF-16 on the way in, UTF-16 to
// OEM on the way out. Both convert the terminator too and never write a
// partial result: when the text does not fit the destination is untouched.
#pragma once

#include "platform/types.h"

namespace ps {

// capacity in UTF-16 units. A null text converts to nothing (false).
bool NarrowToWide(const char* text, platform::WChar* buffer, int capacity);
// capacity in bytes. A null text converts to nothing (false).
bool WideToNarrow(const platform::WChar* text, char* buffer, int capacity);

}  // namespace ps

// The C interface's text: UTF-8 at the boundary, converted to what each store
// holds (UTF-16 for the private record and the paper catalogue, the ANSI code
// page for the narrow calls) and back. Each returns a PS_ status.
#pragma once

#include <cstddef>
#include <string>

#include "platform/types.h"

namespace ps::capi {

// PS_E_INVALID_ARGUMENT for null text or bytes that are not UTF-8.
int Utf8ToWide(const char* utf8, std::u16string* wide);
int WideToUtf8(const platform::WChar* wide, std::string* utf8);
// PS_E_NOT_REPRESENTABLE when a character has no place in the ANSI code
// page: the text must come back from it unchanged.
int Utf8ToAnsi(const char* utf8, std::string* ansi);
int AnsiToUtf8(const char* ansi, std::string* utf8);

// The size-query convention: *needed gets text's size with its terminator;
// a buffer too small is left untouched (PS_E_BUFFER_TOO_SMALL).
int CopyOut(const std::string& text, char* buffer, std::size_t size, std::size_t* needed);

}  // namespace ps::capi

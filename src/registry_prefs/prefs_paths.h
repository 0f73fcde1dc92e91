// The key paths of the registry-kept preferences, below HKEY_CURRENT_USER.
// Every path is built from the printer name and must stay inside that
// printer's own branch, Software\<printer>: a name that is null, empty or
// holds a backslash once in UTF-16 (the form the registry compares) is
// refused, and so is a path that does not fit its buffer.
#pragma once

#include <cstddef>

#include "platform/types.h"

namespace ps::prefs {

inline constexpr std::size_t kBranchPathCapacity = 256;  // bytes narrow, units wide

// "Software\<printer>\<leaf>", narrow. False when the name is refused or the
// path does not fit; path is then left as it was.
bool NarrowBranchPath(const char* printer, const char* leaf, char (&path)[kBranchPathCapacity]);

// "Software\<printer>\" with its trailing backslash, wide, from the name
// converted into kBranchPathCapacity units. False when the name is refused, cannot
// be converted or the path does not fit; path is then left as it was.
bool WideBranchPath(const char* printer, platform::WChar (&path)[kBranchPathCapacity]);

}  // namespace ps::prefs

/*
 * Builds the registry paths of one printer's branch. Both builders first pass the name through the
 * same check in UTF-16, then assemble the path in a local buffer and copy it out only once it is
 * whole, so a refusal leaves the caller's buffer untouched.
 */
#include "registry_prefs/prefs_paths.h"

#include <cstdio>

#include "boundary/text_conversion.h"

namespace ps::prefs {
namespace {

using platform::WChar;

constexpr WChar kWideSoftware[] = u"Software\\";

// The name in UTF-16, if it may name a branch of its own.
bool WideOwnBranchName(const char* printer, WChar (&wide)[kBranchPathCapacity]) {
  if (printer == nullptr || printer[0] == '\0') return false;
  if (!NarrowToWide(printer, wide, static_cast<int>(kBranchPathCapacity))) return false;
  // Checked per UTF-16 unit because in a double-byte code page the byte 0x5C can be the second
  // half of a character.
  for (const WChar* p = wide; *p != 0; ++p) {
    if (*p == u'\\') return false;
  }
  return true;
}

}  // namespace

bool NarrowBranchPath(const char* printer, const char* leaf, char (&path)[kBranchPathCapacity]) {
  WChar wide[kBranchPathCapacity];
  if (!WideOwnBranchName(printer, wide)) return false;
  char formatted[kBranchPathCapacity];
  const int length = std::snprintf(formatted, sizeof formatted, "Software\\%s\\%s", printer, leaf);
  // snprintf returns the untruncated length, so 256 already means the terminator did not fit.
  if (length < 0 || static_cast<std::size_t>(length) >= sizeof formatted) return false;
  for (std::size_t i = 0; i <= static_cast<std::size_t>(length); ++i) path[i] = formatted[i];
  return true;
}

bool WideBranchPath(const char* printer, WChar (&path)[kBranchPathCapacity]) {
  WChar wide[kBranchPathCapacity];
  if (!WideOwnBranchName(printer, wide)) return false;
  WChar formatted[kBranchPathCapacity];
  std::size_t n = 0;
  auto append = [&](const WChar* text) {
    for (; *text != 0; ++text) {
      // Stops at 255 units, which leaves 245 for the name after the 9 of the prefix and the final
      // backslash.
      if (n + 1 >= kBranchPathCapacity) return false;  // keep room for the terminator
      formatted[n++] = *text;
    }
    return true;
  };
  if (!append(kWideSoftware) || !append(wide) || !append(u"\\")) return false;
  formatted[n] = 0;
  for (std::size_t i = 0; i <= n; ++i) path[i] = formatted[i];
  return true;
}

}  // namespace ps::prefs

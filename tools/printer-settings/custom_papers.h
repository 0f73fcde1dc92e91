// Custom papers as commands and profiles give them: sizes in units of
// choice, names checked before anything is stored, and adding one with a
// check of what the machine then keeps.
#pragma once

#include <string>
#include <string_view>

#include "apply_and_report.h"
#include "host.h"
#include "session.h"

namespace pstool {

// One side of a paper as the library takes it: tenths of a millimetre, or
// inches, which the library converts itself.
struct PaperDimension {
  double value = 0;        // as the library takes it with units
  int units = 2;           // 2: tenths of a millimetre; 1: inches
  long long expected = 0;  // tenths of a millimetre stored
};

// A size in cm, mm, in or tenths (of a millimetre), given as text on the
// command line; Failure(kExitUsage), naming what, the text and the rule it
// breaks, when it is no number or no size a paper can have.
PaperDimension ReadPaperDimension(std::string_view text, const std::string& units,
                                  const char* what);
// The same for a size read otherwise; given is the size as written, for
// messages.
PaperDimension ToPaperDimension(double size, std::string_view given, const std::string& units,
                                const char* what);

// What a custom paper's name may be, for help and messages.
inline constexpr const char* kPaperNameAccepted =
    "1 to 31 UTF-16 units (an emoji is two) without a backslash or control characters";

// Failure(kExitUsage) unless name can be a custom paper's.
void CheckPaperName(const std::string& name);

// Adds or updates a custom paper and checks what the catalogue then lists;
// the outcome's stored number is the paper's id.
Outcome AddPaper(Session& session, const std::string& name, const PaperDimension& w,
                 const PaperDimension& h);

}  // namespace pstool

/*
 * Turns a size and a name given by a user into a custom paper and confirms what the printer kept.
 * ReadPaperDimension parses text and hands the number to ToPaperDimension, which yields both the
 * value for the library and the tenths of a millimetre expected back. AddPaper passes the first on
 * and compares the catalogue with the second. A name has to pass CheckPaperName before AddPaper
 * gets it, as AddPaper relies on its conversion to the library's encoding.
 */
#include "custom_papers.h"

#include <charconv>
#include <cmath>

#include "control_characters.h"
#include "exit_status.h"
#include "messages.h"
#include "papers.h"
#include "printer_settings.h"
#include "values.h"

namespace pstool {

namespace {

constexpr const char* kSizesAccepted = "accepted: 0.1 mm to 3276.7 mm (32767 tenths)";

[[noreturn]] void RefuseSize(const char* what, std::string_view given, const std::string& why) {
  throw Failure(kExitUsage, std::string(what) + ": " + Excerpt(given) + " " + why);
}

}  // namespace

PaperDimension ReadPaperDimension(std::string_view text, const std::string& units,
                                  const char* what) {
  std::string_view digits = text;
  // std::from_chars takes a minus sign but no plus, so one leading plus is dropped by hand;
  // messages still quote the text as given.
  if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
  double size = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), size);
  if (error == std::errc::result_out_of_range) {
    RefuseSize(what, text, std::string("is out of range; ") + kSizesAccepted);
  }
  // Parsing must use up the whole text: 21x stops at the x and is refused.
  if (error != std::errc() || end != digits.data() + digits.size() || digits.empty()) {
    RefuseSize(what, text, "is not a number");
  }
  return ToPaperDimension(size, text, units, what);
}

PaperDimension ToPaperDimension(double size, std::string_view given, const std::string& units,
                                const char* what) {
  // std::from_chars also reads inf and nan, so they have to be caught before the arithmetic below.
  if (!std::isfinite(size)) RefuseSize(what, given, "is not a finite number");
  if (size <= 0) RefuseSize(what, given, "is not greater than 0");
  PaperDimension t;
  if (units == "cm") {
    t.value = std::round(size * 100.0);
  } else if (units == "mm") {
    t.value = std::round(size * 10.0);
  } else if (units == "tenths") {
    t.value = std::round(size);
  } else if (units == "in") {
    // The library converts inches itself, rounding to tenths of a millimetre.
    t.value = size;
    t.units = 1;
  } else {
    throw Failure(kExitUsage,
                  "units: " + Quoted(units) + " is not accepted; accepted: cm, mm, in, tenths");
  }
  // 8.5 in gives 2159.0 + 0.5, cut to 2159 tenths; 21 cm was already rounded to 2100 above.
  t.expected =
      t.units == 1 ? static_cast<long long>(size * 254.0 + 0.5) : static_cast<long long>(t.value);
  // The range is tested after rounding, so 0.04 mm, which is 0.4 tenths and rounds to 0, is
  // refused although it is greater than 0.
  if (t.expected < 1 || t.expected > 32767) {
    RefuseSize(what, given, "(" + units + ") is out of range; " + kSizesAccepted);
  }
  return t;
}

void CheckPaperName(const std::string& name) {
  const long long units = Utf16Units(name);
  // A control character would break the listings the name appears in.
  if (name.empty() || units < 0 || units > 31 || name.find('\\') != std::string::npos ||
      HasControlCharacter(name)) {
    throw Failure(kExitUsage, "paper name " + Excerpt(name) +
                                  " is not accepted; accepted: " + kPaperNameAccepted);
  }
  if (IsBuiltInPaperName(name)) {
    throw Failure(kExitUsage, "paper name " + Excerpt(name) + " is a built-in paper's");
  }
  // The catalogue lists the custom-size paper under this name.
  if (SamePaperName(name, kCustomSizeName)) {
    throw Failure(kExitUsage, "paper name " + Excerpt(name) + " is the custom-size paper's");
  }
  // Papers are chosen by id or by name: a name of digits, or one written as a
  // paper is shown ("300 (Label)"), would read as an id.
  if (ReadShownPaper(name)) {
    throw Failure(kExitUsage, "paper name " + Excerpt(name) +
                                  " is not accepted: it would read as a paper id, as in "
                                  "'300 (Label)'");
  }
  // One leading sign is skipped, so +12 is refused like 12; a sign with nothing after it passes
  // this test.
  const std::size_t sign = name[0] == '+' || name[0] == '-' ? 1 : 0;
  if (name.size() > sign && name.find_first_not_of("0123456789", sign) == std::string::npos) {
    throw Failure(kExitUsage,
                  "paper name " + Excerpt(name) +
                      " is not accepted: a name of digits alone would read as a paper id");
  }
  if (!host::ToLibrary(name)) {
    throw Failure(kExitUsage,
                  "paper name " + Excerpt(name) + " cannot be written in the printer's code page");
  }
}

Outcome AddPaper(Session& session, const std::string& name, const PaperDimension& w,
                 const PaperDimension& h) {
  Outcome o{nullptr, {}, {}, true, false, {}, {}};
  const std::string library = *host::ToLibrary(name);
  const int id = session.printer().AddCustomPaper(library.c_str(), w.value, h.value, w.units);
  // Has to come before papers(), or the lookup could see the list from before the addition.
  session.ForgetPapers();
  const Paper* p = FindCustomPaper(session.papers(), name);
  // The order matters: the size can be compared only once the id is known to be good and p is not
  // null.
  if (id < 0) {
    o.ok = false;
    o.reason = "the library refused it";
  } else if (p == nullptr || p->id != id) {
    o.ok = false;
    o.reason = "it is not in the catalogue";
  } else if (p->width != w.expected || p->height != h.expected) {
    o.ok = false;
    o.reason = "the machine keeps another size";
  }
  o.stored.number = id;
  return o;
}

}  // namespace pstool

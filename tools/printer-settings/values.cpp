/*
 * Converts setting values between text, JSON and the Value struct, steered by the kind in each
 * settings-table row. ParseJson checks the JSON type and then hands over to the same parsers the
 * command line uses, so both inputs obey the same limits. A rejected value goes through Refuse,
 * which throws with the list of accepted values that Accepted also supplies for help. Display and
 * ToJson go the other way, masking secrets unless told otherwise. Expected and Same serve a check
 * after writing: the first predicts what reading back gives, the second compares two values by the
 * field that matters for the kind.
 */
#include "values.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

#include "control_characters.h"
#include "exit_status.h"
#include "host.h"
#include "messages.h"

namespace pstool {
namespace {

// Folds ASCII letters only, independent of locale, so the bytes of UTF-8 characters pass
// unchanged. Underscores become hyphens: "Custom_Size" matches "custom-size".
std::string Lowered(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c == '_') c = '-';
  }
  return out;
}

// The whole text must be a number: "12x", an empty text and a value too big for long long all give
// nullopt. A leading plus is dropped first because from_chars does not take one.
std::optional<long long> Integer(std::string_view text) {
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  long long n = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), n);
  if (error != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
  return n;
}

// Callers rely on this not returning: they dereference optionals and pointers right after the
// check that calls it, and switch cases end with it. Papers may be null, which leaves the
// catalogue out of the message; an empty reason falls back to quoting the given text.
[[noreturn]] void Refuse(const Setting& s, std::string_view given, const std::vector<Paper>* papers,
                         const std::string& why = {}) {
  std::string message = std::string(s.name) + ": ";
  message += why.empty() ? Excerpt(given) + " is not accepted" : why;
  message += "; accepted: " + Accepted(s, papers);
  throw Failure(kExitUsage, message);
}

// The getters of the record's texts hand them back in a buffer of this many
// bytes, terminator included, in the printer's code page: a longer text
// would be stored but could not be read back.
constexpr std::size_t kReadBackBytes = 260;

// The limit that binds a text, in one unit: its field's own, or, for a
// field of as many UTF-16 units as the read-back buffer has bytes, the
// buffer's, since a UTF-16 unit takes at least one byte in any code page.
struct TextLimit {
  std::size_t most;
  Capacity in;
};

// One place of the capacity is kept for the terminator. A field of 64 units gives 63 units, while
// one of 260 units or more gives 259 bytes.
TextLimit LimitOf(const Setting& s) {
  if (s.capacityIn == Capacity::Units && s.capacity >= kReadBackBytes) {
    return {kReadBackBytes - 1, Capacity::Bytes};
  }
  return {s.capacity - 1, s.capacityIn};
}

// Whether a text within its field's units can take more bytes than are read
// back, in the printer's code page (only in a code page of up to three bytes
// a unit, such as UTF-8).
bool ReadBackAlsoBinds(const Setting& s) {
  // With three bytes a unit, a field of 128 units may take 127 * 3 = 381 bytes, more than 259, so
  // both limits apply; one of 64 units takes at most 189 and needs no second limit.
  return s.capacityIn == Capacity::Units && s.capacity < kReadBackBytes &&
         (s.capacity - 1) * host::MostBytesPerUnit() > kReadBackBytes - 1;
}

std::string Amount(std::size_t n, Capacity in) {
  return std::to_string(n) +
         (in == Capacity::Bytes ? " bytes in the printer's code page" : " UTF-16 units");
}

Value ParseText(const Setting& s, std::string_view text) {
  // Checked first, since a NUL would end the text early wherever it is handled as a C string.
  if (text.find('\0') != std::string_view::npos) Refuse(s, text, nullptr, "a text cannot hold NUL");
  const std::string utf8(text);
  const auto library = host::ToLibrary(utf8);
  if (!library) Refuse(s, text, nullptr, "the text cannot be written in the printer's code page");
  const long long units = Utf16Units(utf8);
  if (units < 0) Refuse(s, text, nullptr, "the text is not valid UTF-8");
  const std::size_t bytes = library->size();
  const TextLimit limit = LimitOf(s);
  // Length is measured in the unit of the limit, so the number in the message can be compared with
  // the one Accepted prints.
  const std::size_t used = limit.in == Capacity::Bytes ? bytes : static_cast<std::size_t>(units);
  if (used > limit.most) {
    Refuse(s, text, nullptr, "the text is too long (" + Amount(used, limit.in) + ")");
  }
  // Matters for fields shorter than 260 units, where the check above counted units: 100 characters
  // of three bytes each fit a field of 128 units but make 300 bytes.
  if (s.capacityIn == Capacity::Units && bytes > kReadBackBytes - 1) {
    Refuse(s, text, nullptr,
           "the text is too long to be read back (" + Amount(bytes, Capacity::Bytes) + ")");
  }
  return Value{0, utf8};
}

Value ParseNumber(const Setting& s, std::string_view text, long long n) {
  // Both bounds are inclusive. Enumerations come through here too, so a number without a name is
  // accepted when it lies in the range.
  if (n < s.min || n > s.max) {
    Refuse(s, text, nullptr, std::to_string(n) + " is out of range");
  }
  return Value{n, {}};
}

// Tries the forms from the most specific to the least: id with name, bare id, the custom-size
// words, then a name. The order decides ambiguous input: a text made up of digits is taken as an
// id, not looked up as a name.
Value ParsePaper(const Setting& s, std::string_view text, const std::vector<Paper>& papers) {
  // As `get page-size` shows it; the name must still be the id's.
  if (const auto shown = ReadShownPaper(text)) {
    const Paper* p = FindPaper(papers, shown->id);
    if (p == nullptr) {
      Refuse(s, text, &papers, "no paper has the id " + std::to_string(shown->id));
    }
    // The name may be given plainly or in the escaped form that Display prints. An id whose paper
    // now has another name is refused rather than guessed at, as ids of custom papers may change.
    if (!SamePaperName(p->name, shown->name) && Escaped(p->name) != shown->name) {
      Refuse(
          s, text, &papers,
          "paper " + std::to_string(p->id) + " is '" + p->name + "', not " + Excerpt(shown->name));
    }
    return Value{p->id, p->origin == Paper::Origin::Custom ? p->name : std::string()};
  }
  if (const auto n = Integer(text)) {
    if (FindPaper(papers, *n) == nullptr) {
      Refuse(s, text, &papers, "no paper has the id " + std::to_string(*n));
    }
    // A bare id leaves the text empty, whatever the paper's origin.
    return Value{*n, {}};
  }
  const std::string lowered = Lowered(text);
  if (lowered == "custom-size" || lowered == "custom") {
    // The id is a fixed constant, but it is accepted only while the catalogue lists it.
    if (FindPaper(papers, kCustomSizeId) == nullptr) {
      Refuse(s, text, &papers,
             "the printer has no custom-size paper until a custom paper is added");
    }
    return Value{kCustomSizeId, {}};
  }
  const Paper* p = FindPaper(papers, text);
  if (p == nullptr) Refuse(s, text, &papers, "no paper is named " + Excerpt(text));
  // Built-in papers are chosen by id, custom ones by name.
  return Value{p->id, p->origin == Paper::Origin::Custom ? p->name : std::string()};
}

}  // namespace

long long Utf16Units(std::string_view utf8) {
  long long units = 0;
  for (std::size_t i = 0; i < utf8.size();) {
    const auto c = static_cast<unsigned char>(utf8[i]);
    std::size_t length = 0;
    // The lead byte gives the sequence length. C0 and C1 are refused because they could only start
    // overlong forms, and a stray continuation byte ends in the last branch.
    if (c < 0x80)
      length = 1;
    else if ((c & 0xE0) == 0xC0 && c >= 0xC2)
      length = 2;
    else if ((c & 0xF0) == 0xE0)
      length = 3;
    else if ((c & 0xF8) == 0xF0 && c <= 0xF4)
      length = 4;
    else
      return -1;
    // Must come before the loop below, which would otherwise read past the end of a sequence cut
    // short.
    if (i + length > utf8.size()) return -1;
    for (std::size_t k = 1; k < length; ++k) {
      if ((static_cast<unsigned char>(utf8[i + k]) & 0xC0) != 0x80) return -1;
    }
    // A four-byte character lies beyond U+FFFF and takes a surrogate pair: "a" followed by an
    // emoji is five bytes and three units.
    units += length == 4 ? 2 : 1;
    i += length;
  }
  return units;
}

Value ParseValue(const Setting& s, std::string_view text, const std::vector<Paper>& papers) {
  switch (s.kind) {
    case Kind::Text:
      return ParseText(s, text);
    case Kind::Paper:
      return ParsePaper(s, text, papers);
    case Kind::Flag: {
      const std::string t = Lowered(text);
      if (t == "true" || t == "yes" || t == "on" || t == "1") return Value{1, {}};
      if (t == "false" || t == "no" || t == "off" || t == "0") return Value{0, {}};
      Refuse(s, text, nullptr);
    }
    case Kind::Enum: {
      const std::string t = Lowered(text);
      // Names are compared with the lowered text, so a table name has to be in lower case with
      // hyphens to be found. Names go before numbers.
      for (const Named& n : s.names) {
        if (t == n.name) return Value{n.value, {}};
      }
      if (const auto n = Integer(text)) return ParseNumber(s, text, *n);
      Refuse(s, text, nullptr);
    }
    case Kind::Integer: {
      const auto n = Integer(text);
      if (!n) Refuse(s, text, nullptr, Excerpt(text) + " is not a whole number");
      return ParseNumber(s, text, *n);
    }
  }
  throw Failure(kExitInternal, "unknown kind of setting");
}

Value ParseJson(const Setting& s, const nlohmann::json& json, const std::vector<Paper>& papers) {
  switch (s.kind) {
    case Kind::Text:
      if (!json.is_string()) Refuse(s, json.dump(), nullptr, "a text is needed");
      return ParseText(s, json.get<std::string>());
    case Kind::Flag:
      // What the command line takes, as JSON: true/false, 1/0 and the words.
      if (json.is_boolean()) return Value{json.get<bool>() ? 1 : 0, {}};
      // Dumping an integer gives its decimal digits, so 1 and 0 pass as they do on the command
      // line and 2 is refused there.
      if (json.is_number_integer()) return ParseValue(s, json.dump(), papers);
      if (json.is_string()) return ParseValue(s, json.get<std::string>(), papers);
      Refuse(s, json.dump(), nullptr);
    case Kind::Integer:
      // A JSON number with a fraction part, even 3.0, is not an integer to the library and is
      // refused, as is a number in quotes.
      if (!json.is_number_integer()) Refuse(s, json.dump(), nullptr, "a whole number is needed");
      return ParseValue(s, json.dump(), papers);
    case Kind::Enum:
    case Kind::Paper:
      if (json.is_string()) return ParseValue(s, json.get<std::string>(), papers);
      if (json.is_number_integer()) return ParseValue(s, json.dump(), papers);
      Refuse(s, json.dump(), s.kind == Kind::Paper ? &papers : nullptr,
             "a name or a whole number is needed");
  }
  throw Failure(kExitInternal, "unknown kind of setting");
}

std::string Accepted(const Setting& s, const std::vector<Paper>* papers) {
  switch (s.kind) {
    case Kind::Text: {
      // Taken from the same function ParseText checks against, so the stated limit and the
      // enforced one cannot drift apart.
      const TextLimit limit = LimitOf(s);
      std::string text = "a text of at most " + Amount(limit.most, limit.in);
      if (limit.in == Capacity::Units) text += " (an emoji is two)";
      if (ReadBackAlsoBinds(s)) text += " and " + Amount(kReadBackBytes - 1, Capacity::Bytes);
      return text + (s.secret ? ", or - to read it from standard input" : "");
    }
    case Kind::Flag:
      return "true or false (yes/no, on/off, 1/0)";
    case Kind::Integer: {
      std::string text =
          "a whole number from " + std::to_string(s.min) + " to " + std::to_string(s.max);
      if (s.clamps) {
        text += " (stored within " + std::to_string(s.clampMin) + ".." +
                std::to_string(s.clampMax) + ")";
      }
      return text;
    }
    case Kind::Enum: {
      std::string text;
      for (const Named& n : s.names) text += std::string(text.empty() ? "" : ", ") + n.name;
      return text + ", or a number from " + std::to_string(s.min) + " to " + std::to_string(s.max);
    }
    case Kind::Paper: {
      std::string text = "a paper id or name";
      if (papers != nullptr && !papers->empty()) {
        text += ":";
        for (const Paper& p : *papers) {
          text += " " + std::to_string(p.id) + " (" + Escaped(p.name) + ")";
          // Comparing addresses finds the last element, which gets no comma.
          if (&p != &papers->back()) text += ",";
        }
      }
      return text;
    }
  }
  return {};
}

// The mask has a fixed length, so it does not reveal the secret's; an empty secret stays empty,
// which shows that none is set.
std::string Mask(const std::string& secret) { return secret.empty() ? "" : "********"; }

std::string Display(const Setting& s, const Value& v, bool showSecrets,
                    const std::vector<Paper>& papers, Shown shown) {
  const auto text = [&](const std::string& t) { return shown == Shown::Raw ? t : Escaped(t); };
  switch (s.kind) {
    case Kind::Text:
      // Masking comes before the choice of form: asking for the raw text does not reveal a secret.
      return s.secret && !showSecrets ? Mask(v.text) : text(v.text);
    case Kind::Flag:
      return v.number != 0 ? "true" : "false";
    case Kind::Integer:
      return std::to_string(v.number);
    case Kind::Enum: {
      const char* name = NameOf(s, v.number);
      // A value the table has no name for is shown as its number, which ParseValue takes back if
      // it is within range.
      return name != nullptr ? name : std::to_string(v.number);
    }
    case Kind::Paper: {
      const Paper* p = FindPaper(papers, v.number);
      return std::to_string(v.number) +
             (p != nullptr ? " (" + text(p->name) + ")" : " (not in the catalogue)");
    }
  }
  return {};
}

nlohmann::ordered_json ToJson(const Setting& s, const Value& v, bool showSecrets,
                              const std::vector<Paper>& papers) {
  switch (s.kind) {
    case Kind::Text:
      return s.secret && !showSecrets ? Mask(v.text) : v.text;
    case Kind::Flag:
      return v.number != 0;
    case Kind::Integer:
      return v.number;
    // One JSON type per setting whatever its value: an enumeration is a
    // string, its value's name or, for a number without one, the number in
    // decimal; a paper is a string, its name ("custom-size" for the
    // custom-size paper), or its id in decimal when the catalogue lacks it.
    // Import takes these and the numbers profiles held before.
    case Kind::Enum: {
      const char* name = NameOf(s, v.number);
      if (name != nullptr) return name;
      return std::to_string(v.number);
    }
    case Kind::Paper: {
      // Tested before the catalogue lookup, so the output is the fixed word ParsePaper understands
      // and not whatever name the catalogue gives that paper.
      if (v.number == kCustomSizeId) return "custom-size";
      const Paper* p = FindPaper(papers, v.number);
      if (p != nullptr) return p->name;
      return std::to_string(v.number);
    }
  }
  return nullptr;
}

Value Expected(const Setting& s, const Value& v) {
  Value out = v;
  if (s.kind == Kind::Integer && s.clamps) {
    // With bounds 1 and 9, a value of 12 is expected back as 9; without this, a comparison would
    // report a difference the library itself made.
    out.number = std::clamp(v.number, s.clampMin, s.clampMax);
  }
  if (s.kind == Kind::Text) {
    out.text = host::RoundTrip(v.text, s.capacityIn == Capacity::Bytes ? host::GetterCodePage::Ansi
                                                                       : host::GetterCodePage::Oem);
  }
  // The name only helps to choose a custom paper; Same compares papers by number.
  if (s.kind == Kind::Paper) out.text.clear();
  return out;
}

bool Same(const Setting& s, const Value& a, const Value& b) {
  if (s.kind == Kind::Text) return a.text == b.text;
  return a.number == b.number;
}

}  // namespace pstool

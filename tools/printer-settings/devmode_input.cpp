/*
 * Recognises the form of an input and reduces it to bytes. ParseDevModeInput first tries
 * AsRegistryExport, which settles the encoding and yields UTF-8 text or, for an ANSI export, text
 * whose names still need converting. LogicalLines then joins continued lines, ExportedValues
 * collects values in a ValueList, PickValue settles on one binary value and ValueBytes decodes it.
 * Without a registry header, printable ASCII goes to HexBytes and the rest is taken as raw bytes.
 * Unusable input ends in Refuse, which throws a Failure naming the source.
 */
#include "devmode_input.h"

#include <algorithm>
#include <cstddef>
#include <unordered_map>

#include "exit_status.h"

namespace pstool {
namespace {

constexpr std::string_view kEditorHeader = "Windows Registry Editor Version 5.00";
constexpr std::string_view kAnsiHeader = "REGEDIT4";
constexpr std::size_t kListedValues = 5;

std::string Where(const DevModeInputOptions& options) {
  return options.file == "-" ? std::string("standard input") : options.file;
}

[[noreturn]] void Refuse(const DevModeInputOptions& options, const std::string& what) {
  throw Failure(kExitUsage, Where(options) + ": " + what);
}

std::string Quote(std::string_view text) { return "'" + std::string(text) + "'"; }

// Folds ASCII only and ignores the locale, so the bytes of a multi-byte UTF-8 character pass
// unchanged.
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Registry names match with ASCII letters in any case.
bool SameName(std::string_view a, std::string_view b) {
  // The sizes are compared first, as this form of std::equal would read past the end of a shorter
  // b.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                            [](char x, char y) { return Lower(x) == Lower(y); });
}

bool StartsWith(std::string_view text, std::string_view prefix, bool anyCase = false) {
  if (text.size() < prefix.size()) return false;
  return anyCase ? SameName(text.substr(0, prefix.size()), prefix)
                 : text.substr(0, prefix.size()) == prefix;
}

// Gives -1 for anything but a hex digit, so callers test for 0 or more before using the result.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
// Line ends and form feeds count here but not in IsBlank, so TrimBlanks removes spaces and tabs
// only.
bool IsSpace(char c) { return IsBlank(c) || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

// The range of c decides the length; the high bits go into the lead byte and six bits into each
// byte after it, so U+20AC becomes E2 82 AC. c must not be a surrogate: Utf16ToUtf8 replaces those
// beforehand.
void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// UTF-16LE to UTF-8; a surrogate without its partner becomes U+FFFD.
std::string Utf16ToUtf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size() / 2);
  // The low byte comes first, and i + 1 must lie within bytes.
  auto unit = [&](std::size_t i) {
    return static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                 (static_cast<unsigned char>(bytes[i + 1]) << 8));
  };
  // An odd last byte is left out here; AsRegistryExport refuses it once it has seen a header.
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
    const char16_t u = unit(i);
    // i + 3 is the last byte of the second unit, so a high surrogate at the very end is not paired
    // with bytes past the input.
    if (u >= 0xD800 && u <= 0xDBFF && i + 3 < bytes.size()) {
      const char16_t low = unit(i + 2);
      if (low >= 0xDC00 && low <= 0xDFFF) {
        // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = U+1F600.
        AppendUtf8(out, 0x10000 + ((static_cast<char32_t>(u) - 0xD800) << 10) + (low - 0xDC00));
        // Together with the loop's own step this passes both units of the pair.
        i += 2;
        continue;
      }
    }
    AppendUtf8(out, u >= 0xD800 && u <= 0xDFFF ? char32_t{0xFFFD} : char32_t{u});
  }
  return out;
}

// The header line of a registry export, followed by the end of its line.
bool HasHeader(std::string_view text, std::string_view header) {
  if (!StartsWith(text, header)) return false;
  const std::string_view rest = text.substr(header.size());
  const std::size_t end = rest.find_first_of("\r\n");
  // Blanks may follow the header but other text may not, so REGEDIT45 is no header. Without a line
  // end, the whole rest is tested.
  return TrimBlanks(rest.substr(0, end)).empty();
}

// A registry export's text in UTF-8, and whether its names are in the ANSI
// code page; nothing when the input is no registry export.
struct ExportText {
  std::string text;
  bool ansi = false;
};

std::optional<ExportText> AsRegistryExport(std::string_view input,
                                           const DevModeInputOptions& options) {
  const bool bom16 = StartsWith(input, "\xFF\xFE");
  // The registry editor always writes the mark; a file that lost it still
  // starts with the header's first letter and a zero byte.
  const bool bare16 = !bom16 && input.size() >= 2 && input[1] == '\0' &&
                      (input[0] == kEditorHeader[0] || input[0] == kAnsiHeader[0]);
  if (bom16 || bare16) {
    const std::string_view units = input.substr(bom16 ? 2 : 0);
    std::string text = Utf16ToUtf8(units);
    // Comes before the test for an odd length: raw bytes can also begin with W or R and a zero
    // byte, and without a header they must fall through to the other forms.
    if (!HasHeader(text, kEditorHeader) && !HasHeader(text, kAnsiHeader)) return std::nullopt;
    if (units.size() % 2 != 0)
      Refuse(options,
             "a UTF-16 registry export cannot end in half a character (an odd number "
             "of bytes)");
    return ExportText{std::move(text), false};
  }
  std::string_view text = input;
  const bool bom8 = StartsWith(text, "\xEF\xBB\xBF");
  if (bom8) text.remove_prefix(3);
  if (HasHeader(text, kEditorHeader)) return ExportText{std::string(text), false};
  // A UTF-8 mark settles the encoding, so names under this header are taken as ANSI only without
  // one.
  if (HasHeader(text, kAnsiHeader)) return ExportText{std::string(text), !bom8};
  return std::nullopt;
}

// ---- Registry export --------------------------------------------------------

struct ExportedValue {
  std::string key;
  std::string name;  // "@" for the key's default value
  std::size_t line = 0;
  bool binary = false;
  std::string data;  // a binary value's hex data, continuation lines joined
};

std::string FullName(const ExportedValue& v) { return v.key + "\\" + v.name; }

// Lines as the registry editor reads them: a line ending in a backslash
// goes on in the next one, whose leading blanks are dropped. Each logical
// line keeps the number of its first line.
struct LogicalLine {
  std::size_t number;
  std::string text;
};

std::vector<LogicalLine> LogicalLines(std::string_view text) {
  std::vector<LogicalLine> lines;
  std::size_t number = 0;
  bool continued = false;
  bool comment = false;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    ++number;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (continued) {
      while (!line.empty() && IsBlank(line.front())) line.remove_prefix(1);
      lines.back().text += line;
    } else {
      lines.push_back({number, std::string(line)});
      comment = StartsWith(TrimBlanks(line), ";");
    }
    // Trailing blanks go first, so a backslash followed by spaces still continues the line.
    std::string& joined = lines.back().text;
    while (!joined.empty() && IsBlank(joined.back())) joined.pop_back();
    // A comment does not continue, even with a backslash at its end, so the line after it is read
    // on its own.
    continued = !comment && !joined.empty() && joined.back() == '\\';
    if (continued) joined.pop_back();
  }
  return lines;
}

// A quoted value name with its escapes (\\ and \"); the rest of the line
// after the closing quote. Nothing when the quote is not closed.
std::optional<std::pair<std::string, std::string_view>> QuotedName(std::string_view line) {
  std::string name;
  // Starts past the opening quote, which the caller has already seen at line[0].
  for (std::size_t i = 1; i < line.size(); ++i) {
    // The second part is a view into line and is valid only as long as the text behind it.
    if (line[i] == '"') return std::make_pair(name, line.substr(i + 1));
    // Drops the backslash and keeps the character after it, so an escaped quote does not close the
    // name and a\\b becomes a\b.
    if (line[i] == '\\' && i + 1 < line.size()) ++i;
    name += line[i];
  }
  return std::nullopt;
}

// The values of an export in the order of their lines; a later line of the
// same value replaces or deletes the earlier one.
class ValueList {
 public:
  // The full name in lower case identifies a value: "a"=hex:01 and then "A"=hex:02 under one key
  // leaves only the second, at the later position.
  void Keep(ExportedValue v, bool deleted) {
    std::string folded = FullName(v);
    std::transform(folded.begin(), folded.end(), folded.begin(), Lower);
    const auto earlier = index_.find(folded);
    if (earlier != index_.end()) {
      // The old entry is only marked, since erasing it would shift the positions that index_
      // holds.
      kept_[earlier->second] = false;
      index_.erase(earlier);
    }
    if (deleted) return;
    index_.emplace(std::move(folded), values_.size());
    values_.push_back(std::move(v));
    kept_.push_back(true);
  }
  // Moves the values out, so the list is spent after this call.
  std::vector<ExportedValue> Take() {
    std::vector<ExportedValue> kept;
    for (std::size_t i = 0; i < values_.size(); ++i)
      if (kept_[i]) kept.push_back(std::move(values_[i]));
    return kept;
  }

 private:
  // Grows in step with kept_, which has one flag for each entry, dropped ones included.
  std::vector<ExportedValue> values_;
  std::vector<bool> kept_;
  // Maps a full name in lower case to its position in values_, for entries still kept.
  std::unordered_map<std::string, std::size_t> index_;
};

// Every value of the export under a key it does not delete. Lines that are
// neither keys, values nor comments are passed over, as the editor does.
std::vector<ExportedValue> ExportedValues(const ExportText& exported,
                                          const DevModeInputOptions& options) {
  // Converts key paths and value names from the ANSI code page when a converter was given;
  // otherwise they pass as they are.
  auto name = [&](std::string text) {
    return exported.ansi && options.ansiToUtf8 ? options.ansiToUtf8(text) : text;
  };
  ValueList values;
  std::string key;
  bool keyDeleted = true;  // no key yet
  for (const LogicalLine& l : LogicalLines(exported.text)) {
    const std::string_view line = TrimBlanks(l.text);
    if (line.empty() || line.front() == ';') continue;
    if (line.front() == '[') {
      // The last bracket closes the key, so the path may itself contain brackets.
      const std::size_t close = line.rfind(']');
      if (close == std::string_view::npos) continue;
      std::string_view path = line.substr(1, close - 1);
      // A path that begins with a minus deletes its key, so the lines up to the next key line are
      // passed over.
      keyDeleted = StartsWith(path, "-");
      key = name(std::string(path));
      continue;
    }
    if (keyDeleted || (line.front() != '"' && line.front() != '@')) continue;
    ExportedValue v;
    v.key = key;
    v.line = l.number;
    std::string_view rest;
    if (line.front() == '@') {
      v.name = "@";
      rest = line.substr(1);
    } else {
      auto quoted = QuotedName(line);
      if (!quoted) continue;
      v.name = name(quoted->first);
      rest = quoted->second;
    }
    rest = TrimBlanks(rest);
    if (!StartsWith(rest, "=")) continue;
    rest = TrimBlanks(rest.substr(1));
    // Handed to Keep as a deletion, so that it removes an earlier value of the same name.
    if (rest == "-") {
      values.Keep(std::move(v), true);
      continue;
    }
    // Values of other types are kept too, without data, so that PickValue can tell a value that is
    // not binary from one that is missing.
    for (std::string_view binary : {"hex:", "hex(3):"}) {
      if (StartsWith(rest, binary, true)) {
        v.binary = true;
        v.data = std::string(rest.substr(binary.size()));
      }
    }
    values.Keep(std::move(v), false);
  }
  return values.Take();
}

std::string Listed(const std::vector<const ExportedValue*>& values) {
  std::string list;
  for (std::size_t i = 0; i < values.size() && i < kListedValues; ++i) {
    // The count includes the value itself, so more than 1 means that the name occurs again and
    // needs its key to be told apart.
    const bool twice = std::count_if(values.begin(), values.end(), [&](const ExportedValue* v) {
                         return SameName(v->name, values[i]->name);
                       }) > 1;
    list += (i == 0 ? "" : ", ") + Quote(twice ? FullName(*values[i]) : values[i]->name);
  }
  // Seven values give five names and then "and 2 more".
  if (values.size() > kListedValues)
    list += " and " + std::to_string(values.size() - kListedValues) + " more";
  return list;
}

// Returns a reference into values, which must outlive its use. Without a wanted name the export
// must hold exactly one binary value; with one, exactly one binary value must match it.
const ExportedValue& PickValue(const std::vector<ExportedValue>& values,
                               const DevModeInputOptions& options) {
  std::vector<const ExportedValue*> binaries;
  for (const ExportedValue& v : values)
    if (v.binary) binaries.push_back(&v);
  if (!options.value) {
    if (binaries.size() == 1) return *binaries.front();
    if (binaries.empty())
      Refuse(options,
             "the registry export holds no binary value (a DEVMODE is exported as a "
             "hex: value)");
    Refuse(options, "the registry export holds " + std::to_string(binaries.size()) +
                        " binary values (" + Listed(binaries) + "); pick one with --value NAME");
  }
  const std::string& wanted = *options.value;
  std::vector<const ExportedValue*> named;
  for (const ExportedValue& v : values)
    if (SameName(v.name, wanted)) named.push_back(&v);
  // Plain names are tried first, as a value name may itself contain backslashes; only when none
  // matches is the text read as KEY\NAME.
  if (named.empty()) {
    for (const ExportedValue& v : values)
      if (SameName(FullName(v), wanted)) named.push_back(&v);
  }
  if (named.empty()) {
    Refuse(options, "the registry export has no value " + Quote(wanted) +
                        (binaries.empty() ? std::string(" and no binary value")
                                          : "; its binary values: " + Listed(binaries)));
  }
  // Other types drop out before the count, so a string value of the same name under another key
  // causes no ambiguity.
  std::vector<const ExportedValue*> namedBinaries;
  for (const ExportedValue* v : named)
    if (v->binary) namedBinaries.push_back(v);
  if (namedBinaries.empty())
    Refuse(options, "the value " + Quote(wanted) + " (line " + std::to_string(named.front()->line) +
                        ") is not binary data (a DEVMODE is exported as a hex: value)");
  if (namedBinaries.size() > 1)
    Refuse(options, "the registry export has the value " + Quote(wanted) +
                        " under several keys; name one as KEY\\NAME, e.g. " +
                        Quote(FullName(*namedBinaries.front())));
  return *namedBinaries.front();
}

// "01,04,dc,..." as the registry editor writes binary data; a comma may end
// the list.
std::vector<std::uint8_t> ValueBytes(const ExportedValue& v, const DevModeInputOptions& options) {
  // An empty hex value gives an empty result here, without a refusal.
  std::vector<std::uint8_t> bytes;
  std::string_view data = v.data;
  bytes.reserve(data.size() / 3 + 1);
  while (!data.empty()) {
    const std::size_t comma = data.find(',');
    const std::string_view token = TrimBlanks(data.substr(0, comma));
    const bool last = comma == std::string_view::npos;
    data = last ? std::string_view() : data.substr(comma + 1);
    // An empty item is accepted only at the end and after at least one byte: 01,04,, passes, while
    // 01,,04 and a lone comma are refused below.
    if (token.empty() && (last || TrimBlanks(data).empty()) && !bytes.empty()) break;
    const bool digits =
        !token.empty() && token.size() <= 2 &&
        std::all_of(token.begin(), token.end(), [](char c) { return HexDigit(c) >= 0; });
    if (!digits) {
      Refuse(options, "the value " + Quote(v.name) + " (line " + std::to_string(v.line) + ") has " +
                          Quote(token.substr(0, 8)) +
                          " where a hex byte belongs (bytes are written as 01,04,dc)");
    }
    int byte = 0;
    // One digit is enough, so 4 gives 4; dc gives 13 * 16 + 12 = 220.
    for (char c : token) byte = byte * 16 + HexDigit(c);
    bytes.push_back(static_cast<std::uint8_t>(byte));
  }
  return bytes;
}

// ---- Hex text ---------------------------------------------------------------

bool IsText(std::string_view input) {
  // A single byte outside printable ASCII and white space, such as 00, makes the input raw.
  return std::all_of(input.begin(), input.end(), [](char c) {
    const auto u = static_cast<unsigned char>(c);
    return (u >= 0x20 && u < 0x7F) || IsSpace(c);
  });
}

// Hex digits in pairs, between them any spaces, line ends and commas.
std::vector<std::uint8_t> HexBytes(std::string_view text, const DevModeInputOptions& options) {
  std::vector<std::uint8_t> bytes;
  bytes.reserve(text.size() / 2);
  std::size_t line = 1;
  std::size_t column = 0;
  std::size_t runStart = 0;  // column where the current run of digits began
  std::size_t runLine = 0;
  int pending = -1;  // the first digit of a byte
  // Pairs must be complete within a run of digits: 04dc and 04 dc are both two bytes, while 04d c
  // is refused with the column where 04d began.
  auto endRun = [&] {
    if (pending < 0) return;
    Refuse(options, "the hex digits at line " + std::to_string(runLine) + ", column " +
                        std::to_string(runStart) +
                        " are not whole bytes (an odd number of digits)");
  };
  bool inRun = false;
  for (char c : text) {
    ++column;
    const int digit = HexDigit(c);
    if (digit >= 0) {
      if (!inRun) {
        inRun = true;
        runStart = column;
        runLine = line;
      }
      if (pending < 0) {
        pending = digit;
      } else {
        bytes.push_back(static_cast<std::uint8_t>(pending * 16 + digit));
        pending = -1;
      }
      continue;
    }
    if (IsSpace(c) || c == ',') {
      endRun();
      inRun = false;
      // Only a line feed starts a new line; a carriage return before it just counts as a column.
      if (c == '\n') {
        ++line;
        column = 0;
      }
      continue;
    }
    Refuse(options, Quote(std::string(1, c)) + " at line " + std::to_string(line) + ", column " +
                        std::to_string(column) +
                        " is no hex digit (hex text holds hex digits, spaces and commas)");
  }
  // The text may end in a digit, with no separator after it to trigger this check in the loop.
  endRun();
  if (bytes.empty()) Refuse(options, "the hex text holds no hex digits");
  return bytes;
}

}  // namespace

DevModeInput ParseDevModeInput(std::string_view input, const DevModeInputOptions& options) {
  if (input.empty()) Refuse(options, "there are no bytes to read (the input is empty)");
  DevModeInput result;
  // Has to be tried first, since an export in plain ASCII would pass IsText and then be refused as
  // hex text.
  if (auto exported = AsRegistryExport(input, options)) {
    const std::vector<ExportedValue> values = ExportedValues(*exported, options);
    const ExportedValue& v = PickValue(values, options);
    result.bytes = ValueBytes(v, options);
    result.form = DevModeForm::RegistryExport;
    result.key = v.key;
    result.value = v.name;
    return result;
  }
  const bool text = IsText(input);
  // A wanted name has no meaning without named values, so it is refused rather than ignored.
  if (options.value) {
    Refuse(options, std::string("--value picks a value of a registry export, and this is ") +
                        (text ? "hex text" : "raw bytes"));
  }
  if (text) {
    result.bytes = HexBytes(input, options);
    result.form = DevModeForm::Hex;
    return result;
  }
  result.bytes.assign(input.begin(), input.end());
  result.form = DevModeForm::Raw;
  return result;
}

}  // namespace pstool

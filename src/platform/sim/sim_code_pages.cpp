/*
 * Converts text between code pages and UTF-16 through iconv, with the argument checks, return
 * counts and last-error codes of the Win32 calls. The two Win32-style methods resolve the pseudo
 * code pages, refuse bad arguments, copy all-ASCII text straight across where the page allows it,
 * and send the rest through DecodeCodePage or EncodeCodePage. Those build the whole result in a
 * string, which Deliver then fits to the caller's buffer. Descriptors are cached per thread and
 * reset each time they are fetched, so no conversion sees state left by another.
 */
#include "platform/sim/sim_code_pages.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "platform/le_bytes.h"
#include "platform/sim/best_fit.h"
#include "platform/sim/case_fold.h"
#include "platform/sim/machine.h"

namespace ps::sim {
namespace {

constexpr std::uint32_t kCpThreadAcp = 3;
constexpr std::uint32_t kCpUtf7 = 65000;
constexpr std::uint32_t kWcErrInvalidChars = 0x80;

// 1252 becomes "CP1252". A number iconv does not know still gets a name here; iconv_open refuses
// it, and the callers report the page as unknown.
std::string IconvName(std::uint32_t codePage) {
  switch (codePage) {
    case platform::kCpUtf8:
      return "UTF-8";
    case 437:
      return "IBM437";
    default:
      return "CP" + std::to_string(codePage);
  }
}

// iconv descriptors, opened once per thread and code page and direction.
class IconvCache {
 public:
  ~IconvCache() {
    // Runs when the thread ends. Entries of -1 mark opens that failed and hold nothing to close.
    for (auto& entry : open_) {
      if (entry.second != reinterpret_cast<iconv_t>(-1)) iconv_close(entry.second);
    }
  }
  // toWide: code page -> UTF-16LE; otherwise UTF-32LE -> code page.
  iconv_t Get(std::uint32_t codePage, bool toWide) {
    const auto key = std::make_pair(codePage, toWide);
    auto it = open_.find(key);
    if (it == open_.end()) {
      // The place first: when it cannot be had, no descriptor is left open.
      const std::string name = IconvName(codePage);
      it = open_.emplace(key, reinterpret_cast<iconv_t>(-1)).first;
      // A failed open stays in the map as -1, so the same unknown page is not tried again on this
      // thread.
      it->second =
          toWide ? iconv_open("UTF-16LE", name.c_str()) : iconv_open(name.c_str(), "UTF-32LE");
    }
    // An earlier conversion may have stopped midway, as a strict decode does at its first bad
    // byte; the reset puts the descriptor back in its initial state.
    if (it->second != reinterpret_cast<iconv_t>(-1))
      iconv(it->second, nullptr, nullptr, nullptr, nullptr);
    return it->second;
  }

 private:
  std::map<std::pair<std::uint32_t, bool>, iconv_t> open_;
};

// The cache keeps ownership: callers must neither close the descriptor nor hand it to another
// thread.
iconv_t Descriptor(std::uint32_t codePage, bool toWide) {
  thread_local IconvCache cache;
  return cache.Get(codePage, toWide);
}

constexpr std::uint32_t kWcNoBestFitChars = 0x400;

// The five bytes 1252 assigns no character; the platform maps them to the
// C1 controls of the same value, both ways, as valid text.
bool Is1252Hole(std::uint32_t value) {
  return value == 0x81 || value == 0x8D || value == 0x8F || value == 0x90 || value == 0x9D;
}

// What an undecodable byte becomes with flags 0.
char16_t ReplacementFor(std::uint32_t codePage) {
  return codePage == platform::kCpUtf8 ? 0xFFFD : u'?';
}

template <typename Unit>
bool AllAscii(std::basic_string_view<Unit> text) {
  // No early exit: the loop is one pass of ORs over short text.
  std::uint32_t seen = 0;
  // One unit of 0x80 or more is enough to spoil the result: 0x41 | 0xE9 is 0xE9, not below 0x80.
  // Empty text counts as ASCII.
  for (const Unit c : text) seen |= static_cast<std::make_unsigned_t<Unit>>(c);
  return seen < 0x80;
}

}  // namespace

// A page left out only loses the shortcut, as its ASCII text goes through iconv instead. A page
// added wrongly would have its own mapping skipped.
bool AsciiIsItself(std::uint32_t codePage) {
  return codePage == platform::kCpUtf8 || codePage == 437 || codePage == 850 ||
         (codePage >= 1250 && codePage <= 1258);
}

bool IsAscii(std::string_view text) { return AllAscii(text); }

bool CodePageKnown(std::uint32_t codePage) {
  return Descriptor(codePage, true) != reinterpret_cast<iconv_t>(-1) &&
         Descriptor(codePage, false) != reinterpret_cast<iconv_t>(-1);
}

// Returns false only for an unknown page. Bad bytes under strict still return true, with *invalid
// set and *out holding the part decoded so far, so callers must test both results.
bool DecodeCodePage(std::uint32_t codePage, std::string_view text, bool strict, std::u16string* out,
                    bool* invalid) {
  *invalid = false;
  out->clear();
  if (AsciiIsItself(codePage) && AllAscii(text)) {
    out->assign(text.begin(), text.end());
    return true;
  }
  iconv_t cd = Descriptor(codePage, true);
  if (cd == reinterpret_cast<iconv_t>(-1)) return false;
  std::size_t pos = 0;
  char chunk[1024];
  while (pos < text.size()) {
    char* in = const_cast<char*>(text.data() + pos);
    std::size_t inLeft = text.size() - pos;
    char* o = chunk;
    std::size_t outLeft = sizeof chunk;
    const std::size_t rc = iconv(cd, &in, &inLeft, &o, &outLeft);
    // Saved at once, because push_back below may allocate and change errno.
    const int err = errno;
    // UTF-16LE out of iconv, a whole unit at a time.
    for (char* p = chunk; p + 1 < o; p += 2)
      out->push_back(static_cast<char16_t>(LoadU16(reinterpret_cast<const std::uint8_t*>(p))));
    // inLeft is what iconv did not consume: with 5 bytes given and 2 left, pos moves on by 3, to
    // the byte it stopped at.
    pos = text.size() - inLeft;
    if (rc != static_cast<std::size_t>(-1)) break;
    // Only the chunk was full. The descriptor's state is still good, so the next pass goes on from
    // pos without a reset.
    if (err == E2BIG) continue;
    // EILSEQ or EINVAL: one byte that does not decode.
    if (codePage == 1252 && Is1252Hole(static_cast<unsigned char>(text[pos]))) {
      // Not marked invalid, so strict decoding accepts it too: 0x81 becomes U+0081.
      out->push_back(static_cast<char16_t>(static_cast<unsigned char>(text[pos])));
      ++pos;
      iconv(cd, nullptr, nullptr, nullptr, nullptr);
      continue;
    }
    *invalid = true;
    if (strict) return true;
    out->push_back(ReplacementFor(codePage));
    // Skips one byte, not a whole sequence: UTF-8 E2 82 41 gives U+FFFD, U+FFFD, 'A'. A sequence
    // cut off by the end of the text is handled the same way.
    ++pos;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
  }
  return true;
}

bool EncodeCodePage(std::uint32_t codePage, std::u16string_view text, char defaultChar,
                    std::string* out, bool* usedDefault, bool bestFit) {
  *usedDefault = false;
  out->clear();
  if (AsciiIsItself(codePage) && AllAscii(text)) {
    out->assign(text.begin(), text.end());
    return true;
  }
  iconv_t cd = Descriptor(codePage, false);
  if (cd == reinterpret_cast<iconv_t>(-1)) return false;
  const bool utf8 = codePage == platform::kCpUtf8;
  // Code points, little-endian UTF-32; 0xFFFFFFFF marks a lone surrogate.
  std::string points;
  for (std::size_t i = 0; i < text.size();) {
    std::uint32_t cp = NextCodePoint(text, i);
    // UTF-8 can encode the replacement character, so a lone surrogate here neither takes
    // defaultChar nor sets *usedDefault.
    if (cp == kLoneSurrogate && utf8) cp = 0xFFFD;
    std::uint8_t bytes[4];
    StoreU32(bytes, cp);
    points.append(reinterpret_cast<const char*>(bytes), sizeof bytes);
  }
  std::size_t pos = 0;
  char chunk[1024];
  while (pos < points.size()) {
    // The marker lies above the last code point, 0x10FFFF, so it cannot be mistaken for a
    // character.
    if (std::memcmp(points.data() + pos, "\xFF\xFF\xFF\xFF", 4) == 0) {
      out->push_back(defaultChar);
      *usedDefault = true;
      pos += 4;
      continue;
    }
    // Takes the run up to the next marker, so that iconv is never given one.
    std::size_t end = pos;
    while (end < points.size() && std::memcmp(points.data() + end, "\xFF\xFF\xFF\xFF", 4) != 0) {
      end += 4;
    }
    char* in = points.data() + pos;
    std::size_t inLeft = end - pos;
    char* o = chunk;
    std::size_t outLeft = sizeof chunk;
    const std::size_t rc = iconv(cd, &in, &inLeft, &o, &outLeft);
    const int err = errno;
    out->append(chunk, static_cast<std::size_t>(o - chunk));
    // iconv stops at a character's start, so pos stays a multiple of 4 and the marker tests stay
    // aligned.
    pos = end - inLeft;
    if (rc != static_cast<std::size_t>(-1)) {
      // Flush any shift state (stateless code pages write nothing).
      o = chunk;
      outLeft = sizeof chunk;
      iconv(cd, nullptr, nullptr, &o, &outLeft);
      out->append(chunk, static_cast<std::size_t>(o - chunk));
      pos = end;
      continue;
    }
    if (err == E2BIG) continue;
    // A character the code page has no byte for: one of 1252's holes, its
    // best fit, or the default character, once per UTF-16 unit (a surrogate
    // pair takes two).
    const std::uint32_t cp = LoadU32(reinterpret_cast<const std::uint8_t*>(points.data() + pos));
    // Without the range test the cast would cut U+1F600 down to U+F600 and look up an unrelated
    // character.
    const auto fit =
        bestFit && cp < 0x10000 ? BestFit(codePage, static_cast<char16_t>(cp)) : std::nullopt;
    if (codePage == 1252 && Is1252Hole(cp)) {
      out->push_back(static_cast<char>(cp));
    } else if (fit) {
      out->push_back(static_cast<char>(*fit));
    } else {
      out->append(cp < 0x10000 ? 1 : 2, defaultChar);
      *usedDefault = true;
    }
    pos += 4;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
  }
  return true;
}

namespace {

// Each conversion resolves once and keeps the result, so a Set in the meantime cannot change its
// page halfway.
std::uint32_t Resolve(const SimCodePages& pages, std::uint32_t codePage) {
  if (codePage == platform::kCpAcp || codePage == kCpThreadAcp) return pages.Ansi();
  if (codePage == platform::kCpOemCp) return pages.Oem();
  return codePage;
}

// What a conversion of `count` units hands back, as the Win32 calls do: with
// a capacity of 0 the size needed; into a buffer too small the part that fits
// before the call fails; otherwise the units and their count.
template <typename Unit, typename Out>
int Deliver(const Unit* units, std::size_t count, Out* buffer, int capacity) {
  // The copy below is by bytes, so both unit types must have the same width.
  static_assert(sizeof(Unit) == sizeof(Out));
  const int size = static_cast<int>(count);
  if (capacity == 0) return size;
  const std::size_t written = std::min(count, static_cast<std::size_t>(capacity));
  if (written > 0) std::memcpy(buffer, units, written * sizeof(Out));
  // Five units into room for three: three are copied, the last error is set and 0 is returned.
  if (size > capacity) {
    SetLastError(static_cast<std::uint32_t>(platform::kErrorInsufficientBuffer));
    return 0;
  }
  return size;
}

// Whole ASCII text on a page that maps ASCII to itself, unit for unit:
// nothing to decode and no character without a byte.
template <typename Unit, typename Out>
int DeliverAscii(const Unit* text, std::size_t count, Out* buffer, int capacity) {
  if (capacity == 0) return static_cast<int>(count);
  const std::size_t written = std::min(count, static_cast<std::size_t>(capacity));
  // Copies unit by unit because the two sides differ in width, which Deliver's memcpy does not
  // allow.
  for (std::size_t i = 0; i < written; ++i) buffer[i] = static_cast<Out>(text[i]);
  if (count > written) {
    SetLastError(static_cast<std::uint32_t>(platform::kErrorInsufficientBuffer));
    return 0;
  }
  return static_cast<int>(count);
}

}  // namespace

int SimCodePages::MultiByteToWideChar(std::uint32_t codePage, std::uint32_t flags, const char* text,
                                      int length, platform::WChar* buffer, int capacity) {
  const std::uint32_t cp = Resolve(*this, codePage);
  // -1 is the only negative length accepted, and a null buffer is accepted only with capacity 0,
  // the size query.
  if (text == nullptr || length == 0 || length < -1 || capacity < 0 ||
      (buffer == nullptr && capacity > 0) || cp == kCpUtf7 || cp == 2) {
    SetLastError(static_cast<std::uint32_t>(platform::kErrorInvalidParameter));
    return 0;
  }
  // With -1 the terminator is converted and counted: "abc" gives 4. An explicit length adds no
  // terminator.
  const std::size_t n = length == -1 ? std::strlen(text) + 1 : static_cast<std::size_t>(length);
  const std::string_view narrow(text, n);
  if (AsciiIsItself(cp) && AllAscii(narrow)) return DeliverAscii(text, n, buffer, capacity);
  std::u16string wide;
  bool invalid = false;
  if (!DecodeCodePage(cp, narrow, (flags & kMbErrInvalidChars) != 0, &wide, &invalid)) {
    SetLastError(static_cast<std::uint32_t>(platform::kErrorInvalidParameter));
    return 0;
  }
  // DecodeCodePage returned true here, so bad text gets its own error code. A size query fails on
  // it as well.
  if (invalid && (flags & kMbErrInvalidChars) != 0) {
    SetLastError(kErrorNoUnicodeTranslation);
    return 0;
  }
  return Deliver(wide.data(), wide.size(), buffer, capacity);
}

int SimCodePages::WideCharToMultiByte(std::uint32_t codePage, std::uint32_t flags,
                                      const platform::WChar* text, int length, char* buffer,
                                      int capacity, const char* defaultChar, bool* usedDefault) {
  const std::uint32_t cp = Resolve(*this, codePage);
  const bool utf8 = cp == platform::kCpUtf8;
  if (text == nullptr || length == 0 || length < -1 || capacity < 0 ||
      (buffer == nullptr && capacity > 0) || cp == kCpUtf7 || cp == 2 ||
      (utf8 && (defaultChar != nullptr || usedDefault != nullptr))) {
    SetLastError(static_cast<std::uint32_t>(platform::kErrorInvalidParameter));
    return 0;
  }
  std::size_t n = 0;
  if (length == -1) {
    while (text[n] != 0) ++n;
    ++n;
  } else {
    n = static_cast<std::size_t>(length);
  }
  const std::u16string_view wide(text, n);
  // Checked up front because EncodeCodePage would quietly turn a lone surrogate into U+FFFD. D83D
  // DE00 passes as a pair; D83D 0041 fails. On other pages the flag has no effect.
  if (utf8 && (flags & kWcErrInvalidChars) != 0) {
    for (std::size_t i = 0; i < n; ++i) {
      const char16_t c = wide[i];
      const bool high = c >= 0xD800 && c < 0xDC00;
      const bool low = c >= 0xDC00 && c < 0xE000;
      if (high && i + 1 < n && wide[i + 1] >= 0xDC00 && wide[i + 1] < 0xE000) {
        ++i;
      } else if (high || low) {
        SetLastError(kErrorNoUnicodeTranslation);
        return 0;
      }
    }
  }
  if (AsciiIsItself(cp) && AllAscii(wide)) {
    if (usedDefault != nullptr) *usedDefault = false;
    return DeliverAscii(text, n, buffer, capacity);
  }
  std::string narrow;
  bool used = false;
  if (!EncodeCodePage(cp, wide, defaultChar != nullptr ? *defaultChar : '?', &narrow, &used,
                      (flags & kWcNoBestFitChars) == 0)) {
    SetLastError(static_cast<std::uint32_t>(platform::kErrorInvalidParameter));
    return 0;
  }
  // Set before Deliver, so the caller learns it from a size query or a buffer too small as well.
  if (usedDefault != nullptr) *usedDefault = used;
  return Deliver(narrow.data(), narrow.size(), buffer, capacity);
}

// Empty text and an unknown page both give an empty string, and no last error is set, so the
// caller cannot tell them apart.
std::u16string SimCodePages::ToWide(std::uint32_t codePage, std::string_view text) const {
  std::u16string out;
  bool invalid = false;
  if (text.empty() || !DecodeCodePage(Resolve(*this, codePage), text, false, &out, &invalid)) {
    out.clear();
  }
  return out;
}

// Best fit is on by default here, and whether '?' had to be used is not reported.
std::string SimCodePages::ToNarrow(std::uint32_t codePage, std::u16string_view text) const {
  std::string out;
  bool used = false;
  if (text.empty() || !EncodeCodePage(Resolve(*this, codePage), text, '?', &out, &used)) {
    out.clear();
  }
  return out;
}

}  // namespace ps::sim

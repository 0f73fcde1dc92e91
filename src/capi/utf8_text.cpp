/*
 * Converts text between UTF-8, UTF-16 and the ANSI code page through the platform's code-page
 * calls, and hands results out in C buffers. Both narrow directions pass through UTF-16: Decode
 * widens, Encode narrows, and the public functions turn their bool into a status. The output
 * strings are assigned only once a conversion has succeeded, so a failure leaves the caller's
 * string as it was.
 */
#include "capi/utf8_text.h"

#include <cstring>

#include "platform/platform.h"
#include "printer_settings_c.h"

namespace ps::capi {
namespace {

using platform::WChar;

constexpr std::uint32_t kMbErrInvalidChars = 0x8;

// Multi-byte text (terminator included) to UTF-16 with the given flags.
bool Decode(std::uint32_t codePage, std::uint32_t flags, const char* text, std::u16string* wide) {
  auto& cp = platform::TheCodePages();
  if (*text == '\0') {
    wide->clear();
    return true;
  }
  // A length of -1 means terminated text, so the count includes the terminator: "A4" gives 3
  // units, cut to 2 below. A count of 0 is therefore a failure, never empty text.
  const int units = cp.MultiByteToWideChar(codePage, flags, text, -1, nullptr, 0);
  if (units <= 0) return false;
  std::u16string out(static_cast<std::size_t>(units), u'\0');
  if (cp.MultiByteToWideChar(codePage, flags, text, -1, out.data(), units) != units) return false;
  out.resize(static_cast<std::size_t>(units - 1));  // the terminator
  *wide = std::move(out);
  return true;
}

bool Encode(std::uint32_t codePage, const WChar* text, std::string* narrow) {
  auto& cp = platform::TheCodePages();
  if (*text == 0) {
    narrow->clear();
    return true;
  }
  const int bytes = cp.WideCharToMultiByte(codePage, 0, text, -1, nullptr, 0, nullptr, nullptr);
  if (bytes <= 0) return false;
  std::string out(static_cast<std::size_t>(bytes), '\0');
  if (cp.WideCharToMultiByte(codePage, 0, text, -1, out.data(), bytes, nullptr, nullptr) != bytes)
    return false;
  out.resize(static_cast<std::size_t>(bytes - 1));
  *narrow = std::move(out);
  return true;
}

}  // namespace

int Utf8ToWide(const char* utf8, std::u16string* wide) {
  if (utf8 == nullptr) return PS_E_INVALID_ARGUMENT;
  return Decode(platform::kCpUtf8, kMbErrInvalidChars, utf8, wide) ? PS_OK : PS_E_INVALID_ARGUMENT;
}

int WideToUtf8(const WChar* wide, std::string* utf8) {
  return Encode(platform::kCpUtf8, wide, utf8) ? PS_OK : PS_E_INVALID_ARGUMENT;
}

int Utf8ToAnsi(const char* utf8, std::string* ansi) {
  std::u16string wide;
  if (const int status = Utf8ToWide(utf8, &wide); status != PS_OK) return status;
  std::string narrow;
  if (!Encode(platform::kCpAcp, wide.c_str(), &narrow)) return PS_E_NOT_REPRESENTABLE;
  // A replacement or a best-fit character does not come back as it went.
  std::u16string back;
  // Encode may substitute characters without failing, so only the round trip shows a loss. In code
  // page 1252, for instance, U+0100 can become a plain "A", which comes back as U+0041 and is
  // refused.
  if (!Decode(platform::kCpAcp, 0, narrow.c_str(), &back) || back != wide)
    return PS_E_NOT_REPRESENTABLE;
  *ansi = std::move(narrow);
  return PS_OK;
}

int AnsiToUtf8(const char* ansi, std::string* utf8) {
  std::u16string wide;
  if (ansi == nullptr || !Decode(platform::kCpAcp, 0, ansi, &wide)) return PS_E_INVALID_ARGUMENT;
  return WideToUtf8(wide.c_str(), utf8);
}

int CopyOut(const std::string& text, char* buffer, std::size_t size, std::size_t* needed) {
  const std::size_t required = text.size() + 1;
  if (needed != nullptr) *needed = required;
  // A null buffer is the size query: *needed is already set, so "A4" reports 3 along with the
  // too-small status.
  if (buffer == nullptr || size < required) return PS_E_BUFFER_TOO_SMALL;
  std::memcpy(buffer, text.c_str(), required);
  return PS_OK;
}

}  // namespace ps::capi

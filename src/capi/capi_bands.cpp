// The page header and footer as whole records through the C interface.
#include <cstring>
#include <string>

#include "capi/capi_support.h"
#include "capi/utf8_text.h"
#include "registry_prefs/page_bands.h"

namespace ps::capi {
namespace {

// What the key holds, as the members read it.
struct AnsiBand {
  // Both texts are held with their terminator, so the longest content is 259 ANSI bytes and the
  // longest font name 55.
  char content[260] = {};
  char fontName[56] = {};
  int numbers[3] = {};
};

// Turns the interface's band number into the store's. On any other number *which stays as it was,
// so callers test the status before using it.
int Which(int band, prefs::Band* which) {
  if (band == PS_BAND_HEADER) {
    *which = prefs::Band::Header;
    return PS_OK;
  }
  if (band == PS_BAND_FOOTER) {
    *which = prefs::Band::Footer;
    return PS_OK;
  }
  return PS_E_INVALID_ARGUMENT;
}

// Copies with a terminator or refuses, and does not cut: five bytes need a field of six. Zeroing
// the whole field first supplies the terminator and leaves no old bytes after the text.
int CopyText(const std::string& text, char* field, std::size_t size) {
  if (text.size() + 1 > size) return PS_E_BUFFER_TOO_SMALL;
  std::memset(field, 0, size);
  std::memcpy(field, text.data(), text.size());
  return PS_OK;
}

// Reads into a local record, converts, and assigns *value last, so a refused call leaves the
// caller's record as it was.
int GetBand(ps_printer* printer, int band, ps_page_band* value) {
  prefs::Band which{};
  if (printer == nullptr || value == nullptr) return PS_E_INVALID_ARGUMENT;
  if (const int status = Which(band, &which); status != PS_OK) return status;
  AnsiBand r;
  if (prefs::ReadBand(printer->name, which,
                      {r.content,
                       sizeof r.content,
                       r.fontName,
                       sizeof r.fontName,
                       {&r.numbers[0], &r.numbers[1], &r.numbers[2]}}) ==
      prefs::PrefsRead::Unreachable)
    return PS_E_STORE_UNREACHABLE;
  std::string content;
  std::string font;
  // strnlen stops at the field's end, so content that fills all 260 bytes without a terminator is
  // not read past.
  if (const int status =
          AnsiToUtf8(std::string(r.content, strnlen(r.content, 260)).c_str(), &content);
      status != PS_OK)
    return status;
  if (const int status =
          AnsiToUtf8(std::string(r.fontName, strnlen(r.fontName, 56)).c_str(), &font);
      status != PS_OK)
    return status;
  ps_page_band out{};
  // A text may take more bytes in UTF-8 than in the ANSI code page, so the size is tested again
  // against the public field.
  if (const int status = CopyText(content, out.content, sizeof out.content); status != PS_OK)
    return status;
  if (const int status = CopyText(font, out.font_name, sizeof out.font_name); status != PS_OK)
    return status;
  out.font_size = r.numbers[0];
  out.left_margin = r.numbers[1];
  out.edge_margin = r.numbers[2];
  *value = out;
  return PS_OK;
}

// The range SetBand must keep to before it narrows to short; without the test 40000 would be
// stored as -25536.
bool IsShort(int n) { return n >= -32768 && n <= 32767; }

int SetBand(ps_printer* printer, int band, const ps_page_band* value) {
  prefs::Band which{};
  if (printer == nullptr || value == nullptr) return PS_E_INVALID_ARGUMENT;
  if (const int status = Which(band, &which); status != PS_OK) return status;
  // The texts must be terminated within their fields.
  if (std::memchr(value->content, 0, sizeof value->content) == nullptr ||
      std::memchr(value->font_name, 0, sizeof value->font_name) == nullptr)
    return PS_E_INVALID_ARGUMENT;
  if (!IsShort(value->font_size) || !IsShort(value->left_margin) || !IsShort(value->edge_margin))
    return PS_E_OUT_OF_RANGE;
  // Both texts are converted before the write, so a character without an ANSI form is refused
  // while the key is untouched.
  std::string content;
  std::string font;
  if (const int status = Utf8ToAnsi(value->content, &content); status != PS_OK) return status;
  if (const int status = Utf8ToAnsi(value->font_name, &font); status != PS_OK) return status;
  // The length that counts is the converted one: 259 bytes of content pass, 260 are refused
  // because the terminator needs the last byte.
  if (content.size() + 1 > sizeof AnsiBand{}.content ||
      font.size() + 1 > sizeof AnsiBand{}.fontName)
    return PS_E_OUT_OF_RANGE;
  // The order is font size, left margin, edge margin, the same as GetBand takes them out of
  // numbers.
  const short numbers[3] = {static_cast<short>(value->font_size),
                            static_cast<short>(value->left_margin),
                            static_cast<short>(value->edge_margin)};
  return prefs::WriteBand(printer->name, which, content.c_str(), font.c_str(), numbers)
             ? PS_OK
             : PS_E_NOT_STORED;
}

}  // namespace
}  // namespace ps::capi

using ps::capi::Guarded;

extern "C" {

int PS_CALL ps_get_page_band(ps_printer* printer, int band, ps_page_band* value) {
  return Guarded([&] { return ps::capi::GetBand(printer, band, value); });
}

int PS_CALL ps_set_page_band(ps_printer* printer, int band, const ps_page_band* value) {
  return Guarded([&] { return ps::capi::SetBand(printer, band, value); });
}

}  // extern "C"

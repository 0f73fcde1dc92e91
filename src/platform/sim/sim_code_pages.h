// Code-page conversion over glibc's iconv, with the Win32 conventions of
// MultiByteToWideChar and WideCharToMultiByte.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/code_pages.h"

namespace ps::sim {

// Win32 errors the conversions report besides those in types.h.
inline constexpr std::uint32_t kErrorNoUnicodeTranslation = 1113;
inline constexpr std::uint32_t kMbErrInvalidChars = 0x8;

class SimCodePages final : public platform::CodePages {
 public:
  int MultiByteToWideChar(std::uint32_t codePage, std::uint32_t flags, const char* text, int length,
                          platform::WChar* buffer, int capacity) override;
  int WideCharToMultiByte(std::uint32_t codePage, std::uint32_t flags, const platform::WChar* text,
                          int length, char* buffer, int capacity, const char* defaultChar,
                          bool* usedDefault) override;

  void Set(std::uint32_t ansi, std::uint32_t oem) {
    ansi_.store(ansi);
    oem_.store(oem);
  }
  std::uint32_t Ansi() const { return ansi_.load(); }
  std::uint32_t Oem() const { return oem_.load(); }

  // Whole-string helpers for the registry and the spooler (lossy: characters
  // without a mapping become replacements, as the Win32 calls with flags 0).
  std::u16string ToWide(std::uint32_t codePage, std::string_view text) const;
  std::string ToNarrow(std::uint32_t codePage, std::u16string_view text) const;

 private:
  std::atomic<std::uint32_t> ansi_{65001};
  std::atomic<std::uint32_t> oem_{65001};
};

// Conversion on its own, for a code page already resolved (no CP_ACP).
// False when iconv does not know the code page.
bool DecodeCodePage(std::uint32_t codePage, std::string_view text, bool strict, std::u16string* out,
                    bool* invalid);
// bestFit: a character the code page lacks may take its best-fit byte (code
// pages 1252, 437 and 850), as WideCharToMultiByte does without
// WC_NO_BEST_FIT_CHARS.
bool EncodeCodePage(std::uint32_t codePage, std::u16string_view text, char defaultChar,
                    std::string* out, bool* usedDefault, bool bestFit = true);
bool CodePageKnown(std::uint32_t codePage);
// Whether the code page maps the ASCII bytes to the same code points both
// ways, so that text wholly ASCII converts unit for unit.
bool AsciiIsItself(std::uint32_t codePage);
bool IsAscii(std::string_view text);

}  // namespace ps::sim

// The code-page interface over kernel32.
#include "platform/code_pages.h"

#include "platform/platform.h"
#include "platform/win32/windows_api.h"

namespace ps::platform {
namespace {

using win32::ToWide;

class Win32CodePages final : public CodePages {
 public:
  int MultiByteToWideChar(std::uint32_t codePage, std::uint32_t flags, const char* text, int length,
                          WChar* buffer, int capacity) override {
    return ::MultiByteToWideChar(codePage, flags, text, length, ToWide(buffer), capacity);
  }

  int WideCharToMultiByte(std::uint32_t codePage, std::uint32_t flags, const WChar* text,
                          int length, char* buffer, int capacity, const char* defaultChar,
                          bool* usedDefault) override {
    BOOL used = FALSE;
    // For UTF-8 Windows refuses a non-null used-default pointer, so the local is passed only when
    // the caller wants the answer; passing it regardless would fail kCpUtf8 conversions.
    const int rc = ::WideCharToMultiByte(codePage, flags, ToWide(text), length, buffer, capacity,
                                         defaultChar, usedDefault != nullptr ? &used : nullptr);
    // BOOL is a four-byte int, so the answer comes through a local rather than a cast of the
    // caller's bool pointer. A call that fails before setting it gives false.
    if (usedDefault != nullptr) *usedDefault = used != FALSE;
    return rc;
  }
};

}  // namespace

CodePages& TheCodePages() {
  static Win32CodePages codePages;
  return codePages;
}

}  // namespace ps::platform

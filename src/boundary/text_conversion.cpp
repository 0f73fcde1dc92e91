#include "boundary/text_conversion.h"

#include "platform/platform.h"

namespace ps {

bool NarrowToWide(const char* text, platform::WChar* buffer, int capacity) {
  if (text == nullptr || buffer == nullptr) return false;
  auto& cp = platform::TheCodePages();
  const int required = cp.MultiByteToWideChar(platform::kCpAcp, 0, text, -1, nullptr, 0);
  if (required <= 0 || capacity < required) return false;
  return cp.MultiByteToWideChar(platform::kCpAcp, 0, text, -1, buffer, required) == required;
}

bool WideToNarrow(const platform::WChar* text, char* buffer, int capacity) {
  if (text == nullptr || buffer == nullptr) return false;
  auto& cp = platform::TheCodePages();
  const int required =
      cp.WideCharToMultiByte(platform::kCpOemCp, 0, text, -1, nullptr, 0, nullptr, nullptr);
  if (required <= 0 || capacity < required) return false;
  return cp.WideCharToMultiByte(platform::kCpOemCp, 0, text, -1, buffer, required, nullptr,
                                nullptr) == required;
}

}  // namespace ps

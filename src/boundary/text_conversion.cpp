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

bool WideToAnsiExactly(const platform::WChar* text, char* buffer, int capacity) {
  if (text == nullptr || buffer == nullptr || capacity <= 0) return false;
  auto& cp = platform::TheCodePages();
  const int required =
      cp.WideCharToMultiByte(platform::kCpAcp, 0, text, -1, nullptr, 0, nullptr, nullptr);
  if (required <= 0 || capacity < required) return false;
  constexpr int kLongest = 512;
  if (required > kLongest) return false;
  char narrow[kLongest];
  if (cp.WideCharToMultiByte(platform::kCpAcp, 0, text, -1, narrow, required, nullptr, nullptr) !=
      required)
    return false;
  // Read back: a default character or a best fit does not survive the trip.
  platform::WChar back[kLongest];
  const int units = cp.MultiByteToWideChar(platform::kCpAcp, 0, narrow, required, back, kLongest);
  for (int i = 0; i < units; ++i) {
    if (back[i] != text[i]) return false;
    if (text[i] == 0) {
      for (int j = 0; j < required; ++j) buffer[j] = narrow[j];
      return true;
    }
  }
  return false;
}

}  // namespace ps

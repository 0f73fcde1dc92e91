#include "boundary/text_conversion.h"

#include <cstring>

#include "platform/platform.h"

namespace ps {

bool NarrowToWide(const char* text, platform::WChar* buffer, int capacity) {
  if (text == nullptr || buffer == nullptr || capacity <= 0) return false;
  auto& cp = platform::TheCodePages();
  // One conversion into scratch room of the caller's capacity, as the
  // platform writes part of a text that does not fit before it fails.
  constexpr int kScratch = 512;
  if (capacity <= kScratch) {
    platform::WChar scratch[kScratch];
    const int units = cp.MultiByteToWideChar(platform::kCpAcp, 0, text, -1, scratch, capacity);
    if (units <= 0) return false;
    std::memcpy(buffer, scratch, static_cast<std::size_t>(units) * sizeof(platform::WChar));
    return true;
  }
  const int required = cp.MultiByteToWideChar(platform::kCpAcp, 0, text, -1, nullptr, 0);
  if (required <= 0 || capacity < required) return false;
  return cp.MultiByteToWideChar(platform::kCpAcp, 0, text, -1, buffer, required) == required;
}

bool WideToNarrow(const platform::WChar* text, char* buffer, int capacity) {
  if (text == nullptr || buffer == nullptr || capacity <= 0) return false;
  auto& cp = platform::TheCodePages();
  // One conversion into scratch room of the caller's capacity, as the
  // platform writes part of a text that does not fit before it fails.
  constexpr int kScratch = 1024;
  if (capacity <= kScratch) {
    char scratch[kScratch];
    const int written = cp.WideCharToMultiByte(platform::kCpOemCp, 0, text, -1, scratch, capacity,
                                               nullptr, nullptr);
    if (written <= 0) return false;
    std::memcpy(buffer, scratch, static_cast<std::size_t>(written));
    return true;
  }
  const int required =
      cp.WideCharToMultiByte(platform::kCpOemCp, 0, text, -1, nullptr, 0, nullptr, nullptr);
  if (required <= 0 || capacity < required) return false;
  return cp.WideCharToMultiByte(platform::kCpOemCp, 0, text, -1, buffer, required, nullptr,
                                nullptr) == required;
}

int WideToNarrowJoined(const platform::WChar* texts, int units, char* buffer, int capacity) {
  if (texts == nullptr || buffer == nullptr || units <= 0 || capacity <= 0) return 0;
  const int written = platform::TheCodePages().WideCharToMultiByte(
      platform::kCpOemCp, 0, texts, units, buffer, capacity, nullptr, nullptr);
  return written > 0 ? written : 0;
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

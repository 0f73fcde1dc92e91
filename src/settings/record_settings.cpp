#include "settings/record_settings.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <iterator>

#include "boundary/text_conversion.h"

namespace ps {

using platform::WChar;

// Room for the largest field and the terminator ReadText always adds.
constexpr std::size_t kTextScratchUnits = kLargestTextUnits + 1;

void ApplySetting(PrivateSettingsBlock& block, BlockField s, int value) {
  const RecordSettingRow& row = RowOf(s);
  switch (row.shape) {
    case SettingShape::Integer:
      block.SetInt32(row.field, std::clamp(value, row.low, row.high));
      return;
    case SettingShape::IntegerBool:
      block.SetInt32(row.field, value != 0 ? 1 : 0);
      return;
    case SettingShape::ShortSigned:
    case SettingShape::ShortUnsigned:
      block.SetInt16(row.field, static_cast<std::uint16_t>(value));
      return;
    case SettingShape::Flag:
      block.SetFlag(row.field, value != 0 ? 1 : 0);
      return;
    case SettingShape::Text:
      assert(!"text settings go through ApplyTextSetting");
      return;
  }
}

bool ApplyTextSetting(PrivateSettingsBlock& block, BlockField s, const char* text) {
  const RecordSettingRow& row = RowOf(s);
  assert(row.shape == SettingShape::Text);
  const std::size_t capacity = PrivateSettingsBlock::TextCapacity(row.field);
  WChar wide[kTextScratchUnits];
  if (!NarrowToWide(text, wide, static_cast<int>(capacity))) return false;
  // NarrowToWide wrote the text and its terminator, within capacity.
  std::size_t units = 0;
  while (units < capacity && wide[units] != 0) ++units;
  return ApplyWideTextSetting(block, s, wide, units);
}

bool ApplyWideTextSetting(PrivateSettingsBlock& block, BlockField s, const WChar* text,
                          std::size_t units) {
  const RecordSettingRow& row = RowOf(s);
  assert(row.shape == SettingShape::Text);
  const std::size_t capacity = PrivateSettingsBlock::TextCapacity(row.field);
  if (text == nullptr || units + 1 > capacity) return false;
  // The text and its terminator; the rest of the field keeps its bytes.
  WChar terminated[kTextScratchUnits];
  for (std::size_t i = 0; i < units; ++i) terminated[i] = text[i];
  terminated[units] = 0;
  block.WriteText(row.field, terminated, units + 1);
  return true;
}

void ReadWideTextSetting(const PrivateSettingsBlock& block, BlockField s, WChar* out) {
  const RecordSettingRow& row = RowOf(s);
  assert(row.shape == SettingShape::Text);
  block.ReadText(row.field, out);
}

bool ReadTextSetting(const PrivateSettingsBlock& block, BlockField s, char* result,
                     std::size_t capacity) {
  const RecordSettingRow& row = RowOf(s);
  assert(row.shape == SettingShape::Text);
  WChar wide[kTextScratchUnits];
  block.ReadText(row.field, wide);
  return WideToNarrow(wide, result, static_cast<int>(capacity));
}

std::size_t ReadTextSettings(const PrivateSettingsBlock& block, const BlockField* fields,
                             std::size_t count, char* out, std::uint16_t* at) {
  if (count > kTextSettingCount) {
    std::fill(at, at + count, kTextNotRead);
    return 0;
  }
  // An empty field reads as the empty text in every code page: all of them
  // share the terminator at out[0]. The others end to end after it, each
  // terminated, then one conversion of them all.
  WChar wide[AllTextUnits()];
  std::size_t units = 0;
  std::size_t texts = 0;
  std::size_t converted[kTextSettingCount];  // which fields have text
  bool joined = true;
  for (std::size_t i = 0; i < count && joined; ++i) {
    assert(RowOf(fields[i]).shape == SettingShape::Text);
    at[i] = 0;
    if (units + PrivateSettingsBlock::TextCapacity(fields[i]) + 1 > std::size(wide)) {
      joined = false;
    } else if (const std::size_t read = block.ReadText(fields[i], wide + units); read > 0) {
      converted[texts++] = i;
      units += read + 1;
    }
  }
  out[0] = '\0';
  if (joined && texts == 0) return 1;
  // UTF-16 units narrow to at most three bytes each in the code pages the
  // platform takes as OEM.
  char* const narrow = out + 1;
  const int written = joined ? WideToNarrowJoined(wide, static_cast<int>(units), narrow,
                                                  static_cast<int>(kJoinedTextBytes - 1))
                             : 0;
  // Each text ends at its terminator. Anything but one per text means the
  // conversion did not keep them apart: each is converted on its own.
  std::size_t ends[kTextSettingCount];
  std::size_t found = 0;
  const char* const end = narrow + (written > 0 ? written : 0);
  for (const char* p = narrow; p < end && found < texts; ++p) {
    p = static_cast<const char*>(std::memchr(p, '\0', static_cast<std::size_t>(end - p)));
    if (p == nullptr) break;
    ends[found++] = static_cast<std::size_t>(p - narrow);
  }
  if (found == texts && found > 0 && narrow + ends[texts - 1] + 1 == end) {
    std::size_t start = 0;
    for (std::size_t j = 0; j < texts; ++j) {
      const bool fits = ends[j] + 1 - start <= kTextResultBytes;
      at[converted[j]] = fits ? static_cast<std::uint16_t>(1 + start) : kTextNotRead;
      start = ends[j] + 1;
    }
    return static_cast<std::size_t>(written) + 1;
  }
  std::size_t used = 0;
  for (std::size_t i = 0; i < count; ++i) {
    at[i] = kTextNotRead;
    if (!ReadTextSetting(block, fields[i], out + used, kTextResultBytes)) continue;
    at[i] = static_cast<std::uint16_t>(used);
    used += std::strlen(out + used) + 1;
  }
  return used;
}

}  // namespace ps

#include "settings/record_settings.h"

#include <algorithm>
#include <cassert>
#include <cstring>

#include "boundary/text_conversion.h"

namespace ps {

using platform::WChar;

// Room for the largest field and the terminator ReadText always adds.
constexpr std::size_t kTextScratchUnits = kLargestTextUnits + 1;

// The table's text fields, and room for all of them with their terminators.
constexpr std::size_t TextRows() {
  std::size_t rows = 0;
  for (const RecordSettingRow& row : kRecordSettings)
    if (row.shape == SettingShape::Text) ++rows;
  return rows;
}
constexpr std::size_t AllTextUnits() {
  std::size_t units = 0;
  for (const RecordSettingRow& row : kRecordSettings)
    if (row.shape == SettingShape::Text) units += PrivateSettingsBlock::TextCapacity(row.field) + 1;
  return units;
}
constexpr std::size_t kTextRows = TextRows();
constexpr std::size_t kAllTextUnits = AllTextUnits();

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

int ReadSetting(const PrivateSettingsBlock* block, BlockField s) {
  const RecordSettingRow& row = RowOf(s);
  if (block == nullptr) return row.fallback;
  switch (row.shape) {
    case SettingShape::Integer:
      return block->Int32(row.field);
    case SettingShape::IntegerBool:
      return block->Int32(row.field) == 1 ? 1 : 0;
    case SettingShape::ShortSigned:
      return static_cast<std::int16_t>(block->Int16(row.field));
    case SettingShape::ShortUnsigned:
      return block->Int16(row.field);
    case SettingShape::Flag:
      return block->Flag(row.field) != 0 ? 1 : 0;
    case SettingShape::Text:
      break;
  }
  assert(!"text settings go through ReadTextSetting");
  return row.fallback;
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

void ReadTextSettings(const PrivateSettingsBlock& block, const BlockField* fields,
                      std::size_t count, char (*results)[kTextResultBytes], bool* read) {
  if (count == 0) return;
  // The texts end to end, each terminated, then one conversion of them all.
  WChar wide[kAllTextUnits];
  std::size_t units = 0;
  bool joined = count <= kTextRows;
  for (std::size_t i = 0; i < count && joined; ++i) {
    assert(RowOf(fields[i]).shape == SettingShape::Text);
    if (units + PrivateSettingsBlock::TextCapacity(fields[i]) + 1 > kAllTextUnits)
      joined = false;
    else
      units += block.ReadText(fields[i], wide + units) + 1;
  }
  // UTF-16 units narrow to at most three bytes each in the code pages the
  // platform takes as OEM.
  char narrow[3 * kAllTextUnits];
  const int written = joined ? WideToNarrowJoined(wide, static_cast<int>(units), narrow,
                                                  static_cast<int>(sizeof narrow))
                             : 0;
  // Each text's terminator is where it ends; anything but one per text
  // means the conversion did not keep them apart, and each is converted on
  // its own instead.
  std::size_t ends[kTextRows + 1];
  std::size_t found = 0;
  for (int at = 0; at < written && found <= count; ++at)
    if (narrow[at] == '\0') ends[found++] = static_cast<std::size_t>(at);
  if (written <= 0 || found != count || ends[count - 1] + 1 != static_cast<std::size_t>(written)) {
    for (std::size_t i = 0; i < count; ++i)
      read[i] = ReadTextSetting(block, fields[i], results[i], kTextResultBytes);
    return;
  }
  std::size_t start = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t bytes = ends[i] + 1 - start;
    read[i] = bytes <= kTextResultBytes;
    if (read[i]) std::memcpy(results[i], narrow + start, bytes);
    start = ends[i] + 1;
  }
}

}  // namespace ps

#include "settings/record_settings.h"

#include <algorithm>
#include <cassert>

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

}  // namespace ps

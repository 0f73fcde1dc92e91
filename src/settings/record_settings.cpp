#include "settings/record_settings.h"

#include <algorithm>
#include <cassert>

#include "boundary/text_conversion.h"

namespace ps {

using platform::WChar;

namespace {

// The largest text field, in units, plus room for the terminator ReadText
// always adds.
constexpr std::size_t LargestTextCapacity() {
  std::size_t largest = 0;
  for (const FieldLayout& f : kBlockLayout)
    if (f.shape == FieldShape::Text) largest = std::max<std::size_t>(largest, f.bytes / 2);
  return largest;
}
constexpr std::size_t kTextScratchUnits = LargestTextCapacity() + 1;

}  // namespace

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
  block.WriteText(row.field, wide, std::min(units + 1, capacity));
  return true;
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

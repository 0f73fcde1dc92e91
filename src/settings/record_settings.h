// The settings kept only in the driver's private record, as one
// table: which field, how the value is shaped, how the setter bounds it and
// what the getter returns without a record.
#pragma once

#include <array>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <limits>

#include "devmode/private_block.h"
#include "printer_settings.h"

namespace ps {

enum class SettingShape : std::uint8_t {
  Integer,        // 32 bits, clamped to [low, high]
  ShortSigned,    // the low 16 bits, read back signed
  ShortUnsigned,  // the low 16 bits, read back unsigned
  Flag,           // one byte: 1 for a non-zero value, else 0; reads as 0 or 1
  IntegerBool,    // 32 bits holding 0 or 1; reads as 1 only when exactly 1
  Text,           // UTF-16 of the field's capacity, fit or reject
};

struct RecordSettingRow {
  BlockField field;
  PRINTER_SETTING setting;
  SettingShape shape;
  std::int32_t low;  // clamp, Integer only
  std::int32_t high;
  std::int32_t fallback;  // what the getter returns without a record (not Text)
};

inline constexpr std::int32_t kMinInt = std::numeric_limits<std::int32_t>::min();
inline constexpr std::int32_t kMaxInt = std::numeric_limits<std::int32_t>::max();

// The rows come from the record's field list, in its order.
inline constexpr RecordSettingRow kRecordSettings[] = {
#define PS_RECORD_FIELD(Id, offset, shape, bytes)
#define PS_RECORD_SETTING(Id, Member, Type, Setting, offset, shape, bytes, settingShape, low, \
                          high, fallback, ...)                                                \
  {BlockField::Id, Setting, SettingShape::settingShape, low, high, fallback},
#include "devmode/private_record_fields.inc"
};

// Where each field's row stands in the table; fields that are no setting of
// the table (the colour and dither fields) have none.
inline constexpr std::size_t kNoRow = std::numeric_limits<std::size_t>::max();
inline constexpr auto kRowOfField = [] {
  std::array<std::size_t, static_cast<std::size_t>(BlockField::Count)> rows{};
  rows.fill(kNoRow);
  for (std::size_t i = 0; i < std::size(kRecordSettings); ++i)
    rows[static_cast<std::size_t>(kRecordSettings[i].field)] = i;
  return rows;
}();

// Where each PRINTER_SETTING's row stands; kNoRow for the settings that are
// no row of the table.
inline constexpr auto kRowOfSetting = [] {
  std::array<std::size_t, PRINTER_SETTING_COUNT> rows{};
  rows.fill(kNoRow);
  for (std::size_t i = 0; i < std::size(kRecordSettings); ++i)
    rows[static_cast<std::size_t>(kRecordSettings[i].setting)] = i;
  return rows;
}();

constexpr bool IsRecordSetting(PRINTER_SETTING s) {
  return s >= 0 && s < PRINTER_SETTING_COUNT &&
         kRowOfSetting[static_cast<std::size_t>(s)] != kNoRow;
}
// s must be one of the table's.
constexpr BlockField RecordFieldOf(PRINTER_SETTING s) {
  return kRecordSettings[kRowOfSetting[static_cast<std::size_t>(s)]].field;
}

// field must be one of the table's.
inline const RecordSettingRow& RowOf(BlockField field) {
  const std::size_t row = kRowOfField[static_cast<std::size_t>(field)];
  assert(row != kNoRow);
  return kRecordSettings[row];
}

// Every field stands in the table once, in the record's order, with a
// PRINTER_SETTING id of its own, and every shape fits the width the record's
// layout gives its field.
constexpr bool RecordSettingsMatchLayout() {
  for (std::size_t i = 0; i < std::size(kRecordSettings); ++i) {
    const RecordSettingRow& row = kRecordSettings[i];
    if (i > 0 && kRecordSettings[i - 1].field >= row.field) return false;
    if (row.setting < 0 || row.setting >= PRINTER_SETTING_COUNT) return false;
    for (std::size_t j = 0; j < i; ++j)
      if (kRecordSettings[j].setting == row.setting) return false;
    const FieldShape stored = LayoutOf(row.field).shape;
    switch (row.shape) {
      case SettingShape::Integer:
        if (row.low > row.high) return false;
        [[fallthrough]];
      case SettingShape::IntegerBool:
        if (stored != FieldShape::Int32) return false;
        break;
      case SettingShape::ShortSigned:
      case SettingShape::ShortUnsigned:
        if (stored != FieldShape::Int16) return false;
        break;
      case SettingShape::Flag:
        if (stored != FieldShape::Flag) return false;
        break;
      case SettingShape::Text:
        if (stored != FieldShape::Text) return false;
        break;
    }
  }
  return true;
}
static_assert(RecordSettingsMatchLayout());

// The largest text field, in units, terminator included.
constexpr std::size_t LargestTextCapacity() {
  std::size_t largest = 0;
  for (const FieldLayout& f : kBlockLayout)
    if (f.shape == FieldShape::Text && f.bytes / 2 > largest) largest = f.bytes / 2;
  return largest;
}
inline constexpr std::size_t kLargestTextUnits = LargestTextCapacity();

// The size of each text getter's result buffer.
inline constexpr std::size_t kTextResultBytes = 260;

// Any shape but Text. Stores the value as its shape and clamp say.
void ApplySetting(PrivateSettingsBlock& block, BlockField s, int value);
// The stored value as its shape reads it, or the fallback when block is null.
// Defined here, as every getter reads through it.
inline int ReadSetting(const PrivateSettingsBlock* block, BlockField s) {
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

// Text only. Converts ANSI text into the field; a null text or one that does
// not fit with its terminator is rejected (false) and the field keeps every
// byte.
bool ApplyTextSetting(PrivateSettingsBlock& block, BlockField s, const char* text);
// Text only. The same for `units` units of UTF-16 text (no terminator among
// them): false, the field untouched, when they do not fit with a terminator.
bool ApplyWideTextSetting(PrivateSettingsBlock& block, BlockField s, const platform::WChar* text,
                          std::size_t units);
// Text only. The field's text, terminated, into out, which holds
// kLargestTextUnits + 1 units.
void ReadWideTextSetting(const PrivateSettingsBlock& block, BlockField s, platform::WChar* out);
// Text only. Converts the field into result as OEM text; when it does not fit
// `capacity` bytes with its terminator, result keeps its content (false).
bool ReadTextSetting(const PrivateSettingsBlock& block, BlockField s, char* result,
                     std::size_t capacity);
// The table's text fields, and the most bytes all of them take once
// converted: three per UTF-16 unit, terminators included.
constexpr std::size_t TextSettingCount() {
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
inline constexpr std::size_t kTextSettingCount = TextSettingCount();
inline constexpr std::size_t kJoinedTextBytes = 3 * AllTextUnits();
inline constexpr std::uint16_t kTextNotRead = 0xFFFF;
static_assert(kJoinedTextBytes < kTextNotRead);

// Text only, distinct fields, at most kTextSettingCount of them: what
// ReadTextSetting gives for each with a result of kTextResultBytes, the
// texts converted together in one conversion and laid end to end in out
// (kJoinedTextBytes bytes), each terminated; the empty ones share one
// terminator and are not converted. at[i] is where fields[i]'s text starts,
// kTextNotRead when it does not fit such a result. Returns the bytes used.
std::size_t ReadTextSettings(const PrivateSettingsBlock& block, const BlockField* fields,
                             std::size_t count, char* out, std::uint16_t* at);

}  // namespace ps

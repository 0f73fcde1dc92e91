// The thirty-three settings kept only in the driver's private record, as one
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
  SettingShape shape;
  std::int32_t low;  // clamp, Integer only
  std::int32_t high;
  std::int32_t fallback;  // what the getter returns without a record (not Text)
};

inline constexpr std::int32_t kMinInt = std::numeric_limits<std::int32_t>::min();
inline constexpr std::int32_t kMaxInt = std::numeric_limits<std::int32_t>::max();

// clang-format off
inline constexpr RecordSettingRow kRecordSettings[] = {
    {BlockField::ImageFormat,           SettingShape::Integer,       kMinInt, kMaxInt, 0},
    {BlockField::FillOrder,             SettingShape::Integer,       kMinInt, kMaxInt, 0},
    {BlockField::TiffJpegQuality,       SettingShape::Integer,       1,       100,     0},
    {BlockField::PageMode,              SettingShape::Integer,       kMinInt, kMaxInt, 0},
    {BlockField::Segmentation,          SettingShape::Integer,       kMinInt, kMaxInt, 0},
    {BlockField::PrintMaxPage,          SettingShape::Integer,       kMinInt, kMaxInt, 0},
    {BlockField::SaveMode,              SettingShape::Integer,       kMinInt, kMaxInt, 0},
    {BlockField::ImageFilePath,         SettingShape::Text,          0,       0,       0},
    {BlockField::ImageFileName,         SettingShape::Text,          0,       0,       0},
    {BlockField::OverwriteExistingFile, SettingShape::Flag,          0,       0,       0},
    {BlockField::AutoOpen,              SettingShape::Flag,          0,       0,       0},
    {BlockField::AllowRunNotifyApp,     SettingShape::Flag,          0,       0,       0},
    {BlockField::NotifyAppPath,         SettingShape::Text,          0,       0,       0},
    {BlockField::CanRedirectToPrinter,  SettingShape::Flag,          0,       0,       0},
    {BlockField::RedirectPrinterName,   SettingShape::Text,          0,       0,       0},
    {BlockField::RedirectOffsetX,       SettingShape::ShortSigned,   0,       0,       0},
    {BlockField::RedirectOffsetY,       SettingShape::ShortSigned,   0,       0,       0},
    {BlockField::CanTransferToFtp,      SettingShape::Flag,          0,       0,       0},
    {BlockField::FtpHostName,           SettingShape::Text,          0,       0,       0},
    {BlockField::FtpPort,               SettingShape::ShortUnsigned, 0,       0,       21},
    {BlockField::FtpUserName,           SettingShape::Text,          0,       0,       0},
    {BlockField::FtpPassword,           SettingShape::Text,          0,       0,       0},
    {BlockField::FtpDirectory,          SettingShape::Text,          0,       0,       0},
    {BlockField::JpegQuality,           SettingShape::Integer,       1,       100,     0},
    {BlockField::JpegProgressive,       SettingShape::IntegerBool,   0,       0,       0},
    {BlockField::TextCodeMode,          SettingShape::Integer,       kMinInt, kMaxInt, 0},
    {BlockField::EmbedFonts,            SettingShape::Integer,       kMinInt, kMaxInt, 0},
    {BlockField::PdfVersion,            SettingShape::Integer,       kMinInt, kMaxInt, 0},
    {BlockField::PdfImageQuality,       SettingShape::Integer,       0,       100,     1},
    {BlockField::PdfOpenNeedPassword,   SettingShape::Flag,          0,       0,       0},
    {BlockField::PdfOpenPassword,       SettingShape::Text,          0,       0,       0},
    {BlockField::ForceFaxResolution,    SettingShape::Flag,          0,       0,       0},
    {BlockField::SimulatePaper,         SettingShape::Flag,          0,       0,       0},
};
// clang-format on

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

// field must be one of the table's.
inline const RecordSettingRow& RowOf(BlockField field) {
  const std::size_t row = kRowOfField[static_cast<std::size_t>(field)];
  assert(row != kNoRow);
  return kRecordSettings[row];
}

// Every field stands in the table once, in the record's order, and every
// shape fits the width the record's layout gives its field.
constexpr bool RecordSettingsMatchLayout() {
  for (std::size_t i = 0; i < std::size(kRecordSettings); ++i) {
    const RecordSettingRow& row = kRecordSettings[i];
    if (i > 0 && kRecordSettings[i - 1].field >= row.field) return false;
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
static_assert(std::size(kRecordSettings) == 33);
static_assert(RecordSettingsMatchLayout());

// The size of each text getter's result buffer.
inline constexpr std::size_t kTextResultBytes = 260;

// Any shape but Text. Stores the value as its shape and clamp say.
void ApplySetting(PrivateSettingsBlock& block, BlockField s, int value);
// The stored value as its shape reads it, or the fallback when block is null.
int ReadSetting(const PrivateSettingsBlock* block, BlockField s);

// Text only. Converts ANSI text into the field; a null text or one that does
// not fit with its terminator is rejected (false) and the field keeps every
// byte.
bool ApplyTextSetting(PrivateSettingsBlock& block, BlockField s, const char* text);
// Text only. Converts the field into result as OEM text; when it does not fit
// `capacity` bytes with its terminator, result keeps its content (false).
bool ReadTextSetting(const PrivateSettingsBlock& block, BlockField s, char* result,
                     std::size_t capacity);

}  // namespace ps

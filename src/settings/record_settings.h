// The thirty-three settings kept only in the driver's private record, as one
// table: which field, how the value is shaped, how the setter bounds it and
// what the getter returns without a record.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <limits>

#include "devmode/private_block.h"

namespace ps {

enum class RecordSetting : std::uint8_t {
  ImageFormat,
  FillOrder,
  TiffJpegQuality,
  PageMode,
  Segmentation,
  PrintMaxPage,
  SaveMode,
  ImageFilePath,
  ImageFileName,
  OverwriteExistingFile,
  AutoOpen,
  AllowRunNotifyApp,
  NotifyAppPath,
  CanRedirectToPrinter,
  RedirectPrinterName,
  RedirectOffsetX,
  RedirectOffsetY,
  CanTransferToFtp,
  FtpHostName,
  FtpPort,
  FtpUserName,
  FtpPassword,
  FtpDirectory,
  JpegQuality,
  JpegProgressive,
  TextCodeMode,
  EmbedFonts,
  PdfVersion,
  PdfImageQuality,
  PdfOpenNeedPassword,
  PdfOpenPassword,
  ForceFaxResolution,
  SimulatePaper,
  Count
};

enum class SettingShape : std::uint8_t {
  Integer,        // 32 bits, clamped to [low, high]
  ShortSigned,    // the low 16 bits, read back signed
  ShortUnsigned,  // the low 16 bits, read back unsigned
  Flag,           // one byte: 1 for a non-zero value, else 0; reads as 0 or 1
  IntegerBool,    // 32 bits holding 0 or 1; reads as 1 only when exactly 1
  Text,           // UTF-16 of the field's capacity, fit or reject
};

struct RecordSettingRow {
  RecordSetting setting;
  BlockField field;
  SettingShape shape;
  std::int32_t low;   // clamp, Integer only
  std::int32_t high;
  std::int32_t fallback;  // what the getter returns without a record (not Text)
};

inline constexpr std::int32_t kMinInt = std::numeric_limits<std::int32_t>::min();
inline constexpr std::int32_t kMaxInt = std::numeric_limits<std::int32_t>::max();

// clang-format off
inline constexpr RecordSettingRow kRecordSettings[] = {
    {RecordSetting::ImageFormat,           BlockField::ImageFormat,           SettingShape::Integer,       kMinInt, kMaxInt, 0},
    {RecordSetting::FillOrder,             BlockField::FillOrder,             SettingShape::Integer,       kMinInt, kMaxInt, 0},
    {RecordSetting::TiffJpegQuality,       BlockField::TiffJpegQuality,       SettingShape::Integer,       1,       100,     0},
    {RecordSetting::PageMode,              BlockField::PageMode,              SettingShape::Integer,       kMinInt, kMaxInt, 0},
    {RecordSetting::Segmentation,          BlockField::Segmentation,          SettingShape::Integer,       kMinInt, kMaxInt, 0},
    {RecordSetting::PrintMaxPage,          BlockField::PrintMaxPage,          SettingShape::Integer,       kMinInt, kMaxInt, 0},
    {RecordSetting::SaveMode,              BlockField::SaveMode,              SettingShape::Integer,       kMinInt, kMaxInt, 0},
    {RecordSetting::ImageFilePath,         BlockField::ImageFilePath,         SettingShape::Text,          0,       0,       0},
    {RecordSetting::ImageFileName,         BlockField::ImageFileName,         SettingShape::Text,          0,       0,       0},
    {RecordSetting::OverwriteExistingFile, BlockField::OverwriteExistingFile, SettingShape::Flag,          0,       0,       0},
    {RecordSetting::AutoOpen,              BlockField::AutoOpen,              SettingShape::Flag,          0,       0,       0},
    {RecordSetting::AllowRunNotifyApp,     BlockField::AllowRunNotifyApp,     SettingShape::Flag,          0,       0,       0},
    {RecordSetting::NotifyAppPath,         BlockField::NotifyAppPath,         SettingShape::Text,          0,       0,       0},
    {RecordSetting::CanRedirectToPrinter,  BlockField::CanRedirectToPrinter,  SettingShape::Flag,          0,       0,       0},
    {RecordSetting::RedirectPrinterName,   BlockField::RedirectPrinterName,   SettingShape::Text,          0,       0,       0},
    {RecordSetting::RedirectOffsetX,       BlockField::RedirectOffsetX,       SettingShape::ShortSigned,   0,       0,       0},
    {RecordSetting::RedirectOffsetY,       BlockField::RedirectOffsetY,       SettingShape::ShortSigned,   0,       0,       0},
    {RecordSetting::CanTransferToFtp,      BlockField::CanTransferToFtp,      SettingShape::Flag,          0,       0,       0},
    {RecordSetting::FtpHostName,           BlockField::FtpHostName,           SettingShape::Text,          0,       0,       0},
    {RecordSetting::FtpPort,               BlockField::FtpPort,               SettingShape::ShortUnsigned, 0,       0,       21},
    {RecordSetting::FtpUserName,           BlockField::FtpUserName,           SettingShape::Text,          0,       0,       0},
    {RecordSetting::FtpPassword,           BlockField::FtpPassword,           SettingShape::Text,          0,       0,       0},
    {RecordSetting::FtpDirectory,          BlockField::FtpDirectory,          SettingShape::Text,          0,       0,       0},
    {RecordSetting::JpegQuality,           BlockField::JpegQuality,           SettingShape::Integer,       1,       100,     0},
    {RecordSetting::JpegProgressive,       BlockField::JpegProgressive,       SettingShape::IntegerBool,   0,       0,       0},
    {RecordSetting::TextCodeMode,          BlockField::TextCodeMode,          SettingShape::Integer,       kMinInt, kMaxInt, 0},
    {RecordSetting::EmbedFonts,            BlockField::EmbedFonts,            SettingShape::Integer,       kMinInt, kMaxInt, 0},
    {RecordSetting::PdfVersion,            BlockField::PdfVersion,            SettingShape::Integer,       kMinInt, kMaxInt, 0},
    {RecordSetting::PdfImageQuality,       BlockField::PdfImageQuality,       SettingShape::Integer,       0,       100,     1},
    {RecordSetting::PdfOpenNeedPassword,   BlockField::PdfOpenNeedPassword,   SettingShape::Flag,          0,       0,       0},
    {RecordSetting::PdfOpenPassword,       BlockField::PdfOpenPassword,       SettingShape::Text,          0,       0,       0},
    {RecordSetting::ForceFaxResolution,    BlockField::ForceFaxResolution,    SettingShape::Flag,          0,       0,       0},
    {RecordSetting::SimulatePaper,         BlockField::SimulatePaper,         SettingShape::Flag,          0,       0,       0},
};
// clang-format on

constexpr const RecordSettingRow& RowOf(RecordSetting s) {
  return kRecordSettings[static_cast<std::size_t>(s)];
}

// The table is indexed by RecordSetting, and every shape fits the width the
// record's layout gives its field.
constexpr bool RecordSettingsMatchLayout() {
  for (std::size_t i = 0; i < std::size(kRecordSettings); ++i) {
    const RecordSettingRow& row = kRecordSettings[i];
    if (static_cast<std::size_t>(row.setting) != i) return false;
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
static_assert(std::size(kRecordSettings) == static_cast<std::size_t>(RecordSetting::Count));
static_assert(RecordSettingsMatchLayout());

// The size of each text getter's result buffer.
inline constexpr std::size_t kTextResultBytes = 260;

// Any shape but Text. Stores the value as its shape and clamp say.
void ApplySetting(PrivateSettingsBlock& block, RecordSetting s, int value);
// The stored value as its shape reads it, or the fallback when block is null.
int ReadSetting(const PrivateSettingsBlock* block, RecordSetting s);

// Text only. Converts ANSI text into the field; a null text or one that does
// not fit with its terminator is rejected (false) and the field keeps every
// byte.
bool ApplyTextSetting(PrivateSettingsBlock& block, RecordSetting s, const char* text);
// Text only. Converts the field into result as OEM text; when it does not fit
// `capacity` bytes with its terminator, result keeps its content (false).
bool ReadTextSetting(const PrivateSettingsBlock& block, RecordSetting s, char* result,
                     std::size_t capacity);

}  // namespace ps

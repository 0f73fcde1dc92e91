// The output-setting members of CPrinterSettings. Each one is a whole
// transaction: it opens its own DEVMODE access (read mode for a getter,
// write mode for a setter), hands the DEVMODE or the private record to the
// setting's function, and ends the access, which for a setter commits.
#include "devmode/devmode_access.h"
#include "printer_settings.h"
#include "settings/color.h"
#include "settings/record_settings.h"
#include "settings/resolution.h"

namespace {

using ps::BlockField;
using ps::DevModeAccess;

// -- Private-record settings: one line per member over the table --

template <typename T>
T GetRecord(const char* printer, BlockField s) {
  DevModeAccess access(printer, DevModeAccess::kReadNoCommit);
  return static_cast<T>(ps::ReadSetting(access.PrivateBlock(), s));
}

void SetRecord(const char* printer, BlockField s, int value) {
  DevModeAccess access(printer, DevModeAccess::kWriteCommitAtEnd);
  if (auto* block = access.PrivateBlock()) ps::ApplySetting(*block, s, value);
}

// Each text setting has a result buffer of its own, one per instantiation,
// zero-filled at load and shared by every object.
template <BlockField S>
const char* GetRecordText(const char* printer) {
  static char result[ps::kTextResultBytes];
  DevModeAccess access(printer, DevModeAccess::kReadNoCommit);
  if (auto* block = access.PrivateBlock()) ps::ReadTextSetting(*block, S, result, sizeof result);
  return result;
}

void SetRecordText(const char* printer, BlockField s, const char* text) {
  DevModeAccess access(printer, DevModeAccess::kWriteCommitAtEnd);
  if (auto* block = access.PrivateBlock()) ps::ApplyTextSetting(*block, s, text);
}

}  // namespace

// ---- Orientation and resolution ----

ORIENTATION CPrinterSettings::GetPageOrientation() {
  DevModeAccess access(printerName_, DevModeAccess::kReadNoCommit);
  const auto* dm = access.DevMode();
  return static_cast<ORIENTATION>(dm != nullptr ? ps::ReadOrientation(*dm)
                                                : ps::kOrientationFallback);
}

void CPrinterSettings::SetPageOrientation(ORIENTATION o) {
  DevModeAccess access(printerName_, DevModeAccess::kWriteCommitAtEnd);
  if (auto* dm = access.DevMode()) ps::ApplyOrientation(*dm, o);
}

RESOLUTION CPrinterSettings::GetResolution() {
  DevModeAccess access(printerName_, DevModeAccess::kReadNoCommit);
  const auto* dm = access.DevMode();
  return static_cast<RESOLUTION>(dm != nullptr ? ps::ReadResolution(*dm) : ps::kResolutionFallback);
}

void CPrinterSettings::SetResolution(RESOLUTION r) {
  DevModeAccess access(printerName_, DevModeAccess::kWriteCommitAtEnd);
  if (auto* dm = access.DevMode()) ps::ApplyResolution(*dm, r);
}

short CPrinterSettings::QueryPrintQuality() {
  DevModeAccess access(printerName_, DevModeAccess::kReadNoCommit);
  const auto* dm = access.DevMode();
  return dm != nullptr ? dm->dmPrintQuality : 0;
}

short CPrinterSettings::QueryPrintYResolution() {
  DevModeAccess access(printerName_, DevModeAccess::kReadNoCommit);
  const auto* dm = access.DevMode();
  return dm != nullptr ? dm->dmYResolution : 0;
}

// ---- Colour depth, compression and dither ----

COLOR_DEPTH CPrinterSettings::GetColorDepth() {
  DevModeAccess access(printerName_, DevModeAccess::kReadNoCommit);
  const auto* block = access.PrivateBlock();
  return static_cast<COLOR_DEPTH>(block != nullptr ? ps::ReadColorDepth(*block)
                                                   : ps::kColorDepthFallback);
}

void CPrinterSettings::SetColorDepth(COLOR_DEPTH c) {
  DevModeAccess access(printerName_, DevModeAccess::kWriteCommitAtEnd);
  if (auto* block = access.PrivateBlock())
    ps::ApplyColorDepth(*access.DevMode(), access.DriverExtra(), access.DriverExtraSize(), *block,
                        c);
}

COMPRESSION CPrinterSettings::GetCompressionMethod() {
  DevModeAccess access(printerName_, DevModeAccess::kReadNoCommit);
  const auto* block = access.PrivateBlock();
  return static_cast<COMPRESSION>(block != nullptr ? ps::ReadCompression(*block)
                                                   : ps::kCompressionFallback);
}

void CPrinterSettings::SetCompressionMethod(COMPRESSION m) {
  DevModeAccess access(printerName_, DevModeAccess::kWriteCommitAtEnd);
  if (auto* block = access.PrivateBlock()) ps::ApplyCompression(*block, m);
}

DITHER_TYPE CPrinterSettings::GetPrinterDither() {
  DevModeAccess access(printerName_, DevModeAccess::kReadNoCommit);
  const auto* block = access.PrivateBlock();
  if (block == nullptr) return static_cast<DITHER_TYPE>(ps::kDitherFallback);
  return static_cast<DITHER_TYPE>(
      ps::ReadDitherSetting(access.DriverExtra(), access.DriverExtraSize(), *block));
}

void CPrinterSettings::SetPrinterDither(DITHER_TYPE d) {
  DevModeAccess access(printerName_, DevModeAccess::kWriteCommitAtEnd);
  if (auto* block = access.PrivateBlock())
    ps::ApplyDither(access.DriverExtra(), access.DriverExtraSize(), *block, d);
}

DITHER_COLOR_THRESHOLD CPrinterSettings::GetDitherColorThreshold() {
  DevModeAccess access(printerName_, DevModeAccess::kReadNoCommit);
  const auto* block = access.PrivateBlock();
  return static_cast<DITHER_COLOR_THRESHOLD>(block != nullptr ? ps::ReadDitherThreshold(*block)
                                                              : ps::kDitherThresholdFallback);
}

void CPrinterSettings::SetDitherColorThreshold(DITHER_COLOR_THRESHOLD t) {
  DevModeAccess access(printerName_, DevModeAccess::kWriteCommitAtEnd);
  if (auto* block = access.PrivateBlock()) ps::ApplyDitherThreshold(*block, t);
}

// ---- Private-record settings ----

IMAGE_FORMAT CPrinterSettings::GetCurImageFileFormat() {
  return GetRecord<IMAGE_FORMAT>(printerName_, BlockField::ImageFormat);
}
void CPrinterSettings::SetCurImageFileFormat(IMAGE_FORMAT f) {
  SetRecord(printerName_, BlockField::ImageFormat, f);
}
FILL_ORDER CPrinterSettings::GetFillOrder() {
  return GetRecord<FILL_ORDER>(printerName_, BlockField::FillOrder);
}
void CPrinterSettings::SetFillOrder(FILL_ORDER f) {
  SetRecord(printerName_, BlockField::FillOrder, f);
}
int CPrinterSettings::GetTiffJPEGQuality() {
  return GetRecord<int>(printerName_, BlockField::TiffJpegQuality);
}
void CPrinterSettings::SetTiffJPEGQuality(int q) {
  SetRecord(printerName_, BlockField::TiffJpegQuality, q);
}
PAGE_MODE CPrinterSettings::GetPageMode() {
  return GetRecord<PAGE_MODE>(printerName_, BlockField::PageMode);
}
void CPrinterSettings::SetPageMode(PAGE_MODE m) {
  SetRecord(printerName_, BlockField::PageMode, m);
}
SEGMENTATION CPrinterSettings::GetSegmentation() {
  return GetRecord<SEGMENTATION>(printerName_, BlockField::Segmentation);
}
void CPrinterSettings::SetSegmentation(SEGMENTATION s) {
  SetRecord(printerName_, BlockField::Segmentation, s);
}
int CPrinterSettings::GetPrintMaxPage() {
  return GetRecord<int>(printerName_, BlockField::PrintMaxPage);
}
void CPrinterSettings::SetPrintMaxPage(int pages) {
  SetRecord(printerName_, BlockField::PrintMaxPage, pages);
}
SAVE_MODE CPrinterSettings::GetSaveMode() {
  return GetRecord<SAVE_MODE>(printerName_, BlockField::SaveMode);
}
void CPrinterSettings::SetSaveMode(SAVE_MODE m) {
  SetRecord(printerName_, BlockField::SaveMode, m);
}
const char* CPrinterSettings::GetImageFilePath() {
  return GetRecordText<BlockField::ImageFilePath>(printerName_);
}
void CPrinterSettings::SetImageFilePath(const char* path) {
  SetRecordText(printerName_, BlockField::ImageFilePath, path);
}
const char* CPrinterSettings::GetImageFileName() {
  return GetRecordText<BlockField::ImageFileName>(printerName_);
}
void CPrinterSettings::SetImageFileName(const char* name) {
  SetRecordText(printerName_, BlockField::ImageFileName, name);
}
bool CPrinterSettings::GetOverwriteExistingFile() {
  return GetRecord<bool>(printerName_, BlockField::OverwriteExistingFile);
}
void CPrinterSettings::SetOverwriteExistingFile(bool overwrite) {
  SetRecord(printerName_, BlockField::OverwriteExistingFile, overwrite);
}
bool CPrinterSettings::GetAutoOpenMode() {
  return GetRecord<bool>(printerName_, BlockField::AutoOpen);
}
void CPrinterSettings::SetAutoOpenMode(bool open) {
  SetRecord(printerName_, BlockField::AutoOpen, open);
}
bool CPrinterSettings::GetAllowRunNotifyApp() {
  return GetRecord<bool>(printerName_, BlockField::AllowRunNotifyApp);
}
void CPrinterSettings::SetAllowRunNotifyApp(bool allow) {
  SetRecord(printerName_, BlockField::AllowRunNotifyApp, allow);
}
const char* CPrinterSettings::GetNotifyAppPath() {
  return GetRecordText<BlockField::NotifyAppPath>(printerName_);
}
void CPrinterSettings::SetNotifyAppPath(const char* path) {
  SetRecordText(printerName_, BlockField::NotifyAppPath, path);
}
bool CPrinterSettings::GetCanRedirectToPrinter() {
  return GetRecord<bool>(printerName_, BlockField::CanRedirectToPrinter);
}
void CPrinterSettings::SetCanRedirectToPrinter(bool redirect) {
  SetRecord(printerName_, BlockField::CanRedirectToPrinter, redirect);
}
const char* CPrinterSettings::GetRedirectPrinterName() {
  return GetRecordText<BlockField::RedirectPrinterName>(printerName_);
}
void CPrinterSettings::SetRedirectPrinterName(const char* name) {
  SetRecordText(printerName_, BlockField::RedirectPrinterName, name);
}
int CPrinterSettings::GetRedirectPrinterOffset_x() {
  return GetRecord<int>(printerName_, BlockField::RedirectOffsetX);
}
void CPrinterSettings::SetRedirectPrinterOffset_x(int x) {
  SetRecord(printerName_, BlockField::RedirectOffsetX, x);
}
int CPrinterSettings::GetRedirectPrinterOffset_y() {
  return GetRecord<int>(printerName_, BlockField::RedirectOffsetY);
}
void CPrinterSettings::SetRedirectPrinterOffset_y(int y) {
  SetRecord(printerName_, BlockField::RedirectOffsetY, y);
}
bool CPrinterSettings::GetCanTransferToFtp() {
  return GetRecord<bool>(printerName_, BlockField::CanTransferToFtp);
}
void CPrinterSettings::SetCanTransferToFtp(bool transfer) {
  SetRecord(printerName_, BlockField::CanTransferToFtp, transfer);
}
const char* CPrinterSettings::GetFtpHostName() {
  return GetRecordText<BlockField::FtpHostName>(printerName_);
}
void CPrinterSettings::SetFtpHostName(const char* host) {
  SetRecordText(printerName_, BlockField::FtpHostName, host);
}
int CPrinterSettings::GetFtpPort() { return GetRecord<int>(printerName_, BlockField::FtpPort); }
void CPrinterSettings::SetFtpPort(int port) { SetRecord(printerName_, BlockField::FtpPort, port); }
const char* CPrinterSettings::GetFtpUserName() {
  return GetRecordText<BlockField::FtpUserName>(printerName_);
}
void CPrinterSettings::SetFtpUserName(const char* user) {
  SetRecordText(printerName_, BlockField::FtpUserName, user);
}
const char* CPrinterSettings::GetFtpPassword() {
  return GetRecordText<BlockField::FtpPassword>(printerName_);
}
void CPrinterSettings::SetFtpPassword(const char* password) {
  SetRecordText(printerName_, BlockField::FtpPassword, password);
}
const char* CPrinterSettings::GetFtpDirector() {
  return GetRecordText<BlockField::FtpDirectory>(printerName_);
}
void CPrinterSettings::SetFtpDirector(const char* directory) {
  SetRecordText(printerName_, BlockField::FtpDirectory, directory);
}
int CPrinterSettings::GetJPEGQuality() {
  return GetRecord<int>(printerName_, BlockField::JpegQuality);
}
void CPrinterSettings::SetJPEGQuality(int q) {
  SetRecord(printerName_, BlockField::JpegQuality, q);
}
bool CPrinterSettings::GetJpegProgressive() {
  return GetRecord<bool>(printerName_, BlockField::JpegProgressive);
}
void CPrinterSettings::SetJpegProgressive(bool progressive) {
  SetRecord(printerName_, BlockField::JpegProgressive, progressive);
}
int CPrinterSettings::GetTextCodeMode() {
  return GetRecord<int>(printerName_, BlockField::TextCodeMode);
}
void CPrinterSettings::SetTextCodeMode(int mode) {
  SetRecord(printerName_, BlockField::TextCodeMode, mode);
}
EMBED_FONTS CPrinterSettings::GetEmbedFonts() {
  return GetRecord<EMBED_FONTS>(printerName_, BlockField::EmbedFonts);
}
void CPrinterSettings::SetEmbedFonts(EMBED_FONTS e) {
  SetRecord(printerName_, BlockField::EmbedFonts, e);
}
int CPrinterSettings::GetPdfVer() { return GetRecord<int>(printerName_, BlockField::PdfVersion); }
void CPrinterSettings::SetPdfVer(int version) {
  SetRecord(printerName_, BlockField::PdfVersion, version);
}
int CPrinterSettings::GetPdfImageQuality() {
  return GetRecord<int>(printerName_, BlockField::PdfImageQuality);
}
void CPrinterSettings::SetPdfImageQuality(int q) {
  SetRecord(printerName_, BlockField::PdfImageQuality, q);
}
bool CPrinterSettings::GetPdfOpenNeedPassword() {
  return GetRecord<bool>(printerName_, BlockField::PdfOpenNeedPassword);
}
void CPrinterSettings::SetPdfOpenNeedPassword(bool need) {
  SetRecord(printerName_, BlockField::PdfOpenNeedPassword, need);
}
const char* CPrinterSettings::GetPdfOpenPassword() {
  return GetRecordText<BlockField::PdfOpenPassword>(printerName_);
}
void CPrinterSettings::SetPdfOpenPassword(const char* password) {
  SetRecordText(printerName_, BlockField::PdfOpenPassword, password);
}
int CPrinterSettings::GetForceFaxResolution() {
  return GetRecord<int>(printerName_, BlockField::ForceFaxResolution);
}
void CPrinterSettings::SetForceFaxResolution(int force) {
  SetRecord(printerName_, BlockField::ForceFaxResolution, force);
}
bool CPrinterSettings::GetSimulateVPrinterPaper() {
  return GetRecord<bool>(printerName_, BlockField::SimulatePaper);
}
void CPrinterSettings::SetSimulateVPrinterPaper(bool simulate) {
  SetRecord(printerName_, BlockField::SimulatePaper, simulate);
}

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
  DevModeAccess access(printer, DevModeAccess::kReadMode);
  return static_cast<T>(ps::ReadSetting(access.PrivateBlock(), s));
}

void SetRecord(const char* printer, BlockField s, int value) {
  DevModeAccess access(printer, DevModeAccess::kWriteMode);
  if (auto* block = access.PrivateBlock()) ps::ApplySetting(*block, s, value);
}

// Each text setting has a result buffer of its own, one per instantiation,
// zero-filled at load and shared by every object.
template <BlockField S>
const char* GetRecordText(const char* printer) {
  static char result[ps::kTextResultBytes];
  DevModeAccess access(printer, DevModeAccess::kReadMode);
  if (auto* block = access.PrivateBlock()) ps::ReadTextSetting(*block, S, result, sizeof result);
  return result;
}

void SetRecordText(const char* printer, BlockField s, const char* text) {
  DevModeAccess access(printer, DevModeAccess::kWriteMode);
  if (auto* block = access.PrivateBlock()) ps::ApplyTextSetting(*block, s, text);
}

}  // namespace

// ---- Orientation and resolution ----

ORIENTATION CPrinterSettings::GetPageOrientation() {
  DevModeAccess access(printerName_, DevModeAccess::kReadMode);
  const auto* dm = access.DevMode();
  return static_cast<ORIENTATION>(dm != nullptr ? ps::ReadOrientation(*dm)
                                                : ps::kOrientationFallback);
}

void CPrinterSettings::SetPageOrientation(ORIENTATION o) {
  DevModeAccess access(printerName_, DevModeAccess::kWriteMode);
  if (auto* dm = access.DevMode()) ps::ApplyOrientation(*dm, o);
}

RESOLUTION CPrinterSettings::GetResolution() {
  DevModeAccess access(printerName_, DevModeAccess::kReadMode);
  const auto* dm = access.DevMode();
  return static_cast<RESOLUTION>(dm != nullptr ? ps::ReadResolution(*dm) : ps::kResolutionFallback);
}

void CPrinterSettings::SetResolution(RESOLUTION r) {
  DevModeAccess access(printerName_, DevModeAccess::kWriteMode);
  if (auto* dm = access.DevMode()) ps::ApplyResolution(*dm, r);
}

short CPrinterSettings::QueryPrintQuality() {
  DevModeAccess access(printerName_, DevModeAccess::kReadMode);
  const auto* dm = access.DevMode();
  return dm != nullptr ? dm->dmPrintQuality : 0;
}

short CPrinterSettings::QueryPrintYResolution() {
  DevModeAccess access(printerName_, DevModeAccess::kReadMode);
  const auto* dm = access.DevMode();
  return dm != nullptr ? dm->dmYResolution : 0;
}

// ---- Colour depth, compression and dither ----

COLOR_DEPTH CPrinterSettings::GetColorDepth() {
  DevModeAccess access(printerName_, DevModeAccess::kReadMode);
  const auto* block = access.PrivateBlock();
  return static_cast<COLOR_DEPTH>(block != nullptr ? ps::ReadColorDepth(*block)
                                                   : ps::kColorDepthFallback);
}

void CPrinterSettings::SetColorDepth(COLOR_DEPTH c) {
  DevModeAccess access(printerName_, DevModeAccess::kWriteMode);
  if (auto* block = access.PrivateBlock())
    ps::ApplyColorDepth(*access.DevMode(), access.DriverExtra(), access.DriverExtraSize(), *block,
                        c);
}

COMPRESSION CPrinterSettings::GetCompressionMethod() {
  DevModeAccess access(printerName_, DevModeAccess::kReadMode);
  const auto* block = access.PrivateBlock();
  return static_cast<COMPRESSION>(block != nullptr ? ps::ReadCompression(*block)
                                                   : ps::kCompressionFallback);
}

void CPrinterSettings::SetCompressionMethod(COMPRESSION m) {
  DevModeAccess access(printerName_, DevModeAccess::kWriteMode);
  if (auto* block = access.PrivateBlock()) ps::ApplyCompression(*block, m);
}

DITHER_TYPE CPrinterSettings::GetPrinterDither() {
  DevModeAccess access(printerName_, DevModeAccess::kReadMode);
  const auto* block = access.PrivateBlock();
  if (block == nullptr) return static_cast<DITHER_TYPE>(ps::kDitherFallback);
  return static_cast<DITHER_TYPE>(
      ps::ReadDitherSetting(access.DriverExtra(), access.DriverExtraSize(), *block));
}

void CPrinterSettings::SetPrinterDither(DITHER_TYPE d) {
  DevModeAccess access(printerName_, DevModeAccess::kWriteMode);
  if (auto* block = access.PrivateBlock())
    ps::ApplyDither(access.DriverExtra(), access.DriverExtraSize(), *block, d);
}

DITHER_COLOR_THRESHOLD CPrinterSettings::GetDitherColorThreshold() {
  DevModeAccess access(printerName_, DevModeAccess::kReadMode);
  const auto* block = access.PrivateBlock();
  return static_cast<DITHER_COLOR_THRESHOLD>(block != nullptr ? ps::ReadDitherThreshold(*block)
                                                              : ps::kDitherThresholdFallback);
}

void CPrinterSettings::SetDitherColorThreshold(DITHER_COLOR_THRESHOLD t) {
  DevModeAccess access(printerName_, DevModeAccess::kWriteMode);
  if (auto* block = access.PrivateBlock()) ps::ApplyDitherThreshold(*block, t);
}

// ---- Private-record settings ----

using RS = ps::BlockField;

IMAGE_FORMAT CPrinterSettings::GetCurImageFileFormat() {
  return GetRecord<IMAGE_FORMAT>(printerName_, RS::ImageFormat);
}
void CPrinterSettings::SetCurImageFileFormat(IMAGE_FORMAT f) {
  SetRecord(printerName_, RS::ImageFormat, f);
}
FILL_ORDER CPrinterSettings::GetFillOrder() {
  return GetRecord<FILL_ORDER>(printerName_, RS::FillOrder);
}
void CPrinterSettings::SetFillOrder(FILL_ORDER f) { SetRecord(printerName_, RS::FillOrder, f); }
int CPrinterSettings::GetTiffJPEGQuality() {
  return GetRecord<int>(printerName_, RS::TiffJpegQuality);
}
void CPrinterSettings::SetTiffJPEGQuality(int q) {
  SetRecord(printerName_, RS::TiffJpegQuality, q);
}
PAGE_MODE CPrinterSettings::GetPageMode() {
  return GetRecord<PAGE_MODE>(printerName_, RS::PageMode);
}
void CPrinterSettings::SetPageMode(PAGE_MODE m) { SetRecord(printerName_, RS::PageMode, m); }
SEGMENTATION CPrinterSettings::GetSegmentation() {
  return GetRecord<SEGMENTATION>(printerName_, RS::Segmentation);
}
void CPrinterSettings::SetSegmentation(SEGMENTATION s) {
  SetRecord(printerName_, RS::Segmentation, s);
}
int CPrinterSettings::GetPrintMaxPage() { return GetRecord<int>(printerName_, RS::PrintMaxPage); }
void CPrinterSettings::SetPrintMaxPage(int pages) {
  SetRecord(printerName_, RS::PrintMaxPage, pages);
}
SAVE_MODE CPrinterSettings::GetSaveMode() {
  return GetRecord<SAVE_MODE>(printerName_, RS::SaveMode);
}
void CPrinterSettings::SetSaveMode(SAVE_MODE m) { SetRecord(printerName_, RS::SaveMode, m); }
const char* CPrinterSettings::GetImageFilePath() {
  return GetRecordText<RS::ImageFilePath>(printerName_);
}
void CPrinterSettings::SetImageFilePath(const char* path) {
  SetRecordText(printerName_, RS::ImageFilePath, path);
}
const char* CPrinterSettings::GetImageFileName() {
  return GetRecordText<RS::ImageFileName>(printerName_);
}
void CPrinterSettings::SetImageFileName(const char* name) {
  SetRecordText(printerName_, RS::ImageFileName, name);
}
bool CPrinterSettings::GetOverwriteExistingFile() {
  return GetRecord<bool>(printerName_, RS::OverwriteExistingFile);
}
void CPrinterSettings::SetOverwriteExistingFile(bool overwrite) {
  SetRecord(printerName_, RS::OverwriteExistingFile, overwrite);
}
bool CPrinterSettings::GetAutoOpenMode() { return GetRecord<bool>(printerName_, RS::AutoOpen); }
void CPrinterSettings::SetAutoOpenMode(bool open) { SetRecord(printerName_, RS::AutoOpen, open); }
bool CPrinterSettings::GetAllowRunNotifyApp() {
  return GetRecord<bool>(printerName_, RS::AllowRunNotifyApp);
}
void CPrinterSettings::SetAllowRunNotifyApp(bool allow) {
  SetRecord(printerName_, RS::AllowRunNotifyApp, allow);
}
const char* CPrinterSettings::GetNotifyAppPath() {
  return GetRecordText<RS::NotifyAppPath>(printerName_);
}
void CPrinterSettings::SetNotifyAppPath(const char* path) {
  SetRecordText(printerName_, RS::NotifyAppPath, path);
}
bool CPrinterSettings::GetCanRedirectToPrinter() {
  return GetRecord<bool>(printerName_, RS::CanRedirectToPrinter);
}
void CPrinterSettings::SetCanRedirectToPrinter(bool redirect) {
  SetRecord(printerName_, RS::CanRedirectToPrinter, redirect);
}
const char* CPrinterSettings::GetRedirectPrinterName() {
  return GetRecordText<RS::RedirectPrinterName>(printerName_);
}
void CPrinterSettings::SetRedirectPrinterName(const char* name) {
  SetRecordText(printerName_, RS::RedirectPrinterName, name);
}
int CPrinterSettings::GetRedirectPrinterOffset_x() {
  return GetRecord<int>(printerName_, RS::RedirectOffsetX);
}
void CPrinterSettings::SetRedirectPrinterOffset_x(int x) {
  SetRecord(printerName_, RS::RedirectOffsetX, x);
}
int CPrinterSettings::GetRedirectPrinterOffset_y() {
  return GetRecord<int>(printerName_, RS::RedirectOffsetY);
}
void CPrinterSettings::SetRedirectPrinterOffset_y(int y) {
  SetRecord(printerName_, RS::RedirectOffsetY, y);
}
bool CPrinterSettings::GetCanTransferToFtp() {
  return GetRecord<bool>(printerName_, RS::CanTransferToFtp);
}
void CPrinterSettings::SetCanTransferToFtp(bool transfer) {
  SetRecord(printerName_, RS::CanTransferToFtp, transfer);
}
const char* CPrinterSettings::GetFtpHostName() {
  return GetRecordText<RS::FtpHostName>(printerName_);
}
void CPrinterSettings::SetFtpHostName(const char* host) {
  SetRecordText(printerName_, RS::FtpHostName, host);
}
int CPrinterSettings::GetFtpPort() { return GetRecord<int>(printerName_, RS::FtpPort); }
void CPrinterSettings::SetFtpPort(int port) { SetRecord(printerName_, RS::FtpPort, port); }
const char* CPrinterSettings::GetFtpUserName() {
  return GetRecordText<RS::FtpUserName>(printerName_);
}
void CPrinterSettings::SetFtpUserName(const char* user) {
  SetRecordText(printerName_, RS::FtpUserName, user);
}
const char* CPrinterSettings::GetFtpPassword() {
  return GetRecordText<RS::FtpPassword>(printerName_);
}
void CPrinterSettings::SetFtpPassword(const char* password) {
  SetRecordText(printerName_, RS::FtpPassword, password);
}
const char* CPrinterSettings::GetFtpDirector() {
  return GetRecordText<RS::FtpDirectory>(printerName_);
}
void CPrinterSettings::SetFtpDirector(const char* directory) {
  SetRecordText(printerName_, RS::FtpDirectory, directory);
}
int CPrinterSettings::GetJPEGQuality() { return GetRecord<int>(printerName_, RS::JpegQuality); }
void CPrinterSettings::SetJPEGQuality(int q) { SetRecord(printerName_, RS::JpegQuality, q); }
bool CPrinterSettings::GetJpegProgressive() {
  return GetRecord<bool>(printerName_, RS::JpegProgressive);
}
void CPrinterSettings::SetJpegProgressive(bool progressive) {
  SetRecord(printerName_, RS::JpegProgressive, progressive);
}
int CPrinterSettings::GetTextCodeMode() { return GetRecord<int>(printerName_, RS::TextCodeMode); }
void CPrinterSettings::SetTextCodeMode(int mode) {
  SetRecord(printerName_, RS::TextCodeMode, mode);
}
EMBED_FONTS CPrinterSettings::GetEmbedFonts() {
  return GetRecord<EMBED_FONTS>(printerName_, RS::EmbedFonts);
}
void CPrinterSettings::SetEmbedFonts(EMBED_FONTS e) { SetRecord(printerName_, RS::EmbedFonts, e); }
int CPrinterSettings::GetPdfVer() { return GetRecord<int>(printerName_, RS::PdfVersion); }
void CPrinterSettings::SetPdfVer(int version) { SetRecord(printerName_, RS::PdfVersion, version); }
int CPrinterSettings::GetPdfImageQuality() {
  return GetRecord<int>(printerName_, RS::PdfImageQuality);
}
void CPrinterSettings::SetPdfImageQuality(int q) {
  SetRecord(printerName_, RS::PdfImageQuality, q);
}
bool CPrinterSettings::GetPdfOpenNeedPassword() {
  return GetRecord<bool>(printerName_, RS::PdfOpenNeedPassword);
}
void CPrinterSettings::SetPdfOpenNeedPassword(bool need) {
  SetRecord(printerName_, RS::PdfOpenNeedPassword, need);
}
const char* CPrinterSettings::GetPdfOpenPassword() {
  return GetRecordText<RS::PdfOpenPassword>(printerName_);
}
void CPrinterSettings::SetPdfOpenPassword(const char* password) {
  SetRecordText(printerName_, RS::PdfOpenPassword, password);
}
int CPrinterSettings::GetForceFaxResolution() {
  return GetRecord<int>(printerName_, RS::ForceFaxResolution);
}
void CPrinterSettings::SetForceFaxResolution(int force) {
  SetRecord(printerName_, RS::ForceFaxResolution, force);
}
bool CPrinterSettings::GetSimulateVPrinterPaper() {
  return GetRecord<bool>(printerName_, RS::SimulatePaper);
}
void CPrinterSettings::SetSimulateVPrinterPaper(bool simulate) {
  SetRecord(printerName_, RS::SimulatePaper, simulate);
}

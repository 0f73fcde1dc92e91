// The DEVMODE getters of snapshots and edits: each answers from the DEVMODE
// the object holds, through the same reading functions as the members.
#include <cstring>
#include <new>
#include <utility>

#include "edit/setting_reads.h"
#include "edit/view_impl.h"
#include "printer_settings.h"

using ps::BlockField;
using ps::edit::DevModeTarget;

namespace {

DevModeTarget TargetOf(CPrinterSettingsView::Impl* impl) {
  return impl != nullptr ? impl->held.Target() : DevModeTarget{};
}

template <typename T>
T Record(CPrinterSettingsView::Impl* impl, BlockField f) {
  return static_cast<T>(ps::edit::RecordNumber(TargetOf(impl), f));
}

const char* RecordText(CPrinterSettingsView::Impl* impl, BlockField f) {
  static char empty[1] = {};
  if (impl == nullptr) return empty;
  char* result = impl->text[ps::edit::TextSlotOf(f)];
  const DevModeTarget t = impl->held.Target();
  if (t.block != nullptr) ps::ReadTextSetting(*t.block, f, result, ps::kTextResultBytes);
  return result;
}

}  // namespace

CPrinterSettingsView::CPrinterSettingsView(const char* printerName)
    : impl_(new (std::nothrow) Impl) {
  if (impl_ == nullptr || printerName == nullptr) return;
  const std::size_t length = std::strlen(printerName);
  if (length >= sizeof impl_->name) return;
  std::memcpy(impl_->name, printerName, length + 1);
  impl_->hasName = true;
  ps::DevModeAccess access(impl_->name, ps::DevModeAccess::kReadNoCommit);
  impl_->held.Take(access);
}

CPrinterSettingsView::CPrinterSettingsView(CPrinterSettingsView&& other) noexcept
    : impl_(std::exchange(other.impl_, nullptr)) {}

CPrinterSettingsView& CPrinterSettingsView::operator=(CPrinterSettingsView&& other) noexcept {
  if (this != &other) {
    delete impl_;
    impl_ = std::exchange(other.impl_, nullptr);
  }
  return *this;
}

CPrinterSettingsView::~CPrinterSettingsView() { delete impl_; }

bool CPrinterSettingsView::IsValid() const { return impl_ != nullptr && impl_->held.valid(); }
const char* CPrinterSettingsView::GetPrinterName() const {
  return impl_ != nullptr ? impl_->Name() : nullptr;
}

ORIENTATION CPrinterSettingsView::GetPageOrientation() const {
  return static_cast<ORIENTATION>(ps::edit::Orientation(TargetOf(impl_)));
}
RESOLUTION CPrinterSettingsView::GetResolution() const {
  return static_cast<RESOLUTION>(ps::edit::Resolution(TargetOf(impl_)));
}
short CPrinterSettingsView::QueryPrintQuality() const {
  return static_cast<short>(ps::edit::PrintQuality(TargetOf(impl_)));
}
short CPrinterSettingsView::QueryPrintYResolution() const {
  return static_cast<short>(ps::edit::PrintYResolution(TargetOf(impl_)));
}
COLOR_DEPTH CPrinterSettingsView::GetColorDepth() const {
  return static_cast<COLOR_DEPTH>(ps::edit::ColorDepth(TargetOf(impl_)));
}
COMPRESSION CPrinterSettingsView::GetCompressionMethod() const {
  return static_cast<COMPRESSION>(ps::edit::Compression(TargetOf(impl_)));
}
DITHER_TYPE CPrinterSettingsView::GetPrinterDither() const {
  return static_cast<DITHER_TYPE>(ps::edit::Dither(TargetOf(impl_)));
}
DITHER_COLOR_THRESHOLD CPrinterSettingsView::GetDitherColorThreshold() const {
  return static_cast<DITHER_COLOR_THRESHOLD>(ps::edit::DitherThreshold(TargetOf(impl_)));
}
IMAGE_FORMAT CPrinterSettingsView::GetCurImageFileFormat() const {
  return Record<IMAGE_FORMAT>(impl_, BlockField::ImageFormat);
}
FILL_ORDER CPrinterSettingsView::GetFillOrder() const {
  return Record<FILL_ORDER>(impl_, BlockField::FillOrder);
}
int CPrinterSettingsView::GetTiffJPEGQuality() const {
  return Record<int>(impl_, BlockField::TiffJpegQuality);
}
PAGE_MODE CPrinterSettingsView::GetPageMode() const {
  return Record<PAGE_MODE>(impl_, BlockField::PageMode);
}
SEGMENTATION CPrinterSettingsView::GetSegmentation() const {
  return Record<SEGMENTATION>(impl_, BlockField::Segmentation);
}
int CPrinterSettingsView::GetPrintMaxPage() const {
  return Record<int>(impl_, BlockField::PrintMaxPage);
}
SAVE_MODE CPrinterSettingsView::GetSaveMode() const {
  return Record<SAVE_MODE>(impl_, BlockField::SaveMode);
}
const char* CPrinterSettingsView::GetImageFilePath() const {
  return RecordText(impl_, BlockField::ImageFilePath);
}
const char* CPrinterSettingsView::GetImageFileName() const {
  return RecordText(impl_, BlockField::ImageFileName);
}
bool CPrinterSettingsView::GetOverwriteExistingFile() const {
  return Record<bool>(impl_, BlockField::OverwriteExistingFile);
}
bool CPrinterSettingsView::GetAutoOpenMode() const {
  return Record<bool>(impl_, BlockField::AutoOpen);
}
bool CPrinterSettingsView::GetAllowRunNotifyApp() const {
  return Record<bool>(impl_, BlockField::AllowRunNotifyApp);
}
const char* CPrinterSettingsView::GetNotifyAppPath() const {
  return RecordText(impl_, BlockField::NotifyAppPath);
}
bool CPrinterSettingsView::GetCanRedirectToPrinter() const {
  return Record<bool>(impl_, BlockField::CanRedirectToPrinter);
}
const char* CPrinterSettingsView::GetRedirectPrinterName() const {
  return RecordText(impl_, BlockField::RedirectPrinterName);
}
int CPrinterSettingsView::GetRedirectPrinterOffset_x() const {
  return Record<int>(impl_, BlockField::RedirectOffsetX);
}
int CPrinterSettingsView::GetRedirectPrinterOffset_y() const {
  return Record<int>(impl_, BlockField::RedirectOffsetY);
}
bool CPrinterSettingsView::GetCanTransferToFtp() const {
  return Record<bool>(impl_, BlockField::CanTransferToFtp);
}
const char* CPrinterSettingsView::GetFtpHostName() const {
  return RecordText(impl_, BlockField::FtpHostName);
}
int CPrinterSettingsView::GetFtpPort() const { return Record<int>(impl_, BlockField::FtpPort); }
const char* CPrinterSettingsView::GetFtpUserName() const {
  return RecordText(impl_, BlockField::FtpUserName);
}
const char* CPrinterSettingsView::GetFtpPassword() const {
  return RecordText(impl_, BlockField::FtpPassword);
}
const char* CPrinterSettingsView::GetFtpDirector() const {
  return RecordText(impl_, BlockField::FtpDirectory);
}
int CPrinterSettingsView::GetJPEGQuality() const {
  return Record<int>(impl_, BlockField::JpegQuality);
}
bool CPrinterSettingsView::GetJpegProgressive() const {
  return Record<bool>(impl_, BlockField::JpegProgressive);
}
int CPrinterSettingsView::GetTextCodeMode() const {
  return Record<int>(impl_, BlockField::TextCodeMode);
}
EMBED_FONTS CPrinterSettingsView::GetEmbedFonts() const {
  return Record<EMBED_FONTS>(impl_, BlockField::EmbedFonts);
}
int CPrinterSettingsView::GetPdfVer() const { return Record<int>(impl_, BlockField::PdfVersion); }
int CPrinterSettingsView::GetPdfImageQuality() const {
  return Record<int>(impl_, BlockField::PdfImageQuality);
}
bool CPrinterSettingsView::GetPdfOpenNeedPassword() const {
  return Record<bool>(impl_, BlockField::PdfOpenNeedPassword);
}
const char* CPrinterSettingsView::GetPdfOpenPassword() const {
  return RecordText(impl_, BlockField::PdfOpenPassword);
}
int CPrinterSettingsView::GetForceFaxResolution() const {
  return Record<int>(impl_, BlockField::ForceFaxResolution);
}
bool CPrinterSettingsView::GetSimulateVPrinterPaper() const {
  return Record<bool>(impl_, BlockField::SimulatePaper);
}
int CPrinterSettingsView::GetPageSize() const { return ps::edit::PageSize(TargetOf(impl_)); }
int CPrinterSettingsView::GetPageWidth() const { return ps::edit::PageWidth(TargetOf(impl_)); }
int CPrinterSettingsView::GetPageHeight() const { return ps::edit::PageHeight(TargetOf(impl_)); }

CPrinterSettingsSnapshot::CPrinterSettingsSnapshot(const char* printerName)
    : CPrinterSettingsView(printerName) {}

CPrinterSettingsSnapshot CPrinterSettings::TakeSnapshot() {
  return CPrinterSettingsSnapshot(printerName_);
}

// The output-setting members of CPrinterSettings. Each one is a whole
// transaction: it opens its own DEVMODE access (read mode for a getter,
// write mode for a setter), hands the DEVMODE or the private record to the
// setting's function, and ends the access, which for a setter commits.
#include <type_traits>

#include "devmode/devmode_access.h"
#include "devmode/devmode_target.h"
#include "printer_settings.h"
#include "settings/color.h"
#include "settings/devmode_reads.h"
#include "settings/record_settings.h"
#include "settings/resolution.h"

namespace {

using ps::BlockField;
using ps::DevModeAccess;

// -- Private-record settings: one body per shape, the members from the list --

// A text getter has a result buffer of its own, one per field, zero-filled
// at load and shared by every object.
template <BlockField F, typename T>
T GetRecord(const char* printer) {
  // The access is a local object, so it stays open until the function returns, after the value has
  // been copied out.
  DevModeAccess access(printer, DevModeAccess::kReadNoCommit);
  if constexpr (std::is_same_v<T, const char*>) {
    // F and T are template arguments, so each field's getter has a separate static array. The
    // returned pointer stays valid, but the next call for the same field may overwrite the text
    // behind it. Without a private record the array is returned untouched: empty if nothing was
    // read before, otherwise still holding the earlier text.
    static char result[ps::kTextResultBytes];
    if (auto* block = access.PrivateBlock()) ps::ReadTextSetting(*block, F, result, sizeof result);
    return result;
  } else {
    // Both branches sit under if constexpr because this cast from int would not compile for const
    // char*.
    return static_cast<T>(ps::reads::Record(ps::TargetOf(access), F));
  }
}

template <BlockField F, typename T>
void SetRecord(const char* printer, T value) {
  // Declared before the writes so that its end, and with it the commit, comes after them.
  DevModeAccess access(printer, DevModeAccess::kWriteCommitAtEnd);
  auto* block = access.PrivateBlock();
  // Without a private record the value is dropped, and the caller is not told.
  if (block == nullptr) return;
  if constexpr (std::is_same_v<T, const char*>)
    ps::ApplyTextSetting(*block, F, value);
  else
    ps::ApplySetting(*block, F, value);
}

}  // namespace

// ---- Orientation and resolution ----

ORIENTATION CPrinterSettings::GetPageOrientation() {
  DevModeAccess access(printerName_, DevModeAccess::kReadNoCommit);
  // PublicPartOf is enough for settings kept in the public DEVMODE; those kept in the private
  // record go through TargetOf instead.
  return static_cast<ORIENTATION>(ps::reads::Orientation(ps::PublicPartOf(access)));
}

void CPrinterSettings::SetPageOrientation(ORIENTATION o) {
  DevModeAccess access(printerName_, DevModeAccess::kWriteCommitAtEnd);
  // A printer whose DEVMODE cannot be had leaves the setter without effect, and the void return
  // does not show it.
  if (auto* dm = access.DevMode()) ps::ApplyOrientation(*dm, o);
}

RESOLUTION CPrinterSettings::GetResolution() {
  DevModeAccess access(printerName_, DevModeAccess::kReadNoCommit);
  return static_cast<RESOLUTION>(ps::reads::Resolution(ps::PublicPartOf(access)));
}

void CPrinterSettings::SetResolution(RESOLUTION r) {
  DevModeAccess access(printerName_, DevModeAccess::kWriteCommitAtEnd);
  if (auto* dm = access.DevMode()) ps::ApplyResolution(*dm, r);
}

short CPrinterSettings::QueryPrintQuality() {
  DevModeAccess access(printerName_, DevModeAccess::kReadNoCommit);
  // The field is a short widened to int by the read, so casting it back loses nothing, and the
  // negative device-independent quality values survive.
  return static_cast<short>(ps::reads::PrintQuality(ps::PublicPartOf(access)));
}

short CPrinterSettings::QueryPrintYResolution() {
  DevModeAccess access(printerName_, DevModeAccess::kReadNoCommit);
  return static_cast<short>(ps::reads::YResolution(ps::PublicPartOf(access)));
}

// ---- Colour depth, compression and dither ----

COLOR_DEPTH CPrinterSettings::GetColorDepth() {
  DevModeAccess access(printerName_, DevModeAccess::kReadNoCommit);
  return static_cast<COLOR_DEPTH>(ps::reads::ColorDepth(ps::TargetOf(access)));
}

// Set the depth before the compression when both change. From depth 0, setting compression 5 first
// stores 1, and depth 5 then turns that into 4; depth 5 first lets compression 5 stand.
void CPrinterSettings::SetColorDepth(COLOR_DEPTH c) {
  DevModeAccess access(printerName_, DevModeAccess::kWriteCommitAtEnd);
  // DevMode() is dereferenced without a test of its own, which relies on a private block being
  // present only together with its DEVMODE.
  if (auto* block = access.PrivateBlock())
    ps::ApplyColorDepth(*access.DevMode(), access.DriverExtra(), access.DriverExtraSize(), *block,
                        c);
}

COMPRESSION CPrinterSettings::GetCompressionMethod() {
  DevModeAccess access(printerName_, DevModeAccess::kReadNoCommit);
  return static_cast<COMPRESSION>(ps::reads::Compression(ps::TargetOf(access)));
}

// The getter may afterwards return another value than m: at depth 3, setting 5 leaves 4 in the
// record.
void CPrinterSettings::SetCompressionMethod(COMPRESSION m) {
  DevModeAccess access(printerName_, DevModeAccess::kWriteCommitAtEnd);
  if (auto* block = access.PrivateBlock()) ps::ApplyCompression(*block, m);
}

DITHER_TYPE CPrinterSettings::GetPrinterDither() {
  DevModeAccess access(printerName_, DevModeAccess::kReadNoCommit);
  return static_cast<DITHER_TYPE>(ps::reads::Dither(ps::TargetOf(access)));
}

void CPrinterSettings::SetPrinterDither(DITHER_TYPE d) {
  DevModeAccess access(printerName_, DevModeAccess::kWriteCommitAtEnd);
  // The driver-extra pointer and size go along with the block because the dither value may have to
  // be written in two places.
  if (auto* block = access.PrivateBlock())
    ps::ApplyDither(access.DriverExtra(), access.DriverExtraSize(), *block, d);
}

DITHER_COLOR_THRESHOLD CPrinterSettings::GetDitherColorThreshold() {
  DevModeAccess access(printerName_, DevModeAccess::kReadNoCommit);
  return static_cast<DITHER_COLOR_THRESHOLD>(ps::reads::DitherThreshold(ps::TargetOf(access)));
}

void CPrinterSettings::SetDitherColorThreshold(DITHER_COLOR_THRESHOLD t) {
  DevModeAccess access(printerName_, DevModeAccess::kWriteCommitAtEnd);
  // Only the threshold is passed; ApplyDitherThreshold derives the flag from it, which keeps the
  // two in step.
  if (auto* block = access.PrivateBlock()) ps::ApplyDitherThreshold(*block, t);
}

// ---- Private-record settings ----

#define PS_RECORD_FIELD(...)
// Each row of the list becomes one getter and one setter, and its Type picks the text or the
// number branch of the templates above. The columns after Type are swallowed by the variadic part.
// CPrinterSettings must declare both members with the same Type, or the expansion does not
// compile.
#define PS_RECORD_SETTING(Id, Member, Type, ...)                                                 \
  Type CPrinterSettings::Get##Member() { return GetRecord<BlockField::Id, Type>(printerName_); } \
  void CPrinterSettings::Set##Member(Type value) {                                               \
    SetRecord<BlockField::Id, Type>(printerName_, value);                                        \
  }
#include "devmode/private_record_fields.inc"

// The DEVMODE getters of snapshots and edits: each answers from the DEVMODE
// the object holds, through the same reading functions as the members.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <new>
#include <type_traits>
#include <utility>

#include "devmode/devmode_bytes.h"
#include "edit/view_impl.h"
#include "printer_settings.h"
#include "settings/devmode_reads.h"

using ps::BlockField;
using ps::DevModeTarget;

namespace {

// A view has no state when its allocation failed or it was moved from; its number getters then
// read an empty target instead of following a null pointer.
DevModeTarget TargetOf(ps::edit::ViewState* impl) {
  return impl != nullptr ? impl->held.Target() : DevModeTarget{};
}

// Where a snapshot keeps its converted texts.
char* KeptTexts(ps::edit::ViewState& state) {
  // Tells the two places apart by whether `texts` was filled, so it holds only for a snapshot; an
  // edit uses `texts` with another layout. The offsets in textAt count from the start of whichever
  // place is used.
  return state.texts.empty() ? state.keptTexts : reinterpret_cast<char*>(state.texts.data());
}

// Every text field converted at once and kept; a text that cannot be had,
// or all of them when no memory can be had, reads as empty.
void KeepTexts(ps::edit::ViewState& state) {
  using ps::edit::kTextSlots;
  // Set before anything can fail, so the conversion is tried once. After a failure the texts stay
  // empty for the object's life, and a getter's answer does not change between calls.
  state.textsKept = true;
  // Has to come before the early returns: textAt starts as zeros, and offset 0 would send a getter
  // into keptTexts before anything was written there.
  std::fill(std::begin(state.textAt), std::end(state.textAt), ps::kTextNotRead);
  const DevModeTarget t = state.held.Target();
  if (t.block == nullptr) return;
  char joined[ps::kJoinedTextBytes];
  std::uint16_t at[kTextSlots];
  // Converted on the stack first, because the room needed is known only afterwards. With 512 bytes
  // in the state, 512 used bytes stay there and 513 take a heap buffer.
  const std::size_t used =
      ps::ReadTextSettings(*t.block, ps::edit::kTextFields.data(), kTextSlots, joined, at);
  if (used > sizeof state.keptTexts) {
    ps::HeapBuffer kept = ps::HeapBuffer::ForOverwrite(used);
    if (kept.empty()) return;
    // Must come before the copy below, as KeptTexts chooses the destination by whether `texts` is
    // empty.
    state.texts = std::move(kept);
  }
  std::memcpy(KeptTexts(state), joined, used);
  std::copy(std::begin(at), std::end(at), std::begin(state.textAt));
}

// A text getter answers in a buffer of the object's own.
template <BlockField F, typename T>
T Record(ps::edit::ViewState* impl) {
  // The type picks the branch at compile time: texts are answered from buffers, everything else is
  // a number read and cast.
  if constexpr (std::is_same_v<T, const char*>) {
    static char empty[1] = {};
    if (impl == nullptr) return empty;
    constexpr std::size_t slot = ps::edit::TextSlotOf(F);
    if (impl->keepsTexts) {
      if (!impl->textsKept) KeepTexts(*impl);
      const std::uint16_t at = impl->textAt[slot];
      return at == ps::kTextNotRead ? empty : KeptTexts(*impl) + at;
    }
    // One buffer per text getter, cleared when made: a text that cannot be
    // had leaves what it held, or nothing.
    if (impl->texts.empty()) {
      impl->texts = ps::HeapBuffer(ps::edit::kTextSlots * ps::kTextResultBytes);
      if (impl->texts.empty()) return empty;
    }
    // Slots have a fixed size, so slot 2 starts at 2 * kTextResultBytes and one getter does not
    // overwrite another's text. The same getter returns the same address at each call and writes
    // over it, so a caller who needs the earlier text must copy it.
    char* result = reinterpret_cast<char*>(impl->texts.data()) + slot * ps::kTextResultBytes;
    const DevModeTarget t = impl->held.Target();
    if (t.block != nullptr) ps::ReadTextSetting(*t.block, F, result, ps::kTextResultBytes);
    return result;
  } else {
    return static_cast<T>(ps::reads::Record(TargetOf(impl), F));
  }
}

}  // namespace

namespace ps::edit {

bool KeepName(ViewState& state, const char* printerName) {
  if (printerName == nullptr) return false;
  const std::size_t length = std::strlen(printerName);
  // A name as long as the buffer is refused too, since its terminator would not fit. Nothing is
  // cut short, because a shortened name could mean another printer.
  if (length >= sizeof state.name) return false;
  std::memcpy(state.name, printerName, length + 1);
  state.hasName = true;
  return true;
}

void Open(ViewState& state, const char* printerName) {
  // The name is kept before the read, so GetPrinterName can answer even when no DEVMODE was had
  // and IsValid is false.
  if (!KeepName(state, printerName)) return;
  DevModeAccess access(state.name, DevModeAccess::kReadNoCommit);
  state.held.Take(access);
}

void OpenBytes(ViewState& state, const void* devMode, std::size_t size) {
  // Set whether or not the bytes pass the check; refused bytes only leave `held` without a
  // DEVMODE, which IsValid reports.
  state.overBytes = true;
  const auto* bytes = static_cast<const std::uint8_t*>(devMode);
  if (CheckDevModeBytes(bytes, size) == DevModeBytesCheck::Ok) state.held.TakeBytes(bytes, size);
}

}  // namespace ps::edit

// A failed allocation does not throw: it leaves impl_ null, so every use of impl_ has to allow for
// that.
CPrinterSettingsView::CPrinterSettingsView(const char* printerName)
    : impl_(new (std::nothrow) Impl) {
  if (impl_ != nullptr) ps::edit::Open(*impl_, printerName);
}

CPrinterSettingsView::CPrinterSettingsView(const void* devMode, std::size_t size)
    : impl_(new (std::nothrow) Impl) {
  if (impl_ != nullptr) ps::edit::OpenBytes(*impl_, devMode, size);
}

// Only the pointer changes hands. The state stays where it is, so texts already returned by
// getters remain good for as long as the new owner keeps it, and the old object becomes an invalid
// view.
CPrinterSettingsView::CPrinterSettingsView(CPrinterSettingsView&& other) noexcept
    : impl_(std::exchange(other.impl_, nullptr)) {}

CPrinterSettingsView& CPrinterSettingsView::operator=(CPrinterSettingsView&& other) noexcept {
  // Without this test, assigning an object to itself would delete the state and then store the
  // deleted pointer again.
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
bool CPrinterSettingsView::HasPrivateRecord() const {
  return impl_ != nullptr && impl_->HoldsRecord();
}

ORIENTATION CPrinterSettingsView::GetPageOrientation() const {
  return static_cast<ORIENTATION>(ps::reads::Orientation(TargetOf(impl_)));
}
RESOLUTION CPrinterSettingsView::GetResolution() const {
  return static_cast<RESOLUTION>(ps::reads::Resolution(TargetOf(impl_)));
}
short CPrinterSettingsView::QueryPrintQuality() const {
  return static_cast<short>(ps::reads::PrintQuality(TargetOf(impl_)));
}
short CPrinterSettingsView::QueryPrintYResolution() const {
  return static_cast<short>(ps::reads::YResolution(TargetOf(impl_)));
}
COLOR_DEPTH CPrinterSettingsView::GetColorDepth() const {
  return static_cast<COLOR_DEPTH>(ps::reads::ColorDepth(TargetOf(impl_)));
}
COMPRESSION CPrinterSettingsView::GetCompressionMethod() const {
  return static_cast<COMPRESSION>(ps::reads::Compression(TargetOf(impl_)));
}
DITHER_TYPE CPrinterSettingsView::GetPrinterDither() const {
  return static_cast<DITHER_TYPE>(ps::reads::Dither(TargetOf(impl_)));
}
DITHER_COLOR_THRESHOLD CPrinterSettingsView::GetDitherColorThreshold() const {
  return static_cast<DITHER_COLOR_THRESHOLD>(ps::reads::DitherThreshold(TargetOf(impl_)));
}
#define PS_RECORD_FIELD(...)
// Expands to one getter per setting row of the list, while plain field rows expand to nothing. Id
// fixes the field at compile time, and Type decides between Record's text and number branches.
#define PS_RECORD_SETTING(Id, Member, Type, ...) \
  Type CPrinterSettingsView::Get##Member() const { return Record<BlockField::Id, Type>(impl_); }
#include "devmode/private_record_fields.inc"

int CPrinterSettingsView::GetPageSize() const { return ps::reads::PageSize(TargetOf(impl_)); }
int CPrinterSettingsView::GetPageWidth() const { return ps::reads::PageWidth(TargetOf(impl_)); }
int CPrinterSettingsView::GetPageHeight() const { return ps::reads::PageHeight(TargetOf(impl_)); }

CPrinterSettingsSnapshot::CPrinterSettingsSnapshot(const char* printerName)
    : CPrinterSettingsView(printerName) {
  // The base constructor does not convert texts, so setting this afterwards is early enough for
  // the first text getter. An edit leaves it false and converts at each call.
  if (impl_ != nullptr) impl_->keepsTexts = true;
}

CPrinterSettingsSnapshot::CPrinterSettingsSnapshot(const void* devMode, std::size_t size)
    : CPrinterSettingsView(devMode, size) {
  if (impl_ != nullptr) impl_->keepsTexts = true;
}

CPrinterSettingsSnapshot CPrinterSettingsSnapshot::FromDevMode(const void* devMode,
                                                               std::size_t size) {
  return CPrinterSettingsSnapshot(devMode, size);
}

DEVMODE_BYTES CheckDevModeBytes(const void* devMode, std::size_t size) {
  switch (ps::CheckDevModeBytes(static_cast<const std::uint8_t*>(devMode), size)) {
    case ps::DevModeBytesCheck::Ok:
      return DEVMODE_BYTES_OK;
    case ps::DevModeBytesCheck::Cut:
      return DEVMODE_BYTES_CUT;
    // Leaves the switch for the return below, which also gives the refusing answer for a value not
    // listed here.
    case ps::DevModeBytesCheck::TooShort:
      break;
  }
  return DEVMODE_BYTES_TOO_SHORT;
}

CPrinterSettingsSnapshot CPrinterSettings::TakeSnapshot() {
  return CPrinterSettingsSnapshot(printerName_);
}

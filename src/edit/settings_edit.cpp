// CPrinterSettingsEdit: setters that change the edit's copy and remember
// the change, and Commit(), which makes the changes again on a fresh read of
// the user's DEVMODE and stores it once. Every setter calls the setting's
// own function, the one the member of the same name calls.
#include <algorithm>
#include <cstring>
#include <string>
#include <type_traits>
#include <utility>

#include "devmode/devmode_access.h"
#include "edit/setting_reads.h"
#include "edit/view_impl.h"
#include "papers/paper_catalogue.h"
#include "papers/paper_names.h"
#include "papers/paper_selection.h"
#include "printer_settings.h"
#include "settings/color.h"
#include "settings/record_settings.h"
#include "settings/resolution.h"

namespace ps::edit {
namespace {

using Impl = CPrinterSettingsView::Impl;

// Runs the change on the edit's copy and keeps it for the commit; false,
// keeping nothing, when it changed nothing or no memory could be had.
template <typename Apply>
bool Set(Impl* impl, PRINTER_SETTING setting, Apply apply) {
  if (impl == nullptr || !impl->held.valid()) return false;
  try {
    impl->changes.push_back({setting, std::move(apply)});
  } catch (...) {
    return false;
  }
  DevModeTarget t = impl->held.Target();
  if (impl->changes.back().apply(t)) return true;
  impl->changes.pop_back();
  return false;
}

void SetRecord(Impl* impl, PRINTER_SETTING setting, int value) {
  const BlockField f = RecordFieldOf(setting);
  Set(impl, setting, [f, value](DevModeTarget& t) {
    if (t.block == nullptr) return false;
    ApplySetting(*t.block, f, value);
    return true;
  });
}

bool SetRecordText(Impl* impl, PRINTER_SETTING setting, const char* text) {
  if (text == nullptr) return false;
  const BlockField f = RecordFieldOf(setting);
  std::string copy;
  try {
    copy = text;
  } catch (...) {
    return false;
  }
  return Set(impl, setting, [f, copy = std::move(copy)](DevModeTarget& t) {
    return t.block != nullptr && ApplyTextSetting(*t.block, f, copy.c_str());
  });
}

// The paper goes into the change as the catalogue listed it when it was set.
bool SetPaper(Impl* impl, const papers::PaperEntry& entry, bool byName) {
  return Set(impl, PRINTER_SETTING_PAGE_SIZE, [entry, byName](DevModeTarget& t) {
    papers::PaperCatalogue one(1);
    if (t.devMode == nullptr || !one.Append(entry)) return false;
    return byName ? papers::SelectPaperByName(*t.devMode, one, entry.name)
                  : papers::SelectPaperById(*t.devMode, one, entry.id);
  });
}

void Resize(Impl* impl, PRINTER_SETTING setting, papers::PaperSide side, int value) {
  Set(impl, setting, [side, value](DevModeTarget& t) {
    int width = 0;
    int height = 0;
    if (t.devMode == nullptr ||
        !papers::ResizeCustomPaper(*t.devMode, side, value, &width, &height))
      return false;
    t.customSize = CustomSize{width, height};
    return true;
  });
}

}  // namespace

bool KeepChange(CPrinterSettingsView::Impl* impl, PRINTER_SETTING setting,
                std::function<bool(DevModeTarget&)> apply) {
  return Set(impl, setting, std::move(apply));
}

bool KeepPaper(CPrinterSettingsView::Impl* impl, const papers::PaperEntry& entry, bool byName) {
  return SetPaper(impl, entry, byName);
}

}  // namespace ps::edit

using ps::edit::DevModeTarget;
using ps::edit::SetRecord;
using ps::edit::SetRecordText;

CPrinterSettingsEdit::CPrinterSettingsEdit(const char* printerName)
    : CPrinterSettingsView(printerName) {}

CPrinterSettingsEdit CPrinterSettings::BeginEdit() { return CPrinterSettingsEdit(printerName_); }

void CPrinterSettingsEdit::SetPageOrientation(ORIENTATION o) {
  ps::edit::Set(impl_, PRINTER_SETTING_PAGE_ORIENTATION, [o](DevModeTarget& t) {
    ps::ApplyOrientation(*t.devMode, o);
    return true;
  });
}

void CPrinterSettingsEdit::SetResolution(RESOLUTION r) {
  ps::edit::Set(impl_, PRINTER_SETTING_RESOLUTION, [r](DevModeTarget& t) {
    ps::ApplyResolution(*t.devMode, r);
    return true;
  });
}

void CPrinterSettingsEdit::SetColorDepth(COLOR_DEPTH c) {
  ps::edit::Set(impl_, PRINTER_SETTING_COLOR_DEPTH, [c](DevModeTarget& t) {
    if (t.block == nullptr) return false;
    ps::ApplyColorDepth(*t.devMode, t.extra, t.extraSize, *t.block, c);
    return true;
  });
}

void CPrinterSettingsEdit::SetCompressionMethod(COMPRESSION m) {
  ps::edit::Set(impl_, PRINTER_SETTING_COMPRESSION, [m](DevModeTarget& t) {
    if (t.block == nullptr) return false;
    ps::ApplyCompression(*t.block, m);
    return true;
  });
}

void CPrinterSettingsEdit::SetPrinterDither(DITHER_TYPE d) {
  ps::edit::Set(impl_, PRINTER_SETTING_PRINTER_DITHER, [d](DevModeTarget& t) {
    if (t.block == nullptr) return false;
    ps::ApplyDither(t.extra, t.extraSize, *t.block, d);
    return true;
  });
}

void CPrinterSettingsEdit::SetDitherColorThreshold(DITHER_COLOR_THRESHOLD th) {
  ps::edit::Set(impl_, PRINTER_SETTING_DITHER_COLOR_THRESHOLD, [th](DevModeTarget& t) {
    if (t.block == nullptr) return false;
    ps::ApplyDitherThreshold(*t.block, th);
    return true;
  });
}

// A text setter says whether it took the text; the others return nothing.
template <typename T>
using EditResult = std::conditional_t<std::is_same_v<T, const char*>, bool, void>;

template <typename T>
EditResult<T> EditRecord(CPrinterSettingsView::Impl* impl, PRINTER_SETTING setting, T value) {
  if constexpr (std::is_same_v<T, const char*>)
    return SetRecordText(impl, setting, value);
  else
    SetRecord(impl, setting, value);
}

#define PS_RECORD_FIELD(...)
#define PS_RECORD_SETTING(Id, Member, Type, Setting, ...)          \
  EditResult<Type> CPrinterSettingsEdit::Set##Member(Type value) { \
    return EditRecord<Type>(impl_, Setting, value);                \
  }
#include "devmode/private_record_fields.inc"

int CPrinterSettingsEdit::SetPageSize(int id) {
  if (!IsValid()) return -1;
  const ps::papers::KeyName printer(impl_->Name());
  if (!printer.ok()) return -1;
  const ps::papers::PaperCatalogue catalogue = ps::papers::BuildPaperCatalogue(printer.get());
  const ps::papers::PaperEntry* entry = catalogue.FindById(id);
  return entry != nullptr && ps::edit::SetPaper(impl_, *entry, false) ? id : -1;
}

bool CPrinterSettingsEdit::SetPaperByName(const char* name) {
  if (!IsValid()) return false;
  const ps::papers::KeyName printer(impl_->Name());
  const ps::papers::KeyName paper(name);
  if (!printer.ok() || !paper.ok()) return false;
  const ps::papers::PaperCatalogue catalogue = ps::papers::BuildPaperCatalogue(printer.get());
  const ps::papers::PaperEntry* entry = catalogue.FindByName(paper.get());
  return entry != nullptr && ps::edit::SetPaper(impl_, *entry, true);
}

void CPrinterSettingsEdit::SetPageWidth(int width) {
  ps::edit::Resize(impl_, PRINTER_SETTING_PAGE_WIDTH, ps::papers::PaperSide::Width, width);
}

void CPrinterSettingsEdit::SetPageHeight(int height) {
  ps::edit::Resize(impl_, PRINTER_SETTING_PAGE_HEIGHT, ps::papers::PaperSide::Length, height);
}

bool CPrinterSettingsEdit::HasChanges() const {
  return impl_ != nullptr && !impl_->changes.empty();
}

// An edit's commit and its job DEVMODE: a fresh write access to the user's
// DEVMODE that stores only when told, the edit's changes made on it in the
// order they were set (for a commit whose read finds the bytes the edit
// read, the edit's copy instead), the driver's merge, and then for a commit
// the store and the broadcast, for a job a copy of the merged bytes.
#include <algorithm>
#include <array>
#include <cstring>
#include <new>
#include <optional>
#include <utility>

#include "devmode/devmode_access.h"
#include "devmode/heap_buffer.h"
#include "edit/held_devmode.h"
#include "edit/setting_reads.h"
#include "edit/view_impl.h"
#include "papers/paper_catalogue.h"
#include "printer_settings.h"

namespace ps::edit {
namespace {

using Impl = ViewState;

// The edit's changes on the access's DEVMODE; what a resize records as the
// custom size comes back in the target. None when a change found no room to
// be made: the bytes then lack it and must not be stored.
std::optional<DevModeTarget> ApplyChanges(const Impl& impl, DevModeAccess& access) {
  DevModeTarget t = TargetOf(access);
  for (std::size_t i = 0; i < impl.changes.size(); ++i)
    if (ApplyChange(impl.changes.At(i), t) == Applied::NoMemory) return std::nullopt;
  return t;
}

// Which settings the edit set, each once.
std::array<bool, PRINTER_SETTING_COUNT> SettingsSet(const Impl& impl) {
  std::array<bool, PRINTER_SETTING_COUNT> set{};
  for (std::size_t i = 0; i < impl.changes.size(); ++i) set[impl.changes.At(i).setting] = true;
  return set;
}

tagCommitResult Result(COMMIT_STATUS status) {
  tagCommitResult r{};
  r.status = status;
  return r;
}

// Room for the level-9 record with the DEVMODE the edit holds: the record,
// what the spooler aligns behind it, and the 64 bytes by which the wide
// DEVMODE's public part is longer, as Wine sizes the narrow record by the
// wide one. A record that proves larger is fetched again at its size.
std::size_t ExpectedRecordBytes(const Impl& impl) {
  constexpr std::size_t kSlack = 64 + 16;
  return impl.held.size() + sizeof(platform::PrinterInfo9) + kSlack;
}

// The settings the edit set whose value the driver's merge changed: none
// when the merge gave back the bytes made (true), else each one read from
// both.
bool ReportDriverChanges(const Impl& impl, HeldDevMode& made, DevModeAccess& merged,
                         tagCommitResult& r) {
  if (merged.HeldBytes() == made.size() &&
      std::memcmp(merged.DevMode(), made.data(), made.size()) == 0)
    return true;
  const auto set = SettingsSet(impl);
  const DevModeTarget before = made.Target();
  const DevModeTarget after = TargetOf(merged);
  for (int s = 0; s < PRINTER_SETTING_COUNT; ++s) {
    const auto setting = static_cast<PRINTER_SETTING>(s);
    if (set[s] && !(ReadValue(setting, after) == ReadValue(setting, before)))
      r.driverChanged[r.driverChangedCount++] = setting;
  }
  return false;
}

tagCommitResult CommitThrough(Impl& impl, DevModeAccess& access) {
  if (!access.CanCommit()) return Result(COMMIT_PRINTER_GONE);
  const std::size_t size = access.HeldBytes();
  // A fresh read that finds the bytes the edit read gives, with the edit's
  // changes made on it, the bytes the edit holds: the driver merges those
  // into the access's buffer instead.
  const bool asRead = impl.held.base() != nullptr && size == impl.held.size() &&
                      std::memcmp(access.DevMode(), impl.held.base(), size) == 0;
  // Should the store fail, the driver merges the user's DEVMODE as read
  // again, for a driver that took the merged one as its current DEVMODE.
  HeapBuffer users;
  // Otherwise the changes are made again on the fresh read, and these are
  // the bytes they made.
  HeldDevMode replayed;
  std::optional<CustomSize> customSize;
  if (asRead) {
    customSize = impl.customSize;
  } else {
    users = HeapBuffer::ForOverwrite(size);
    if (users.empty()) return Result(COMMIT_PRINTER_GONE);
    std::memcpy(users.data(), access.DevMode(), size);
    const std::optional<DevModeTarget> made = ApplyChanges(impl, access);
    if (!made) return Result(COMMIT_PRINTER_GONE);
    customSize = made->customSize;
    if (!replayed.Take(access)) return Result(COMMIT_PRINTER_GONE);
  }
  auto* user = reinterpret_cast<platform::DevModeA*>(asRead ? impl.held.base() : users.data());

  if (!access.Merge(asRead ? impl.held.Target().devMode : nullptr))
    return Result(COMMIT_MERGE_REFUSED);
  tagCommitResult r = Result(COMMIT_STORED);
  const bool mergedAsMade = ReportDriverChanges(impl, asRead ? impl.held : replayed, access, r);
  // A store the update span's end did not keep failed as one the spooler
  // refused: the edit keeps its changes.
  const bool stored = access.Store();
  if (stored) access.Announce();
  if (!access.EndUpdate() || !stored) {
    access.MergeBack(user, size);
    r.status = COMMIT_STORE_FAILED;
    return r;
  }
  if (customSize)
    r.customSizeRecorded =
        papers::StoreCustomPaperSize(access.Name(), customSize->width, customSize->height);
  // The edit goes on from what was stored: when that is what it holds, its
  // bytes become its base as they are.
  impl.changes.Clear();
  impl.customSize.reset();
  if (asRead && mergedAsMade)
    impl.held.KeepAsBase();
  else
    impl.held.TakeWithBase(access);
  return r;
}

// Through the printer the edit holds, or, when it holds none or that one no
// longer serves (a printer removed and added again), one opened by name.
tagCommitResult Commit(Impl& impl) {
  if (impl.changes.empty()) return Result(COMMIT_NOTHING_SET);
  const bool held = impl.printer.IsOpen();
  std::optional<DevModeAccess> access;
  access.emplace(impl.Name(), DevModeAccess::kWriteNoCommitAtEnd, std::move(impl.printer),
                 ExpectedRecordBytes(impl));
  if (held && !access->CanCommit()) {
    access.reset();
    access.emplace(impl.Name(), DevModeAccess::kWriteNoCommitAtEnd, platform::ScopedPrinter(),
                   ExpectedRecordBytes(impl));
  }
  const tagCommitResult r = CommitThrough(impl, *access);
  impl.printer = access->TakePrinter();
  return r;
}

}  // namespace

JobOutcome MakeJobDevMode(const ViewState& state, HeapBuffer* bytes) {
  if (!state.hasName) return JobOutcome::Unreachable;
  DevModeAccess access(state.Name(), DevModeAccess::kWriteNoCommitAtEnd);
  if (!access.CanCommit()) return JobOutcome::Unreachable;
  // A driver may take what it merges as its own current DEVMODE for the
  // process (Wine's PostScript driver does): it is given the user's
  // DEVMODE, as read, to merge again afterwards.
  HeapBuffer users(access.HeldBytes());
  if (users.empty()) return JobOutcome::NoMemory;
  std::memcpy(users.data(), access.DevMode(), users.size());
  if (!ApplyChanges(state, access)) return JobOutcome::NoMemory;
  const bool merged = access.Merge();
  access.MergeBack(reinterpret_cast<platform::DevModeA*>(users.data()), users.size());
  if (!merged) return JobOutcome::MergeRefused;
  const auto* dm = access.DevMode();
  const std::size_t size =
      std::min(access.HeldBytes(), std::size_t{dm->dmSize} + std::size_t{dm->dmDriverExtra});
  HeapBuffer job(size);
  if (job.empty()) return JobOutcome::NoMemory;
  std::memcpy(job.data(), dm, size);
  *bytes = std::move(job);
  // The access ends without storing: its mode commits only when told.
  return JobOutcome::Made;
}

tagCommitResult CommitEdit(ViewState& state) {
  if (!state.hasName) return Result(COMMIT_PRINTER_GONE);
  try {
    return Commit(state);
  } catch (...) {
    // Only an allocation of the stand-in machine can throw, before anything
    // was stored.
    return Result(COMMIT_PRINTER_GONE);
  }
}

}  // namespace ps::edit

tagCommitResult CPrinterSettingsEdit::Commit() {
  if (impl_ == nullptr) return ps::edit::Result(COMMIT_PRINTER_GONE);
  return ps::edit::CommitEdit(*impl_);
}

CPrinterJobDevMode::CPrinterJobDevMode(const CPrinterSettingsEdit& edit)
    : bytes_(nullptr), size_(0) {
  if (edit.impl_ == nullptr) return;
  try {
    ps::HeapBuffer job;
    if (ps::edit::MakeJobDevMode(*edit.impl_, &job) != ps::edit::JobOutcome::Made) return;
    auto* copy = new (std::nothrow) unsigned char[job.size()];
    if (copy == nullptr) return;
    std::memcpy(copy, job.data(), job.size());
    bytes_ = copy;
    size_ = static_cast<int>(job.size());
  } catch (...) {
  }
}

CPrinterJobDevMode::CPrinterJobDevMode(CPrinterJobDevMode&& other) noexcept
    : bytes_(std::exchange(other.bytes_, nullptr)), size_(std::exchange(other.size_, 0)) {}

CPrinterJobDevMode& CPrinterJobDevMode::operator=(CPrinterJobDevMode&& other) noexcept {
  if (this != &other) {
    delete[] bytes_;
    bytes_ = std::exchange(other.bytes_, nullptr);
    size_ = std::exchange(other.size_, 0);
  }
  return *this;
}

CPrinterJobDevMode::~CPrinterJobDevMode() { delete[] bytes_; }

// An edit's commit and its job DEVMODE: a fresh write access to the user's
// DEVMODE that stores only when told, the edit's changes made on it in the
// order they were set, the driver's merge, and then for a commit the store and the broadcast, for
// a job a copy of the merged bytes.
#include <algorithm>
#include <array>
#include <cstring>
#include <new>
#include <utility>

#include "devmode/devmode_access.h"
#include "devmode/heap_buffer.h"
#include "edit/setting_reads.h"
#include "edit/view_impl.h"
#include "papers/paper_catalogue.h"
#include "printer_settings.h"

namespace ps::edit {
namespace {

using Impl = ViewState;

// The edit's changes on the access's DEVMODE; what a resize records as the
// custom size comes back in the target.
DevModeTarget ApplyChanges(const Impl& impl, DevModeAccess& access) {
  DevModeTarget t = TargetOf(access);
  for (const SettingChange& change : impl.changes) ApplyChange(change, t);
  return t;
}

// Which settings the edit set, each once.
std::array<bool, PRINTER_SETTING_COUNT> SettingsSet(const Impl& impl) {
  std::array<bool, PRINTER_SETTING_COUNT> set{};
  for (const SettingChange& change : impl.changes) set[change.setting] = true;
  return set;
}

tagCommitResult Result(COMMIT_STATUS status) {
  tagCommitResult r{};
  r.status = status;
  return r;
}

tagCommitResult Commit(Impl& impl) {
  if (impl.changes.empty()) return Result(COMMIT_NOTHING_SET);
  DevModeAccess access(impl.Name(), DevModeAccess::kWriteNoCommitAtEnd);
  if (!access.CanCommit()) return Result(COMMIT_PRINTER_GONE);

  // Should the store fail, the driver merges the user's DEVMODE as read
  // again, for a driver that took the merged one as its current DEVMODE.
  HeapBuffer users(access.HeldBytes());
  if (users.empty()) return Result(COMMIT_PRINTER_GONE);
  std::memcpy(users.data(), access.DevMode(), users.size());
  const DevModeTarget applied = ApplyChanges(impl, access);
  const auto set = SettingsSet(impl);
  std::array<SettingValue, PRINTER_SETTING_COUNT> before;
  for (int s = 0; s < PRINTER_SETTING_COUNT; ++s)
    if (set[s]) before[s] = ReadValue(static_cast<PRINTER_SETTING>(s), applied);

  if (!access.Merge()) return Result(COMMIT_MERGE_REFUSED);
  tagCommitResult r = Result(COMMIT_STORED);
  const DevModeTarget merged = TargetOf(access);
  for (int s = 0; s < PRINTER_SETTING_COUNT; ++s) {
    const auto setting = static_cast<PRINTER_SETTING>(s);
    if (set[s] && !(ReadValue(setting, merged) == before[s]))
      r.driverChanged[r.driverChangedCount++] = setting;
  }
  // A store the update span's end did not keep failed as one the spooler
  // refused: the edit keeps its changes.
  const bool stored = access.Store();
  if (stored) access.Announce();
  if (!access.EndUpdate() || !stored) {
    access.MergeBack(reinterpret_cast<platform::DevModeA*>(users.data()), users.size());
    r.status = COMMIT_STORE_FAILED;
    return r;
  }
  if (applied.customSize)
    r.customSizeRecorded = papers::StoreCustomPaperSize(access.Name(), applied.customSize->width,
                                                        applied.customSize->height);
  // The edit goes on from what was stored.
  impl.changes.clear();
  impl.held.Take(access);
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
  ApplyChanges(state, access);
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

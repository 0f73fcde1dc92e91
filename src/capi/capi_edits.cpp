// Edits and snapshots by name: the handle holds the state a C++ edit or
// snapshot holds, the schema entry says which setting functions serve the
// name, and they run over the DEVMODE that state holds. An edit's setter keeps its change
// for the commit, as the C++ setters do.
#include <cstring>
#include <new>
#include <string>
#include <type_traits>
#include <utility>

#include "capi/by_name.h"
#include "capi/capi_support.h"
#include "capi/utf8_text.h"
#include "edit/view_impl.h"
#include "printer_settings.h"
#include "schema/schema.h"

// A handle holds the state a C++ edit or snapshot holds, and the same
// functions serve it.
struct ps_edit {
  // Both handle kinds wrap the same state type, which lets one HeldPlace serve edits and snapshots
  // alike.
  ps::edit::ViewState state;
  // Replaced whole by each ps_edit_commit that gets a handle; ps_edit_changed_count and
  // ps_edit_changed_name answer from it until the next commit.
  tagCommitResult last{};
};

struct ps_snapshot {
  ps::edit::ViewState state;
};

namespace ps::capi {
namespace {

using Impl = edit::ViewState;

using schema::Entry;

// Builds a printer record by value from the name in the state. A null state or one without a name,
// gives the value-initialised record. The assertion on the two sizes is what lets the copy go
// without a length test.
ps_printer PrinterOf(const Impl* impl) {
  ps_printer printer{};
  if (impl == nullptr || !impl->hasName) return printer;
  static_assert(sizeof printer.name == sizeof impl->name);
  std::memcpy(printer.name, impl->name, std::strlen(impl->name) + 1);
  return printer;
}

// The DEVMODE an edit or a snapshot holds: readings and changes go to it,
// an edit's changes kept for its commit as the C++ setters keep theirs.
class HeldPlace final : public Place {
 public:
  // Takes a null state too: PrinterOf allows it, and Present then reports it. The name is copied
  // here, while the DEVMODE is reached through the pointer, so changes land in the handle itself.
  explicit HeldPlace(Impl* impl) : impl_(impl), printer_(PrinterOf(impl)) {}

  // To be asked before the members that use the DEVMODE: they follow impl_ without a null test of
  // their own.
  bool Present() const override { return impl_ != nullptr; }
  const ps_printer& Printer() const override { return printer_; }
  // The store is tested first, so a registry-kept setting is refused as such even when the handle
  // has no DEVMODE to read.
  int Admit(const Entry& e) const override {
    if (e.info.store == PS_STORE_REGISTRY) return NotInDevMode(e);
    return impl_->held.valid() ? PS_OK : PS_E_STORE_UNREACHABLE;
  }

  int ReadNumber(const Entry& e, int* value) override {
    return ReadViewNumber(impl_->held.Target(), e, value);
  }
  int ReadText(const Entry& e, std::string* text) override {
    return ReadViewText(impl_->held.Target(), e, text);
  }
  // Admit refuses every registry-kept setting.
  int WriteRegistryNumber(const Entry&, int) override { return PS_E_NOT_IN_DEVMODE; }
  int WriteRegistryText(const Entry&, const char*) override { return PS_E_NOT_IN_DEVMODE; }

  // Checks the change against the held DEVMODE and then keeps it in the state; nothing goes to the
  // spooler until ps_edit_commit. The argument refused is handed on to StatusOf with the outcome.
  int Put(const edit::SettingChange& change, int refused) override {
    // A text for a copy without a record is refused before anything is kept.
    if (change.wide != nullptr && impl_->held.Target().block == nullptr)
      return PS_E_STORE_UNREACHABLE;
    // This must come before Keep: a change refused here has not been recorded, so a later commit
    // does not carry it.
    if (const int status = AsGiven(change, impl_->held.Target()); status != PS_OK) return status;
    return StatusOf(edit::Keep(impl_, change), refused);
  }
  // DEVMODE bytes have no printer, hence no catalogue.
  int Papers(papers::PaperCatalogue* catalogue) const override {
    if (!impl_->overBytes) return Place::Papers(catalogue);
    *catalogue = papers::BuiltInPaperCatalogue();
    return catalogue->built() ? PS_OK : PS_E_NO_MEMORY;
  }
  bool Catalogued() const override { return !impl_->overBytes; }

 private:
  Impl* impl_;
  ps_printer printer_;
};

// Gives the schema's own name for a setting, or null when the schema has no entry for it.
const char* NameOf(PRINTER_SETTING s) {
  const Entry* e = schema::Find(s);
  return e != nullptr ? e->info.name : nullptr;
}

// Fetches the whole text first and copies it out afterwards, so a reading that fails returns its
// own status before buffer or needed is passed on.
int CopyText(Impl* impl, const char* setting, char* buffer, std::size_t size, std::size_t* needed) {
  HeldPlace place(impl);
  std::string text;
  const int status = GetText(place, setting, &text);
  return status != PS_OK ? status : CopyOut(text, buffer, size, needed);
}

// Null stays null instead of becoming the address of a member of nothing; HeldPlace then reports
// it through Present.
Impl* HeldBy(ps_edit* edit) { return edit != nullptr ? &edit->state : nullptr; }
Impl* HeldBy(ps_snapshot* snapshot) { return snapshot != nullptr ? &snapshot->state : nullptr; }

// A job's own DEVMODE, copied out by the size-query convention.
int JobDevMode(ps_edit* edit, void* buffer, std::size_t size, std::size_t* needed) {
  // The DEVMODE is made anew on each call, so asking for the size does the same work as fetching
  // the bytes. A caller who asks first with a null buffer still has to test the status of the
  // second call.
  if (edit == nullptr) return PS_E_INVALID_ARGUMENT;
  HeapBuffer job;
  switch (edit::MakeJobDevMode(edit->state, &job)) {
    case edit::JobOutcome::Made:
      break;
    case edit::JobOutcome::Unreachable:
      // The state's name is used to probe the printer, which separates one that no longer opens
      // from one whose DEVMODE cannot be read.
      return EmptyAccessStatus(PrinterOf(&edit->state));
    case edit::JobOutcome::MergeRefused:
      return Refuse(PS_E_NOT_STORED, "job DEVMODE: the driver refused the merged DEVMODE");
    case edit::JobOutcome::NoMemory:
      return PS_E_NO_MEMORY;
  }
  // Reported before the buffer is tested, so a null or short buffer still learns the size. For a
  // job of 1000 bytes, a buffer of 999 gets needed = 1000 and PS_E_BUFFER_TOO_SMALL, with nothing
  // copied.
  if (needed != nullptr) *needed = job.size();
  if (buffer == nullptr || size < job.size()) return PS_E_BUFFER_TOO_SMALL;
  std::memcpy(buffer, job.data(), job.size());
  return PS_OK;
}

// Why a commit stored nothing, as the message says it.
int CommitStatus(const tagCommitResult& last) {
  // Turns the commit's outcome into a status and sets the message for each refusal. A failed store
  // leaves the switch and shares the last return with any value the switch does not name.
  switch (last.status) {
    case COMMIT_STORED:
    case COMMIT_NOTHING_SET:
      return PS_OK;
    case COMMIT_PRINTER_GONE:
      return Refuse(PS_E_NOT_STORED,
                    "commit: the printer cannot be opened or its DEVMODE read; nothing stored");
    case COMMIT_MERGE_REFUSED:
      return Refuse(PS_E_NOT_STORED,
                    "commit: the driver refused the merged DEVMODE; nothing stored");
    case COMMIT_STORE_FAILED:
      break;
  }
  return Refuse(PS_E_NOT_STORED, "commit: the spooler did not store the DEVMODE; nothing stored");
}

// A handle of that kind over a copy of DEVMODE bytes, or a status.
template <typename Handle>
int MakeOverBytes(const void* bytes, std::size_t size, Handle** made) {
  // Without a place for the handle there is nothing to clear. From here on *made is null until the
  // handle is complete, so a refused call does not leave an old pointer in it.
  if (made == nullptr) return PS_E_INVALID_ARGUMENT;
  *made = nullptr;
  if (bytes == nullptr) return PS_E_INVALID_ARGUMENT;
  // The bytes are checked against the given size before OpenBytes works on them, and before
  // anything is allocated.
  if (CheckDevModeBytes(bytes, size) != DEVMODE_BYTES_OK) return PS_E_NOT_A_DEVMODE;
  auto* handle = new (std::nothrow) Handle;
  if (handle == nullptr) return PS_E_NO_MEMORY;
  edit::OpenBytes(handle->state, bytes, size);
  // OpenBytes is judged by what the state holds afterwards; an invalid held DEVMODE is reported as
  // lack of memory, since the bytes themselves have already passed.
  if (!handle->state.held.valid()) {
    delete handle;
    return PS_E_NO_MEMORY;
  }
  *made = handle;
  return PS_OK;
}

// Copies out the held DEVMODE as it stands, with the changes made so far and without a commit. It
// uses the size-query convention of JobDevMode: needed is set first, and a null or short buffer
// gets no bytes.
int EditBytes(ps_edit* edit, void* buffer, std::size_t size, std::size_t* needed) {
  if (edit == nullptr) return PS_E_INVALID_ARGUMENT;
  const edit::HeldDevMode& held = edit->state.held;
  if (!held.valid()) return PS_E_STORE_UNREACHABLE;
  if (needed != nullptr) *needed = held.size();
  if (buffer == nullptr || size < held.size()) return PS_E_BUFFER_TOO_SMALL;
  std::memcpy(buffer, held.data(), held.size());
  return PS_OK;
}

// A handle of that kind for the printer, its DEVMODE read once, or a status.
template <typename Handle>
int Make(ps_printer* printer, Handle** made) {
  // Follows the order of MakeOverBytes: clear *made, allocate, open, and hand the handle over only
  // when it holds a DEVMODE.
  if (made == nullptr) return PS_E_INVALID_ARGUMENT;
  *made = nullptr;
  if (printer == nullptr) return PS_E_INVALID_ARGUMENT;
  auto* handle = new (std::nothrow) Handle;
  if (handle == nullptr) return PS_E_NO_MEMORY;
  // The handle type picks the opening function at compile time: an edit goes through OpenEdit, a
  // snapshot through Open.
  if constexpr (std::is_same_v<Handle, ps_edit>)
    edit::OpenEdit(handle->state, printer->name);
  else
    edit::Open(handle->state, printer->name);
  // Both ways of opening are judged by the held DEVMODE. The handle has not been given out yet, so
  // it is freed here, and the printer is then probed to choose the status.
  if (!handle->state.held.valid()) {
    delete handle;
    return EmptyAccessStatus(*printer);
  }
  *made = handle;
  return PS_OK;
}

}  // namespace
}  // namespace ps::capi

using ps::capi::Call;
using ps::capi::Guarded;
using ps::capi::HeldBy;
using ps::capi::HeldPlace;

extern "C" {

// The handle type follows from the pointer passed, so this makes a ps_edit and ps_snapshot_take a
// ps_snapshot from the same template.
int PS_CALL ps_edit_begin(ps_printer* printer, ps_edit** edit) {
  return Guarded([&] { return ps::capi::Make(printer, edit); });
}

int PS_CALL ps_edit_get_int(ps_edit* edit, const char* setting, int* value) {
  return Guarded(
      [&] {
        // The place lives for this one call; what has to last between calls is in the handle's
        // state. A null edit goes through HeldBy as null.
        HeldPlace place(HeldBy(edit));
        return ps::capi::GetNumber(place, setting, Call::Int, value);
      },
      setting);
}

int PS_CALL ps_edit_set_int(ps_edit* edit, const char* setting, int value) {
  return Guarded(
      [&] {
        HeldPlace place(HeldBy(edit));
        // The change is kept in the edit, so a later ps_edit_get_int reads it from the held
        // DEVMODE while the printer still has the old value.
        return ps::capi::SetNumber(place, setting, Call::Int, value);
      },
      setting);
}

int PS_CALL ps_edit_get_bool(ps_edit* edit, const char* setting, int* value) {
  return Guarded(
      [&] {
        HeldPlace place(HeldBy(edit));
        // Same path as the int call; Call::Bool tells the shared code which kind of value the
        // caller asked for.
        return ps::capi::GetNumber(place, setting, Call::Bool, value);
      },
      setting);
}

int PS_CALL ps_edit_set_bool(ps_edit* edit, const char* setting, int value) {
  return Guarded(
      [&] {
        HeldPlace place(HeldBy(edit));
        return ps::capi::SetNumber(place, setting, Call::Bool, value);
      },
      setting);
}

int PS_CALL ps_edit_get_text(ps_edit* edit, const char* setting, char* buffer, size_t size,
                             size_t* needed) {
  return Guarded([&] { return ps::capi::CopyText(HeldBy(edit), setting, buffer, size, needed); },
                 setting);
}

int PS_CALL ps_edit_set_text(ps_edit* edit, const char* setting, const char* value) {
  return Guarded(
      [&] {
        HeldPlace place(HeldBy(edit));
        return ps::capi::SetText(place, setting, value);
      },
      setting);
}

// Stores the kept changes, records the outcome in last, and makes a status of it. An edit with
// nothing set takes a path of its own, which reads the printer again.
int PS_CALL ps_edit_commit(ps_edit* edit) {
  return Guarded([&] {
    if (edit == nullptr) return PS_E_INVALID_ARGUMENT;
    // CommitEdit keeps its exceptions inside.
    edit->last = ps::edit::CommitEdit(edit->state);
    if (edit->last.status != COMMIT_NOTHING_SET) return ps::capi::CommitStatus(edit->last);
    // Nothing to store: the edit reads the printer again, so that after PS_OK
    // it holds what is stored, as after a commit that stored.
    ps::edit::ViewState& state = edit->state;
    // A state without a printer name has nowhere to read from, so a commit with nothing set ends
    // here with a refusal.
    if (!state.hasName) return PS_E_NO_SUCH_PRINTER;
    ps::DevModeAccess access(state.name, ps::DevModeAccess::kReadNoCommit);
    // The access must have delivered a DEVMODE before Take may use it. It was opened for reading
    // without a commit, so this refresh writes nothing to the printer.
    if (access.DevMode() == nullptr || !state.held.Take(access)) return PS_E_STORE_UNREACHABLE;
    return PS_OK;
  });
}

// Returns a count instead of a status and so runs outside Guarded. A null edit counts as no
// changes.
unsigned PS_CALL ps_edit_changed_count(ps_edit* edit) {
  return edit != nullptr ? static_cast<unsigned>(edit->last.driverChangedCount) : 0;
}

const char* PS_CALL ps_edit_changed_name(ps_edit* edit, unsigned index) {
  // Valid indexes run from 0 to the count less one: with two names, 0 and 1 are answered and 2
  // gives null. The null test must come first, as the count is read through edit.
  if (edit == nullptr || index >= static_cast<unsigned>(edit->last.driverChangedCount))
    return nullptr;
  return ps::capi::NameOf(edit->last.driverChanged[index]);
}

int PS_CALL ps_edit_job_devmode(ps_edit* edit, void* buffer, size_t size, size_t* needed) {
  return Guarded([&] { return ps::capi::JobDevMode(edit, buffer, size, needed); }, "job DEVMODE");
}

// Makes no commit, so changes not yet committed do not reach the printer. A null handle is
// allowed, as delete does nothing with null.
void PS_CALL ps_edit_free(ps_edit* edit) { delete edit; }

// Frees the handle just as ps_edit_free does, so a handle is given to one of the two and not to
// both.
void PS_CALL ps_edit_abandon(ps_edit* edit) { ps_edit_free(edit); }

int PS_CALL ps_edit_has_private_record(ps_edit* edit, int* held) {
  // Answers from the state alone, without opening the printer; *held is written only when both
  // pointers are given.
  if (edit == nullptr || held == nullptr) return PS_E_INVALID_ARGUMENT;
  *held = edit->state.HoldsRecord() ? 1 : 0;
  return PS_OK;
}

// The DEVMODE is read once, here; the readings below use that copy, so a later change at the
// printer does not show in the snapshot.
int PS_CALL ps_snapshot_take(ps_printer* printer, ps_snapshot** snapshot) {
  return Guarded([&] { return ps::capi::Make(printer, snapshot); });
}

int PS_CALL ps_snapshot_get_int(ps_snapshot* snapshot, const char* setting, int* value) {
  return Guarded(
      [&] {
        HeldPlace place(HeldBy(snapshot));
        return ps::capi::GetNumber(place, setting, Call::Int, value);
      },
      setting);
}

int PS_CALL ps_snapshot_get_bool(ps_snapshot* snapshot, const char* setting, int* value) {
  return Guarded(
      [&] {
        HeldPlace place(HeldBy(snapshot));
        return ps::capi::GetNumber(place, setting, Call::Bool, value);
      },
      setting);
}

int PS_CALL ps_snapshot_get_text(ps_snapshot* snapshot, const char* setting, char* buffer,
                                 size_t size, size_t* needed) {
  return Guarded(
      [&] { return ps::capi::CopyText(HeldBy(snapshot), setting, buffer, size, needed); }, setting);
}

void PS_CALL ps_snapshot_free(ps_snapshot* snapshot) { delete snapshot; }

int PS_CALL ps_snapshot_has_private_record(ps_snapshot* snapshot, int* held) {
  if (snapshot == nullptr || held == nullptr) return PS_E_INVALID_ARGUMENT;
  *held = snapshot->state.HoldsRecord() ? 1 : 0;
  return PS_OK;
}

int PS_CALL ps_snapshot_from_devmode(const void* bytes, size_t size, ps_snapshot** snapshot) {
  return Guarded([&] { return ps::capi::MakeOverBytes(bytes, size, snapshot); });
}

// The edit works on its own copy, so the caller's bytes do not change; the result is fetched with
// ps_devmode_edit_bytes.
int PS_CALL ps_devmode_edit_begin(const void* bytes, size_t size, ps_edit** edit) {
  return Guarded([&] { return ps::capi::MakeOverBytes(bytes, size, edit); });
}

int PS_CALL ps_devmode_edit_bytes(ps_edit* edit, void* buffer, size_t size, size_t* needed) {
  return Guarded([&] { return ps::capi::EditBytes(edit, buffer, size, needed); });
}

}  // extern "C"

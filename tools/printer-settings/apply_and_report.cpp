#include "apply_and_report.h"

#include <algorithm>
#include <iostream>
#include <optional>

#include "exit_status.h"
#include "host.h"
#include "messages.h"
#include "printer_settings.h"
#include "printer_settings_c.h"
#include "values.h"

namespace pstool {
namespace {

std::size_t Position(const Setting* s) { return static_cast<std::size_t>(s - Settings().data()); }

// Table order: settings that others depend on come first.
void Order(std::vector<Assignment>& list) {
  std::stable_sort(list.begin(), list.end(), [](const Assignment& a, const Assignment& b) {
    return Position(a.setting) < Position(b.setting);
  });
}

const Assignment* Pending(const std::vector<Assignment>& list, std::string_view name) {
  for (const auto& a : list) {
    if (name == a.setting->name) return &a;
  }
  return nullptr;
}

// Every check before anything is set: a value that does not suit the others
// is a usage error and nothing changes.
void CheckAll(Session& session, const std::vector<Assignment>& list) {
  InEffect inEffect = [&](std::string_view name) {
    if (const Assignment* a = Pending(list, name)) return a->value;
    return session.Get(*FindSetting(name));
  };
  for (const auto& a : list) {
    if (a.setting->check == nullptr) continue;
    if (auto why = a.setting->check(a.value, inEffect)) {
      throw Failure(kExitUsage, std::string(a.setting->name) + ": " + *why);
    }
  }
}

// The note for a value the library clamps, when it did.
std::optional<std::string> ClampNote(const Setting& s, const Value& requested) {
  if (s.kind != Kind::Integer || !s.clamps) return std::nullopt;
  if (Expected(s, requested).number == requested.number) return std::nullopt;
  return "clamped from " + std::to_string(requested.number) + " to " + std::to_string(s.clampMin) +
         ".." + std::to_string(s.clampMax);
}

}  // namespace

const Setting& SettingOrFail(const std::string& name) {
  if (const Setting* s = FindSetting(name)) return *s;
  const auto close = Closest(name, SettingNames());
  throw Failure(kExitUsage,
                "unknown setting " + Excerpt(name) +
                    (close.empty() ? std::string("; `printer-settings set --help` lists them")
                                   : "; did you mean " + Joined(close) + "?"));
}

namespace {

using Before = std::vector<std::pair<const SideEffect*, Value>>;

// The settings that setting this one may change beside it, as they are now.
Before SideEffectsBefore(Session& session, const Setting& s, const std::vector<Assignment>& list) {
  Before before;
  for (const SideEffect& e : SideEffects()) {
    if (s.name != std::string_view(e.trigger) || Pending(list, e.affected)) continue;
    before.emplace_back(&e, session.Get(*FindSetting(e.affected)));
  }
  return before;
}

// What a commit said of the values it stored.
struct Committed {
  // The store kept what was committed.
  bool kept = true;
  // The driver's merge changed a value of the commit.
  bool driverChanged = false;
  // Why the store did not keep it.
  std::string why = {};
};

// Reads a setting back once it was committed: what the printer kept, a
// clamp, and what the value changed beside it.
void ReadBack(Session& session, Outcome& o, const Before& before, const Committed& commit) {
  const Setting& s = *o.setting;
  if (s.kind == Kind::Paper) session.ForgetPapers();
  const Value expected = Expected(s, o.requested);
  o.stored = session.Get(s);
  o.ok = Same(s, o.stored, expected);
  const bool showSecrets = session.options().showSecrets;
  if (!o.ok && commit.kept && !commit.driverChanged) {
    // The store kept this value as given, so another writer changed it
    // between the commit and this read: it was stored all the same.
    o.ok = true;
    o.changedSince = Display(s, o.stored, showSecrets, session.papers());
    o.stored = expected;
  } else if (!o.ok && !commit.kept) {
    o.reason = commit.why;
  } else if (!o.ok) {
    o.reason = "the printer kept " + Display(s, o.stored, showSecrets, session.papers());
  }
  if (o.ok) {
    if (auto note = ClampNote(s, o.requested)) o.notes.push_back(*note);
  }
  for (const auto& [effect, old] : before) {
    const Setting& affected = *FindSetting(effect->affected);
    const Value now = session.Get(affected);
    if (Same(affected, old, now)) continue;
    o.notes.push_back(std::string(affected.name) + " changed from " +
                      Display(affected, old, true, session.papers()) + " to " +
                      Display(affected, now, true, session.papers()) + ": " + effect->reason);
  }
}

// Marks every DEVMODE value still to be stored as not stored, and says why.
void NothingOfTheDevModeStored(std::vector<Outcome>& outcomes, const std::string& reason) {
  for (auto& o : outcomes) {
    if (o.unchanged || o.setting->view == nullptr || !o.ok) continue;
    o.ok = false;
    o.reason = reason;
  }
}

std::string Names(const std::vector<Outcome>& outcomes) {
  std::vector<std::string> names;
  for (const auto& o : outcomes) {
    if (!o.ok) names.push_back(o.setting->name);
  }
  return Joined(names);
}

}  // namespace

namespace {

// What Apply gathers for each DEVMODE value it set: the side effects'
// values before, for the read-back after the commit.
struct EditProgress {
  std::vector<Outcome> outcomes;
  std::vector<Before> befores;
};

// An import leaves alone a value already in place; the outcome says so.
std::optional<Outcome> AlreadyInPlace(const Setting& s, const Assignment& a, const Value& now) {
  if (!Same(s, now, Expected(s, a.value))) return std::nullopt;
  Outcome o{&s, a.value, now, true, false, {}, {}};
  o.unchanged = true;
  if (auto note = ClampNote(s, a.value)) o.notes.push_back(*note);
  return o;
}

// Sets one DEVMODE value on the edit; false when the edit took it otherwise.
bool SetOnEdit(Session& session, CPrinterSettingsEdit& edit, const std::vector<Assignment>& list,
               const Assignment& a, Outcome o, EditProgress& pending) {
  const Setting& s = *a.setting;
  pending.befores.push_back(SideEffectsBefore(session, s, list));
  o.before = o.stored;
  s.edit(edit, a.value);
  const Value held = s.view(edit);
  bool took = true;
  if (!Same(s, held, Expected(s, a.value))) {
    // The library took it otherwise (no private record, a paper gone).
    o.ok = false;
    o.reason = GroupOf(s).inRecord && !edit.HasPrivateRecord()
                   ? kNotHeldWhy
                   : "the printer cannot take it, it keeps " +
                         Display(s, held, session.options().showSecrets, session.papers());
    took = false;
  }
  pending.outcomes.push_back(std::move(o));
  return took;
}

// Commits the edit and reads each value back; false when nothing was stored.
bool CommitAndReadBack(Session& session, CPrinterSettingsEdit& edit, EditProgress& pending) {
  std::vector<Outcome>& outcomes = pending.outcomes;
  const tagCommitResult result = edit.Commit();
  switch (result.status) {
    case COMMIT_STORED:
    case COMMIT_NOTHING_SET:
      for (std::size_t i = 0; i < outcomes.size(); ++i) {
        if (outcomes[i].unchanged || !outcomes[i].ok) continue;
        ReadBack(session, outcomes[i], pending.befores[i],
                 Committed{.kept = true, .driverChanged = result.driverChangedCount > 0});
      }
      return true;
    case COMMIT_STORE_FAILED:
    case COMMIT_PRINTER_GONE:
      NothingOfTheDevModeStored(outcomes, "the printer did not store the settings");
      try {
        host::CheckStore();
      } catch (const Failure& f) {
        throw Failure(f.status(), Names(outcomes) + " not stored: " + f.what() +
                                      " (one commit: nothing of the DEVMODE stored)");
      }
      return false;
    case COMMIT_MERGE_REFUSED:
      NothingOfTheDevModeStored(outcomes,
                                "the printer's driver refused the settings: nothing of the "
                                "DEVMODE stored");
      return false;
  }
  return true;
}

// The DEVMODE values, all in one edit and one commit; false when they were
// not stored. A command stores none of them when the edit took one
// otherwise; an import stores the others.
bool SetDevModeValues(Session& session, const std::vector<Assignment>& list, ApplyMode mode,
                      EditProgress& pending) {
  const bool import = mode == ApplyMode::kImport;
  CPrinterSettingsEdit edit = session.printer().BeginEdit();
  if (!edit.IsValid()) {
    throw Failure(kExitNoPrinter,
                  "the settings of " + Quoted(session.name()) + " cannot be read: nothing stored");
  }
  // What a value needs of the others is judged by the edit, which holds
  // the values set before it.
  InEffect now = [&](std::string_view name) {
    const Setting& other = *FindSetting(name);
    return other.view != nullptr ? other.view(edit) : session.Get(other);
  };
  bool refused = false;
  for (const auto& a : list) {
    const Setting& s = *a.setting;
    if (s.view == nullptr) continue;
    Outcome o{&s, a.value, s.view(edit), true, false, {}, {}};
    if (import) {
      std::optional<Outcome> skipped = AlreadyInPlace(s, a, o.stored);
      if (!skipped && s.check != nullptr) {
        if (auto why = s.check(a.value, now)) {
          o.ok = false;
          o.reason = *why;
          skipped = std::move(o);
        }
      }
      if (skipped) {
        pending.outcomes.push_back(std::move(*skipped));
        pending.befores.emplace_back();
        continue;
      }
    }
    if (!SetOnEdit(session, edit, list, a, std::move(o), pending) && !import) refused = true;
  }
  if (refused) {
    NothingOfTheDevModeStored(pending.outcomes,
                              "nothing of the DEVMODE stored, since a value was not");
    return false;
  }
  return CommitAndReadBack(session, edit, pending);
}

// What the library's status for a store says: kept, or why not.
Committed CommittedOf(int status, const std::string& why) {
  if (status == PS_OK) return {};
  return {.kept = false, .why = "not stored: " + (why.empty() ? ps_error_text(status) : why)};
}

// Stores the registry-kept values in one call of the library, one commit:
// PS_OK, or the status and the library's account of it.
Committed StoreRegistryValues(Session& session, const std::vector<Assignment>& values) {
  std::vector<ps_setting_value> given;
  for (const Assignment& a : values)
    given.push_back({a.setting->name,
                     a.setting->kind == Kind::Text ? a.value.text.c_str() : nullptr,
                     static_cast<int>(a.value.number)});
  ps_printer* printer = nullptr;
  int status = ps_open(session.name().c_str(), &printer);
  if (status == PS_OK) status = ps_set_registry_values(printer, given.data(), given.size());
  const std::string why = ps_last_error_message();
  ps_close(printer);
  return CommittedOf(status, why);
}

// The values no edit holds, once the DEVMODE is stored: checked beforehand
// like the others, then the registry-kept ones in one commit, a DEVMODE-kept
// setting without a row of the tool's each by name in a call of its own,
// and each read back.
void SetRegistryValues(Session& session, const std::vector<Assignment>& list, ApplyMode mode,
                       bool devModeStored, std::vector<Outcome>& outcomes) {
  std::vector<Assignment> toStore;
  std::vector<Outcome> stored;
  std::vector<Before> befores;
  for (const auto& a : list) {
    const Setting& s = *a.setting;
    if (s.view != nullptr) continue;
    const Value now = session.Get(s);
    std::optional<Outcome> skipped;
    if (!devModeStored) {
      skipped = Outcome{
          &s, a.value, now, false, false, {}, "the DEVMODE settings, stored first, were not"};
    } else if (mode == ApplyMode::kImport) {
      skipped = AlreadyInPlace(s, a, now);
    }
    if (skipped) {
      outcomes.push_back(std::move(*skipped));
      continue;
    }
    Outcome o{&s, a.value, now, true, false, {}, {}};
    o.before = now;
    befores.push_back(SideEffectsBefore(session, s, list));
    toStore.push_back(a);
    stored.push_back(std::move(o));
  }
  if (toStore.empty()) return;
  std::vector<Assignment> registry;
  for (const Assignment& a : toStore)
    if (a.setting->inRegistry) registry.push_back(a);
  const Committed commit = registry.empty() ? Committed{} : StoreRegistryValues(session, registry);
  for (std::size_t i = 0; i < stored.size(); ++i) {
    const Assignment& a = toStore[i];
    if (a.setting->inRegistry) {
      ReadBack(session, stored[i], befores[i], commit);
    } else {
      const StoredByName own = StoreByName(session.name(), *a.setting, a.value);
      ReadBack(session, stored[i], befores[i], CommittedOf(own.status, own.why));
    }
    outcomes.push_back(std::move(stored[i]));
  }
}

}  // namespace

std::vector<Outcome> Apply(Session& session, std::vector<Assignment> list, ApplyMode mode) {
  Order(list);
  if (mode == ApplyMode::kCommand) CheckAll(session, list);
  EditProgress pending;
  const bool anyDevMode = std::any_of(
      list.begin(), list.end(), [](const Assignment& a) { return a.setting->view != nullptr; });
  const bool devModeStored = !anyDevMode || SetDevModeValues(session, list, mode, pending);
  SetRegistryValues(session, list, mode, devModeStored, pending.outcomes);
  return pending.outcomes;
}

void PrintStored(Session& session, const Outcome& o) {
  const Setting& s = *o.setting;
  std::cout << s.name << " = "
            << Display(s, o.stored, session.options().showSecrets, session.papers());
  for (const auto& n : o.notes) std::cout << " (" << n << ")";
  if (o.unchanged) std::cout << " (unchanged)";
  std::cout << "\n";
}

namespace {

// What Report shows as JSON: each value stored as read back, with its
// notes, and each one not stored with the reason.
void PrintReportJson(Session& session, const std::vector<Outcome>& outcomes) {
  const bool secrets = session.options().showSecrets;
  nlohmann::ordered_json stored = nlohmann::ordered_json::object();
  nlohmann::ordered_json notes = nlohmann::ordered_json::object();
  nlohmann::ordered_json notStored = nlohmann::ordered_json::object();
  for (const auto& o : outcomes) {
    const Setting& s = *o.setting;
    if (!o.ok) {
      notStored[s.name] = o.reason;
      continue;
    }
    stored[s.name] = ToJson(s, o.stored, secrets, session.papers());
    std::vector<std::string> said = o.notes;
    if (o.unchanged) said.emplace_back("unchanged");
    if (!o.changedSince.empty())
      said.push_back("then changed by another writer: it reads " + o.changedSince + " now");
    if (!said.empty()) notes[s.name] = said;
  }
  PrintJson("set", {{"printer", session.name()},
                    {"stored", stored},
                    {"notes", notes},
                    {"not-stored", notStored}});
}

}  // namespace

void WarnChangedSince(Session& session, const std::vector<Outcome>& outcomes) {
  for (const auto& o : outcomes) {
    if (!o.ok || o.changedSince.empty()) continue;
    Warn(std::string(o.setting->name) + ": " +
         Display(*o.setting, o.stored, session.options().showSecrets, session.papers()) +
         " stored, then changed by another writer: it reads " + o.changedSince + " now");
  }
}

int Report(Session& session, const std::vector<Outcome>& outcomes) {
  WarnChangedSince(session, outcomes);
  bool failed = false;
  for (const auto& o : outcomes) {
    if (!o.ok) failed = true;
  }
  if (session.options().json) {
    if (!failed) PrintReportJson(session, outcomes);
  } else {
    for (const auto& o : outcomes) {
      if (o.ok) PrintStored(session, o);
    }
  }
  if (!failed) return kExitOk;
  try {
    host::CheckStore();
  } catch (const Failure& f) {
    // The registry-kept values are a commit of their own after the
    // DEVMODE's: the DEVMODE values stay stored when it failed.
    std::vector<std::string> lost;
    for (const auto& o : outcomes) {
      if (!o.ok) lost.push_back(o.setting->name);
    }
    throw Failure(f.status(), Joined(lost) + " not stored: " + f.what());
  }
  if (session.options().json) PrintReportJson(session, outcomes);
  for (const auto& o : outcomes) {
    if (o.ok) continue;
    Warn(std::string(o.setting->name) + ": " +
         Display(*o.setting, o.requested, session.options().showSecrets, session.papers()) +
         " not stored: " + o.reason);
  }
  return kExitNotStored;
}

}  // namespace pstool

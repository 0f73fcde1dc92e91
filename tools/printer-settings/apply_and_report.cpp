#include "apply_and_report.h"

#include <algorithm>
#include <iostream>
#include <optional>

#include "exit_status.h"
#include "host.h"
#include "messages.h"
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
                "unknown setting " + Quoted(name) +
                    (close.empty() ? std::string("; `printer-settings set --help` lists them")
                                   : "; did you mean " + Joined(close) + "?"));
}

std::vector<Outcome> Apply(Session& session, std::vector<Assignment> list, ApplyMode mode) {
  const bool import = mode == ApplyMode::kImport;
  Order(list);
  if (!import) CheckAll(session, list);
  std::vector<Outcome> outcomes;
  for (const auto& a : list) {
    const Setting& s = *a.setting;
    Outcome o{&s, a.value, {}, true, false, {}, {}};
    const Value was = session.Get(s);
    if (import) {
      o.stored = was;
      if (Same(s, o.stored, Expected(s, a.value))) {
        o.unchanged = true;
        if (auto note = ClampNote(s, a.value)) o.notes.push_back(*note);
        outcomes.push_back(std::move(o));
        continue;
      }
      if (s.check != nullptr) {
        InEffect now = [&](std::string_view name) { return session.Get(*FindSetting(name)); };
        if (auto why = s.check(a.value, now)) {
          o.ok = false;
          o.reason = *why;
          outcomes.push_back(std::move(o));
          continue;
        }
      }
    }
    // What setting this one may change beside it.
    std::vector<std::pair<const SideEffect*, Value>> before;
    for (const SideEffect& e : SideEffects()) {
      if (s.name != std::string_view(e.trigger) || Pending(list, e.affected)) continue;
      before.emplace_back(&e, session.Get(*FindSetting(e.affected)));
    }
    s.set(session.printer(), a.value);
    if (s.kind == Kind::Paper) session.ForgetPapers();
    o.stored = session.Get(s);
    const Value expected = Expected(s, a.value);
    o.ok = Same(s, o.stored, expected);
    const bool showSecrets = session.options().showSecrets;
    if (!o.ok && Same(s, o.stored, was)) {
      o.reason = "the printer kept " + Display(s, o.stored, showSecrets, session.papers());
    } else if (!o.ok) {
      // Neither this value nor the one before: another process (or the
      // printer) changed it between the set and the read-back.
      o.reason = "the value changed meanwhile: it read " +
                 Display(s, was, showSecrets, session.papers()) + " before and reads " +
                 Display(s, o.stored, showSecrets, session.papers()) + " now";
    } else if (auto note = ClampNote(s, a.value)) {
      o.notes.push_back(*note);
    }
    for (const auto& [effect, old] : before) {
      const Setting& affected = *FindSetting(effect->affected);
      const Value now = session.Get(affected);
      if (Same(affected, old, now)) continue;
      o.notes.push_back(std::string(affected.name) + " changed from " +
                        Display(affected, old, true, session.papers()) + " to " +
                        Display(affected, now, true, session.papers()) + ": " + effect->reason);
    }
    outcomes.push_back(std::move(o));
  }
  return outcomes;
}

void PrintStored(Session& session, const Outcome& o) {
  const Setting& s = *o.setting;
  std::cout << s.name << " = "
            << Display(s, o.stored, session.options().showSecrets, session.papers());
  for (const auto& n : o.notes) std::cout << " (" << n << ")";
  if (o.unchanged) std::cout << " (unchanged)";
  std::cout << "\n";
}

int Report(Session& session, const std::vector<Outcome>& outcomes) {
  bool failed = false;
  for (const auto& o : outcomes) {
    if (!o.ok) {
      failed = true;
      continue;
    }
    PrintStored(session, o);
  }
  if (!failed) return kExitOk;
  try {
    host::CheckStore();
  } catch (const Failure& f) {
    // Each value is its own commit: those stored before the failure stay.
    std::vector<std::string> lost;
    for (const auto& o : outcomes) {
      if (!o.ok) lost.push_back(o.setting->name);
    }
    throw Failure(f.status(), Joined(lost) + " not stored: " + f.what());
  }
  for (const auto& o : outcomes) {
    if (o.ok) continue;
    Warn(std::string(o.setting->name) + ": " +
         Display(*o.setting, o.requested, session.options().showSecrets, session.papers()) +
         " not stored: " + o.reason);
  }
  return kExitNotStored;
}

}  // namespace pstool

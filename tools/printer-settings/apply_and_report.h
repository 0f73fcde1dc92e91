// Setting values and saying what the printer stored: every command that
// changes settings goes through Apply, and most report with Report.
#pragma once

#include <string>
#include <vector>

#include "session.h"
#include "settings_table.h"

namespace pstool {

// The setting of a command-line or profile name; Failure(kExitUsage) naming
// the close ones when there is none.
const Setting& SettingOrFail(const std::string& name);

struct Assignment {
  const Setting* setting;
  Value value;
};

struct Outcome {
  const Setting* setting;
  Value requested;
  Value stored;
  bool ok = true;
  bool unchanged = false;  // import: it already had the value
  std::vector<std::string> notes;
  std::string reason;  // why it was not stored
  Value before = {};   // what the printer held before
  // Stored, then changed by another writer before the read-back: what it
  // reads now, as shown.
  std::string changedSince = {};
};

enum class ApplyMode {
  // Every value is checked against the others first; one that does not
  // suit them ends the command with a usage error and nothing changes.
  kCommand,
  // A value already in place is left alone, and one that does not suit the
  // settings in effect is reported as not taken.
  kImport,
};

// Sets each value in table order and reads it back.
std::vector<Outcome> Apply(Session& session, std::vector<Assignment> list, ApplyMode mode);

// One line of what was stored: "name = value (notes)".
void PrintStored(Session& session, const Outcome& o);

// A notice on standard error for each value stored and then changed by
// another writer before it was read back.
void WarnChangedSince(Session& session, const std::vector<Outcome>& outcomes);

// Prints what was stored, one line each, and warns of what was not (and of
// what another writer changed since); returns the exit status.
int Report(Session& session, const std::vector<Outcome>& outcomes);

}  // namespace pstool

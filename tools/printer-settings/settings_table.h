// The tool's table of settings: every setting of the library's schema, with
// what the schema says of it (type, named values, range, clamp, capacity,
// secret) and what the command line adds (group, help wording, checks
// against the other settings). The settings it has a row for are read
// through the C++ members and snapshots and set through edits (the
// registry-kept ones in one call of the C interface); one it has no row for
// is still shown, read and set, by name through the C interface. Every
// command works from this table.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "printer_settings.h"

namespace pstool {

enum class Kind {
  Enum,     // named values, raw numbers in [min, max] too
  Integer,  // numbers in [min, max]
  Flag,     // true or false
  Text,     // text of at most capacity units or bytes, terminator included, and
            // short enough to be read back
  Paper,    // a paper of the printer's catalogue, by id or name
};

struct Named {
  const char* name;
  long long value;
};

// A setting's value: number for Enum, Integer, Flag (0/1) and Paper (id),
// text (UTF-8) for Text.
struct Value {
  long long number = 0;
  std::string text;
  bool operator==(const Value&) const = default;
};

enum class Capacity { Units, Bytes };

struct Group {
  const char* id;
  const char* title;
  // Its settings are kept in the driver's private record.
  bool inRecord = false;
};

// The page header and footer, each as one read of its key gives it.
struct PageBands {
  tagPageHeader header;
  tagPageFooter footer;
};
PageBands ReadPageBands(CPrinterSettings& p);

// The value another setting has where a check needs it: the one being set
// in the same command if there is one, else the stored one.
using InEffect = std::function<Value(std::string_view name)>;

struct Setting {
  const char* name;
  const char* group;  // Group id
  Kind kind;
  const char* help;
  std::span<const Named> names = {};  // Enum
  long long min = 0;                  // Enum, Integer
  long long max = 0;
  // Integer: the library clamps values outside [clampMin, clampMax].
  bool clamps = false;
  long long clampMin = 0;
  long long clampMax = 0;
  std::size_t capacity = 0;  // Text, terminator included
  Capacity capacityIn = Capacity::Units;
  bool secret = false;
  // The getter; empty for a header or footer field, which has `band`.
  std::function<Value(CPrinterSettings&)> get = nullptr;
  Value (*band)(const PageBands&) = nullptr;
  bool writable = false;  // false: read only
  // Kept in the registry (else in the DEVMODE).
  bool inRegistry = false;
  // No row of the tool's: read by name, and stored by StoreByName.
  bool byName = false;
  // A setting of the DEVMODE with a row has these too: its getter over a
  // snapshot or an edit, and its setter on an edit (null when read only).
  // Registry-kept settings (header, footer, force-excel-page) and settings
  // without a row have neither.
  Value (*view)(const CPrinterSettingsView&) = nullptr;
  void (*edit)(CPrinterSettingsEdit&, const Value&) = nullptr;
  // Whether a value suits the other settings in effect; the reason if not.
  std::optional<std::string> (*check)(const Value&, const InEffect&) = nullptr;
};

// One row of the tool's own: the command line's part of the setting of that
// schema name, and the C++ members that read and set it (the members' texts
// are the ANSI and OEM code pages', their setters clamp where the C
// interface refuses, and an edit sets many settings in one commit; the
// registry-kept ones are set by name, as their rows' reads are a band's).
struct Row {
  const char* name;            // the schema's name
  const char* group;           // Group id
  const char* help = nullptr;  // the schema's description when null
  Value (*get)(CPrinterSettings&) = nullptr;
  Value (*band)(const PageBands&) = nullptr;             // header and footer fields
  Value (*view)(const CPrinterSettingsView&) = nullptr;  // DEVMODE settings only
  void (*edit)(CPrinterSettingsEdit&, const Value&) = nullptr;
  std::optional<std::string> (*check)(const Value&, const InEffect&) = nullptr;
};

struct SettingsTable {
  std::vector<Group> groups;
  std::vector<std::vector<Named>> names;  // what each setting's `names` shows
  std::vector<Setting> settings;
};
// Every setting of the library's schema: first those of the rows, in the
// rows' order, then each one the rows lack, in the schema's order, in a group
// of its store, read and set by name through the C interface (no snapshot or
// edit holds it). A row whose name the schema lacks is left out.
SettingsTable MakeTable(std::span<const Row> rows);

// Stores one value of a setting without a row by name through the C
// interface, in one transaction of its own: PS_OK, or the status and the
// library's account of it.
struct StoredByName {
  int status;
  std::string why;
};
StoredByName StoreByName(const std::string& printer, const Setting& s, const Value& v);
// The tool's rows; Settings() is the table made from them.
std::span<const Row> Rows();

// A setting that setting another one may change, and why.
struct SideEffect {
  const char* trigger;
  const char* affected;
  const char* reason;
};

std::span<const Group> Groups();
const Group& GroupOf(const Setting& s);
std::span<const SideEffect> SideEffects();
// In the order settings are shown and applied: a setting that others
// depend on (colour depth, page size) comes before them.
std::span<const Setting> Settings();
const Setting* FindSetting(std::string_view name);
// Up to three names close to a mistyped one.
std::vector<std::string> Closest(std::string_view wrong, const std::vector<std::string>& names);
std::vector<std::string> SettingNames();

// The name of a named value, or null.
const char* NameOf(const Setting& s, long long value);

}  // namespace pstool

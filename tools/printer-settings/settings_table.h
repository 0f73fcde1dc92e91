// The tool's table of settings: every getter/setter pair of CPrinterSettings
// as one row with its command-line name, group, type, accepted values and
// range. Every command works from this table, so a new member of the class
// is one new row.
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
  // The getter; null for a header or footer field, which has `band`.
  Value (*get)(CPrinterSettings&) = nullptr;
  Value (*band)(const PageBands&) = nullptr;
  void (*set)(CPrinterSettings&, const Value&) = nullptr;  // null: read-only
  // A setting of the DEVMODE has these too: its getter over a snapshot or an
  // edit, and its setter on an edit (null when read-only). Registry-kept
  // settings (header, footer, force-excel-page) have neither.
  Value (*view)(const CPrinterSettingsView&) = nullptr;
  void (*edit)(CPrinterSettingsEdit&, const Value&) = nullptr;
  // Whether a value suits the other settings in effect; the reason if not.
  std::optional<std::string> (*check)(const Value&, const InEffect&) = nullptr;
};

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

// The list of settings. The record-only settings come from the record's
// field list; the others are written here, beside one another, in the order
// DEVMODE, private record, registry.
#include "schema/schema.h"

#include <cstring>
#include <iterator>
#include <limits>

#include "printer_settings.h"
#include "settings/record_settings.h"

namespace ps::schema {
namespace {

constexpr int kIntMin = std::numeric_limits<int>::min();
constexpr int kIntMax = std::numeric_limits<int>::max();

// ---- Named values ------------------------------------------------------------

// An empty list, for the rows of the record's field list without names.
constexpr ps_named_value kNoValues[] = {{nullptr, 0}};
// Each enumeration's names, from the two lists.
#define PS_DEVMODE_SETTING(...)
#define PS_DEVMODE_VALUES(array, ...) constexpr ps_named_value array[] = {__VA_ARGS__};
#include "devmode/devmode_settings.inc"
#define PS_RECORD_FIELD(...)
#define PS_RECORD_SETTING(...)
#define PS_RECORD_VALUES(array, ...) constexpr ps_named_value array[] = {__VA_ARGS__};
#include "devmode/private_record_fields.inc"

// ---- Entry builders ----------------------------------------------------------

constexpr ps_setting_info Info(const char* name, const char* description, int type, int store,
                               int minimum, int maximum) {
  return ps_setting_info{name,    description, type,          store,   minimum, maximum, 0, minimum,
                         maximum, 0,           PS_UNITS_NONE, nullptr, 0,       0,       1};
}

constexpr Entry Integer(const char* name, const char* description, int store, int minimum,
                        int maximum, Access access) {
  return Entry{Info(name, description, PS_TYPE_INTEGER, store, minimum, maximum), access};
}

// A row of the DEVMODE-kept settings with functions of their own.
enum class Kind { Enumeration, Integer, ReadOnly, Paper };

template <std::size_t N>
constexpr Entry DevModeEntry(Access access, PRINTER_SETTING setting, int store, const char* name,
                             Kind kind, const ps_named_value (&values)[N], int minimum, int maximum,
                             const char* description) {
  Entry e = Integer(name, description, store, minimum, maximum, access);
  e.setting = setting;
  switch (kind) {
    case Kind::Enumeration:
      e.info.type = PS_TYPE_ENUMERATION;
      e.info.values = values;
      e.info.value_count = N;
      break;
    case Kind::ReadOnly:
      e.info.writable = 0;
      break;
    case Kind::Paper:
      e.info.type = PS_TYPE_PAPER;
      break;
    case Kind::Integer:
      break;
  }
  return e;
}

constexpr Entry Band(const char* name, const char* description, Access access, int band,
                     unsigned capacity, int slot = 0) {
  Entry e = capacity > 0
                ? Entry{Info(name, description, PS_TYPE_TEXT, PS_STORE_REGISTRY, 0, 0), access}
                : Integer(name, description, PS_STORE_REGISTRY, -32768, 32767, access);
  e.info.text_capacity = capacity;
  e.info.text_units = capacity > 0 ? PS_UNITS_ANSI_BYTES : PS_UNITS_NONE;
  e.band = static_cast<std::uint8_t>(band);
  e.slot = static_cast<std::uint8_t>(slot);
  return e;
}

// A record-only setting, its schema entry made from its shape: the range a
// setter takes is what the field can hold, the clamp what the table's row
// bounds it to.
template <std::size_t N>
constexpr Entry RecordEntry(BlockField field, PRINTER_SETTING setting, SettingShape shape, int low,
                            int high, const char* name, const ps_named_value (&values)[N],
                            bool secret, const char* description) {
  Entry e{Info(name, description, PS_TYPE_INTEGER, PS_STORE_PRIVATE_RECORD, kIntMin, kIntMax),
          Access::Record, setting, field};
  switch (shape) {
    case SettingShape::Integer:
      if (values[0].name != nullptr) {
        e.info.type = PS_TYPE_ENUMERATION;
        e.info.values = values;
        e.info.value_count = N;
      }
      e.info.clamps = low != kIntMin || high != kIntMax;
      e.info.clamp_minimum = low;
      e.info.clamp_maximum = high;
      break;
    case SettingShape::ShortSigned:
      e.info.minimum = e.info.clamp_minimum = -32768;
      e.info.maximum = e.info.clamp_maximum = 32767;
      break;
    case SettingShape::ShortUnsigned:
      e.info.minimum = e.info.clamp_minimum = 0;
      e.info.maximum = e.info.clamp_maximum = 65535;
      break;
    case SettingShape::Flag:
    case SettingShape::IntegerBool:
      e.info.type = PS_TYPE_BOOLEAN;
      e.info.minimum = e.info.clamp_minimum = 0;
      e.info.maximum = e.info.clamp_maximum = 1;
      break;
    case SettingShape::Text:
      e.info.type = PS_TYPE_TEXT;
      e.info.minimum = e.info.maximum = e.info.clamp_minimum = e.info.clamp_maximum = 0;
      e.info.text_capacity = LayoutOf(field).bytes / 2;
      e.info.text_units = PS_UNITS_UTF16;
      break;
  }
  e.info.secret = secret ? 1 : 0;
  return e;
}

constexpr int kDevMode = PS_STORE_DEVMODE;
constexpr int kRecord = PS_STORE_PRIVATE_RECORD;

// clang-format off
constexpr Entry kEntries[] = {
    // -- The public DEVMODE, and the private record's settings with rules of their own --
#define PS_DEVMODE_SETTING(access, setting, store, name, kind, values, minimum, maximum,  \
                           description)                                                   \
    DevModeEntry(Access::access, setting, k##store, name, Kind::kind, values, minimum, maximum, \
                 description),
#include "devmode/devmode_settings.inc"

    // -- The private record: settings kept in one field each --
#define PS_RECORD_FIELD(...)
#define PS_RECORD_SETTING(Id, Member, Type, setting, offset, fieldShape, bytes, settingShape, low, \
                          high, fallback, name, values, secret, description)                    \
    RecordEntry(BlockField::Id, setting, SettingShape::settingShape, low, high, name, values,     \
                secret, description),
#include "devmode/private_record_fields.inc"

    // -- The registry --
    Band("header-text", "page header text", Access::BandContent, 0, 260),
    Band("header-font", "page header font name", Access::BandFont, 0, 56),
    Band("header-font-size", "page header font size", Access::BandNumber, 0, 0, 0),
    Band("header-left-margin", "page header left margin", Access::BandNumber, 0, 0, 1),
    Band("header-top-margin", "page header top margin", Access::BandNumber, 0, 0, 2),
    Band("footer-text", "page footer text", Access::BandContent, 1, 260),
    Band("footer-font", "page footer font name", Access::BandFont, 1, 56),
    Band("footer-font-size", "page footer font size", Access::BandNumber, 1, 0, 0),
    Band("footer-left-margin", "page footer left margin", Access::BandNumber, 1, 0, 1),
    Band("footer-bottom-margin", "page footer bottom margin", Access::BandNumber, 1, 0, 2),
    Entry{Info("force-excel-page", "print spreadsheets page by page", PS_TYPE_BOOLEAN,
               PS_STORE_REGISTRY, 0, 1), Access::ForceExcelPage},
};
// clang-format on

// Every record-only setting has its entry, each name is used once, and each
// PRINTER_SETTING id of the public header names exactly one entry: an id
// without a row, or a row with an id the header lacks, does not build.
constexpr bool EntriesAreSound() {
  std::size_t records = 0;
  std::size_t named[PRINTER_SETTING_COUNT] = {};
  for (std::size_t i = 0; i < std::size(kEntries); ++i) {
    if (kEntries[i].access == Access::Record) ++records;
    if (kEntries[i].setting != kNoSetting) ++named[kEntries[i].setting];
    for (std::size_t j = 0; j < i; ++j)
      if (std::string_view(kEntries[i].info.name) == kEntries[j].info.name) return false;
  }
  for (const std::size_t n : named)
    if (n != 1) return false;
  return records == std::size(kRecordSettings);
}
static_assert(EntriesAreSound());

}  // namespace

std::span<const Entry> Entries() { return kEntries; }

const Entry* Find(std::string_view name) {
  for (const Entry& e : kEntries)
    if (name == e.info.name) return &e;
  return nullptr;
}

const Entry* Find(PRINTER_SETTING setting) {
  for (const Entry& e : kEntries)
    if (e.setting != kNoSetting && e.setting == setting) return &e;
  return nullptr;
}

}  // namespace ps::schema

/*
 * Takes a setting from its name to a stored or returned value. The four entry points at the end
 * start with Lookup, which finds the schema entry and checks it against the kind of call. Reads
 * then go through the Place and, for a text call, turn the number into a name. Writes check the
 * value and either go to the registry or become a SettingChange handed to Put. The paper catalogue
 * is fetched afresh for each call that needs it, and nothing is kept here between calls.
 */
#include "capi/by_name.h"

#include <cstring>
#include <utility>

#include "capi/capi_support.h"
#include "capi/utf8_text.h"
#include "papers/paper_catalogue.h"
#include "schema/devmode_values.h"
#include "settings/color.h"
#include "settings/record_settings.h"

namespace ps::capi {

int Place::Papers(papers::PaperCatalogue* catalogue) const {
  return Catalogue(Printer(), catalogue);
}

namespace {

using schema::Access;
using schema::Entry;

// A flag also answers number calls, but a Bool call on an integer setting is refused. Enumerations
// and papers work both ways, by number or by name. A type not listed suits no call.
bool Suits(const Entry& e, Call call) {
  switch (e.info.type) {
    case PS_TYPE_INTEGER:
      return call == Call::Int;
    case PS_TYPE_BOOLEAN:
      return call == Call::Bool || call == Call::Int;
    case PS_TYPE_ENUMERATION:
    case PS_TYPE_PAPER:
      return call == Call::Int || call == Call::Text;
    case PS_TYPE_TEXT:
      return call == Call::Text;
  }
  return false;
}

// What a call of that kind gives, for the message.
const char* GivenBy(Call call) {
  switch (call) {
    case Call::Int:
      return "a number";
    case Call::Bool:
      return "a flag";
    case Call::Text:
      break;
  }
  return "a text";
}

// Finds the entry for a call of this kind, as the place serves it.
int Lookup(const Place& place, const char* setting, Call call, const Entry** entry) {
  // The order of the checks decides which error the caller sees: an unknown name comes before a
  // wrong type, and both come before the place's own refusal. *entry may be used only after PS_OK.
  if (!place.Present() || setting == nullptr) return PS_E_INVALID_ARGUMENT;
  *entry = schema::Find(setting);
  if (*entry == nullptr) return UnknownSetting(setting);
  if (!Suits(**entry, call)) return WrongType(**entry, GivenBy(call));
  return place.Admit(**entry);
}

// A value a setter may store: PS_E_READ_ONLY or PS_E_OUT_OF_RANGE otherwise;
// a boolean call's value becomes 0 or 1.
int CheckNumber(const Entry& e, Call call, int* value) {
  if (!e.info.writable) return ReadOnly(e);
  // Folding comes before the range check, so 7 from a Bool call is stored as 1, while 7 from an
  // Int call stays 7 and has to pass the range itself.
  if (call == Call::Bool) *value = *value != 0 ? 1 : 0;
  if (*value < e.info.minimum || *value > e.info.maximum) return OutsideRange(e, *value);
  return PS_OK;
}

// The match is exact, case included, and digits are not parsed. The decimal text EnumerationName
// gives for a nameless value is therefore not taken back here; such a value has to be set as a
// number.
int EnumerationValue(const Entry& e, const char* name, int* value) {
  for (unsigned i = 0; i < e.info.value_count; ++i) {
    if (std::strcmp(e.info.values[i].name, name) == 0) {
      *value = e.info.values[i].value;
      return PS_OK;
    }
  }
  return UnknownValueName(e, name);
}

// An enumeration's name, or its number in decimal when it has none.
std::string EnumerationName(const Entry& e, int value) {
  for (unsigned i = 0; i < e.info.value_count; ++i)
    if (e.info.values[i].value == value) return e.info.values[i].name;
  return std::to_string(value);
}

// A paper's name, or its id in decimal when the catalogue lacks it.
int PaperName(const Place& place, int id, std::string* text) {
  papers::PaperCatalogue catalogue;
  if (const int status = place.Papers(&catalogue); status != PS_OK) return status;
  const papers::PaperEntry* paper = catalogue.FindById(id);
  if (paper == nullptr) {
    *text = std::to_string(id);
    return PS_OK;
  }
  return WideToUtf8(paper->name, text);
}

// Selects a paper by id (name null) or by name (utf8 as the caller gave it),
// as the catalogue lists it now.
int SelectPaper(Place& place, const Entry& e, int id, const platform::WChar* name,
                const char* utf8) {
  // An id over bare DEVMODE bytes needs no catalogue. A name still goes on to the lookup below,
  // since only the catalogue can turn it into a paper.
  if (!place.Catalogued() && name == nullptr)
    return place.Put(edit::PaperChangeOverBytes(id), PS_E_NO_SUCH_PAPER);
  papers::PaperCatalogue catalogue;
  if (const int status = place.Papers(&catalogue); status != PS_OK) return status;
  const papers::PaperEntry* paper =
      name != nullptr ? catalogue.FindByName(name) : catalogue.FindById(id);
  if (paper == nullptr) return UnknownPaper(e, id, utf8);
  // The change borrows the paper found through the local catalogue, so Put has to finish with it,
  // or copy it, before this function returns.
  edit::SettingChange c = edit::ChangeOf(PRINTER_SETTING_PAGE_SIZE);
  c.paper = paper;
  c.byName = name != nullptr;
  const int status = place.Put(c, PS_E_NO_SUCH_PAPER);
  // A paper that is listed but refused by Put gets the same message as one the catalogue lacks.
  return status == PS_E_NO_SUCH_PAPER ? UnknownPaper(e, id, utf8) : status;
}

// Expects a value already checked against the entry. Registry settings branch off first because a
// SettingChange only describes DEVMODE-kept ones.
int WriteNumber(Place& place, const Entry& e, int value) {
  if (e.info.store == PS_STORE_REGISTRY) return place.WriteRegistryNumber(e, value);
  switch (e.access) {
    case Access::PageSize:
      return SelectPaper(place, e, value, nullptr, nullptr);
    case Access::PageWidth:
    case Access::PageHeight: {
      // Width and height can be refused because another paper size is selected, so the refusal
      // gets a status of its own and is then explained.
      const int status = place.Put(edit::ChangeOf(e.setting, value), PS_E_NOT_APPLICABLE);
      return status == PS_E_NOT_APPLICABLE ? NotCustomSize(e) : status;
    }
    default:
      break;
  }
  // An entry without a setting number cannot be expressed as a change, so it is reported as read
  // only.
  if (e.setting == schema::kNoSetting) return ReadOnly(e);
  return place.Put(edit::ChangeOf(e.setting, value), PS_E_STORE_UNREACHABLE);
}

int WriteRecordText(Place& place, const Entry& e, const char* utf8) {
  std::u16string wide;
  if (const int status = Utf8ToWide(utf8, &wide); status != PS_OK) return status;
  // The capacity counts the terminator: with 32, a text of 31 units passes and one of 32 is
  // refused. Units are UTF-16, so a character of two UTF-8 bytes such as é counts once.
  if (wide.size() + 1 > e.info.text_capacity) return TooLong(e, wide.size());
  edit::SettingChange c = edit::ChangeOf(e.setting);
  // Points into the local string, so it is valid only until Put returns.
  c.wide = wide.data();
  c.wideUnits = wide.size();
  return place.Put(c, PS_E_OUT_OF_RANGE);
}

}  // namespace

// Only the caller knows what a refusal means for its setting, hence the refused parameter; the
// other outcomes map to fixed statuses.
int StatusOf(edit::Applied applied, int refused) {
  switch (applied) {
    case edit::Applied::Yes:
      return PS_OK;
    case edit::Applied::NoRecord:
      return PS_E_STORE_UNREACHABLE;
    case edit::Applied::NoMemory:
      return PS_E_NO_MEMORY;
    case edit::Applied::Refused:
      break;
  }
  return refused;
}

// Compares with the colour depth stored now, so a caller changing both has to set the depth first.
// Without a block there is no depth to compare and the answer is PS_OK, which does not promise
// that the change can be made. The schema has to keep entries for both settings, as their lookups
// are dereferenced directly.
int AsGiven(const edit::SettingChange& change, const DevModeTarget& t) {
  if (change.setting != PRINTER_SETTING_COMPRESSION || t.block == nullptr) return PS_OK;
  const int depth = ReadColorDepth(*t.block);
  if (CompressionSuits(change.number, depth)) return PS_OK;
  const Entry& compression = *schema::Find(PRINTER_SETTING_COMPRESSION);
  const Entry& depths = *schema::Find(PRINTER_SETTING_COLOR_DEPTH);
  return UnsuitedCompression(EnumerationName(compression, change.number),
                             EnumerationName(depths, DepthNeeded(change.number)),
                             EnumerationName(depths, depth));
}

int ReadViewNumber(const DevModeTarget& t, const Entry& e, int* value) {
  return schema::ReadNumber(t, e, value) ? PS_OK : PS_E_STORE_UNREACHABLE;
}

int ReadViewText(const DevModeTarget& t, const Entry& e, std::string* text) {
  if (t.block == nullptr) return PS_E_STORE_UNREACHABLE;
  platform::WChar wide[kLargestTextUnits + 1];
  ReadWideTextSetting(*t.block, e.field, wide);
  return WideToUtf8(wide, text);
}

// Reads into a local first, so the caller's *value changes only on success. The name is checked
// before the null pointer, so a wrong name is reported even when value is null.
int GetNumber(Place& place, const char* setting, Call call, int* value) {
  const Entry* e = nullptr;
  if (const int status = Lookup(place, setting, call, &e); status != PS_OK) return status;
  if (value == nullptr) return PS_E_INVALID_ARGUMENT;
  int read = 0;
  const int status = place.ReadNumber(*e, &read);
  if (status == PS_OK) *value = read;
  return status;
}

int SetNumber(Place& place, const char* setting, Call call, int value) {
  const Entry* e = nullptr;
  if (const int status = Lookup(place, setting, call, &e); status != PS_OK) return status;
  if (const int status = CheckNumber(*e, call, &value); status != PS_OK) return status;
  return WriteNumber(place, *e, value);
}

// Enumerations and papers are stored as numbers, so they are read as such and named afterwards;
// only true texts come straight from the place.
int GetText(Place& place, const char* setting, std::string* text) {
  const Entry* e = nullptr;
  if (const int status = Lookup(place, setting, Call::Text, &e); status != PS_OK) return status;
  if (e->info.type == PS_TYPE_TEXT) return place.ReadText(*e, text);
  int value = 0;
  if (const int status = place.ReadNumber(*e, &value); status != PS_OK) return status;
  if (e->info.type == PS_TYPE_PAPER) return PaperName(place, value, text);
  *text = EnumerationName(*e, value);
  return PS_OK;
}

int SetText(Place& place, const char* setting, const char* value) {
  const Entry* e = nullptr;
  if (const int status = Lookup(place, setting, Call::Text, &e); status != PS_OK) return status;
  if (value == nullptr) return PS_E_INVALID_ARGUMENT;
  if (!e->info.writable) return ReadOnly(*e);
  switch (e->info.type) {
    case PS_TYPE_ENUMERATION: {
      int number = 0;
      if (const int status = EnumerationValue(*e, value, &number); status != PS_OK) return status;
      // CheckNumber is not needed: the number comes from the entry's own value list, and
      // writability was checked above.
      return WriteNumber(place, *e, number);
    }
    case PS_TYPE_PAPER: {
      std::u16string wide;
      if (const int status = Utf8ToWide(value, &wide); status != PS_OK) return status;
      // The id 0 is only a filler, as a non-null name decides the lookup; the UTF-8 original goes
      // along for the error message.
      return SelectPaper(place, *e, 0, wide.c_str(), value);
    }
    default:
      // Only text settings get here, because Lookup has already turned away integers and flags for
      // a text call.
      return e->info.store == PS_STORE_REGISTRY ? place.WriteRegistryText(*e, value)
                                                : WriteRecordText(place, *e, value);
  }
}

}  // namespace ps::capi

// Settings by name, written once for the printer's calls, edits and
// snapshots: the name's check against the schema and the call's kind, the
// value's check, and the reading or change that follows. A Place says where
// that reading or change goes: a printer's own store, one access per call,
// or the DEVMODE an edit or snapshot holds.
#pragma once

#include <string>

#include "edit/setting_change.h"
#include "papers/paper_catalogue.h"
#include "printer_settings_c.h"
#include "schema/schema.h"

struct ps_printer;

namespace ps::capi {

class Place {
 public:
  // False for a null handle.
  virtual bool Present() const = 0;
  // The printer whose catalogue names its papers.
  virtual const ps_printer& Printer() const = 0;
  // PS_OK when the place serves the entry.
  virtual int Admit(const schema::Entry& e) const = 0;
  // A number (enumeration, flag and paper id included) or a text of the
  // entry's store.
  virtual int ReadNumber(const schema::Entry& e, int* value) = 0;
  virtual int ReadText(const schema::Entry& e, std::string* text) = 0;
  // A registry-kept setting; only a printer admits one.
  virtual int WriteRegistryNumber(const schema::Entry& e, int value) = 0;
  virtual int WriteRegistryText(const schema::Entry& e, const char* utf8) = 0;
  // A DEVMODE-kept change: made and committed, or kept on the edit. refused
  // is the status when the setting function refuses the value.
  virtual int Put(const edit::SettingChange& change, int refused) = 0;
  // The papers its page size names: the printer's catalogue. DEVMODE bytes
  // have no printer: the built-in papers alone, and Catalogued() false, so
  // that an id the list lacks goes in by its number alone.
  virtual int Papers(papers::PaperCatalogue* catalogue) const;
  virtual bool Catalogued() const { return true; }

 protected:
  ~Place() = default;
};

// The status of a change that was not made.
int StatusOf(edit::Applied applied, int refused);

// PS_OK when the change would be stored as given over the DEVMODE t holds;
// PS_E_NOT_APPLICABLE, saying why, when a rule of the setting logic would
// store another value: a compression that does not suit the colour depth,
// which the compatibility rule replaces. Every Put asks it before it makes
// the change, so that a refused value stores nothing.
int AsGiven(const edit::SettingChange& change, const DevModeTarget& t);

enum class Call { Int, Bool, Text };

// The DEVMODE-kept reads both places make over the DEVMODE they hold: a
// number (the paper and its size included), and a text of the private record
// as UTF-8.
int ReadViewNumber(const DevModeTarget& t, const schema::Entry& e, int* value);
int ReadViewText(const DevModeTarget& t, const schema::Entry& e, std::string* text);

int GetNumber(Place& place, const char* setting, Call call, int* value);
int SetNumber(Place& place, const char* setting, Call call, int value);
int GetText(Place& place, const char* setting, std::string* text);
int SetText(Place& place, const char* setting, const char* value);

}  // namespace ps::capi

// The thread's message about its last call of the C interface, which
// ps_last_error_message hands out: each call that returns a status clears it
// as it begins, and the check that refuses says there which setting, which
// value and which rule. A refusal no check described gets the status's
// sentence, after the name of what the call was about.
#pragma once

#include <string>

#include "schema/schema.h"

namespace ps::capi {

void ClearMessage() noexcept;
bool HasMessage() noexcept;
const char* Message() noexcept;
// Sets the message; returns status, for `return Refuse(...)`.
int Refuse(int status, std::string message) noexcept;
// The status's sentence after subject ("subject: sentence"), unless a
// check already said more.
void ExplainUnlessSaid(int status, const char* subject) noexcept;

// ---- The refusals of settings by name, each naming the setting ------------

int UnknownSetting(const char* setting);
// given: what the call gave, "a number", "a flag" or "a text".
int WrongType(const schema::Entry& e, const char* given);
int ReadOnly(const schema::Entry& e);
int NotInDevMode(const schema::Entry& e);
// A DEVMODE-kept setting given where only registry-kept ones are taken.
int NotInRegistry(const schema::Entry& e);
// A number outside the entry's minimum..maximum.
int OutsideRange(const schema::Entry& e, int value);
// A name the enumeration does not have.
int UnknownValueName(const schema::Entry& e, const char* name);
// A text of `length` units (the entry's text_units) longer than it holds.
int TooLong(const schema::Entry& e, std::size_t length);
// A page-size of an id (name null) or a name the catalogue lacks.
int UnknownPaper(const schema::Entry& e, int id, const char* name);
// A page-width or page-height while the paper is not the custom-size one.
int NotCustomSize(const schema::Entry& e);
// A compression that needs another colour depth than the one stored, each
// by its value's name.
int UnsuitedCompression(const std::string& compression, const std::string& needed,
                        const std::string& depth);

}  // namespace ps::capi

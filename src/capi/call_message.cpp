/*
 * Keeps one error message per thread and words the refusals. Each refusal helper builds its
 * sentence, stores it through Refuse and hands back the matching status, so a caller can refuse
 * and return in one statement. ExplainUnlessSaid fills in a general text when no helper has
 * spoken. That works only if ClearMessage runs before a new call, since an old message would
 * otherwise stand as the explanation of the new failure.
 */
#include "capi/call_message.h"

#include <string>
#include <utility>

#include "capi/utf8_text.h"
#include "papers/paper_catalogue.h"
#include "printer_settings_c.h"

namespace ps::capi {
namespace {

thread_local std::string tMessage;

// A caller's text as the message shows it: the message itself stays UTF-8.
std::string Shown(const char* text) {
  // The converted text is thrown away; the conversion serves only as a test. If it fails for
  // whatever reason, the substitute is shown.
  std::u16string wide;
  return Utf8ToWide(text, &wide) == PS_OK ? std::string(text) : "(text that is not UTF-8)";
}

std::string Quoted(const char* text) { return "\"" + Shown(text) + "\""; }

// Each phrase has to read on into ", not ..." in WrongType, as in "compression: an enumeration,
// set as a number or by a value's name, not a flag".
const char* TypeName(int type) {
  switch (type) {
    case PS_TYPE_INTEGER:
      return "an integer, set as a number";
    case PS_TYPE_BOOLEAN:
      return "a flag, set as a flag or the number 0 or 1";
    case PS_TYPE_ENUMERATION:
      return "an enumeration, set as a number or by a value's name";
    case PS_TYPE_TEXT:
      return "a text";
    case PS_TYPE_PAPER:
      return "a paper, set by its id or its name";
  }
  return "of no known type";
}

}  // namespace

void ClearMessage() noexcept { tMessage.clear(); }

bool HasMessage() noexcept { return !tMessage.empty(); }

// The pointer belongs to this thread's string and stays good only until the message is next
// changed or cleared, or the thread ends.
const char* Message() noexcept { return tMessage.c_str(); }

// The text is built by the caller before this runs and is only moved here, so storing it needs no
// memory. If building it throws, the previous message is still in place.
int Refuse(int status, std::string message) noexcept {
  tMessage = std::move(message);
  return status;
}

// A message already set is more exact than the status text, so it wins. A null subject gives the
// status text without a prefix.
void ExplainUnlessSaid(int status, const char* subject) noexcept {
  if (status == PS_OK || HasMessage()) return;
  try {
    std::string message = subject != nullptr ? Shown(subject) + ": " : std::string();
    tMessage = message + ps_error_text(status);
  } catch (...) {
    // Without memory for the message, it stays empty.
  }
}

int UnknownSetting(const char* setting) {
  return Refuse(PS_E_NO_SUCH_SETTING, Quoted(setting) + ": no setting of that name");
}

int WrongType(const schema::Entry& e, const char* given) {
  return Refuse(PS_E_WRONG_TYPE,
                std::string(e.info.name) + ": " + TypeName(e.info.type) + ", not " + given);
}

int ReadOnly(const schema::Entry& e) {
  return Refuse(PS_E_READ_ONLY, std::string(e.info.name) + ": read only");
}

int NotInDevMode(const schema::Entry& e) {
  return Refuse(PS_E_NOT_IN_DEVMODE,
                std::string(e.info.name) +
                    ": kept in the registry, not in the DEVMODE an edit or a snapshot holds; "
                    "the printer's own calls read and set it");
}

int NotInRegistry(const schema::Entry& e) {
  return Refuse(PS_E_INVALID_ARGUMENT,
                std::string(e.info.name) +
                    ": kept in the DEVMODE, not in the registry; ps_set_ or an edit stores it");
}

// Both limits are allowed values: with a range of 1..10, 10 passes CheckNumber and 11 is reported
// as "11 is outside 1..10".
int OutsideRange(const schema::Entry& e, int value) {
  return Refuse(PS_E_OUT_OF_RANGE, std::string(e.info.name) + ": " + std::to_string(value) +
                                       " is outside " + std::to_string(e.info.minimum) + ".." +
                                       std::to_string(e.info.maximum));
}

int UnknownValueName(const schema::Entry& e, const char* name) {
  std::string names;
  for (unsigned i = 0; i < e.info.value_count; ++i)
    names += std::string(i == 0 ? "" : ", ") + e.info.values[i].name;
  return Refuse(PS_E_OUT_OF_RANGE,
                std::string(e.info.name) + ": " + Quoted(name) + " is none of " + names);
}

// The length leaves out the terminator while text_capacity includes it, hence the minus one: a
// capacity of 32 is reported as 31.
int TooLong(const schema::Entry& e, std::size_t length) {
  const char* units =
      e.info.text_units == PS_UNITS_ANSI_BYTES ? " bytes in the ANSI code page" : " UTF-16 units";
  return Refuse(PS_E_OUT_OF_RANGE, std::string(e.info.name) + ": " + std::to_string(length) +
                                       units + " is longer than the " +
                                       std::to_string(e.info.text_capacity - 1) + " it holds");
}

// A non-null name takes precedence and the id is then ignored, which lets SetText's route pass 0
// for it.
int UnknownPaper(const schema::Entry& e, int id, const char* name) {
  const std::string which =
      name != nullptr ? "named " + Quoted(name) : "of id " + std::to_string(id);
  return Refuse(PS_E_NO_SUCH_PAPER,
                std::string(e.info.name) + ": the paper catalogue has no paper " + which);
}

int NotCustomSize(const schema::Entry& e) {
  return Refuse(PS_E_NOT_APPLICABLE,
                std::string(e.info.name) + ": the paper selected is not the custom-size one (id " +
                    std::to_string(papers::kCustomSizeId) + "); select it first");
}

// Takes names already looked up, because AsGiven holds the schema entries. The advice at the end
// follows from its check, which measures a compression against the depth already stored.
int UnsuitedCompression(const std::string& compression, const std::string& needed,
                        const std::string& depth) {
  return Refuse(PS_E_NOT_APPLICABLE, "compression: " + compression + " needs color-depth " +
                                         needed + ", and color-depth is " + depth +
                                         "; set color-depth first");
}

}  // namespace ps::capi

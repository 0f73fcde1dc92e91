// Reading, checking and writing the values of the settings table: from the
// command line, from and to JSON, and for people.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "papers.h"
#include "settings_table.h"

namespace pstool {

// A value as given on the command line. Throws Failure(kExitUsage), naming
// the setting and the values it accepts, when it is no value of the setting.
Value ParseValue(const Setting& s, std::string_view text, const std::vector<Paper>& papers);
// The same for a value of a profile.
Value ParseJson(const Setting& s, const nlohmann::json& json, const std::vector<Paper>& papers);

// What the setting accepts, for messages and help.
std::string Accepted(const Setting& s, const std::vector<Paper>* papers);

// How a text is written for people: escaped (control characters as \n,
// \xHH, ...; see Escaped), or as it is, for a script reading one value.
enum class Shown { Escaped, Raw };
// For people; a secret is masked unless shown.
std::string Display(const Setting& s, const Value& v, bool showSecrets,
                    const std::vector<Paper>& papers, Shown shown = Shown::Escaped);
// For profiles and --json, one JSON type per setting: a number, a boolean,
// or a string (texts, enumerations, papers by name, since a custom paper's
// id is the printer's own).
nlohmann::ordered_json ToJson(const Setting& s, const Value& v, bool showSecrets,
                              const std::vector<Paper>& papers);

// What reading the setting back should give after setting v: clamped where
// the library clamps, text as its code pages return it.
Value Expected(const Setting& s, const Value& v);
bool Same(const Setting& s, const Value& a, const Value& b);

// The masked form of a secret.
std::string Mask(const std::string& secret);

// Number of UTF-16 units of a UTF-8 text; -1 when it is no valid UTF-8.
long long Utf16Units(std::string_view utf8);

}  // namespace pstool

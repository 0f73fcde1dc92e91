// How the tool words what it prints: quoting, lists, warnings and JSON.
#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace pstool {

// 'text', its control characters escaped.
std::string Quoted(const std::string& text);
// "a, b, c".
std::string Joined(const std::vector<std::string>& items);
// One line on standard error; control characters are escaped.
void Warn(const std::string& line);
// Indented JSON on standard output; invalid UTF-8 is replaced.
void PrintJson(const nlohmann::ordered_json& j);

}  // namespace pstool

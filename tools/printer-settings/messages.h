// How the tool words what it prints: quoting, lists, warnings and JSON.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace pstool {

// Shown in place of the value of a setting the printer does not hold, and
// why it does not.
inline constexpr const char* kNotHeld = "not held";
inline constexpr const char* kNotHeldWhy =
    "the printer does not hold this setting (its DEVMODE has no private record)";

// 'text', its control characters escaped.
std::string Quoted(const std::string& text);
// A value a refusal quotes: 'text' as Quoted has it, but cut after its
// first kExcerptBytes bytes when longer ('text...' (N bytes)), so that no
// refused value is printed whole.
inline constexpr std::size_t kExcerptBytes = 80;
std::string Excerpt(std::string_view text);
// text cut as Excerpt cuts it, without quotes or escapes.
std::string Shortened(std::string_view text);
// "a, b, c".
std::string Joined(const std::vector<std::string>& items);
// One line on standard error; control characters are escaped.
void Warn(const std::string& line);
// Indented JSON on standard output; invalid UTF-8 is replaced. The object
// starts with the key that names its shape and version,
// "printer-settings-SHAPE": kJsonShapeVersion (docs/json.md lists them).
inline constexpr int kJsonShapeVersion = 1;
void PrintJson(const char* shape, const nlohmann::ordered_json& body);

}  // namespace pstool

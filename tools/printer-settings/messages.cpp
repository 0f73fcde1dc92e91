/*
 * Turns text and JSON into what the tool prints. Quoted, Excerpt and Warn pass text through
 * Escaped, while Shortened and Joined leave control characters for their caller to handle. Excerpt
 * and Shortened share CutAt, so both cut a long text at the same byte. Warnings go to standard
 * error and JSON to standard output, which keeps the JSON clean to pipe.
 */
#include "messages.h"

#include <iostream>

#include "control_characters.h"

namespace pstool {

std::string Quoted(const std::string& text) { return "'" + Escaped(text) + "'"; }

namespace {

// Where text is cut: after kExcerptBytes bytes, at the start of a character.
std::size_t CutAt(std::string_view text) {
  if (text.size() <= kExcerptBytes) return text.size();
  // UTF-8 continuation bytes have the form 10xxxxxx. If a character fills bytes 79 to 81, text[80]
  // is one of them and the cut moves back to 79, leaving the character out whole.
  std::size_t cut = kExcerptBytes;
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
  return cut;
}

}  // namespace

std::string Excerpt(std::string_view text) {
  const std::size_t cut = CutAt(text);
  if (cut == text.size()) return "'" + Escaped(text) + "'";
  // The cut comes before the escaping, so an escape is not split and the count is of the original
  // bytes.
  return "'" + Escaped(text.substr(0, cut)) + "...' (" + std::to_string(text.size()) + " bytes)";
}

std::string Shortened(std::string_view text) {
  const std::size_t cut = CutAt(text);
  if (cut == text.size()) return std::string(text);
  return std::string(text.substr(0, cut)) + "... (" + std::to_string(text.size()) + " bytes)";
}

std::string Joined(const std::vector<std::string>& items) {
  std::string out;
  for (const auto& i : items) out += (out.empty() ? "" : ", ") + i;
  return out;
}

void Warn(const std::string& line) { std::cerr << "printer-settings: " << Escaped(line) << "\n"; }

void PrintJson(const char* shape, const nlohmann::ordered_json& body) {
  // An ordered_json keeps insertion order, so the shape key has to go in before the body's keys to
  // be printed first.
  nlohmann::ordered_json j = {{std::string("printer-settings-") + shape, kJsonShapeVersion}};
  for (const auto& [key, value] : body.items()) j[key] = value;
  std::cout << j.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) << "\n";
}

}  // namespace pstool

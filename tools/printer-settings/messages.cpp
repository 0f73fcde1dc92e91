#include "messages.h"

#include <iostream>

#include "control_characters.h"

namespace pstool {

std::string Quoted(const std::string& text) { return "'" + Escaped(text) + "'"; }

std::string Joined(const std::vector<std::string>& items) {
  std::string out;
  for (const auto& i : items) out += (out.empty() ? "" : ", ") + i;
  return out;
}

void Warn(const std::string& line) { std::cerr << "printer-settings: " << Escaped(line) << "\n"; }

void PrintJson(const nlohmann::ordered_json& j) {
  std::cout << j.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) << "\n";
}

}  // namespace pstool

#include "json_input.h"

#include <set>
#include <string_view>
#include <vector>

#include "exit_status.h"
#include "messages.h"

namespace pstool {

nlohmann::json ParseJsonInput(const std::string& text, const std::string& source,
                              const std::string& what) {
  using json = nlohmann::json;
  // The keys each open object has had so far, innermost last.
  std::vector<std::set<std::string, std::less<>>> keys;
  const auto check = [&](int depth, json::parse_event_t event, json& parsed) {
    switch (event) {
      case json::parse_event_t::object_start:
      case json::parse_event_t::array_start:
        // depth counts the objects and arrays this one is inside.
        if (depth >= kJsonDepthLimit) {
          throw Failure(kExitUsage, source + ": not read: objects and arrays nest deeper than " +
                                        std::to_string(kJsonDepthLimit) +
                                        ", the most a file read here may");
        }
        if (event == json::parse_event_t::object_start) keys.emplace_back();
        break;
      case json::parse_event_t::object_end:
        keys.pop_back();
        break;
      case json::parse_event_t::key:
        if (!keys.back().insert(parsed.get_ref<const std::string&>()).second) {
          throw Failure(kExitUsage, source + ": the key " +
                                        Excerpt(parsed.get_ref<const std::string&>()) +
                                        " is given twice in one object");
        }
        break;
      default:
        break;
    }
    return true;
  };
  try {
    return json::parse(text, check);
  } catch (const json::exception& e) {
    // The parser's message quotes the token it stopped in, which may be
    // most of the file.
    throw Failure(kExitUsage, source + ": not " + what + " (" + Shortened(e.what()) + ")");
  }
}

}  // namespace pstool

// JSON the tool reads from a file: parsed without recursion, its nesting
// bounded and each object's keys once, before anything walks it.
#pragma once

#include <string>

#include <nlohmann/json.hpp>

namespace pstool {

// How deep objects and arrays may nest in a JSON the tool reads: a profile
// nests three deep.
inline constexpr int kJsonDepthLimit = 16;

// The JSON of text, read from source (a file name, for messages), which
// should be what ("a JSON profile"). Its objects are sorted by key, for
// lookups in logarithmic time; nothing that must keep a file's order is
// read from them. Throws Failure(kExitUsage) naming source when text is no
// JSON, nests deeper than kJsonDepthLimit, or gives a key twice in one
// object.
nlohmann::json ParseJsonInput(const std::string& text, const std::string& source,
                              const std::string& what);

}  // namespace pstool

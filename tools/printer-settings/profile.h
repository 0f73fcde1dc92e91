// What marks a JSON file as a profile of this tool, written by export and
// read by import.
#pragma once

namespace pstool {

inline constexpr const char* kProfileKey = "printer-settings-profile";
inline constexpr int kProfileVersion = 1;

}  // namespace pstool

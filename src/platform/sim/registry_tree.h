// The registry tree itself: keys, values, names and views over
// RegistryState, with no handles or access checks (sim_registry adds those).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/sim/machine_state.h"
#include "platform/types.h"

namespace ps::sim {

// Windows keeps key names to 255 characters and refuses longer ones.
inline constexpr std::size_t kLongestKeyName = 255;

class RegistryTree {
 public:
  explicit RegistryTree(RegistryState& state) : s_(state) {}

  // Fresh roots: HKCU\Software, HKLM\Software and, with two views,
  // HKLM\Software\Wow6432Node.
  static void Initialise(RegistryState& state);

  // Splits a subkey path. A trailing backslash is allowed; a leading one, or
  // an empty component inside, is platform::kErrorBadPathname; a component
  // longer than kLongestKeyName units is ERROR_INVALID_PARAMETER.
  static long Split(std::u16string_view path, std::vector<std::u16string>* parts);

  KeyRecord* Key(std::uint64_t id);
  const KeyRecord* Key(std::uint64_t id) const;
  bool IsRoot(std::uint64_t id) const { return id == s_.currentUser || id == s_.localMachine; }

  // One step down, following the 32-bit view's redirection of
  // HKLM\Software to HKLM\Software\Wow6432Node. 0 when missing.
  std::uint64_t Step(std::uint64_t from, std::u16string_view name, View view) const;
  std::uint64_t Resolve(std::uint64_t from, const std::vector<std::u16string>& parts,
                        View view) const;
  // Adds a child (no check that it is missing).
  std::uint64_t AddChild(std::uint64_t parent, std::u16string_view name);
  // Like Step, but creates the redirected Wow6432Node when it is missing.
  std::uint64_t StepOrCreate(std::uint64_t from, std::u16string_view name, View view,
                             bool* created);
  void RemoveTree(std::uint64_t id);

  // Rights refused on the key, its own and inherited from above.
  std::uint32_t Denied(std::uint64_t id) const;

  ValueRecord* Value(std::uint64_t key, std::u16string_view name);
  void SetValue(std::uint64_t key, std::u16string_view name, std::uint32_t type,
                std::vector<std::uint8_t> data);
  bool RemoveValue(std::uint64_t key, std::u16string_view name);

 private:
  RegistryState& s_;
};

}  // namespace ps::sim

// The DEVMODE a snapshot or an edit holds: a copy of what one access read,
// with the private record located once per copy.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "devmode/devmode_access.h"
#include "devmode/devmode_target.h"
#include "devmode/heap_buffer.h"
#include "devmode/private_block.h"

namespace ps::edit {

class HeldDevMode {
 public:
  // The access's DEVMODE, its held bytes only: a read access's private copy
  // is taken over (the access is empty afterwards), a write access's is
  // copied. False, holding nothing, when the access holds none or no memory
  // can be had.
  bool Take(DevModeAccess& access);
  // The same for an edit, keeping besides a copy of the bytes as read, which
  // no change touches: a commit whose fresh read finds them again stores
  // the bytes held instead of making the changes again. Any other Take
  // drops that copy.
  bool TakeWithBase(DevModeAccess& access);
  // The bytes held become the base as well, for an edit whose commit stored
  // them as they are. The base's own copy is made by the next change's
  // Changing(), so an edit that ends after its commit makes none.
  void KeepAsBase();
  // Before the bytes held change: the base KeepAsBase left in them gets its
  // own copy (none when no memory can be had, and a commit makes the
  // changes again).
  void Changing() {
    if (baseIsHeld_) CopyBase();
  }
  // Copies `size` bytes a caller handed in, which CheckDevModeBytes found to
  // be a DEVMODE. False, holding nothing, when no memory can be had.
  bool TakeBytes(const std::uint8_t* bytes, std::size_t size);
  bool valid() const { return !bytes_.empty(); }
  DevModeTarget Target() {
    if (bytes_.empty()) return {};
    auto* dm = reinterpret_cast<platform::DevModeA*>(bytes_.data());
    std::uint8_t* extra = bytes_.data() + platform::kDevModePublicSize;
    const std::size_t extraSize =
        std::min<std::size_t>(dm->dmDriverExtra, bytes_.size() - platform::kDevModePublicSize);
    return {dm, extra, extraSize, block_ ? &*block_ : nullptr, std::nullopt};
  }
  // The private record in the bytes held, or null.
  PrivateSettingsBlock* Block() { return block_ ? &*block_ : nullptr; }
  // The bytes held, changes included.
  const std::uint8_t* data() const { return bytes_.data(); }
  std::size_t size() const { return bytes_.size(); }
  // The bytes as TakeWithBase read them (size() of them), or null.
  std::uint8_t* base() const { return baseIsHeld_ ? bytes_.data() : base_.data(); }

 private:
  // Finds the private record in the bytes held.
  void LocateBlock();
  // Gives the base, which is the bytes held, a copy of its own.
  void CopyBase();

  HeapBuffer bytes_;
  HeapBuffer base_;
  // The base is the bytes held, which no change has touched since.
  bool baseIsHeld_ = false;
  std::optional<PrivateSettingsBlock> block_;
};

}  // namespace ps::edit

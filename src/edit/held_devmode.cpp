/*
 * Holds a copy of a DEVMODE and the base that a commit compares its fresh read with. The base is
 * either a separate copy in base_ or, while baseIsHeld_ is set, the held bytes themselves. block_
 * points into bytes_, so the paths that replace those bytes reset it first and call LocateBlock
 * once the new ones are in.
 */
#include "edit/held_devmode.h"

#include <algorithm>
#include <cstring>

namespace ps::edit {

bool HeldDevMode::Take(DevModeAccess& access) {
  baseIsHeld_ = false;
  block_.reset();
  bytes_ = HeapBuffer();
  base_ = HeapBuffer();
  if (access.DevMode() == nullptr) return false;
  HeapBuffer copy = access.ReleaseCopy();
  // An empty result means the access handed over no buffer, so its bytes are copied instead.
  if (copy.empty()) {
    const std::size_t held = access.HeldBytes();
    copy = HeapBuffer::ForOverwrite(held);
    if (copy.empty()) return false;
    std::memcpy(copy.data(), access.DevMode(), held);
  }
  bytes_ = std::move(copy);
  LocateBlock();
  return true;
}

bool HeldDevMode::TakeWithBase(DevModeAccess& access) {
  // The size is read before Take, which can leave the access empty.
  const std::size_t size = access.HeldBytes();
  // The buffers of the last read serve again when the size is the same.
  if (access.DevMode() == nullptr || size != bytes_.size() || size != base_.size()) {
    if (!Take(access)) return false;
    // Without memory for the base a commit makes the changes again.
    base_ = HeapBuffer::ForOverwrite(size);
  } else {
    baseIsHeld_ = false;
    block_.reset();
    std::memcpy(bytes_.data(), access.DevMode(), size);
    LocateBlock();
  }
  if (!base_.empty()) std::memcpy(base_.data(), bytes_.data(), size);
  return true;
}

void HeldDevMode::KeepAsBase() { baseIsHeld_ = true; }

void HeldDevMode::CopyBase() {
  baseIsHeld_ = false;
  // A base_ of the right size is used again, as the copy below overwrites every byte of it.
  if (base_.size() != bytes_.size()) base_ = HeapBuffer::ForOverwrite(bytes_.size());
  if (!base_.empty()) std::memcpy(base_.data(), bytes_.data(), bytes_.size());
}

bool HeldDevMode::TakeBytes(const std::uint8_t* bytes, std::size_t size) {
  baseIsHeld_ = false;
  block_.reset();
  bytes_ = HeapBuffer();
  base_ = HeapBuffer();
  if (bytes == nullptr || size < platform::kDevModePublicSize) return false;
  HeapBuffer copy = HeapBuffer::ForOverwrite(size);
  if (copy.empty()) return false;
  std::memcpy(copy.data(), bytes, size);
  bytes_ = std::move(copy);
  LocateBlock();
  return true;
}

// An older block_ is not cleared when no record is found, so callers reset it beforehand.
void HeldDevMode::LocateBlock() {
  const DevModeTarget t = Target();
  if (auto offset = PrivateSettingsBlock::Locate(t.extra, t.extraSize))
    block_.emplace(t.extra + *offset);
}

}  // namespace ps::edit

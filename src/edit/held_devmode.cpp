#include "edit/held_devmode.h"

#include <algorithm>
#include <cstring>

namespace ps::edit {

bool HeldDevMode::Take(DevModeAccess& access) {
  block_.reset();
  bytes_ = HeapBuffer();
  if (access.DevMode() == nullptr) return false;
  HeapBuffer copy(access.HeldBytes());
  if (copy.empty()) return false;
  std::memcpy(copy.data(), access.DevMode(), access.HeldBytes());
  bytes_ = std::move(copy);
  LocateBlock();
  return true;
}

bool HeldDevMode::TakeBytes(const std::uint8_t* bytes, std::size_t size) {
  block_.reset();
  bytes_ = HeapBuffer();
  if (bytes == nullptr || size < platform::kDevModePublicSize) return false;
  HeapBuffer copy(size);
  if (copy.empty()) return false;
  std::memcpy(copy.data(), bytes, size);
  bytes_ = std::move(copy);
  LocateBlock();
  return true;
}

void HeldDevMode::LocateBlock() {
  const DevModeTarget t = Target();
  if (auto offset = PrivateSettingsBlock::Locate(t.extra, t.extraSize))
    block_.emplace(t.extra + *offset);
}

DevModeTarget HeldDevMode::Target() {
  if (bytes_.empty()) return {};
  auto* dm = reinterpret_cast<platform::DevModeA*>(bytes_.data());
  std::uint8_t* extra = bytes_.data() + platform::kDevModePublicSize;
  const std::size_t extraSize =
      std::min<std::size_t>(dm->dmDriverExtra, bytes_.size() - platform::kDevModePublicSize);
  return {dm, extra, extraSize, block_ ? &*block_ : nullptr, std::nullopt};
}

}  // namespace ps::edit

// One span of registry reads answered from one state of the registry
// (Registry::BeginRead/EndRead), ended when it goes out of scope.
#pragma once

#include "platform/platform.h"
#include "platform/registry.h"

namespace ps::platform {

class ScopedRegistryRead {
 public:
  ScopedRegistryRead() : registry_(TheRegistry()) { registry_.BeginRead(); }
  ~ScopedRegistryRead() { registry_.EndRead(); }
  ScopedRegistryRead(const ScopedRegistryRead&) = delete;
  ScopedRegistryRead& operator=(const ScopedRegistryRead&) = delete;

 private:
  Registry& registry_;
};

}  // namespace ps::platform

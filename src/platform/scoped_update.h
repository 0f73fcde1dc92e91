// One guarded commit span on a printer (Spooler::BeginUpdate/EndUpdate),
// ended when it goes out of scope.
#pragma once

#include "platform/platform.h"
#include "platform/spooler.h"

namespace ps::platform {

class ScopedUpdate {
 public:
  explicit ScopedUpdate(PrinterHandle handle)
      : handle_(handle), begun_(TheSpooler().BeginUpdate(handle)) {}
  ~ScopedUpdate() {
    if (begun_) TheSpooler().EndUpdate(handle_);
  }
  ScopedUpdate(const ScopedUpdate&) = delete;
  ScopedUpdate& operator=(const ScopedUpdate&) = delete;

  // False when the span could not be guarded: store nothing.
  bool Begun() const { return begun_; }

 private:
  PrinterHandle handle_;
  bool begun_;
};

}  // namespace ps::platform

// One guarded update span, ended when it goes out of scope: on a printer
// (Spooler::BeginUpdate/EndUpdate) or on the registry
// (Registry::BeginUpdate/EndUpdate).
#pragma once

#include "platform/platform.h"
#include "platform/registry.h"
#include "platform/spooler.h"

namespace ps::platform {

class ScopedUpdate {
 public:
  explicit ScopedUpdate(PrinterHandle handle)
      : handle_(handle), begun_(TheSpooler().BeginUpdate(handle)) {}
  ~ScopedUpdate() { End(); }
  ScopedUpdate(const ScopedUpdate&) = delete;
  ScopedUpdate& operator=(const ScopedUpdate&) = delete;

  // False when the span could not be guarded: store nothing.
  bool Begun() const { return begun_; }
  // Ends the span now. False when it was not begun, or what it stored was
  // not kept.
  bool End() {
    if (!begun_) return false;
    begun_ = false;
    return TheSpooler().EndUpdate(handle_);
  }

 private:
  PrinterHandle handle_;
  bool begun_;
};

// A span over the keys of one printer, named in the ANSI code page or in
// UTF-16.
class ScopedRegistryUpdate {
 public:
  explicit ScopedRegistryUpdate(const char* printer)
      : begun_(TheRegistry().BeginUpdate(SpanPrinter{printer, nullptr})) {}
  explicit ScopedRegistryUpdate(const WChar* printer)
      : begun_(TheRegistry().BeginUpdate(SpanPrinter{nullptr, printer})) {}
  ~ScopedRegistryUpdate() { End(); }
  ScopedRegistryUpdate(const ScopedRegistryUpdate&) = delete;
  ScopedRegistryUpdate& operator=(const ScopedRegistryUpdate&) = delete;

  // False when the span could not be guarded: write nothing.
  bool Begun() const { return begun_; }
  // Ends the span now. False when it was not begun, or what it wrote was
  // not kept.
  bool End() {
    if (!begun_) return false;
    begun_ = false;
    return TheRegistry().EndUpdate();
  }

 private:
  bool begun_;
};

}  // namespace ps::platform

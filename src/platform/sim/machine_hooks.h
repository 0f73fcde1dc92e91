// What a machine kept outside the process does around each call through its
// platform interfaces: brings the machine up to date before it, and saves
// what it changed after it. The in-memory machine has no hooks; the machine
// kept in a file (persistent_store.h) installs its own.
#pragma once

#include <mutex>

#include "platform/sim/machine_impl.h"

namespace ps::sim {

class MachineHooks {
 public:
  virtual ~MachineHooks() = default;

  // Before a call that reads; on failure the machine stays as last read.
  virtual void BeforeRead() = 0;
  // Before a call that may change the machine: false when no change can be
  // made now (the call then changes nothing).
  virtual bool BeginChange() = 0;
  // After it: saves what the call changed. False when that failed; the
  // machine is then as the keeper holds it, without the change.
  virtual bool EndChange() = 0;
  // One span of calls whose changes are kept together, at its end, with no
  // other writer in between; calls inside it neither bring the machine up
  // to date again nor keep on their own. Spans nest; only the outermost
  // one counts. BeginSpan false: the span is not open (change nothing);
  // EndSpan false: its changes were not kept.
  virtual bool BeginSpan() = 0;
  virtual bool EndSpan() = 0;
  // One span of calls that only read, answered from the machine as it was
  // brought up to date at its start; a change in it still begins on the
  // newest machine. Spans nest; only the outermost one brings up to date.
  virtual void BeginReadSpan() = 0;
  virtual void EndReadSpan() = 0;
};

// A span through the machine's interfaces. The in-memory machine's span holds
// the machine's lock, as the keeper's does, so that another thread's calls
// wait for the span rather than come between its read and its store.
inline bool BeginSpan(Machine::Impl& m) {
  if (m.hooks != nullptr) return m.hooks->BeginSpan();
  m.mutex.lock();
  return true;
}
inline bool EndSpan(Machine::Impl& m) {
  if (m.hooks != nullptr) return m.hooks->EndSpan();
  m.mutex.unlock();
  return true;
}
inline void BeginReadSpan(Machine::Impl& m) {
  if (m.hooks != nullptr) m.hooks->BeginReadSpan();
}
inline void EndReadSpan(Machine::Impl& m) {
  if (m.hooks != nullptr) m.hooks->EndReadSpan();
}

// What a reading call does. A call that opens a handle (or names its
// printer) brings the machine up to date first; calls through an open handle
// answer from the machine as it was then, or newer, so that one access of the
// library checks the keeper once.
enum class Reading { Opening, ThroughHandle };

// One call that only reads: holds the machine's lock.
class ReadCall {
 public:
  ReadCall(Machine::Impl& m, Reading reading) : lock_(m.mutex) {
    if (reading == Reading::Opening && m.hooks != nullptr) m.hooks->BeforeRead();
  }

 private:
  std::lock_guard<std::recursive_mutex> lock_;
};

// One call that may change the machine. Begun() false: change nothing.
// Save() after the change says whether it was kept; a call that returns
// without Save() has changed nothing.
class ChangeCall {
 public:
  explicit ChangeCall(Machine::Impl& m)
      : m_(m), lock_(m.mutex), begun_(m.hooks == nullptr || m.hooks->BeginChange()) {}
  ~ChangeCall() {
    if (begun_ && !ended_ && m_.hooks != nullptr) m_.hooks->EndChange();
  }
  ChangeCall(const ChangeCall&) = delete;
  ChangeCall& operator=(const ChangeCall&) = delete;

  bool Begun() const { return begun_; }
  bool Save() {
    ended_ = true;
    return m_.hooks == nullptr || m_.hooks->EndChange();
  }

 private:
  Machine::Impl& m_;
  std::lock_guard<std::recursive_mutex> lock_;
  bool begun_;
  bool ended_ = false;
};

}  // namespace ps::sim

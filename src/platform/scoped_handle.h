// An owned handle of one kind, closed when it goes out of scope or when
// another replaces it. The traits name the kind: its handle type, the value
// that means "no handle", and the call that closes one. Every owner of a
// platform handle is one of these, so the close-on-every-path rule is
// written once.
#pragma once

#include <utility>

namespace ps::platform {

// Traits: `using Handle = ...;`, `static constexpr Handle kNone`, and
// `static void Close(Handle)`, called only for a handle other than kNone.
template <typename Traits>
class ScopedHandle {
 public:
  using Handle = typename Traits::Handle;

  ScopedHandle() = default;
  ~ScopedHandle() { Close(); }
  // Moving hands the handle over; a handle the target held is closed.
  ScopedHandle(ScopedHandle&& other) noexcept
      : handle_(std::exchange(other.handle_, Traits::kNone)) {}
  ScopedHandle& operator=(ScopedHandle&& other) noexcept {
    if (this != &other) Reset(std::exchange(other.handle_, Traits::kNone));
    return *this;
  }
  ScopedHandle(const ScopedHandle&) = delete;
  ScopedHandle& operator=(const ScopedHandle&) = delete;

  Handle get() const { return handle_; }
  bool IsOpen() const { return handle_ != Traits::kNone; }
  void Close() { Reset(Traits::kNone); }

 protected:
  // Closes the handle held, if any, and takes over this one.
  void Reset(Handle handle) {
    if (IsOpen() && handle_ != handle) Traits::Close(handle_);
    handle_ = handle;
  }

 private:
  Handle handle_ = Traits::kNone;
};

}  // namespace ps::platform

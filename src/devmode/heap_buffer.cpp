/*
 * Keeps pointer, size and live count in step: the count changes in Allocate and Release alone, so
 * move construction hands bytes over without touching it.
 */
#include "devmode/heap_buffer.h"

#include <atomic>
#include <cstring>
#include <new>
#include <utility>

namespace ps {

namespace {
std::atomic<int> gLiveBuffers{0};
}

HeapBuffer::HeapBuffer(std::size_t size) {
  Allocate(size);
  if (data_ != nullptr) std::memset(data_, 0, size_);
}

HeapBuffer HeapBuffer::ForOverwrite(std::size_t size) {
  HeapBuffer buffer;
  buffer.Allocate(size);
  return buffer;
}

// Expects an empty buffer, since it would overwrite data_ without freeing it; size 0 or a failed
// allocation changes no member.
void HeapBuffer::Allocate(std::size_t size) {
  if (size == 0) return;
  data_ = new (std::nothrow) std::uint8_t[size];
  if (data_ == nullptr) return;
  size_ = size;
  ++gLiveBuffers;
}

HeapBuffer::~HeapBuffer() { Release(); }

HeapBuffer::HeapBuffer(HeapBuffer&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)) {}

HeapBuffer& HeapBuffer::operator=(HeapBuffer&& other) noexcept {
  if (this != &other) {
    // The bytes held here must go first, or the pointer taken next would replace the last
    // reference to them.
    Release();
    data_ = std::exchange(other.data_, nullptr);
    size_ = std::exchange(other.size_, 0);
  }
  return *this;
}

void HeapBuffer::Release() {
  if (data_ == nullptr) return;
  delete[] data_;
  data_ = nullptr;
  size_ = 0;
  --gLiveBuffers;
}

int HeapBuffer::LiveCountForTesting() { return gLiveBuffers.load(); }

}  // namespace ps

// A heap buffer that owns its bytes and knows how many it holds. Allocation
// never throws: a failed one leaves the buffer empty. The number of buffers
// alive is kept so tests can see that every one was released.
#pragma once

#include <cstddef>
#include <cstdint>

namespace ps {

class HeapBuffer {
 public:
  HeapBuffer() = default;
  explicit HeapBuffer(std::size_t size);  // zero-filled; empty if no memory
  // Not zero-filled, for a buffer whose every byte the next step writes (a
  // copy of as many bytes); empty if no memory.
  static HeapBuffer ForOverwrite(std::size_t size);
  ~HeapBuffer();
  HeapBuffer(HeapBuffer&& other) noexcept;
  HeapBuffer& operator=(HeapBuffer&& other) noexcept;
  HeapBuffer(const HeapBuffer&) = delete;
  HeapBuffer& operator=(const HeapBuffer&) = delete;

  std::uint8_t* data() const { return data_; }
  std::size_t size() const { return size_; }
  bool empty() const { return data_ == nullptr; }

  static int LiveCountForTesting();

 private:
  void Allocate(std::size_t size);
  void Release();
  std::uint8_t* data_ = nullptr;
  std::size_t size_ = 0;
};

}  // namespace ps

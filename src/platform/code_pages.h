// Code-page conversion, with the Win32 conventions: a length of -1 means the
// text runs to its terminator, which is then converted too; a capacity of 0
// asks for the size needed; 0 is returned on failure, including a full buffer.
#pragma once

#include <cstdint>

#include "platform/types.h"

namespace ps::platform {

class CodePages {
 public:
  virtual ~CodePages() = default;

  virtual int MultiByteToWideChar(std::uint32_t codePage, std::uint32_t flags, const char* text,
                                  int length, WChar* buffer, int capacity) = 0;
  virtual int WideCharToMultiByte(std::uint32_t codePage, std::uint32_t flags, const WChar* text,
                                  int length, char* buffer, int capacity, const char* defaultChar,
                                  bool* usedDefault) = 0;
};

}  // namespace ps::platform

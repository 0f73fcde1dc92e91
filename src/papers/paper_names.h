// Printer and paper names as the paper code uses them: converted once from
// the caller's ANSI text to UTF-16 and checked to name exactly one registry
// key, the registry paths built from them, and the comparison of paper names.
#pragma once

#include <cstddef>

#include "platform/types.h"

namespace ps::papers {

// Room for a converted name, terminator included.
inline constexpr int kNameCapacity = 256;
// "Software\" + printer + "\CustomPapers\" + paper + terminator.
inline constexpr int kPaperPathCapacity = 9 + (kNameCapacity - 1) + 14 + (kNameCapacity - 1) + 1;

// A name that can stand as one key of a registry path. It is unusable when
// the text is null, does not convert into 256 units, is empty, or holds a
// backslash (which would reach a key outside the one it names). The
// backslash is looked for after conversion, so a double-byte character whose
// second byte is 0x5C is not mistaken for one.
class KeyName {
 public:
  explicit KeyName(const char* ansiText);
  KeyName(const KeyName&) = delete;
  KeyName& operator=(const KeyName&) = delete;

  bool ok() const { return length_ > 0; }
  const platform::WChar* get() const { return text_; }
  // Units without the terminator; 0 when unusable.
  int length() const { return length_ > 0 ? length_ : 0; }

 private:
  platform::WChar text_[kNameCapacity] = {};
  int length_ = 0;
};

// A NUL-terminated UTF-16 registry path of bounded length.
class WidePath {
 public:
  // "Software\<printer>\CustomPapers".
  explicit WidePath(const platform::WChar* printer);
  // "Software\<printer>\CustomPapers\<paper>".
  WidePath(const platform::WChar* printer, const platform::WChar* paper);
  WidePath(const WidePath&) = delete;
  WidePath& operator=(const WidePath&) = delete;

  // False when the parts did not fit; the path is then empty.
  bool ok() const { return ok_; }
  const platform::WChar* get() const { return text_; }

 private:
  void Append(const platform::WChar* part);
  platform::WChar text_[kPaperPathCapacity] = {};
  int length_ = 0;
  bool ok_ = true;
};

// Length in units of a NUL-terminated UTF-16 text.
std::size_t WideLength(const platform::WChar* text);
// Paper names compare case-insensitively for the ASCII letters A-Z only;
// every other unit must match exactly.
bool SamePaperName(const platform::WChar* a, const platform::WChar* b);

}  // namespace ps::papers

/*
 * Turns ANSI names into single registry key names, joins them into bounded CustomPapers paths and
 * compares paper names; a failed conversion or overlong path shows only through ok(), which has to
 * be tested before get() is used.
 */
#include "papers/paper_names.h"

#include "boundary/text_conversion.h"

namespace ps::papers {

using platform::WChar;

KeyName::KeyName(const char* ansiText) {
  if (!NarrowToWide(ansiText, text_, kNameCapacity)) return;
  int length = 0;
  for (; length < kNameCapacity && text_[length] != 0; ++length)
    if (text_[length] == u'\\') return;
  if (length == kNameCapacity) return;
  // Set last: each early return above leaves length_ at 0, so ok() is false even if text_ already
  // holds converted units.
  length_ = length;
}

WidePath::WidePath(const WChar* printer) {
  Append(u"Software\\");
  Append(printer);
  Append(u"\\CustomPapers");
}

WidePath::WidePath(const WChar* printer, const WChar* paper) : WidePath(printer) {
  Append(u"\\");
  Append(paper);
}

void WidePath::Append(const WChar* part) {
  if (!ok_) return;
  for (; *part != 0; ++part) {
    // The + 1 reserves the terminator's place: with 533 units stored, one more is refused.
    if (length_ + 1 >= kPaperPathCapacity) {
      ok_ = false;
      length_ = 0;
      text_[0] = 0;
      return;
    }
    text_[length_++] = *part;
  }
  text_[length_] = 0;
}

std::size_t WideLength(const WChar* text) {
  std::size_t length = 0;
  while (text[length] != 0) ++length;
  return length;
}

namespace {
WChar FoldAscii(WChar c) { return (c >= u'A' && c <= u'Z') ? static_cast<WChar>(c + 32) : c; }
}  // namespace

bool SamePaperName(const WChar* a, const WChar* b) {
  for (;; ++a, ++b) {
    if (FoldAscii(*a) != FoldAscii(*b)) return false;
    if (*a == 0) return true;
  }
}

}  // namespace ps::papers

// The settings object's lifetime and its only state, the printer name.
#include <cstring>
#include <new>

#include "platform/scoped_printer.h"
#include "printer_settings.h"

namespace {

// A heap copy of text, or null for null text or when no memory can be had.
char* CopyName(const char* text) {
  if (text == nullptr) return nullptr;
  const std::size_t size = std::strlen(text) + 1;
  char* copy = new (std::nothrow) char[size];
  if (copy != nullptr) std::memcpy(copy, text, size);
  return copy;
}

}  // namespace

CPrinterSettings::CPrinterSettings(const char* printerName) : printerName_(CopyName(printerName)) {}

CPrinterSettings::CPrinterSettings(const CPrinterSettings& other)
    : printerName_(CopyName(other.printerName_)) {}

CPrinterSettings& CPrinterSettings::operator=(const CPrinterSettings& other) {
  if (this != &other) {
    delete[] printerName_;
    printerName_ = CopyName(other.printerName_);
  }
  return *this;
}

CPrinterSettings::~CPrinterSettings() { delete[] printerName_; }

const char* CPrinterSettings::GetPrinterName() { return printerName_; }

int CPrinterSettings::SetPrinterName(const char* printerName) {
  if (printerName == nullptr) return -1;
  // Copy before releasing: the argument may be the stored name itself.
  char* copy = CopyName(printerName);
  delete[] printerName_;
  printerName_ = copy;
  if (printerName_ == nullptr) return -1;
  // The printer is opened only to see that it can be; the handle closes again
  // at once.
  const ps::platform::PrinterDefaultsA defaults{nullptr, nullptr, ps::platform::kPrinterAccessUse};
  return ps::platform::ScopedPrinter().Open(printerName_, &defaults) ? 0 : -1;
}

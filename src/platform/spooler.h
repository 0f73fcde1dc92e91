// The print spooler as the library asks it, with the Win32 parameter order.
// A failing call returns false (or a non-positive size) and leaves its reason
// in the thread's last error.
#pragma once

#include <cstdint>

#include "platform/types.h"

namespace ps::platform {

class Spooler {
 public:
  virtual ~Spooler() = default;

  // defaults may be null.
  virtual bool OpenPrinterA(const char* name, PrinterHandle* handle,
                            const PrinterDefaultsA* defaults) = 0;
  virtual bool ClosePrinter(PrinterHandle handle) = 0;

  // Level 9: the per-user DEVMODE; level 8: the printer's global DEVMODE
  // (both records are one DEVMODE pointer, PrinterInfo9). A buffer too small
  // fails with kErrorInsufficientBuffer and sets *needed.
  virtual bool GetPrinterA(PrinterHandle handle, std::uint32_t level, std::uint8_t* buffer,
                           std::uint32_t size, std::uint32_t* needed) = 0;
  virtual bool SetPrinterA(PrinterHandle handle, std::uint32_t level, std::uint8_t* buffer,
                           std::uint32_t command) = 0;

  // Mode 0: the DEVMODE's full size. Mode kDmOutBuffer: fill out with the
  // current default. Mode kDmInBuffer|kDmOutBuffer: merge in into out.
  // Returns kIdOk (1) on success for the buffer modes; negative on failure.
  virtual std::int32_t DocumentPropertiesA(std::uintptr_t window, PrinterHandle handle,
                                           char* deviceName, DevModeA* out, DevModeA* in,
                                           std::uint32_t mode) = 0;

  // Level 4 only here: PrinterInfo4A records, the texts they point to after
  // them. name null: this machine. A buffer too small fails with
  // kErrorInsufficientBuffer and sets *needed; no printer at all succeeds
  // with *needed and *returned 0.
  virtual bool EnumPrintersA(std::uint32_t flags, char* name, std::uint32_t level,
                             std::uint8_t* buffer, std::uint32_t size, std::uint32_t* needed,
                             std::uint32_t* returned) = 0;
  // The current user's default printer, its terminator included; *size in
  // characters both ways. kErrorInsufficientBuffer with *size set when it
  // does not fit; kErrorFileNotFound when the user has none.
  virtual bool GetDefaultPrinterA(char* buffer, std::uint32_t* size) = 0;

  // Bracket one commit, from its read of the user's DEVMODE to its store, so
  // that no other writer of this library comes between: the stand-in
  // serialises the span on its machine; on Windows, whose spooler offers no
  // lock, the span holds a lock of the printer's own that every thread and
  // process of this library in the session takes (other programs still
  // write without it). BeginUpdate false: the span could not be guarded, and nothing should be
  // stored. EndUpdate false: what the span stored was not kept after all.
  // Spans nest: only the outermost one guards and keeps.
  virtual bool BeginUpdate(PrinterHandle /*handle*/) { return true; }
  virtual bool EndUpdate(PrinterHandle /*handle*/) { return true; }

  virtual std::uint32_t GetLastError() = 0;
  virtual void SetLastError(std::uint32_t error) = 0;
};

}  // namespace ps::platform

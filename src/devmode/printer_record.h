// A printer's level-8 (global) or level-9 (per-user) information record,
// fetched with the spooler's two-call sizing, and the announce of a stored
// DEVMODE. Both levels are one DEVMODE pointer; the spooler packs the DEVMODE
// into the record's own buffer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "devmode/heap_buffer.h"
#include "platform/types.h"

namespace ps {

struct PrinterRecord {
  enum class Fetch { Got, NoDevMode, Refused };
  Fetch fetch = Fetch::Refused;
  HeapBuffer record;      // the PRINTER_INFO_8/9 and what the spooler packed behind it
  std::size_t bytes = 0;  // of those, the bytes the spooler said it needed
  // The record's DEVMODE (Got only), not necessarily aligned, and how many
  // of its bytes the record really holds.
  platform::DevModeA* devMode = nullptr;
  std::size_t held = 0;
};

// GetPrinterA(level) sized by a first call, or, given the bytes the record
// is expected to take, fetched into that many at once and sized by a second
// call only when it proves larger. Refused when the spooler refuses either
// call, no memory is had, or the DEVMODE the record points to cannot be
// bounded inside what the spooler wrote.
PrinterRecord FetchPrinterRecord(platform::PrinterHandle printer, std::uint32_t level,
                                 std::size_t expectedBytes = 0);

// How many bytes of a level-8/9 record of `recordSize` bytes the DEVMODE at
// `devMode` holds: it must lie inside the record, past the pointer itself,
// with room for the public part. Nothing otherwise.
std::optional<std::size_t> StoredDevModeBytes(const std::uint8_t* record, std::size_t recordSize,
                                              const void* devMode);

// Bytes the DEVMODE at `devMode` (public part readable, any alignment)
// claims to span: its public part, at least 156 bytes, and its driver extra.
std::size_t ClaimedSize(const void* devMode);

// Broadcasts WM_DEVMODECHANGE with the address of the printer's name.
void AnnounceDevModeChange(const char* printerName);

}  // namespace ps

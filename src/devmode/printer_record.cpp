/*
 * Fetches a spooler record and checks where its DEVMODE lies before handing it out.
 * FetchPrinterRecord starts from Refused, so its early returns need set nothing, and it takes the
 * held size from StoredDevModeBytes. ClaimedSize gives what the header says instead; a claim above
 * the held size marks a DEVMODE cut short.
 */
#include "devmode/printer_record.h"

#include <algorithm>
#include <cstring>

#include "platform/platform.h"

namespace ps {

using platform::DevModeA;
using platform::kDevModePublicSize;

PrinterRecord FetchPrinterRecord(platform::PrinterHandle printer, std::uint32_t level,
                                 std::size_t expectedBytes) {
  PrinterRecord out;
  auto& spooler = platform::TheSpooler();
  spooler.SetLastError(0);
  std::uint32_t needed = 0;
  bool got = false;
  // An expected size too small for the pointer, such as the default 0, takes the sizing call
  // instead.
  if (expectedBytes >= sizeof(platform::PrinterInfo9)) {
    // The size is known: one call, and a second only when the record proves
    // larger.
    out.record = HeapBuffer(expectedBytes);
    if (out.record.empty()) return out;
    got = spooler.GetPrinterA(printer, level, out.record.data(),
                              static_cast<std::uint32_t>(expectedBytes), &needed);
    // Only a short buffer leads to a second fetch: 300 bytes expected and 420 needed fetch again
    // at 420, while any other error is a refusal.
    if (!got &&
        (spooler.GetLastError() != static_cast<std::uint32_t>(platform::kErrorInsufficientBuffer) ||
         needed <= expectedBytes))
      return PrinterRecord{};
  } else if (!spooler.GetPrinterA(printer, level, nullptr, 0, &needed) &&
             spooler.GetLastError() !=
                 static_cast<std::uint32_t>(platform::kErrorInsufficientBuffer)) {
    return out;
  }
  if (!got) {
    // This also catches a sizing call that succeeded without a buffer and left needed at 0.
    if (needed < sizeof(platform::PrinterInfo9)) return PrinterRecord{};
    out.record = HeapBuffer(needed);
    if (out.record.empty() ||
        !spooler.GetPrinterA(printer, level, out.record.data(), needed, &needed))
      return PrinterRecord{};
  }
  // What the spooler wrote: the size it needed, within the buffer.
  out.bytes = std::min<std::size_t>(needed, out.record.size());
  platform::PrinterInfo9 info;
  std::memcpy(&info, out.record.data(), sizeof info);
  if (info.pDevMode == nullptr) {
    out.fetch = PrinterRecord::Fetch::NoDevMode;
    return out;
  }
  const auto held = StoredDevModeBytes(out.record.data(), out.bytes, info.pDevMode);
  if (!held) return out;
  out.fetch = PrinterRecord::Fetch::Got;
  // The pointer leads into out.record and stays good when the result is moved, because moving a
  // HeapBuffer keeps the bytes at their address.
  out.devMode = info.pDevMode;
  out.held = *held;
  return out;
}

std::optional<std::size_t> StoredDevModeBytes(const std::uint8_t* record, std::size_t recordSize,
                                              const void* devMode) {
  const auto* p = static_cast<const std::uint8_t*>(devMode);
  const std::uint8_t* end = record + recordSize;
  if (recordSize < sizeof(platform::PrinterInfo9) || p < record + sizeof(platform::PrinterInfo9) ||
      p >= end)
    return std::nullopt;
  // A DEVMODE at offset 8 of a 300-byte record holds 292 bytes, whatever follows it in the record
  // included.
  const auto held = static_cast<std::size_t>(end - p);
  if (held < kDevModePublicSize) return std::nullopt;
  return held;
}

std::size_t ClaimedSize(const void* devMode) {
  DevModeA header;
  std::memcpy(&header, devMode, sizeof header);
  // A dmSize of 100 with a dmDriverExtra of 50 claims 206 bytes, as the public part counts for at
  // least 156.
  return std::max<std::size_t>(header.dmSize, kDevModePublicSize) + header.dmDriverExtra;
}

void AnnounceDevModeChange(const char* printerName) {
  // The timeout of 1 millisecond keeps a window that does not answer from holding the caller up
  // for long; the outcome is not reported.
  platform::TheBroadcast().SendMessageTimeoutA(platform::kHwndBroadcast, platform::kWmDevModeChange,
                                               0, reinterpret_cast<std::intptr_t>(printerName),
                                               platform::kSmtoNormal, 1, nullptr);
}

}  // namespace ps

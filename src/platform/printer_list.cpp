// Listing printers through EnumPrintersA (level 4: names only, the cheapest
// level) and GetDefaultPrinterA, each with its size query. The list may grow
// between the query and the read, so both are retried a few times.
#include "platform/printer_list.h"

#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "platform/platform.h"
#include "platform/spooler.h"
#include "platform/types.h"

namespace ps::platform {
namespace {

// The first pass has no buffer and normally only learns the size, which leaves three passes that
// can read.
constexpr int kAttempts = 4;

// Ask right after the failed call, before another spooler call can replace the last error.
bool BufferTooSmall(Spooler& spooler) {
  return spooler.GetLastError() == static_cast<std::uint32_t>(kErrorInsufficientBuffer);
}

// The text a record's pointer names, bounded by the bytes really held.
bool NameAt(const std::vector<std::uint8_t>& buffer, const char* text, std::string* name) {
  // The addresses are compared as integers because the pointer may lie outside the buffer, where
  // comparing pointers has no defined order.
  const auto begin = reinterpret_cast<std::uintptr_t>(buffer.data());
  const auto at = reinterpret_cast<std::uintptr_t>(text);
  if (at < begin || at >= begin + buffer.size()) return false;
  const std::size_t offset = at - begin;
  const auto* first = reinterpret_cast<const char*>(buffer.data()) + offset;
  // The search ends with the buffer, so a name lacking its terminator is refused instead of read
  // past the end.
  const void* terminator = std::memchr(first, 0, buffer.size() - offset);
  if (terminator == nullptr) return false;
  name->assign(first, static_cast<const char*>(terminator));
  return true;
}

}  // namespace

bool ListPrinterNames(std::vector<std::string>* names) {
  names->clear();
  Spooler& spooler = TheSpooler();
  constexpr std::uint32_t flags = kPrinterEnumLocal | kPrinterEnumConnections;
  std::vector<std::uint8_t> buffer;
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    std::uint32_t needed = 0;
    std::uint32_t count = 0;
    const auto size = static_cast<std::uint32_t>(buffer.size());
    if (!spooler.EnumPrintersA(flags, nullptr, 4, buffer.empty() ? nullptr : buffer.data(), size,
                               &needed, &count)) {
      // Retrying helps only if the spooler asks for more room than it was given; any other failure
      // would just repeat.
      if (!BufferTooSmall(spooler) || needed <= size) return false;
      buffer.assign(needed, 0);
      continue;
    }
    // Dividing the buffer size avoids the overflow that multiplying the count could cause. With no
    // printers and an empty buffer, 0 > 0 is false, the loop is skipped and the empty list counts
    // as success.
    if (count > buffer.size() / sizeof(PrinterInfo4A)) return count == 0;
    for (std::uint32_t i = 0; i < count; ++i) {
      PrinterInfo4A info;
      // The record is copied out because the byte buffer is not an array of such structures. Its
      // name pointer still refers to the buffer, which must stay unchanged until the name is read.
      std::memcpy(&info, buffer.data() + i * sizeof info, sizeof info);
      std::string name;
      // One bad record discards the names gathered so far, as a false result promises an empty
      // list.
      if (info.pPrinterName == nullptr || !NameAt(buffer, info.pPrinterName, &name)) {
        names->clear();
        return false;
      }
      names->push_back(std::move(name));
    }
    return true;
  }
  return false;
}

DefaultPrinter DefaultPrinterName(std::string* name) {
  Spooler& spooler = TheSpooler();
  std::vector<char> buffer;
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    // Goes in as the buffer's capacity and comes back as the size needed when the buffer is too
    // small.
    auto size = static_cast<std::uint32_t>(buffer.size());
    if (spooler.GetDefaultPrinterA(buffer.empty() ? nullptr : buffer.data(), &size)) {
      const auto* terminator =
          static_cast<const char*>(std::memchr(buffer.data(), 0, buffer.size()));
      if (terminator == nullptr) return DefaultPrinter::Failed;
      name->assign(buffer.data(), static_cast<std::size_t>(terminator - buffer.data()));
      return name->empty() ? DefaultPrinter::None : DefaultPrinter::Found;
    }
    const std::uint32_t error = spooler.GetLastError();
    // This error is how the spooler reports that no default printer is set, so it is an answer,
    // not a failure.
    if (error == static_cast<std::uint32_t>(kErrorFileNotFound)) return DefaultPrinter::None;
    if (error != static_cast<std::uint32_t>(kErrorInsufficientBuffer) || size <= buffer.size())
      return DefaultPrinter::Failed;
    buffer.assign(size, '\0');
  }
  return DefaultPrinter::Failed;
}

}  // namespace ps::platform

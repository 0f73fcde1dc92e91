#include "platform/sim/sim_spooler.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "platform/le_bytes.h"
#include "platform/sim/case_fold.h"
#include "platform/sim/machine_hooks.h"
#include "platform/sim/machine_impl.h"
#include "platform/sim/persistent_store.h"
#include "platform/sim/sim_driver.h"

namespace ps::sim {
namespace {

using platform::kDevModePublicSize;
using platform::PrinterHandle;

constexpr std::uint32_t kDmInPrompt = 4;
constexpr std::int32_t kDriverFailed = -1;

void Fail(std::uint32_t error) { ps::sim::SetLastError(error); }
void Fail(long error) { ps::sim::SetLastError(static_cast<std::uint32_t>(error)); }

// Whether a stored change was kept; last error set when not.
bool Saved(ChangeCall& call) {
  if (call.Save()) return true;
  Fail(kErrorWriteFault);
  return false;
}

// Where GetPrinterA puts the DEVMODE: after the PRINTER_INFO_9 record,
// aligned as the spooler aligns what follows a record.
constexpr std::size_t kDevModeOffset = (sizeof(platform::PrinterInfo9) + 7) & ~std::size_t{7};

// The printer behind a handle, or null (last error set).
PrinterRecord* ByHandle(Machine::Impl& m, PrinterHandle handle) {
  auto it = m.openPrinters.find(handle);
  PrinterRecord* p = it == m.openPrinters.end() ? nullptr : m.PrinterById(it->second);
  if (p == nullptr) Fail(platform::kErrorInvalidHandle);
  return p;
}

// A DEVMODE handed in by pointer: its public part, then dmDriverExtra bytes
// when the public part is the size the driver expects.
Bytes ReadDevMode(const platform::DevModeA* dm, std::uint16_t extraSize) {
  Bytes b(kDevModePublicSize);
  std::memcpy(b.data(), dm, kDevModePublicSize);
  const std::size_t size = LoadU16(b.data() + kSizeAt);
  const std::size_t extra = LoadU16(b.data() + kExtraAt);
  if (size == kDevModePublicSize && extra == extraSize) {
    b.resize(size + extra);
    std::memcpy(b.data() + size, reinterpret_cast<const std::uint8_t*>(dm) + size, extra);
  }
  return b;
}

}  // namespace

bool SimSpooler::OpenPrinterA(const char* name, PrinterHandle* handle,
                              const platform::PrinterDefaultsA*) {
  ReadCall call(m_, Reading::Opening);
  if (handle == nullptr) {
    Fail(platform::kErrorInvalidParameter);
    return false;
  }
  *handle = 0;
  // A null name would open the print server, which the stand-in does not have.
  PrinterRecord* p = name == nullptr ? nullptr : m_.FindPrinterByAnsiName(name);
  if (p == nullptr) {
    Fail(platform::kErrorInvalidPrinterName);
    return false;
  }
  if (p->driver.refuseOpen) {
    Fail(platform::kErrorAccessDenied);
    return false;
  }
  // The handle is the last thing made, so that a call failing for want of
  // memory leaves nothing open.
  SpoolerCounts& counts = m_.counts[p->id];
  const PrinterHandle h = m_.nextPrinter;
  m_.openPrinters[h] = p->id;
  m_.nextPrinter += 8;
  ++counts.openPrinter;
  *handle = h;
  return true;
}

bool SimSpooler::ClosePrinter(PrinterHandle handle) {
  std::lock_guard lock(m_.mutex);
  if (m_.openPrinters.erase(handle) == 0) {
    Fail(platform::kErrorInvalidHandle);
    return false;
  }
  return true;
}

bool SimSpooler::GetPrinterA(PrinterHandle handle, std::uint32_t level, std::uint8_t* buffer,
                             std::uint32_t size, std::uint32_t* needed) {
  ReadCall call(m_, Reading::ThroughHandle);
  PrinterRecord* p = ByHandle(m_, handle);
  if (p == nullptr) return false;
  ++m_.counts[p->id].getPrinter;
  if (level != 8 && level != 9) {
    Fail(kErrorInvalidLevel);
    return false;
  }
  if (needed == nullptr) {
    Fail(kRpcNullRefPointer);
    return false;
  }
  // Level 8, the printer's global DEVMODE: this machine's printers have
  // their driver's default as theirs. Level 9: the user's own, if any.
  const Bytes* dm = level == 8 ? &p->driverDefault : (p->userDevMode ? &*p->userDevMode : nullptr);
  const std::size_t total =
      dm != nullptr ? kDevModeOffset + dm->size() : sizeof(platform::PrinterInfo9);
  *needed = static_cast<std::uint32_t>(total);
  if (buffer == nullptr || size < total) {
    Fail(platform::kErrorInsufficientBuffer);
    return false;
  }
  platform::PrinterInfo9 info{nullptr};
  if (dm != nullptr) {
    // The bytes really stored, however long their header says they are
    // (none at all for an empty one: no copy from its null data).
    if (!dm->empty()) std::memcpy(buffer + kDevModeOffset, dm->data(), dm->size());
    info.pDevMode = reinterpret_cast<platform::DevModeA*>(buffer + kDevModeOffset);
  }
  std::memcpy(buffer, &info, sizeof info);
  return true;
}

bool SimSpooler::SetPrinterA(PrinterHandle handle, std::uint32_t level, std::uint8_t* buffer,
                             std::uint32_t command) {
  ChangeCall call(m_);
  if (!call.Begun()) {
    Fail(kErrorWriteFault);
    return false;
  }
  PrinterRecord* p = ByHandle(m_, handle);
  if (p == nullptr) return false;
  ++m_.counts[p->id].setPrinter;
  if (level != 9) {
    Fail(kErrorInvalidLevel);
    return false;
  }
  if (buffer == nullptr || command != 0) {
    Fail(platform::kErrorInvalidParameter);
    return false;
  }
  if (p->driver.failSetPrinter) {
    Fail(platform::kErrorAccessDenied);
    return false;
  }
  platform::PrinterInfo9 info{};
  std::memcpy(&info, buffer, sizeof info);
  if (info.pDevMode == nullptr) {
    // No DEVMODE: the user's own one is removed.
    p->userDevMode.reset();
    return Saved(call);
  }
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(info.pDevMode);
  const std::size_t dmSize = LoadU16(bytes + kSizeAt);
  const std::size_t dmExtra = LoadU16(bytes + kExtraAt);
  if (dmSize < kFieldsEnd) {
    Fail(platform::kErrorInvalidParameter);
    return false;
  }
  p->userDevMode = Bytes(bytes, bytes + dmSize + dmExtra);
  if (!Saved(call)) return false;
  ++m_.counts[p->id].stored;
  return true;
}

std::int32_t SimSpooler::DocumentPropertiesA(std::uintptr_t, PrinterHandle handle, char* deviceName,
                                             platform::DevModeA* out, platform::DevModeA* in,
                                             std::uint32_t mode) {
  // By name, the call stands alone; through a handle, it is part of an access.
  ReadCall call(m_, handle != 0 ? Reading::ThroughHandle : Reading::Opening);
  PrinterRecord* p = nullptr;
  if (handle != 0) {
    p = ByHandle(m_, handle);
  } else if (deviceName != nullptr) {
    p = m_.FindPrinterByAnsiName(deviceName);
    if (p == nullptr) Fail(platform::kErrorInvalidPrinterName);
  } else {
    Fail(platform::kErrorInvalidHandle);
  }
  if (p == nullptr) return kDriverFailed;
  SpoolerCounts& counts = m_.counts[p->id];
  const std::uint16_t extra = p->driver.extraSize;

  if (mode == 0) {
    ++counts.sizeQueries;
    return static_cast<std::int32_t>(kDevModePublicSize + extra);
  }
  if (mode & kDmInPrompt) {
    // No dialog to show on this machine.
    Fail(platform::kErrorInvalidParameter);
    return kDriverFailed;
  }
  Bytes merged;
  const Bytes* result = nullptr;
  if (mode & platform::kDmInBuffer) {
    ++counts.mergeCalls;
    Bytes input;
    if (in != nullptr) input = ReadDevMode(in, extra);
    if (in == nullptr || p->driver.refuseMerge || !Acceptable(*p, input)) {
      ++counts.mergesRefused;
      Fail(platform::kErrorInvalidParameter);
      return kDriverFailed;
    }
    merged = MergeOnto(CurrentView(*p), input, extra);
    ApplyDriverLimits(p->driver, merged);
    result = &merged;
  } else {
    if (mode & platform::kDmOutBuffer) ++counts.outCalls;
    // Without a merge the stored bytes are copied out as they are.
    result = StoredView(*p);
    if (result == nullptr) {
      merged = CurrentView(*p);
      result = &merged;
    }
  }
  if (mode & platform::kDmOutBuffer) {
    if (out == nullptr) {
      Fail(platform::kErrorInvalidParameter);
      return kDriverFailed;
    }
    // The driver's size: what the bytes lack is zeros, what they hold beyond
    // it is left out. in and out may be one buffer: a merge's result is a
    // copy by now.
    const std::size_t size = kDevModePublicSize + extra;
    const std::size_t copied = std::min(result->size(), size);
    auto* bytes = reinterpret_cast<std::uint8_t*>(out);
    if (copied > 0) std::memcpy(bytes, result->data(), copied);
    std::memset(bytes + copied, 0, size - copied);
  }
  return platform::kIdOk;
}

// The machine's span, whichever printer: a keeper of the machine keeps it
// whole.
bool SimSpooler::EnumPrintersA(std::uint32_t flags, char* name, std::uint32_t level,
                               std::uint8_t* buffer, std::uint32_t size, std::uint32_t* needed,
                               std::uint32_t* returned) {
  ReadCall call(m_, Reading::Opening);
  if (needed == nullptr || returned == nullptr) {
    Fail(kRpcNullRefPointer);
    return false;
  }
  *returned = 0;
  if (level != 4) {
    Fail(kErrorInvalidLevel);
    return false;
  }
  // The stand-in has no print servers to ask, and no connections.
  if (name != nullptr && *name != '\0') {
    Fail(platform::kErrorInvalidName);
    return false;
  }
  std::vector<std::string> names;
  if ((flags & platform::kPrinterEnumLocal) != 0) {
    for (const PrinterRecord& p : m_.state.printers)
      names.push_back(m_.codePages.ToNarrow(platform::kCpAcp, p.name));
  }
  std::size_t total = names.size() * sizeof(platform::PrinterInfo4A);
  for (const std::string& n : names) total += n.size() + 1;
  *needed = static_cast<std::uint32_t>(total);
  if (total > size || (total > 0 && buffer == nullptr)) {
    Fail(platform::kErrorInsufficientBuffer);
    return false;
  }
  // The records first, the names after them, as the spooler lays them out.
  std::size_t text = names.size() * sizeof(platform::PrinterInfo4A);
  for (std::size_t i = 0; i < names.size(); ++i) {
    char* at = reinterpret_cast<char*>(buffer + text);
    std::memcpy(at, names[i].c_str(), names[i].size() + 1);
    text += names[i].size() + 1;
    const platform::PrinterInfo4A info{at, nullptr, platform::kPrinterAttributeLocal};
    std::memcpy(buffer + i * sizeof info, &info, sizeof info);
  }
  *returned = static_cast<std::uint32_t>(names.size());
  return true;
}

bool SimSpooler::GetDefaultPrinterA(char* buffer, std::uint32_t* size) {
  ReadCall call(m_, Reading::Opening);
  if (size == nullptr) {
    Fail(platform::kErrorInvalidParameter);
    return false;
  }
  // Where Windows keeps it: the user's "Device" value, "name,winspool,Ne00:".
  platform::HKey key = 0;
  if (m_.registry.OpenKeyExA(platform::kHkeyCurrentUser, kDefaultPrinterKey, 0,
                             platform::kKeyQueryValue, &key) != platform::kErrorSuccess) {
    Fail(platform::kErrorFileNotFound);
    return false;
  }
  std::uint32_t type = 0;
  std::uint32_t bytes = 0;
  long status = m_.registry.QueryValueExW(key, u"Device", nullptr, &type, nullptr, &bytes);
  std::vector<std::uint8_t> data(bytes);
  if (status == platform::kErrorSuccess && bytes > 0)
    status = m_.registry.QueryValueExW(key, u"Device", nullptr, &type, data.data(), &bytes);
  m_.registry.CloseKey(key);
  std::u16string device;
  if (status == platform::kErrorSuccess && type == platform::kRegSz) {
    data.resize(std::min<std::size_t>(bytes, data.size()));
    for (const char16_t unit : LeBytesToUtf16(data)) {
      if (unit == 0 || unit == u',') break;
      device.push_back(unit);
    }
  }
  if (device.empty()) {
    Fail(platform::kErrorFileNotFound);
    return false;
  }
  const std::string narrow = m_.codePages.ToNarrow(platform::kCpAcp, device);
  const auto wanted = static_cast<std::uint32_t>(narrow.size() + 1);
  if (buffer == nullptr || *size < wanted) {
    *size = wanted;
    Fail(platform::kErrorInsufficientBuffer);
    return false;
  }
  std::memcpy(buffer, narrow.c_str(), wanted);
  *size = wanted;
  return true;
}

bool SimSpooler::BeginUpdate(PrinterHandle) { return BeginSpan(m_); }
bool SimSpooler::EndUpdate(PrinterHandle) { return EndSpan(m_); }

std::uint32_t SimSpooler::GetLastError() { return ps::sim::LastError(); }
void SimSpooler::SetLastError(std::uint32_t error) { ps::sim::SetLastError(error); }

}  // namespace ps::sim

/*
 * Opens a printer's DEVMODE for reading or writing, and carries a changed one through the driver's
 * merge back to the spooler. A read fills a private buffer from the driver; a write starts an
 * update span, then takes the user's level-9 DEVMODE or, failing that, the driver's. In the write
 * modes record_ is what gets stored, and its pointer must follow the DEVMODE whenever that moves
 * to another buffer. held_ bounds the bytes that may be read, and complete_ and update_ decide
 * whether a commit is still possible. A commit runs Merge, Store, Announce and EndUpdate in that
 * order.
 */
#include "devmode/devmode_access.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "devmode/printer_record.h"
#include "platform/platform.h"

namespace ps {

using platform::DevModeA;
using platform::kDevModePublicSize;

namespace {

// The record begins with a PRINTER_INFO_9, which is just the DEVMODE pointer. SetPrinterA follows
// that pointer, so a stale one would store the old buffer.
void SetRecordDevMode(HeapBuffer& record, DevModeA* devMode) {
  platform::PrinterInfo9 info{devMode};
  std::memcpy(record.data(), &info, sizeof info);
}

}  // namespace

DevModeAccess::DevModeAccess(const char* printerName, int mode) : mode_(mode) {
  if (printerName == nullptr) return;
  const std::size_t length = std::strlen(printerName);
  if (length >= kNameCapacity) return;
  std::memcpy(name_, printerName, length + 1);
  Open();
}

DevModeAccess::DevModeAccess(const char* printerName, int mode, platform::ScopedPrinter printer,
                             std::size_t recordBytes)
    : mode_(mode), printer_(std::move(printer)), keepPrinter_(true), recordBytes_(recordBytes) {
  // A null name is given the refused length, so both cases take one branch. 255 characters fit
  // with their terminator; 256 do not.
  const std::size_t length = printerName != nullptr ? std::strlen(printerName) : kNameCapacity;
  if (length >= kNameCapacity) {
    printer_.Close();
    return;
  }
  std::memcpy(name_, printerName, length + 1);
  Open();
}

void DevModeAccess::Open() {
  if (mode_ == kWriteCommitAtEnd || mode_ == kWriteNoCommitAtEnd)
    OpenForWrite();
  else
    OpenForRead();
}

platform::ScopedPrinter DevModeAccess::TakePrinter() {
  // The span was begun on this handle, so it ends before the handle leaves the access.
  EndUpdate();
  return std::move(printer_);
}

DevModeAccess::~DevModeAccess() {
  // After an explicit Commit() the span is gone, CanCommit() is false and nothing is stored twice.
  // The result is dropped here, so a caller who needs it commits explicitly.
  if (mode_ == kWriteCommitAtEnd) Commit();
  // The members release the DEVMODE buffer, the record and the printer.
}

DevModeAccess::CommitResult DevModeAccess::Commit() {
  CommitResult r;
  // Each step runs only if the one before succeeded, so no change is announced that was not
  // stored. The span is ended either way.
  if (CanCommit() && Merge() && Store()) {
    Announce();
    r.stored = true;
  }
  r.spanEnded = EndUpdate();
  return r;
}

bool DevModeAccess::EndUpdate() {
  if (!update_) return false;
  const bool ended = update_->End();
  update_.reset();
  return ended;
}

void DevModeAccess::Abandon() {
  devMode_ = nullptr;
  held_ = 0;
  devModeBuffer_ = HeapBuffer();
  record_ = HeapBuffer();
  // The span goes before the printer it was begun on is closed.
  update_.reset();
  printer_.Close();
}

void DevModeAccess::OpenForWrite() {
  auto& spooler = platform::TheSpooler();
  if (!printer_.IsOpen() && !printer_.Open(name_)) return;
  // The span starts before the record is fetched, so the read, the changes and the store all fall
  // inside it.
  update_.emplace(printer_.get());
  if (!update_->Begun()) return Abandon();

  PrinterRecord user = FetchPrinterRecord(printer_.get(), 9, recordBytes_);
  if (user.fetch == PrinterRecord::Fetch::Refused) return Abandon();
  record_ = std::move(user.record);

  if (user.fetch == PrinterRecord::Fetch::Got) {
    // The spooler packs the DEVMODE into the record's buffer; one that lies
    // elsewhere, or over the record itself, cannot be bounded and is not used.
    held_ = user.held;
    // Set together with held_ before any move, because MoveToOwnBuffer copies held_ bytes from
    // devMode_.
    devMode_ = user.devMode;
    if (reinterpret_cast<std::uintptr_t>(devMode_) % alignof(DevModeA) != 0 &&
        !MoveToOwnBuffer(held_))
      return Abandon();
    if (held_ < ClaimedSize(devMode_)) CompleteFromDriver();
    return;
  }

  // The user has no DEVMODE of their own yet: start from the driver's.
  const std::int32_t size =
      spooler.DocumentPropertiesA(0, printer_.get(), name_, nullptr, nullptr, 0);
  if (size <= 0) return Abandon();
  devModeBuffer_ = HeapBuffer(static_cast<std::size_t>(size));
  if (devModeBuffer_.empty()) return Abandon();
  auto* fresh = reinterpret_cast<DevModeA*>(devModeBuffer_.data());
  if (spooler.DocumentPropertiesA(0, printer_.get(), name_, fresh, nullptr,
                                  platform::kDmOutBuffer) != platform::kIdOk)
    return Abandon();
  held_ = static_cast<std::size_t>(size);
  // DriverExtraSize subtracts the public size from held_ in unsigned arithmetic, so a shorter
  // DEVMODE must not get through.
  if (held_ < kDevModePublicSize) return Abandon();
  devMode_ = fresh;
  SetRecordDevMode(record_, devMode_);
}

void DevModeAccess::OpenForRead() {
  auto& spooler = platform::TheSpooler();
  if (!printer_.IsOpen() && !printer_.Open(name_)) return;
  const std::int32_t size =
      spooler.DocumentPropertiesA(0, printer_.get(), name_, nullptr, nullptr, 0);
  if (size <= 0) return Abandon();
  // The driver writes its whole DEVMODE, the size it just gave: the buffer
  // is not zero-filled first.
  devModeBuffer_ = HeapBuffer::ForOverwrite(static_cast<std::size_t>(size));
  if (devModeBuffer_.empty()) return Abandon();
  auto* copy = reinterpret_cast<DevModeA*>(devModeBuffer_.data());
  if (spooler.DocumentPropertiesA(0, printer_.get(), name_, copy, nullptr,
                                  platform::kDmOutBuffer) != platform::kIdOk)
    return Abandon();
  // The DEVMODE is a private copy: the printer is not needed any more,
  // unless its owner keeps it.
  if (!keepPrinter_) printer_.Close();
  held_ = static_cast<std::size_t>(size);
  if (held_ < kDevModePublicSize) return Abandon();
  // Bytes past what the driver says it wrote are zeros, as they would be
  // had the buffer been cleared.
  const std::size_t written = ClaimedSize(copy);
  // With 1000 bytes asked for and 900 claimed by the driver, the last 100 are cleared; otherwise
  // they would be uninitialised memory.
  if (written < held_) std::memset(devModeBuffer_.data() + written, 0, held_ - written);
  devMode_ = copy;
}

HeapBuffer DevModeAccess::ReleaseCopy() {
  if (mode_ != kReadNoCommit || devMode_ == nullptr) return HeapBuffer();
  // The buffer is moved out first, since Abandon() drops whatever devModeBuffer_ still holds.
  // Abandon() also closes a printer that was handed in.
  HeapBuffer copy = std::move(devModeBuffer_);
  Abandon();
  return copy;
}

std::size_t DevModeAccess::Capacity() const {
  if (devMode_ == nullptr) return 0;
  if (!devModeBuffer_.empty()) return devModeBuffer_.size();
  // Inside the spooler's record the DEVMODE may use everything up to the record's end: at offset 8
  // of 1200 bytes, that is 1192.
  return static_cast<std::size_t>(record_.data() + record_.size() -
                                  reinterpret_cast<const std::uint8_t*>(devMode_));
}

bool DevModeAccess::MoveToOwnBuffer(std::size_t capacity) {
  HeapBuffer own(std::max(capacity, held_));
  if (own.empty()) return false;
  // Copied before devModeBuffer_ is replaced, as devMode_ may point into that very buffer. The
  // private block points into the old bytes too, so it is forgotten and searched for again.
  std::memcpy(own.data(), devMode_, held_);
  devModeBuffer_ = std::move(own);
  devMode_ = reinterpret_cast<DevModeA*>(devModeBuffer_.data());
  SetRecordDevMode(record_, devMode_);
  block_.reset();
  blockSearched_ = false;
  return true;
}

void DevModeAccess::CompleteFromDriver() {
  auto& spooler = platform::TheSpooler();
  // Assumed incomplete until the end, so that every early return leaves a DEVMODE that can be read
  // but not committed.
  complete_ = false;
  const std::size_t claimed = ClaimedSize(devMode_);
  const std::int32_t size =
      spooler.DocumentPropertiesA(0, printer_.get(), name_, nullptr, nullptr, 0);
  if (size <= 0) return;
  const auto driverSize = static_cast<std::size_t>(size);
  HeapBuffer current(driverSize);
  if (current.empty() || spooler.DocumentPropertiesA(
                             0, printer_.get(), name_, reinterpret_cast<DevModeA*>(current.data()),
                             nullptr, platform::kDmOutBuffer) != platform::kIdOk)
    return;
  const std::size_t read = held_;
  if (!MoveToOwnBuffer(std::max(claimed, driverSize))) return;
  // With 1000 bytes claimed, 600 read and a driver size of 800, bytes 600 to 799 come from the
  // driver, held_ becomes 800 and the access stays incomplete. A driver size of 1200 fills it to
  // 1000 and completes it.
  const std::size_t filled = std::min(claimed, driverSize);
  if (filled > read) {
    std::memcpy(devModeBuffer_.data() + read, current.data() + read, filled - read);
    held_ = filled;
  }
  complete_ = held_ >= claimed;
}

bool DevModeAccess::CanCommit() const {
  return (mode_ == kWriteCommitAtEnd || mode_ == kWriteNoCommitAtEnd) && update_ &&
         devMode_ != nullptr && !record_.empty() && printer_.IsOpen() && complete_;
}

bool DevModeAccess::Merge(DevModeA* in) {
  if (!CanCommit()) return false;
  auto& spooler = platform::TheSpooler();
  DevModeA* source = in != nullptr ? in : devMode_;
  // The driver reads the DEVMODE as far as it claims and writes its own full
  // size back: make sure both fit the buffer before handing it over.
  const std::int32_t driverSize =
      spooler.DocumentPropertiesA(0, printer_.get(), name_, nullptr, nullptr, 0);
  // A failed size query counts as 0, which leaves the claimed size alone to decide the room.
  const std::size_t room =
      std::max(ClaimedSize(source), driverSize > 0 ? static_cast<std::size_t>(driverSize) : 0);
  if (room > Capacity() && !MoveToOwnBuffer(room)) return false;
  if (spooler.DocumentPropertiesA(0, printer_.get(), name_, devMode_, source,
                                  platform::kDmInBuffer | platform::kDmOutBuffer) !=
      platform::kIdOk)
    return false;
  // The driver wrote its own size back: that much is held now.
  held_ = std::min(Capacity(), std::max(held_, ClaimedSize(devMode_)));
  // The driver may have rewritten its extra area, so a block located earlier can no longer be
  // relied on.
  block_.reset();
  blockSearched_ = false;
  return true;
}

bool DevModeAccess::Store() {
  if (!CanCommit()) return false;
  return platform::TheSpooler().SetPrinterA(printer_.get(), 9, record_.data(), 0);
}

void DevModeAccess::MergeBack(DevModeA* devMode, std::size_t size) {
  // Needs only an open printer, not CanCommit(), so it also works once the span has ended. The
  // driver reads as far as the DEVMODE claims, hence the size check.
  if (!printer_.IsOpen() || devMode == nullptr || size < ClaimedSize(devMode)) return;
  auto& spooler = platform::TheSpooler();
  const std::int32_t driverSize =
      spooler.DocumentPropertiesA(0, printer_.get(), name_, nullptr, nullptr, 0);
  if (driverSize <= 0) return;
  HeapBuffer scratch(static_cast<std::size_t>(driverSize));
  if (scratch.empty()) return;
  spooler.DocumentPropertiesA(0, printer_.get(), name_, reinterpret_cast<DevModeA*>(scratch.data()),
                              devMode, platform::kDmInBuffer | platform::kDmOutBuffer);
}

void DevModeAccess::Announce() { AnnounceDevModeChange(name_); }

std::uint8_t* DevModeAccess::DriverExtra() {
  if (devMode_ == nullptr) return nullptr;
  return reinterpret_cast<std::uint8_t*>(devMode_) + kDevModePublicSize;
}

std::size_t DevModeAccess::DriverExtraSize() const {
  if (devMode_ == nullptr) return 0;
  // The smaller bound wins: 300 extra bytes claimed but only 100 held past the public part gives
  // 100.
  return std::min<std::size_t>(devMode_->dmDriverExtra, held_ - kDevModePublicSize);
}

PrivateSettingsBlock* DevModeAccess::PrivateBlock() {
  if (!blockSearched_) {
    // Set before the search, so that a miss is remembered as well and not repeated on each call.
    blockSearched_ = true;
    if (auto offset = PrivateSettingsBlock::Locate(DriverExtra(), DriverExtraSize()))
      block_.emplace(DriverExtra() + *offset);
  }
  return block_ ? &*block_ : nullptr;
}

}  // namespace ps

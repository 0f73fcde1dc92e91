// Scope-bound access to a printer's per-user DEVMODE. The mode is an integer
// (1 is write), named for what the end of the access does:
// - kReadNoCommit: a private copy of the driver's current DEVMODE; the end
//   stores nothing.
// - kWriteCommitAtEnd: the user's level-9 DEVMODE; the end has the driver
//   merge and validate it, stores it as the user's default and announces the
//   change (the per-call members of CPrinterSettings).
// - kWriteNoCommitAtEnd: opens as kWriteCommitAtEnd, but stores only by an
//   explicit Commit() (or the steps Merge, Store, Announce, EndUpdate); the
//   end stores nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "devmode/heap_buffer.h"
#include "devmode/private_block.h"
#include "platform/scoped_printer.h"
#include "platform/scoped_update.h"
#include "platform/types.h"

namespace ps {

class DevModeAccess {
 public:
  static constexpr int kReadNoCommit = 0;
  static constexpr int kWriteCommitAtEnd = 1;
  static constexpr int kWriteNoCommitAtEnd = 2;
  static constexpr std::size_t kNameCapacity = 256;

  DevModeAccess(const char* printerName, int mode);
  // The same through a printer handle the caller holds (an edit's, open for
  // its life), opened by name here only when it is not open. The access
  // keeps it open after a read, and its owner takes it back with
  // TakePrinter(); an access that fails closes it. recordBytes, when not 0,
  // is the size the user's level-9 record is expected to take: the write
  // modes fetch it without asking its size first (see FetchPrinterRecord).
  DevModeAccess(const char* printerName, int mode, platform::ScopedPrinter printer,
                std::size_t recordBytes = 0);
  virtual ~DevModeAccess();
  DevModeAccess(const DevModeAccess&) = delete;
  DevModeAccess& operator=(const DevModeAccess&) = delete;

  // The DEVMODE, or null when the access is empty.
  platform::DevModeA* DevMode() { return devMode_; }
  // The bytes of the DEVMODE really held, public part included.
  std::size_t HeldBytes() const { return held_; }
  // The driver-extra area, bounded by the bytes really held.
  std::uint8_t* DriverExtra();
  std::size_t DriverExtraSize() const;
  // The driver's private record, or null when there is none.
  PrivateSettingsBlock* PrivateBlock();
  // kReadNoCommit only: hands over the buffer of the private copy, of
  // HeldBytes() bytes, without copying it; the access is empty afterwards.
  // An empty buffer in the write modes or when the access holds none.
  HeapBuffer ReleaseCopy();

  // What an explicit commit came to.
  struct CommitResult {
    bool stored = false;  // merged, stored as the user's default and announced
    // The update span's End(): false when the span was not begun, or what it
    // stored was not kept.
    bool spanEnded = false;
  };
  // The driver's merge, the store and the announce, then the end of the
  // update span; the access stores nothing more. kWriteCommitAtEnd runs this
  // at its end.
  CommitResult Commit();

  // The commit step by step. From the opening of either write mode to
  // EndUpdate (or the end of the access) is one guarded update span of the
  // spooler (ScopedUpdate).
  // True when the access holds a DEVMODE it may store: every byte it claims
  // was read, and the printer is open.
  bool CanCommit() const;
  // The driver merges and validates the DEVMODE in place, or, given `in` (a
  // DEVMODE of the caller's, every byte it claims held), merges that one
  // into the access's buffer in its place, which saves a copy into it first.
  // False when the driver refuses (or the DEVMODE cannot be given room for
  // the driver's size).
  bool Merge(platform::DevModeA* in = nullptr);
  // Stores the DEVMODE as the user's level-9 default. False on failure.
  bool Store();
  // Has the driver merge `devMode` (`size` bytes) into a scratch buffer of
  // its own size, and drops the result: for a driver that takes what it
  // merges as its current DEVMODE, this puts back the one it had.
  void MergeBack(platform::DevModeA* devMode, std::size_t size);
  // Broadcasts WM_DEVMODECHANGE with the printer's name.
  void Announce();
  // Ends the update span now and returns its End(); the access can commit
  // nothing afterwards.
  bool EndUpdate();
  // The printer's name as the access holds it.
  const char* Name() const { return name_; }
  platform::PrinterHandle Printer() const { return printer_.get(); }
  // Ends the update span and hands the printer back to the owner that gave
  // it (closed when the access failed); the access can commit nothing
  // afterwards.
  platform::ScopedPrinter TakePrinter();

 private:
  void OpenForWrite();
  void OpenForRead();
  // Makes the DEVMODE live in a buffer of its own with room for at least
  // `capacity` bytes, attached to the level-9 record. False if no memory.
  bool MoveToOwnBuffer(std::size_t capacity);
  std::size_t Capacity() const;
  // A stored DEVMODE that holds fewer bytes than it claims gets the rest
  // from the driver's current DEVMODE, so that a commit never stores as
  // zeros bytes nobody read. Bytes the driver cannot give either leave the
  // access unable to commit.
  void CompleteFromDriver();
  // Releases the DEVMODE, the record and the printer: the access is empty.
  void Abandon();

  void Open();

  int mode_;
  char name_[kNameCapacity] = {};
  platform::ScopedPrinter printer_;
  bool keepPrinter_ = false;                      // the printer was handed in: a read keeps it open
  std::size_t recordBytes_ = 0;                   // what the level-9 record is expected to take
  std::optional<platform::ScopedUpdate> update_;  // both write modes, until ended
  HeapBuffer record_;         // PRINTER_INFO_9 and, from the spooler, the DEVMODE
  HeapBuffer devModeBuffer_;  // a DEVMODE of the access's own, when it has one
  platform::DevModeA* devMode_ = nullptr;
  std::size_t held_ = 0;
  std::optional<PrivateSettingsBlock> block_;
  bool blockSearched_ = false;
  // False when part of what the DEVMODE claims was read from nowhere.
  bool complete_ = true;
};

}  // namespace ps

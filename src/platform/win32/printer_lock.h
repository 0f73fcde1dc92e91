// A lock per printer, shared by every thread and process of this library in
// the user's session: a named mutex in the session's namespace, named from a
// hash of the printer's name (a name may hold backslashes, which a mutex
// name may not). It serialises this library's update spans of one printer;
// other programs still write without it.
#pragma once

#include "platform/types.h"

namespace ps::platform::win32 {

// Waits for the printer's lock and holds it for the calling thread. False
// when the lock could not be had: hold nothing, store nothing. A thread may
// take a lock it already holds (spans nest); each take is ended by one
// UnlockLastPrinter.
bool LockPrinter(const char* printerName);
// The same lock, for the printer's name in UTF-16.
bool LockPrinter(const WChar* printerName);
// Ends the calling thread's latest LockPrinter.
void UnlockLastPrinter();

}  // namespace ps::platform::win32

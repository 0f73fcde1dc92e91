// Installing the stand-in printer driver (driver/) and adding a printer that
// uses it, through the real spooler. A 32-bit program installs the 32-bit
// build for "Windows NT x86", a 64-bit one the 64-bit build for
// "Windows x64"; a printer added by either is served by both.
#pragma once

#include <string>

namespace ps::test {

// Copies the driver beside the running program into the spooler's driver
// directory for this program's environment and registers it; true when it
// is registered, now or before.
bool InstallTestDriver();

// Adds a printer with the stand-in driver on the FILE: port; false, with the
// spooler's last error left, when it cannot.
bool AddTestDriverPrinter(const std::wstring& name);

}  // namespace ps::test

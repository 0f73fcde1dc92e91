// What the stand-in printer driver and the tests that install it agree on:
// the shape of the driver-extra area it hands out, and the registry key
// where a test can change its behaviour for one printer.
#pragma once

#include <cstddef>
#include <cstdint>

namespace ps::test::driver {

// The file name the driver is installed under and the name it is registered
// with the spooler.
inline constexpr char kDriverFile[] = "ps_test_driver.dll";
inline constexpr char kDriverName[] = "printer-settings test driver";

// The private record's size and marker.
inline constexpr std::size_t kRecordSize = 3273;
inline constexpr std::uint8_t kMarkerByte = 0x77;

// Where the record starts in the driver-extra area unless a printer's
// "RecordOffset" says otherwise: clear of area bytes 58 and 60, which the
// library writes on its own.
inline constexpr std::size_t kDefaultRecordOffset = 64;
// Bytes after the record, so that the record does not end the area.
inline constexpr std::size_t kTrailerSize = 3;

// Per-printer settings of the driver, under HKEY_LOCAL_MACHINE in the
// default view: kConfigKey\<printer name>.
//   "RefuseMerge"  REG_DWORD, non-zero: every merge is refused.
//   "RecordOffset" REG_DWORD: where the record starts in the driver-extra area.
inline constexpr char kConfigKey[] = "Software\\printer-settings test driver";

// The driver's defaults for the record's fields, by offset from the marker.
// Bytes the library never touches carry a pattern (see FillerByte) so that a
// test can see they stayed where the driver put them.
inline constexpr std::uint8_t FillerByte(std::size_t offsetInRecord) {
  return static_cast<std::uint8_t>(0xA0 ^ (offsetInRecord & 0x1F));
}

}  // namespace ps::test::driver

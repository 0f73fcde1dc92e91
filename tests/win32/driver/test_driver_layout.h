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
// dmDriverExtra, unless the record needs more room.
inline constexpr std::size_t kDefaultExtraSize = 3344;

inline constexpr std::size_t ExtraSizeFor(std::size_t recordOffset) {
  return recordOffset + kRecordSize > kDefaultExtraSize ? recordOffset + kRecordSize
                                                        : kDefaultExtraSize;
}

// Per-printer settings of the driver, under HKEY_LOCAL_MACHINE in the
// default view: kConfigKey\<printer name>.
//   "RefuseMerge"  REG_DWORD, non-zero: every merge is refused.
//   "RecordOffset" REG_DWORD: where the record starts in the driver-extra area.
inline constexpr char kConfigKey[] = "Software\\printer-settings test driver";

// The pattern of the driver-extra bytes outside the record (free of the
// marker byte), and of the record's bytes that the library never touches.
inline constexpr std::uint8_t AreaFillerByte(std::size_t offsetInArea) {
  return static_cast<std::uint8_t>(0xA0 + offsetInArea % 0x50);
}
inline constexpr std::uint8_t RecordFillerByte(std::size_t offsetInRecord) {
  return static_cast<std::uint8_t>(0xC0 + offsetInRecord % 0x20);
}

}  // namespace ps::test::driver

// A printer whose stored DEVMODE has its driver-extra area filled with
// distinct bytes (no 0x77 except the record's marker), so that a write to the
// wrong place shows as a changed byte, and helpers to poke and inspect it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "devmode/private_block.h"
#include "platform/le_bytes.h"
#include "platform/types.h"
#include "printer_settings.h"
#include "support/test_machine.h"

namespace ps::test {

using Bytes = std::vector<std::uint8_t>;

// DEVMODE offsets of the public fields the settings use.
inline constexpr std::size_t kFieldsAt = offsetof(platform::DevModeA, dmFields);
inline constexpr std::size_t kOrientationAt = offsetof(platform::DevModeA, dmOrientation);
inline constexpr std::size_t kPrintQualityAt = offsetof(platform::DevModeA, dmPrintQuality);
inline constexpr std::size_t kColorAt = offsetof(platform::DevModeA, dmColor);
inline constexpr std::size_t kYResolutionAt = offsetof(platform::DevModeA, dmYResolution);
// The two driver bytes at fixed places of the driver-extra area.
inline constexpr std::size_t kColorModeByte = 214;
inline constexpr std::size_t kDitherByte = 216;

// A half-open range of DEVMODE bytes a call may change.
struct ByteRange {
  std::size_t begin;
  std::size_t end;
};

class SettingsTest : public MachineTest {
 protected:
  void SetUp() override;

  // The user's stored DEVMODE; fails the test when there is none.
  Bytes Stored();
  void Store(const Bytes& devMode) { machine().SetUserDevMode(printer_, devMode); }
  // Changes the stored DEVMODE in place.
  void Edit(const std::function<void(Bytes&)>& change);

  // Where a record field starts in the DEVMODE.
  std::size_t At(BlockField f) const {
    return platform::kDevModePublicSize + recordOffset_ + LayoutOf(f).offset;
  }
  ByteRange RangeOf(BlockField f) const { return {At(f), At(f) + LayoutOf(f).bytes}; }
  static ByteRange One(std::size_t at, std::size_t bytes = 1) { return {at, at + bytes}; }

  void Poke32(BlockField f, std::int32_t v) {
    Edit([&](Bytes& dm) { StoreU32(&dm[At(f)], static_cast<std::uint32_t>(v)); });
  }
  void Poke16At(std::size_t at, std::int16_t v) {
    Edit([&](Bytes& dm) { StoreU16(&dm[at], static_cast<std::uint16_t>(v)); });
  }
  void Poke8(BlockField f, std::uint8_t v) {
    Edit([&](Bytes& dm) { dm[At(f)] = v; });
  }
  // Text written straight into a field, units as given (terminator included
  // only if the caller puts one in).
  void PokeText(BlockField f, const std::u16string& units);

  std::int32_t Stored32(BlockField f) { return LoadI32(&Stored()[At(f)]); }
  static std::int16_t Load16At(const Bytes& dm, std::size_t at) { return LoadI16(&dm[at]); }
  static std::uint32_t FieldsOf(const Bytes& dm) { return LoadU32(&dm[kFieldsAt]); }

  // Every byte outside `allowed` is as it was.
  static void ExpectOnlyChanged(const Bytes& before, const Bytes& after,
                                std::initializer_list<ByteRange> allowed, const std::string& what);

  int Broadcasts() { return machine().DevModeChangeCount(printer_); }

  // Removes the record's marker from the stored DEVMODE.
  void DropRecord();

  std::string printer_;
  std::size_t recordOffset_ = 0;
};

// A value of a distinct-byte pattern that is never the marker byte.
std::uint8_t PatternByte(std::size_t i);

// Every setting of the private record that is not text, through the public
// class, with the fallback its getter documents.
struct NumericSetting {
  const char* name;
  BlockField field;
  void (*set)(CPrinterSettings&, int);
  int (*get)(CPrinterSettings&);
  int fallback;
  // The same setting on a snapshot or an edit.
  int (*getView)(const CPrinterSettingsView&);
  void (*setEdit)(CPrinterSettingsEdit&, int);
};
const std::vector<NumericSetting>& RecordNumericSettings();
const NumericSetting& NumericSettingOf(BlockField f);

// The nine text settings, with their capacity in UTF-16 units.
struct TextSetting {
  const char* name;
  BlockField field;
  void (*set)(CPrinterSettings&, const char*);
  const char* (*get)(CPrinterSettings&);
  std::size_t capacity;
  const char* (*getView)(const CPrinterSettingsView&);
  bool (*setEdit)(CPrinterSettingsEdit&, const char*);
};
const std::vector<TextSetting>& RecordTextSettings();

}  // namespace ps::test

// The stand-in virtual-printer driver: its default DEVMODE, the DEVMODE it
// hands out for a user, and its merge and check of a DEVMODE handed in.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/sim/machine_state.h"
#include "platform/types.h"

namespace ps::sim {

using Bytes = std::vector<std::uint8_t>;

// The public fields the driver knows, by their dmFields bit.
inline constexpr std::uint32_t kDriverFields =
    platform::kDmOrientation | platform::kDmPaperSize | platform::kDmPaperLength |
    platform::kDmPaperWidth | platform::kDmScale | platform::kDmCopies |
    platform::kDmDefaultSource | platform::kDmPrintQuality | platform::kDmColor |
    platform::kDmDuplex | platform::kDmYResolution | platform::kDmTTOption | platform::kDmCollate |
    platform::kDmFormName;
static_assert(kDriverFields == 0x0001FF1F);

// Where a DEVMODE's own size, driver-extra size and dmFields lie in its
// bytes, and where its header ends: a DEVMODE shorter than that names no
// fields.
inline constexpr std::size_t kSizeAt = offsetof(platform::DevModeA, dmSize);
inline constexpr std::size_t kExtraAt = offsetof(platform::DevModeA, dmDriverExtra);
inline constexpr std::size_t kFieldsAt = offsetof(platform::DevModeA, dmFields);
inline constexpr std::size_t kFieldsEnd = kFieldsAt + sizeof(platform::DevModeA::dmFields);

// Public fields of src that its dmFields names (and the driver knows) onto
// base, and src's driver-extra area when it has the driver's size. Every read
// of src stays within src.size() and within its dmSize.
Bytes MergeOnto(const Bytes& base, const Bytes& src, std::uint16_t extraSize);

// What DocumentPropertiesA(DM_OUT_BUFFER) gives: the user's DEVMODE as stored
// when it has the driver's shape, merged onto the default otherwise, or the
// default when the user has none.
Bytes CurrentView(const PrinterRecord& printer);
// The stored bytes CurrentView gives as they are, or null when it merges:
// what DocumentPropertiesA copies out without making a copy of its own.
const Bytes* StoredView(const PrinterRecord& printer);

// What the driver's merge makes of a DEVMODE beyond copying it: the
// resolutions clamped to its top resolution, when it has one.
void ApplyDriverLimits(const DriverOptions& driver, Bytes& devMode);

// The driver's check of a DEVMODE handed in: dmSize 156, its own
// dmDriverExtra, and the record's marker where its layout puts it.
bool Acceptable(const PrinterRecord& printer, const Bytes& devMode);

}  // namespace ps::sim

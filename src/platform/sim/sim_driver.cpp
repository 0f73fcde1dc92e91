#include "platform/sim/sim_driver.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>

#include "platform/le_bytes.h"
#include "platform/sim/case_fold.h"
#include "platform/types.h"

namespace ps::sim {
namespace {

using platform::DevModeA;
using platform::kDevModePublicSize;

// Fields at a byte offset, little-endian. A read past the bytes held gives 0.
void Put16(Bytes& b, std::size_t at, std::uint16_t v) { StoreU16(b.data() + at, v); }
void Put32(Bytes& b, std::size_t at, std::uint32_t v) { StoreU32(b.data() + at, v); }
std::uint16_t Get16(const Bytes& b, std::size_t at) {
  return at + 2 <= b.size() ? LoadU16(b.data() + at) : 0;
}
std::uint32_t Get32(const Bytes& b, std::size_t at) {
  return at + 4 <= b.size() ? LoadU32(b.data() + at) : 0;
}
void PutText(Bytes& b, std::size_t at, std::size_t units, std::u16string_view text) {
  std::fill(b.begin() + static_cast<std::ptrdiff_t>(at),
            b.begin() + static_cast<std::ptrdiff_t>(at + units * 2), 0);
  for (std::size_t i = 0; i < text.size() && i + 1 < units; ++i) Put16(b, at + 2 * i, text[i]);
}

// The public fields the driver knows: dmFields bit, offset, width.
struct PublicField {
  std::uint32_t bit;
  std::size_t offset;
  std::size_t size;
};
#define PS_PUBLIC_FIELD(bit, member) \
  PublicField { bit, offsetof(DevModeA, member), sizeof(DevModeA::member) }
constexpr PublicField kPublicFields[] = {
    PS_PUBLIC_FIELD(platform::kDmOrientation, dmOrientation),
    PS_PUBLIC_FIELD(platform::kDmPaperSize, dmPaperSize),
    PS_PUBLIC_FIELD(platform::kDmPaperLength, dmPaperLength),
    PS_PUBLIC_FIELD(platform::kDmPaperWidth, dmPaperWidth),
    PS_PUBLIC_FIELD(platform::kDmScale, dmScale),
    PS_PUBLIC_FIELD(platform::kDmCopies, dmCopies),
    PS_PUBLIC_FIELD(platform::kDmDefaultSource, dmDefaultSource),
    PS_PUBLIC_FIELD(platform::kDmPrintQuality, dmPrintQuality),
    PS_PUBLIC_FIELD(platform::kDmColor, dmColor),
    PS_PUBLIC_FIELD(platform::kDmDuplex, dmDuplex),
    PS_PUBLIC_FIELD(platform::kDmYResolution, dmYResolution),
    PS_PUBLIC_FIELD(platform::kDmTTOption, dmTTOption),
    PS_PUBLIC_FIELD(platform::kDmCollate, dmCollate),
    PS_PUBLIC_FIELD(platform::kDmFormName, dmFormName),
};
#undef PS_PUBLIC_FIELD

constexpr std::uint32_t FieldBits() {
  std::uint32_t bits = 0;
  for (const PublicField& f : kPublicFields) bits |= f.bit;
  return bits;
}
static_assert(FieldBits() == kDriverFields, "the driver merges the fields it announces");

// The private record as the driver writes it first, from its marker. Bytes
// the library leaves alone carry a pattern, so that a write at a wrong
// offset shows. The offsets are the driver's own, written out here rather
// than taken from the library's layout table, so that a wrong offset in that
// table shows too.
Bytes DefaultRecord() {
  Bytes r(kPrivateRecordSize);
  for (std::size_t i = 0; i < r.size(); ++i) r[i] = static_cast<std::uint8_t>(0xC0 + i % 0x20);
  r[0] = r[1] = r[2] = 0x77;  // "www"
  r[3] = 0x01;
  Put32(r, 4, 0);    // image file format
  Put32(r, 8, 5);    // colour depth: true colour
  r[12] = 1;         // dither threshold is non-zero
  Put32(r, 16, 0);   // fill order
  Put32(r, 20, 0);   // compression: none
  Put32(r, 24, 75);  // TIFF JPEG quality
  Put32(r, 28, 0);   // page mode
  Put32(r, 32, 0);   // segmentation
  Put32(r, 36, 0);   // dither type
  Put32(r, 40, 2);   // dither colour threshold
  Put32(r, 44, 0);   // print max page
  Put32(r, 48, 0);   // save mode
  PutText(r, 52, 260, u"C:\\Users\\Public\\Documents");
  PutText(r, 572, 260, u"Untitled");
  r[1613] = 0;  // overwrite existing file
  r[1614] = 0;  // auto open
  r[1615] = 0;  // run notify program
  PutText(r, 1616, 260, u"");
  r[2140] = 0;  // redirect to a printer
  PutText(r, 2142, 128, u"");
  Put16(r, 2398, 0);
  Put16(r, 2400, 0);
  r[2402] = 0;  // transfer by FTP
  PutText(r, 2404, 56, u"");
  Put16(r, 2516, 21);  // FTP port
  PutText(r, 2518, 56, u"");
  PutText(r, 2630, 20, u"");
  PutText(r, 2670, 260, u"");
  Put32(r, 3192, 75);  // JPEG quality
  Put32(r, 3196, 0);   // JPEG progressive
  Put32(r, 3208, 0);   // text code mode
  Put32(r, 3212, 0);   // embed fonts
  Put32(r, 3216, 4);   // PDF version (1.4)
  Put32(r, 3220, 75);  // PDF image quality
  r[3224] = 0;         // PDF open password needed
  PutText(r, 3226, 20, u"");
  r[3266] = 0;  // force fax resolution
  r[3272] = 0;  // simulate the printer's paper
  return r;
}

}  // namespace

Bytes BuildDriverDefault(const std::string& deviceName, const DriverOptions& driver) {
  Bytes d(kDevModePublicSize + driver.extraSize, 0);
  std::memcpy(d.data(), deviceName.data(), std::min<std::size_t>(deviceName.size(), 31));
  Put16(d, offsetof(DevModeA, dmSpecVersion), 0x0401);
  Put16(d, offsetof(DevModeA, dmDriverVersion), 0x0001);
  Put16(d, kSizeAt, kDevModePublicSize);
  Put16(d, kExtraAt, driver.extraSize);
  Put32(d, kFieldsAt, kDriverFields);
  Put16(d, offsetof(DevModeA, dmOrientation), 1);  // portrait
  Put16(d, offsetof(DevModeA, dmPaperSize), 257);  // "test page 1s"
  Put16(d, offsetof(DevModeA, dmPaperLength), 5940);
  Put16(d, offsetof(DevModeA, dmPaperWidth), 3200);
  Put16(d, offsetof(DevModeA, dmScale), 100);
  Put16(d, offsetof(DevModeA, dmCopies), 1);
  Put16(d, offsetof(DevModeA, dmDefaultSource), 7);  // DMBIN_AUTO
  Put16(d, offsetof(DevModeA, dmPrintQuality), 300);
  Put16(d, offsetof(DevModeA, dmColor), 2);   // DMCOLOR_COLOR
  Put16(d, offsetof(DevModeA, dmDuplex), 1);  // DMDUP_SIMPLEX
  Put16(d, offsetof(DevModeA, dmYResolution), 300);
  Put16(d, offsetof(DevModeA, dmTTOption), 1);  // DMTT_BITMAP
  Put16(d, offsetof(DevModeA, dmCollate), 0);   // off
  const char form[] = "test page 1s";
  std::memcpy(d.data() + offsetof(DevModeA, dmFormName), form, sizeof form - 1);
  Put32(d, offsetof(DevModeA, dmNup), 1);  // DMNUP_SYSTEM

  // The driver-extra area: a pattern free of 0x77, the two driver bytes at
  // area offsets 58 (colour mode of true colour) and 60 (dither type), and
  // the private record at its offset, cut short where the area ends.
  const std::size_t area = kDevModePublicSize;
  for (std::size_t i = 0; i < driver.extraSize; ++i) {
    d[area + i] = static_cast<std::uint8_t>(0xA0 + i % 0x50);
  }
  if (driver.extraSize > 58) d[area + 58] = 3;
  if (driver.extraSize > 60) d[area + 60] = 0;
  if (driver.privateRecord && driver.recordOffset < driver.extraSize) {
    const Bytes record = DefaultRecord();
    const std::size_t n = std::min(record.size(), driver.extraSize - driver.recordOffset);
    std::memcpy(d.data() + area + driver.recordOffset, record.data(), n);
  }
  return d;
}

Bytes MergeOnto(const Bytes& base, const Bytes& src, std::uint16_t extraSize) {
  Bytes out = base;
  const std::size_t srcSize = Get16(src, kSizeAt);
  const std::size_t srcExtra = Get16(src, kExtraAt);
  const std::uint32_t srcFields = srcSize >= kFieldsEnd ? Get32(src, kFieldsAt) : 0;
  const std::size_t publicEnd = std::min(srcSize, src.size());
  std::uint32_t merged = 0;
  for (const auto& f : kPublicFields) {
    if (!(srcFields & f.bit & kDriverFields) || f.offset + f.size > publicEnd) continue;
    std::memcpy(out.data() + f.offset, src.data() + f.offset, f.size);
    merged |= f.bit;
  }
  Put32(out, kFieldsAt, Get32(out, kFieldsAt) | merged);
  if (srcExtra == extraSize && srcSize + srcExtra <= src.size() &&
      out.size() >= kDevModePublicSize + extraSize) {
    std::memcpy(out.data() + kDevModePublicSize, src.data() + srcSize, extraSize);
  }
  return out;
}

const Bytes* StoredView(const PrinterRecord& printer) {
  if (!printer.userDevMode) return &printer.driverDefault;
  const Bytes& user = *printer.userDevMode;
  const std::uint16_t extra = printer.driver.extraSize;
  if (user.size() == kDevModePublicSize + extra && Get16(user, kSizeAt) == kDevModePublicSize &&
      Get16(user, kExtraAt) == extra) {
    return &user;
  }
  return nullptr;
}

Bytes CurrentView(const PrinterRecord& printer) {
  if (const Bytes* stored = StoredView(printer)) return *stored;
  return MergeOnto(printer.driverDefault, *printer.userDevMode, printer.driver.extraSize);
}

void ApplyDriverLimits(const DriverOptions& driver, Bytes& devMode) {
  if (driver.maxResolution <= 0) return;
  for (std::size_t at : {std::size_t{58}, std::size_t{64}}) {  // dmPrintQuality, dmYResolution
    const auto value = static_cast<std::int16_t>(Get16(devMode, at));
    if (value > driver.maxResolution)
      Put16(devMode, at, static_cast<std::uint16_t>(driver.maxResolution));
  }
}

bool Acceptable(const PrinterRecord& printer, const Bytes& devMode) {
  const DriverOptions& d = printer.driver;
  if (Get16(devMode, kSizeAt) != kDevModePublicSize || Get16(devMode, kExtraAt) != d.extraSize)
    return false;
  if (devMode.size() < kDevModePublicSize + d.extraSize) return false;
  if (d.privateRecord && d.recordOffset + 3 <= d.extraSize) {
    const std::size_t at = kDevModePublicSize + d.recordOffset;
    if (devMode[at] != 0x77 || devMode[at + 1] != 0x77 || devMode[at + 2] != 0x77) return false;
  }
  return true;
}

}  // namespace ps::sim

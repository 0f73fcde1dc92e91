#include "platform/sim/sim_driver.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/sim/case_fold.h"
#include "platform/types.h"

namespace ps::sim {
namespace {

using platform::kDevModePublicSize;

void Put16(Bytes& b, std::size_t at, std::uint32_t v) {
  b[at] = static_cast<std::uint8_t>(v);
  b[at + 1] = static_cast<std::uint8_t>(v >> 8);
}
void Put32(Bytes& b, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}
std::uint32_t Get16(const Bytes& b, std::size_t at) {
  return at + 2 <= b.size() ? static_cast<std::uint32_t>(b[at] | (b[at + 1] << 8)) : 0;
}
std::uint32_t Get32(const Bytes& b, std::size_t at) {
  if (at + 4 > b.size()) return 0;
  return static_cast<std::uint32_t>(b[at]) | (static_cast<std::uint32_t>(b[at + 1]) << 8) |
         (static_cast<std::uint32_t>(b[at + 2]) << 16) |
         (static_cast<std::uint32_t>(b[at + 3]) << 24);
}
void PutText(Bytes& b, std::size_t at, std::size_t units, std::u16string_view text) {
  std::fill(b.begin() + static_cast<std::ptrdiff_t>(at),
            b.begin() + static_cast<std::ptrdiff_t>(at + units * 2), 0);
  for (std::size_t i = 0; i < text.size() && i + 1 < units; ++i) Put16(b, at + 2 * i, text[i]);
}

// Public fields: dmFields bit, offset, width.
struct PublicField {
  std::uint32_t bit;
  std::size_t offset;
  std::size_t size;
};
constexpr PublicField kPublicFields[] = {
    {0x00000001, 44, 2},   // dmOrientation
    {0x00000002, 46, 2},   // dmPaperSize
    {0x00000004, 48, 2},   // dmPaperLength
    {0x00000008, 50, 2},   // dmPaperWidth
    {0x00000010, 52, 2},   // dmScale
    {0x00000100, 54, 2},   // dmCopies
    {0x00000200, 56, 2},   // dmDefaultSource
    {0x00000400, 58, 2},   // dmPrintQuality
    {0x00000800, 60, 2},   // dmColor
    {0x00001000, 62, 2},   // dmDuplex
    {0x00002000, 64, 2},   // dmYResolution
    {0x00004000, 66, 2},   // dmTTOption
    {0x00008000, 68, 2},   // dmCollate
    {0x00010000, 70, 32},  // dmFormName
};

// The private record as the driver writes it first: 3273 bytes from the
// marker. Bytes the library leaves alone carry a pattern, so that a write
// at a wrong offset shows.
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
  Put16(d, 32, 0x0401);  // dmSpecVersion
  Put16(d, 34, 0x0001);  // dmDriverVersion
  Put16(d, 36, kDevModePublicSize);
  Put16(d, 38, driver.extraSize);
  Put32(d, 40, kDriverFields);
  Put16(d, 44, 1);    // portrait
  Put16(d, 46, 257);  // "test page 1s"
  Put16(d, 48, 5940);
  Put16(d, 50, 3200);
  Put16(d, 52, 100);  // scale
  Put16(d, 54, 1);    // copies
  Put16(d, 56, 7);    // DMBIN_AUTO
  Put16(d, 58, 300);  // print quality
  Put16(d, 60, 2);    // DMCOLOR_COLOR
  Put16(d, 62, 1);    // DMDUP_SIMPLEX
  Put16(d, 64, 300);  // y resolution
  Put16(d, 66, 1);    // DMTT_BITMAP
  Put16(d, 68, 0);    // collate off
  const char form[] = "test page 1s";
  std::memcpy(d.data() + 70, form, sizeof form - 1);
  Put32(d, 120, 1);  // dmNup: DMNUP_SYSTEM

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
  const std::size_t srcSize = Get16(src, 36);
  const std::size_t srcExtra = Get16(src, 38);
  const std::uint32_t srcFields = srcSize >= 44 ? Get32(src, 40) : 0;
  const std::size_t publicEnd = std::min(srcSize, src.size());
  std::uint32_t merged = 0;
  for (const auto& f : kPublicFields) {
    if (!(srcFields & f.bit & kDriverFields) || f.offset + f.size > publicEnd) continue;
    std::memcpy(out.data() + f.offset, src.data() + f.offset, f.size);
    merged |= f.bit;
  }
  Put32(out, 40, Get32(out, 40) | merged);
  if (srcExtra == extraSize && srcSize + srcExtra <= src.size() &&
      out.size() >= kDevModePublicSize + extraSize) {
    std::memcpy(out.data() + kDevModePublicSize, src.data() + srcSize, extraSize);
  }
  return out;
}

Bytes CurrentView(const PrinterRecord& printer) {
  if (!printer.userDevMode) return printer.driverDefault;
  const Bytes& user = *printer.userDevMode;
  const std::uint16_t extra = printer.driver.extraSize;
  if (user.size() == kDevModePublicSize + extra && Get16(user, 36) == kDevModePublicSize &&
      Get16(user, 38) == extra) {
    return user;
  }
  return MergeOnto(printer.driverDefault, user, extra);
}

bool Acceptable(const PrinterRecord& printer, const Bytes& devMode) {
  const DriverOptions& d = printer.driver;
  if (Get16(devMode, 36) != kDevModePublicSize || Get16(devMode, 38) != d.extraSize) return false;
  if (devMode.size() < kDevModePublicSize + d.extraSize) return false;
  if (d.privateRecord && d.recordOffset + 3 <= d.extraSize) {
    const std::size_t at = kDevModePublicSize + d.recordOffset;
    if (devMode[at] != 0x77 || devMode[at + 1] != 0x77 || devMode[at + 2] != 0x77) return false;
  }
  return true;
}

}  // namespace ps::sim

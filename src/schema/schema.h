// The library's list of settings: every setting a host can read or change by
// name, with what the public schema says of it (name, description, type,
// range, clamp, text capacity, store, secret) and which of the library's
// setting functions serve it. The C interface publishes the `info` part.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "devmode/private_block.h"
#include "printer_settings_c.h"

namespace ps::schema {

// Which setting functions serve an entry.
enum class Access : std::uint8_t {
  // Public DEVMODE fields.
  Orientation,
  Resolution,
  PrintQuality,
  YResolution,
  PageSize,
  PageWidth,
  PageHeight,
  // Private-record fields with rules of their own.
  ColorDepth,
  Compression,
  Dither,
  DitherThreshold,
  // A row of the record-only settings table (`field`).
  Record,
  // A page band's content, font name, or one of its numbers (`slot`).
  BandContent,
  BandFont,
  BandNumber,
  ForceExcelPage,
};

struct Entry {
  ps_setting_info info;
  Access access;
  BlockField field = BlockField::Count;  // Record
  std::uint8_t band = 0;                 // Band*: 0 header, 1 footer
  std::uint8_t slot = 0;                 // BandNumber: font size, left margin, edge margin
};

std::span<const Entry> Entries();
// The entry of that name, or null.
const Entry* Find(std::string_view name);

}  // namespace ps::schema

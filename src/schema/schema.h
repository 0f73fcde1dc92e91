// The library's list of settings: every setting a host can read or change by
// name, with what the public schema says of it (name, description, type,
// range, clamp, text capacity, store, secret) and which of the library's
// setting functions serve it. The C interface publishes the `info` part.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "devmode/private_block.h"
#include "printer_settings.h"
#include "printer_settings_c.h"

namespace ps::schema {

// Which setting functions serve an entry.
enum class Access : std::uint8_t {
// The DEVMODE-kept settings with functions of their own.
#define PS_DEVMODE_SETTING(access, ...) access,
#include "devmode/devmode_settings.inc"
  // A row of the record-only settings table (`field`).
  Record,
  // A page band's content, font name, or one of its numbers (`slot`).
  BandContent,
  BandFont,
  BandNumber,
  ForceExcelPage,
};

// The id of the settings no PRINTER_SETTING names (read-only and
// registry-kept ones).
inline constexpr PRINTER_SETTING kNoSetting = PRINTER_SETTING_COUNT;

struct Entry {
  ps_setting_info info;
  Access access;
  PRINTER_SETTING setting = kNoSetting;
  BlockField field = BlockField::Count;  // Record
  std::uint8_t band = 0;                 // Band*: 0 header, 1 footer
  std::uint8_t slot = 0;                 // BandNumber: font size, left margin, edge margin
};

std::span<const Entry> Entries();
// The entry of that name, or null.
const Entry* Find(std::string_view name);
// The entry of that PRINTER_SETTING id, or null.
const Entry* Find(PRINTER_SETTING setting);

}  // namespace ps::schema

// What each DEVMODE-kept setting reads, over a DevModeTarget: one function
// per setting, named as its row of devmode_settings.inc, with the fallback
// its getter documents when the target lacks the DEVMODE or the record. The
// members, the snapshots' and edits' getters, the edit's commit report and
// the settings by name all read through these.
#pragma once

#include "devmode/devmode_target.h"
#include "devmode/private_block.h"
#include "settings/record_settings.h"

namespace ps::reads {

// Whether the target holds what a setting of that store reads; a setting
// read from a target that lacks it answers its fallback.
inline bool HoldsDevMode(const DevModeTarget& t) { return t.devMode != nullptr; }
inline bool HoldsRecord(const DevModeTarget& t) { return t.block != nullptr; }

// The public DEVMODE fields.
int Orientation(const DevModeTarget& t);
int Resolution(const DevModeTarget& t);
int PrintQuality(const DevModeTarget& t);
int YResolution(const DevModeTarget& t);
int PageSize(const DevModeTarget& t);
int PageWidth(const DevModeTarget& t);
int PageHeight(const DevModeTarget& t);
// The record's settings with rules of their own.
int ColorDepth(const DevModeTarget& t);
int Compression(const DevModeTarget& t);
int Dither(const DevModeTarget& t);
int DitherThreshold(const DevModeTarget& t);
// A setting of the record that is one field and not text.
inline int Record(const DevModeTarget& t, BlockField f) { return ReadSetting(t.block, f); }

}  // namespace ps::reads

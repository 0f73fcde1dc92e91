// The calls the edit and snapshot benchmarks time, from the record's list:
// every private-record setter as a member of CPrinterSettings and as a
// setter of an edit, and every DEVMODE getter as a member and as a getter of
// a snapshot or an edit. The benchmarks over the stand-in and the ratio
// program run under Wine both take them from here.
#pragma once

#include <cstdint>
#include <type_traits>

#include "printer_settings.h"

namespace ps::bench {

// What a setter stores: one value of its type that every setter takes.
template <typename Type>
Type Stored() {
  if constexpr (std::is_same_v<Type, const char*>) {
    return "C:\\out";
  } else {
    return static_cast<Type>(1);
  }
}

// Where a getter's result goes, so that no call is left out.
inline volatile std::intptr_t resultSink = 0;
template <typename T>
void Sink(T value) {
  if constexpr (std::is_pointer_v<T>)
    resultSink = reinterpret_cast<std::intptr_t>(value);
  else
    resultSink = static_cast<std::intptr_t>(value);
}

struct RecordSetter {
  void (*member)(CPrinterSettings&);
  void (*edit)(CPrinterSettingsEdit&);
};

#define PS_RECORD_FIELD(Id, offset, FieldShape, bytes)
#define PS_RECORD_SETTING(Id, Member, Type, ...)                           \
  RecordSetter{[](CPrinterSettings& s) { s.Set##Member(Stored<Type>()); }, \
               [](CPrinterSettingsEdit& e) { e.Set##Member(Stored<Type>()); }},
inline const RecordSetter kRecordSetters[] = {
#include "devmode/private_record_fields.inc"
};

struct Getter {
  void (*member)(CPrinterSettings&);
  void (*view)(const CPrinterSettingsView&);
};

#define PS_GET(Name)                                          \
  Getter {                                                    \
    [](CPrinterSettings& s) { Sink(s.Name()); },              \
        [](const CPrinterSettingsView& v) { Sink(v.Name()); } \
  }

inline const Getter kGetters[] = {
    PS_GET(GetPageOrientation), PS_GET(GetResolution),
    PS_GET(QueryPrintQuality),  PS_GET(QueryPrintYResolution),
    PS_GET(GetColorDepth),      PS_GET(GetCompressionMethod),
    PS_GET(GetPrinterDither),   PS_GET(GetDitherColorThreshold),
#define PS_RECORD_FIELD(Id, offset, FieldShape, bytes)
#define PS_RECORD_SETTING(Id, Member, Type, ...) PS_GET(Get##Member),
#include "devmode/private_record_fields.inc"
    PS_GET(GetPageSize),        PS_GET(GetPageWidth),
    PS_GET(GetPageHeight),
};
#undef PS_GET

}  // namespace ps::bench

// The calls the edit and snapshot benchmarks time, from the record's list:
// every private-record setter as a member of CPrinterSettings and as a
// setter of an edit, and every DEVMODE getter as a member and as a getter of
// a snapshot or an edit. The benchmarks over the stand-in and the ratio
// program run under Wine both take them from here.
#pragma once

#include <cstddef>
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

// Every private-record setter of a CPrinterSettings or of an edit, called by
// name with one value each, as a host program calls them. Both sides of a
// comparison expand the same list.
template <typename Target>
void CallRecordSetters(Target& target) {
#define PS_RECORD_FIELD(Id, offset, FieldShape, bytes)
#define PS_RECORD_SETTING(Id, Member, Type, ...) \
  static_cast<void>(target.Set##Member(Stored<Type>()));
#include "devmode/private_record_fields.inc"
}

// How many setters CallRecordSetters calls.
inline constexpr std::size_t kRecordSetterCount = 0
#define PS_RECORD_FIELD(Id, offset, FieldShape, bytes)
#define PS_RECORD_SETTING(Id, Member, Type, ...) +1
#include "devmode/private_record_fields.inc"
    ;

// The getters of the DEVMODE's public fields; the private record's follow
// from its list.
// clang-format off
#define PS_BENCH_FIELD_GETTERS(GET) \
  GET(GetPageOrientation) \
  GET(GetResolution) \
  GET(QueryPrintQuality) \
  GET(QueryPrintYResolution) \
  GET(GetColorDepth) \
  GET(GetCompressionMethod) \
  GET(GetPrinterDither) \
  GET(GetDitherColorThreshold) \
  GET(GetPageSize) \
  GET(GetPageWidth) \
  GET(GetPageHeight)
// clang-format on

// Every DEVMODE getter of a CPrinterSettings or of a snapshot, called by name
// as a host program calls them, each result to the sink. Both sides of a
// comparison expand the same list, so neither pays a dispatch of its own.
template <typename Source>
void CallGetters(Source& source) {
#define PS_GET(Name) Sink(source.Name());
  PS_BENCH_FIELD_GETTERS(PS_GET)
#define PS_RECORD_FIELD(Id, offset, FieldShape, bytes)
#define PS_RECORD_SETTING(Id, Member, Type, ...) PS_GET(Get##Member)
#include "devmode/private_record_fields.inc"
#undef PS_GET
}

// How many getters CallGetters calls.
#define PS_COUNT(Name) +1
inline constexpr std::size_t kGetterCount = 0 PS_BENCH_FIELD_GETTERS(PS_COUNT)
#define PS_RECORD_FIELD(Id, offset, FieldShape, bytes)
#define PS_RECORD_SETTING(Id, Member, Type, ...) PS_COUNT(Get##Member)
#include "devmode/private_record_fields.inc"
    ;
#undef PS_COUNT

}  // namespace ps::bench

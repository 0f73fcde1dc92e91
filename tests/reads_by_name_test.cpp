// Every DEVMODE-kept setting read by name through the C interface answers
// what the class's getter answers: on the printer, on a snapshot of it and on
// a snapshot of its bytes, over DEVMODEs of distinct bytes with the record
// anywhere (where its fields lie over the driver's fixed bytes, and past them).
#include <cstddef>
#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <type_traits>
#include <vector>

#include "printer_settings_c.h"
#include "settings_fixture.h"

namespace ps::test {
namespace {

// A setting's reading, the same for every getter: a number, or a text.
struct Reading {
  int number = 0;
  std::string text;
  bool operator==(const Reading&) const = default;
};

std::string Show(const Reading& r) { return std::to_string(r.number) + " \"" + r.text + "\""; }

template <typename T>
Reading ReadingOf(T value) {
  if constexpr (std::is_same_v<T, const char*>)
    return {0, value != nullptr ? value : "(null)"};
  else
    return {static_cast<int>(value), {}};
}

// One setting by its schema name, through the member and the view getter.
struct GetterRow {
  const char* name;
  std::function<Reading(CPrinterSettings&)> member;
  std::function<Reading(const CPrinterSettingsView&)> view;
};

#define PS_GETTER(name, Getter)                                             \
  GetterRow {                                                               \
    name, [](CPrinterSettings& s) { return ReadingOf(s.Getter()); },        \
        [](const CPrinterSettingsView& v) { return ReadingOf(v.Getter()); } \
  }

const std::vector<GetterRow>& Getters() {
  static const std::vector<GetterRow> rows = {
      PS_GETTER("orientation", GetPageOrientation),
      PS_GETTER("resolution", GetResolution),
      PS_GETTER("print-quality", QueryPrintQuality),
      PS_GETTER("y-resolution", QueryPrintYResolution),
      PS_GETTER("page-size", GetPageSize),
      PS_GETTER("page-width", GetPageWidth),
      PS_GETTER("page-height", GetPageHeight),
      PS_GETTER("color-depth", GetColorDepth),
      PS_GETTER("compression", GetCompressionMethod),
      PS_GETTER("dither", GetPrinterDither),
      PS_GETTER("dither-color-threshold", GetDitherColorThreshold),
#define PS_RECORD_FIELD(...)
#define PS_RECORD_SETTING(Id, Member, Type, Setting, offset, fieldShape, bytes, settingShape, low, \
                          high, fallback, name, ...)                                               \
  PS_GETTER(name, Get##Member),
#include "devmode/private_record_fields.inc"
  };
  return rows;
}
#undef PS_GETTER

// The by-name reading of one setting: a text for a text setting, the
// number otherwise (an enumeration's, a flag's and a paper's included).
using IntRead = std::function<int(const char*, int*)>;
using TextRead = std::function<int(const char*, char*, std::size_t, std::size_t*)>;

Reading ByName(const ps_setting_info& info, const IntRead& readInt, const TextRead& readText) {
  Reading r;
  if (info.type == PS_TYPE_TEXT) {
    char buffer[1024];
    std::memset(buffer, 'S', sizeof buffer);
    std::size_t needed = 0;
    const int status = readText(info.name, buffer, sizeof buffer, &needed);
    r.text = status == PS_OK ? buffer : "status " + std::to_string(status);
  } else {
    r.number = 0x5E5E5E5E;
    if (const int status = readInt(info.name, &r.number); status != PS_OK)
      r.text = "status " + std::to_string(status);
  }
  return r;
}

class ReadsByNameTest : public MachineTest {
 protected:
  // A printer whose stored DEVMODE has distinct bytes in its public
  // settings' fields and its whole driver-extra area, the record's marker at
  // recordOffset and each text of the record a terminated text of its own.
  std::string DistinctPrinter(const std::string& name, std::size_t recordOffset) {
    const std::string printer = machine().AddVirtualPrinterWithRecordAt(name, recordOffset);
    Bytes dm = machine().CurrentDevMode(printer);
    const std::size_t extraAt = platform::kDevModePublicSize;
    EXPECT_GE(dm.size(), extraAt + recordOffset + PrivateSettingsBlock::kSize);
    for (const std::size_t at : {kOrientationAt, kPaperSizeAt, kPaperLengthAt, kPaperWidthAt,
                                 kPrintQualityAt, kYResolutionAt}) {
      dm[at] = PatternByte(at);
      dm[at + 1] = PatternByte(at + 1);
    }
    for (std::size_t i = extraAt; i < dm.size(); ++i) dm[i] = PatternByte(i);
    const std::size_t record = extraAt + recordOffset;
    for (std::size_t i = 0; i < 3; ++i) dm[record + i] = PrivateSettingsBlock::kMarkerByte;
    std::size_t n = 0;
    for (const FieldLayout& f : kBlockLayout) {
      if (f.shape != FieldShape::Text) continue;
      const std::string text = "text " + std::to_string(++n);
      for (std::size_t i = 0; i <= text.size(); ++i)
        StoreU16(&dm[record + f.offset + 2 * i], i < text.size() ? text[i] : 0);
    }
    machine().SetUserDevMode(printer, dm);
    return printer;
  }

  static constexpr std::size_t kPaperSizeAt = offsetof(platform::DevModeA, dmPaperSize);
  static constexpr std::size_t kPaperLengthAt = offsetof(platform::DevModeA, dmPaperLength);
  static constexpr std::size_t kPaperWidthAt = offsetof(platform::DevModeA, dmPaperWidth);
};

// The getter table names every DEVMODE-kept setting of the schema, each once.
TEST_F(ReadsByNameTest, TheGetterTableNamesEveryDevModeKeptSetting) {
  std::set<std::string> kept;
  for (unsigned i = 0; i < ps_schema_count(); ++i)
    if (ps_schema_entry(i)->store != PS_STORE_REGISTRY) kept.insert(ps_schema_entry(i)->name);
  std::set<std::string> rows;
  for (const GetterRow& row : Getters()) EXPECT_TRUE(rows.insert(row.name).second) << row.name;
  EXPECT_EQ(rows, kept);
}

TEST_F(ReadsByNameTest, EveryReadByNameAnswersAsTheGetterWhereverTheRecordLies) {
  const std::size_t usual =
      machine().RecordOffsetInExtra(machine().AddVirtualPrinter("Usual Record Place"));
  for (const std::size_t offset :
       {std::size_t{0}, std::size_t{58}, std::size_t{60}, std::size_t{61}, usual}) {
    SCOPED_TRACE("record at " + std::to_string(offset));
    const std::string name = DistinctPrinter("Reads At " + std::to_string(offset), offset);
    const auto bytes = machine().UserDevMode(name);
    ASSERT_TRUE(bytes);

    ps_printer* printer = nullptr;
    ASSERT_EQ(ps_open(name.c_str(), &printer), PS_OK);
    ps_snapshot* taken = nullptr;
    ASSERT_EQ(ps_snapshot_take(printer, &taken), PS_OK);
    ps_snapshot* overBytes = nullptr;
    ASSERT_EQ(ps_snapshot_from_devmode(bytes->data(), bytes->size(), &overBytes), PS_OK);

    CPrinterSettings members(name.c_str());
    const CPrinterSettingsSnapshot snapshot(name.c_str());
    const CPrinterSettingsSnapshot fromBytes =
        CPrinterSettingsSnapshot::FromDevMode(bytes->data(), bytes->size());
    ASSERT_TRUE(snapshot.HasPrivateRecord());
    ASSERT_TRUE(fromBytes.HasPrivateRecord());

    for (const GetterRow& row : Getters()) {
      SCOPED_TRACE(row.name);
      const ps_setting_info* info = ps_schema_find(row.name);
      ASSERT_NE(info, nullptr);
      const Reading member = row.member(members);
      const Reading onPrinter = ByName(
          *info, [&](const char* s, int* v) { return ps_get_int(printer, s, v); },
          [&](const char* s, char* b, std::size_t n, std::size_t* needed) {
            return ps_get_text(printer, s, b, n, needed);
          });
      EXPECT_EQ(onPrinter, member) << Show(onPrinter) << " vs " << Show(member);

      const Reading view = row.view(snapshot);
      const Reading onSnapshot = ByName(
          *info, [&](const char* s, int* v) { return ps_snapshot_get_int(taken, s, v); },
          [&](const char* s, char* b, std::size_t n, std::size_t* needed) {
            return ps_snapshot_get_text(taken, s, b, n, needed);
          });
      EXPECT_EQ(onSnapshot, view) << Show(onSnapshot) << " vs " << Show(view);

      const Reading viewOfBytes = row.view(fromBytes);
      const Reading onBytes = ByName(
          *info, [&](const char* s, int* v) { return ps_snapshot_get_int(overBytes, s, v); },
          [&](const char* s, char* b, std::size_t n, std::size_t* needed) {
            return ps_snapshot_get_text(overBytes, s, b, n, needed);
          });
      EXPECT_EQ(onBytes, viewOfBytes) << Show(onBytes) << " vs " << Show(viewOfBytes);
    }
    ps_snapshot_free(overBytes);
    ps_snapshot_free(taken);
    ps_close(printer);
  }
}

}  // namespace
}  // namespace ps::test

// Fuzz target: the stored per-user DEVMODE, as the spooler hands it back,
// through every getter and setter of the class on the stand-in machine.
//
// Input: byte 0 chooses the shape (bit 0 set: dmSize and dmDriverExtra are
// made the driver's own, so that the driver takes the area as it is and the
// byte checks below apply), byte 1 where the driver keeps its record, bytes
// 2-5 the value the setters store, the rest the stored DEVMODE.
//
// Checked beyond "no crash" (and, under the sanitizers, beyond "nothing
// outside the held bytes is read"): a getter's text is terminated within its
// 260-byte buffer; a getter stores nothing; a setter changes no byte of the
// driver-extra area but its own, and past the bytes the spooler held the
// area is what the driver handed out before, never bytes of the library's
// making.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "devmode/private_block.h"
#include "platform/le_bytes.h"
#include "platform/sim/machine.h"
#include "platform/types.h"
#include "printer_settings.h"

namespace {

using ps::BlockField;
using ps::PrivateSettingsBlock;
using Bytes = std::vector<std::uint8_t>;

constexpr const char* kPrinter = "Fuzzed Printer";
constexpr std::size_t kPublic = ps::platform::kDevModePublicSize;
constexpr std::size_t kTextResult = 260;

[[noreturn]] void Fail(const std::string& what) {
  std::fprintf(stderr, "devmode_fuzz: %s\n", what.c_str());
  std::abort();
}

// What a member may change in the driver-extra area besides nothing.
struct Own {
  std::vector<BlockField> fields;  // record fields
  std::vector<std::size_t> fixed;  // area offsets of the driver's fixed bytes
};

struct Member {
  const char* name;
  enum Kind { Getter, TextGetter, Setter } kind;
  Own own;
  void (*set)(CPrinterSettings&, int);
  const char* (*text)(CPrinterSettings&);
  void (*get)(CPrinterSettings&);
};

#define PS_GET(Name)                                                                          \
  {                                                                                           \
#Name, Member::Getter, {}, nullptr, nullptr, [](CPrinterSettings & s) { (void)s.Name(); } \
  }
#define PS_SET(Name, Type, ...)                                                                 \
  {                                                                                             \
#Name, Member::Setter,                                                                      \
        Own{__VA_ARGS__ },                                                                      \
            [](CPrinterSettings & s, int v) { s.Name(static_cast<Type>(v)); }, nullptr, nullptr \
  }

// The texts a text setter stores, chosen by the value.
const char* const kTexts[] = {"", "C:\\out", "a longer text of forty-three characters...",
                              "\xE9t\xE9"};

// A record setting's getter: a text getter where it gives text.
template <auto Get>
Member RecordGetter(const char* name) {
  if constexpr (std::is_same_v<std::invoke_result_t<decltype(Get), CPrinterSettings&>,
                               const char*>) {
    return {name,   Member::TextGetter, {}, nullptr, [](CPrinterSettings& s) { return (s.*Get)(); },
            nullptr};
  } else {
    return {name,    Member::Getter, {},
            nullptr, nullptr,        [](CPrinterSettings& s) { (void)(s.*Get)(); }};
  }
}

// A record setting's setter, which may change its own field only.
template <typename Type, auto Set>
Member RecordSetter(const char* name, BlockField field) {
  if constexpr (std::is_same_v<Type, const char*>) {
    return {name,
            Member::Setter,
            Own{{field}, {}},
            [](CPrinterSettings& s, int v) { (s.*Set)(kTexts[static_cast<unsigned>(v) % 4]); },
            nullptr,
            nullptr};
  } else {
    return {name,
            Member::Setter,
            Own{{field}, {}},
            [](CPrinterSettings& s, int v) { (s.*Set)(static_cast<Type>(v)); },
            nullptr,
            nullptr};
  }
}

const std::vector<Member>& Members() {
  using F = BlockField;
  static const std::vector<Member> members = {
      PS_GET(GetPageOrientation),
      PS_SET(SetPageOrientation, ORIENTATION, {}, {}),
      PS_GET(GetResolution),
      PS_SET(SetResolution, RESOLUTION, {}, {}),
      PS_GET(QueryPrintQuality),
      PS_GET(QueryPrintYResolution),
      PS_GET(GetColorDepth),
      PS_SET(SetColorDepth, COLOR_DEPTH, {F::ColorDepth, F::Compression}, {58}),
      PS_GET(GetCompressionMethod),
      PS_SET(SetCompressionMethod, COMPRESSION, {F::Compression}, {}),
      PS_GET(GetPrinterDither),
      PS_SET(SetPrinterDither, DITHER_TYPE, {F::DitherType}, {60}),
      PS_GET(GetDitherColorThreshold),
      PS_SET(SetDitherColorThreshold, DITHER_COLOR_THRESHOLD,
             {F::DitherThreshold, F::DitherThresholdFlag}, {}),
// Every record setting's getter and setter, from the record's list.
#define PS_RECORD_FIELD(Id, offset, FieldShape, bytes)
#define PS_RECORD_SETTING(Id, Member, Type, ...)               \
  RecordGetter<&CPrinterSettings::Get##Member>("Get" #Member), \
      RecordSetter<Type, &CPrinterSettings::Set##Member>("Set" #Member, F::Id),
#include "devmode/private_record_fields.inc"
      PS_GET(GetPageSize),
      PS_GET(GetPageWidth),
      PS_GET(GetPageHeight),
      {"SetPageSize",
       Member::Setter,
       {},
       [](CPrinterSettings& s, int v) { s.SetPageSize(256 + (v & 3)); },
       nullptr,
       nullptr},
      {"SetPaperByName",
       Member::Setter,
       {},
       [](CPrinterSettings& s, int v) {
         s.SetPaperByName(v & 1 ? "test page 2s" : "TEST PAGE 3S");
       },
       nullptr,
       nullptr},
      PS_SET(SetPageWidth, int, {}, {}),
      PS_SET(SetPageHeight, int, {}, {}),
  };
  return members;
}

#undef PS_GET
#undef PS_SET

// The area the access works on: the bytes held, then the driver's current
// DEVMODE where the stored one was cut short.
Bytes ExpectedArea(const Bytes& stored, const Bytes& current, std::size_t extraSize) {
  Bytes area(extraSize);
  for (std::size_t i = 0; i < extraSize; ++i) {
    const std::size_t at = kPublic + i;
    area[i] = at < stored.size() ? stored[at] : (at < current.size() ? current[at] : 0);
  }
  return area;
}

bool Allowed(const Member& m, std::size_t offsetInArea, std::optional<std::size_t> record) {
  if (record) {
    for (BlockField f : m.own.fields) {
      const std::size_t begin = *record + ps::LayoutOf(f).offset;
      if (offsetInArea >= begin && offsetInArea < begin + ps::LayoutOf(f).bytes) return true;
    }
  }
  for (std::size_t fixed : m.own.fixed)
    if (offsetInArea == fixed) return true;
  return false;
}

void CheckSetter(const Member& m, const Bytes& stored, const Bytes& current,
                 const std::optional<Bytes>& after, std::size_t extraSize) {
  if (!after || *after == stored) return;  // nothing stored
  if (stored.size() < 40 || ps::LoadU16(&stored[36]) != kPublic ||
      ps::LoadU16(&stored[38]) != extraSize)
    return;  // the driver rebuilds the area of a DEVMODE of another shape
  if (after->size() < kPublic + extraSize) Fail(std::string(m.name) + ": stored area cut short");
  const Bytes expected = ExpectedArea(stored, current, extraSize);
  const auto record = PrivateSettingsBlock::Locate(expected.data(), expected.size());
  for (std::size_t i = 0; i < extraSize; ++i) {
    if ((*after)[kPublic + i] == expected[i] || Allowed(m, i, record)) continue;
    Fail(std::string(m.name) + " changed area byte " + std::to_string(i) + " of a " +
         std::to_string(stored.size()) + "-byte stored DEVMODE");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 6) return 0;
  const bool ownShape = (data[0] & 1) != 0;
  ps::sim::DriverOptions driver;
  driver.recordOffset = data[1] % 96;
  const int value = static_cast<int>(ps::LoadU32(data + 2));
  Bytes stored(data + 6, data + size);
  if (ownShape && stored.size() >= 40) {
    ps::StoreU16(&stored[36], static_cast<std::uint16_t>(kPublic));
    ps::StoreU16(&stored[38], driver.extraSize);
  }

  ps::sim::Machine machine;
  if (!machine.AddPrinter(kPrinter, driver)) Fail("no printer");
  machine.CreateKey(ps::sim::Hive::LocalMachine, ps::sim::View::View64,
                    std::string("Software\\") + kPrinter + "\\CustomPapers");
  ps::sim::ScopedInstall install(machine);
  CPrinterSettings settings(kPrinter);

  for (const Member& m : Members()) {
    machine.SetUserDevMode(kPrinter, stored);
    const Bytes current = machine.CurrentDevMode(kPrinter);
    switch (m.kind) {
      case Member::Getter:
        m.get(settings);
        break;
      case Member::TextGetter: {
        const char* text = m.text(settings);
        if (text == nullptr || std::memchr(text, 0, kTextResult) == nullptr)
          Fail(std::string(m.name) + ": text not terminated within its buffer");
        break;
      }
      case Member::Setter:
        m.set(settings, value);
        break;
    }
    const auto after = machine.UserDevMode(kPrinter);
    if (m.kind != Member::Setter) {
      if (after != std::optional<Bytes>(stored)) Fail(std::string(m.name) + " stored a DEVMODE");
    } else {
      CheckSetter(m, stored, current, after, driver.extraSize);
    }
    if (machine.OpenPrinterCount() != 0 || machine.OpenKeyCount() != 0)
      Fail(std::string(m.name) + " left a handle open");
  }
  return 0;
}

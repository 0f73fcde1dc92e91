// Every output-setting member is a transaction of its own: a setter commits
// and broadcasts once, a getter never does; an unreachable printer or a
// DEVMODE without the private record gives every getter its fallback.
#include <string>

#include "settings_fixture.h"

namespace ps::test {
namespace {

struct Setter {
  const char* name;
  // A std::function, because the setters built from the record tables capture their table row.
  std::function<void(CPrinterSettings&)> call;
  bool needsRecord;
};

std::vector<Setter> AllSetters() {
  std::vector<Setter> setters = {
      {"SetPageOrientation",
       [](CPrinterSettings& s) { s.SetPageOrientation(ORIENTATION_LANDSCAPE); }, false},
      {"SetResolution", [](CPrinterSettings& s) { s.SetResolution(RESOLUTION_300); }, false},
      {"SetColorDepth", [](CPrinterSettings& s) { s.SetColorDepth(COLOR_DEPTH_256_GRAYS); }, true},
      {"SetCompressionMethod", [](CPrinterSettings& s) { s.SetCompressionMethod(COMPRESSION_LZW); },
       true},
      {"SetPrinterDither", [](CPrinterSettings& s) { s.SetPrinterDither(DITHER_ORDERED); }, true},
      {"SetDitherColorThreshold",
       [](CPrinterSettings& s) { s.SetDitherColorThreshold(DITHER_COLOR_THRESHOLD_HIGH); }, true},
  };
  // The record's settings, each given a value.
  for (const NumericSetting& n : RecordNumericSettings())
    setters.push_back({n.name, [&n](CPrinterSettings& s) { n.set(s, 1); }, true});
  // The lambda holds a reference to the table row, so the table must outlive the returned setters.
  // The same goes for the numeric loop above.
  for (const TextSetting& t : RecordTextSettings())
    setters.push_back({t.name, [&t](CPrinterSettings& s) { t.set(s, "text"); }, true});
  return setters;
}

struct Getter {
  const char* name;
  // A plain pointer is enough here: the lambdas below capture nothing, and the record rows supply
  // their own getter.
  int (*call)(CPrinterSettings&);
  // What the getter must return when the printer cannot be reached. It is not uniformly zero:
  // orientation gives 1, resolution -1 and color depth 5.
  int fallback;
  bool needsRecord;
};

std::vector<Getter> AllNumericGetters() {
  // The braces in int{...} refuse a narrowing conversion, so a getter whose type no longer fits an
  // int stops the build instead of losing bits.
  std::vector<Getter> getters = {
      {"GetPageOrientation", [](CPrinterSettings& s) { return int{s.GetPageOrientation()}; }, 1,
       false},
      {"GetResolution", [](CPrinterSettings& s) { return int{s.GetResolution()}; }, -1, false},
      {"QueryPrintQuality", [](CPrinterSettings& s) { return int{s.QueryPrintQuality()}; }, 0,
       false},
      {"QueryPrintYResolution", [](CPrinterSettings& s) { return int{s.QueryPrintYResolution()}; },
       0, false},
      {"GetColorDepth", [](CPrinterSettings& s) { return int{s.GetColorDepth()}; }, 5, true},
      {"GetCompressionMethod", [](CPrinterSettings& s) { return int{s.GetCompressionMethod()}; }, 0,
       true},
      {"GetPrinterDither", [](CPrinterSettings& s) { return int{s.GetPrinterDither()}; }, 0, true},
      {"GetDitherColorThreshold",
       [](CPrinterSettings& s) { return int{s.GetDitherColorThreshold()}; }, 2, true},
  };
  for (const NumericSetting& n : RecordNumericSettings())
    getters.push_back({n.name, n.get, n.fallback, true});
  return getters;
}

class TransactionTest : public SettingsTest {};

TEST_F(TransactionTest, EachSetterCommitsAndBroadcastsOnce) {
  const auto setters = AllSetters();
  // Six setters are listed by hand and 33 come from the record tables. Without this check an empty
  // table would let the loop pass unnoticed; a new setting means updating the count.
  ASSERT_EQ(setters.size(), 6u + 33u);
  CPrinterSettings s(printer_.c_str());
  for (const Setter& setter : setters) {
    // The second call changes nothing and still commits.
    for (int round = 0; round < 2; ++round) {
      // Sampled again in each round, so a missing broadcast in one call cannot be hidden by an
      // extra one in the other.
      const int sent = Broadcasts();
      setter.call(s);
      EXPECT_EQ(Broadcasts(), sent + 1) << setter.name << ", call " << round + 1;
    }
  }
}

TEST_F(TransactionTest, GettersNeitherCommitNorBroadcast) {
  CPrinterSettings s(printer_.c_str());
  const Bytes before = Stored();
  for (const Getter& getter : AllNumericGetters()) getter.call(s);
  for (const TextSetting& text : RecordTextSettings()) text.get(s);
  // An absolute zero, so nothing earlier in this test may call a setter.
  EXPECT_EQ(Broadcasts(), 0);
  EXPECT_EQ(Stored(), before);
}

TEST_F(TransactionTest, WithNoPrinterEveryGetterReturnsItsFallback) {
  // Text getters keep what their previous call returned.
  CPrinterSettings reachable(printer_.c_str());
  // Holds the returned pointers themselves, not copies of the text, because the checks below
  // compare addresses as well as contents.
  std::vector<const char*> results;
  for (const TextSetting& text : RecordTextSettings()) {
    // Each setting stores its own name, so a getter that returned another setting's text would
    // show up.
    text.set(reachable, text.name);
    results.push_back(text.get(reachable));
    EXPECT_STREQ(results.back(), text.name);
  }

  const std::string tooLongName(256, 'N');  // no room for its terminator
  const char* names[] = {"No Such Printer", nullptr, tooLongName.c_str()};
  for (const char* name : names) {
    // A std::string must not be built from a null pointer, so that case gets its own label. The
    // cut to 20 characters keeps the 256-character name from flooding the message.
    const std::string which = name == nullptr ? "no name" : std::string(name).substr(0, 20);
    CPrinterSettings s(name);
    for (const Getter& getter : AllNumericGetters())
      EXPECT_EQ(getter.call(s), getter.fallback) << getter.name << ", " << which;
    for (std::size_t i = 0; i < RecordTextSettings().size(); ++i) {
      const TextSetting& text = RecordTextSettings()[i];
      // EXPECT_EQ on two char pointers compares addresses. The text came from another object,
      // reachable, so the result buffer has to be shared between objects; the next check shows
      // that its contents survived too.
      EXPECT_EQ(text.get(s), results[i]) << text.name << ", " << which;
      EXPECT_STREQ(results[i], text.name) << text.name << ", " << which;
    }
  }
}

TEST_F(TransactionTest, WithNoPrinterSettersDoNothing) {
  const Bytes before = Stored();
  // The cast gives both list elements the type const char*; with a bare nullptr the list's type
  // could not be deduced.
  for (const char* name : {"No Such Printer", static_cast<const char*>(nullptr)}) {
    CPrinterSettings s(name);
    for (const Setter& setter : AllSetters()) setter.call(s);
  }
  EXPECT_EQ(machine().DevModeChangeCount("No Such Printer"), 0);
  EXPECT_EQ(Broadcasts(), 0);
  // The fixture's own printer must stay untouched, which rules out a setter falling back to it
  // when the name is missing or unknown.
  EXPECT_EQ(Stored(), before);
}

}  // namespace
}  // namespace ps::test

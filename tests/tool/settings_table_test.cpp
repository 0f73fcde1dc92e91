// The tool's table made from the library's schema: every setting of the
// schema is in it once, and one the tool has no row for still shows, in a
// group of its store, and reads and sets by name as the tool's row would.
#include <gtest/gtest.h>

#include <ostream>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "printer_settings.h"
#include "printer_settings_c.h"
#include "printer_settings_sim.h"
#include "settings_table.h"

namespace pstool {

void PrintTo(const Value& v, std::ostream* os) { *os << v.number << " \"" << v.text << "\""; }

namespace {

class SettingsTableTest : public ::testing::Test {
 protected:
  SettingsTableTest() { machine_.AddPrinter(kPrinter); }

  static constexpr const char* kPrinter = "Table Printer";
  ps::sim::Machine machine_;
  ps::sim::ScopedInstall install_{machine_};
};

std::vector<Row> RowsWithout(const std::set<std::string_view>& dropped) {
  std::vector<Row> rows;
  for (const Row& row : Rows())
    if (!dropped.contains(row.name)) rows.push_back(row);
  return rows;
}

std::multiset<std::string> NamesOf(const SettingsTable& table) {
  std::multiset<std::string> names;
  for (const Setting& s : table.settings) names.insert(s.name);
  return names;
}

const Setting* Find(const SettingsTable& table, std::string_view name) {
  for (const Setting& s : table.settings)
    if (s.name == name) return &s;
  return nullptr;
}

const Group* GroupIn(const SettingsTable& table, std::string_view id) {
  for (const Group& g : table.groups)
    if (g.id == id) return &g;
  return nullptr;
}

TEST_F(SettingsTableTest, EverySettingOfTheSchemaIsInTheTableOnce) {
  std::multiset<std::string> schema;
  for (unsigned i = 0; i < ps_schema_count(); ++i) schema.insert(ps_schema_entry(i)->name);
  const SettingsTable all = MakeTable(Rows());
  EXPECT_EQ(NamesOf(all), schema);
  // With a row for every setting, no group of settings without one shows.
  EXPECT_EQ(all.groups.size(), Groups().size());
  for (const char* id : {"other-devmode", "other-record", "other-registry"})
    EXPECT_EQ(GroupIn(all, id), nullptr) << id;
  EXPECT_EQ(NamesOf(MakeTable(RowsWithout({"ftp-port", "orientation", "header-font"}))), schema);
}

TEST_F(SettingsTableTest, ASettingWithoutARowReadsAndSetsByName) {
  struct Case {
    const char* name;
    Value value;
    const char* group;
    bool inRecord;
  };
  const Case cases[] = {
      {"ftp-port", {2121, {}}, "other-record", true},
      {"jpeg-progressive", {1, {}}, "other-record", true},
      {"image-format", {4, {}}, "other-record", true},
      {"image-file-path", {0, "C:\\out\\pages"}, "other-record", true},
      {"orientation", {2, {}}, "other-devmode", false},
      {"page-size", {0, "test page 2s"}, "other-devmode", false},
      {"header-font-size", {12, {}}, "other-registry", false},
      {"footer-text", {0, "page end"}, "other-registry", false},
  };
  std::set<std::string_view> dropped = {"print-quality"};
  for (const Case& c : cases) dropped.insert(c.name);
  const SettingsTable table = MakeTable(RowsWithout(dropped));
  CPrinterSettings printer(kPrinter);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Setting* s = Find(table, c.name);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(std::string_view(s->group), c.group);
    const Group* group = GroupIn(table, c.group);
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->inRecord, c.inRecord);
    // Not held by a snapshot or an edit: stored by name, in a call of its own.
    EXPECT_TRUE(s->byName);
    EXPECT_EQ(s->view, nullptr);
    EXPECT_EQ(s->edit, nullptr);
    EXPECT_TRUE(s->writable);
    const StoredByName done = StoreByName(kPrinter, *s, c.value);
    EXPECT_EQ(done.status, PS_OK) << done.why;
    // What the tool's own row reads back, and what the row-less one reads.
    const Setting* row = FindSetting(c.name);
    ASSERT_NE(row, nullptr);
    const Value stored =
        row->band != nullptr ? row->band(ReadPageBands(printer)) : row->get(printer);
    const Value read = s->get(printer);
    if (c.value.text.empty() || s->kind == Kind::Text) {
      EXPECT_EQ(stored, c.value);
      EXPECT_EQ(read, c.value);
    } else {
      // A paper set by name reads back as its id.
      EXPECT_EQ(read, stored);
      EXPECT_EQ(stored.number, 258);
    }
  }
  const Setting* readOnly = Find(table, "print-quality");
  ASSERT_NE(readOnly, nullptr);
  EXPECT_FALSE(readOnly->writable);
  EXPECT_EQ(readOnly->get(printer), FindSetting("print-quality")->get(printer));
}

// A value the library refuses stores nothing and says why.
TEST_F(SettingsTableTest, AValueRefusedByNameSaysWhyAndStoresNothing) {
  const SettingsTable table = MakeTable(RowsWithout({"page-size", "ftp-host-name"}));
  CPrinterSettings printer(kPrinter);
  const int paper = printer.GetPageSize();
  const StoredByName paperRefused =
      StoreByName(kPrinter, *Find(table, "page-size"), Value{0, "no such paper"});
  EXPECT_EQ(paperRefused.status, PS_E_NO_SUCH_PAPER);
  EXPECT_NE(paperRefused.why.find("no such paper"), std::string::npos) << paperRefused.why;
  EXPECT_EQ(printer.GetPageSize(), paper);
  const std::string host = printer.GetFtpHostName();
  const StoredByName tooLong =
      StoreByName(kPrinter, *Find(table, "ftp-host-name"), Value{0, std::string(100, 'h')});
  EXPECT_EQ(tooLong.status, PS_E_OUT_OF_RANGE);
  EXPECT_FALSE(tooLong.why.empty());
  EXPECT_EQ(printer.GetFtpHostName(), host);
}

}  // namespace
}  // namespace pstool

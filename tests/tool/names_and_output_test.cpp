// Names the tool takes (printers, papers, page sizes as it shows them) and
// what it writes for people: control characters never break a line, and a
// file the tool makes, or a paper it leaves selected, is said.
#include "tool_fixture.h"

namespace pstool::test {
namespace {

class ToolNames : public ToolTest {};

// Each name is tried by both routes a paper can come in, `papers add` and the custom-papers of an
// imported profile, and both must refuse it with the usage status. The message must also be one
// line, so a name like "two\nlines" cannot be quoted raw: that would give two.
TEST_F(ToolNames, PaperNamesThatBreakListingsOrStandForAnotherPaperAreRefused) {
  struct Case {
    const char* name;
    const char* says;
  };
  const Case cases[] = {
      {"two\nlines", "control characters"},
      {"tab\there", "control characters"},
      {"\x1b[31mred", "control characters"},
      {"next\xc2\x85line", "control characters"},  // U+0085, a C1 control
      {"del\x7f", "control characters"},
      {"custom size", "custom-size paper's"},
      {"Custom SIZE", "custom-size paper's"},
      {"300 (Label)", "read as a paper id"},
      {"+7 (x)", "read as a paper id"},
  };
  // Taken before the first refused name and compared after the last, so a name that was refused in
  // words but stored anyway would show as a changed list.
  const std::string before = Ok({"papers", "list"});
  for (const Case& c : cases) {
    const Result r = Run({"papers", "add", c.name, "5", "5"});
    EXPECT_EQ(r.status, kUsage) << c.name << "\n" << r.err;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    EXPECT_EQ(Lines(r.err), 1) << r.err;
    // A profile's papers are held to the same names.
    const fs::path file = dir_ / "paper.json";
    // The inner braces make custom-papers an array of one object. dump() throws on text that is
    // not UTF-8, so a name added to the cases has to stay valid UTF-8; U+0085 is therefore written
    // as its two bytes.
    WriteFile(file,
              json{{"printer-settings-profile", 1},
                   {"settings", json::object()},
                   {"custom-papers",
                    {{{"name", c.name}, {"width-tenths-mm", 500}, {"height-tenths-mm", 500}}}}}
                  .dump());
    const Result imported = Run({"import", file.string()});
    EXPECT_EQ(imported.status, kUsage) << c.name << "\n" << imported.err;
    EXPECT_EQ(Lines(imported.err), 1) << imported.err;
  }
  EXPECT_EQ(Ok({"papers", "list"}), before);
  // Names near those are papers like any other.
  for (const char* name : {"custom size 2", "300 Label", "Label (300)"}) {
    Ok({"papers", "add", name, "5", "5"});
  }
}

TEST_F(ToolNames, PrinterNamesThatAreNotUtf8OrHoldControlCharactersAreRefused) {
  // The third and fourth names are not UTF-8: \xff never occurs in it, and \xe9 opens a three-byte
  // sequence that does not follow. The others are valid UTF-8 and are refused for their control
  // characters.
  for (const char* name : {"two\nlines", "\x1b]0;title\x07", "\xff", "caf\xe9", "tab\t"}) {
    const Result r = Run({"machine", "add-printer", name});
    EXPECT_EQ(r.status, kUsage) << name << "\n" << r.err;
    EXPECT_NE(r.err.find("not accepted"), std::string::npos) << r.err;
    EXPECT_EQ(Lines(r.err), 1) << r.err;
  }
  // The whole listing is compared, so none of the refused names may have been added in passing.
  EXPECT_EQ(Ok({"printers"}), "* Virtual Printer\n");
  Ok({"machine", "add-printer", "Caf\xc3\xa9 \xe2\x9c\x93"});
  EXPECT_EQ(json::parse(Ok({"printers", "--json"}))["printers"][1]["name"],
            "Caf\xc3\xa9 \xe2\x9c\x93");
}

// `set page-size=` takes what `get page-size` prints; the name must still be
// the id's, since ids are reused.
TEST_F(ToolNames, PageSizeTakesWhatGetPageSizePrints) {
  // On this test's fresh machine file the paper gets the id 300, which the refused values and the
  // last line below rely on.
  Ok({"papers", "add", "Label", "10", "15"});
  for (const char* paper : {"Label", "test page 3s", "256", "257"}) {
    Ok({"papers", "select", paper});
    const std::string shown = Ok({"get", "page-size"});
    // Drops the newline that ends the output, leaving the bare value to hand back to `set`.
    const std::string value = shown.substr(0, shown.size() - 1);
    // Moves to another paper first, so that the `set` below has to bring the earlier one back and
    // cannot pass by changing nothing.
    Ok({"papers", "select", "258"});
    EXPECT_EQ(Ok({"set", "page-size=" + value}), "page-size = " + shown) << value;
    EXPECT_EQ(Ok({"get", "page-size"}), shown);
  }
  struct Refused {
    const char* value;
    const char* says;
  };
  // In order: an id in use under another name, an id no paper has, and an id paired with a
  // different paper's name.
  const Refused refused[] = {
      {"300 (Other)", "paper 300 is 'Label', not 'Other'"},
      {"301 (Label)", "no paper has the id 301"},
      {"257 (test page 2s)", "not 'test page 2s'"},
  };
  for (const Refused& r : refused) {
    const Result result = Run({"set", std::string("page-size=") + r.value});
    EXPECT_EQ(result.status, kUsage) << r.value;
    EXPECT_NE(result.err.find(r.says), std::string::npos) << result.err;
  }
  // The name is matched without regard to case, and the answer shows the paper's own spelling.
  EXPECT_EQ(Ok({"set", "page-size=300 (label)"}), "page-size = 300 (Label)\n");
}

TEST_F(ToolNames, ControlCharactersAreEscapedWhereTheyWouldBreakALine) {
  const std::string raw = "a\x1b[31mred\nnext\tend";
  const std::string escaped = "a\\x1B[31mred\\nnext\\tend";
  // The path is printed before the name although the name is given first, so the output does not
  // follow the order of the arguments. The backslash in C:\out stays single: only the control
  // characters are escaped.
  EXPECT_EQ(Ok({"set", "image-file-name=" + raw, "image-file-path=C:\\out"}),
            "image-file-path = C:\\out\nimage-file-name = " + escaped + "\n");
  // One value read by a script is the value itself; JSON holds it exactly.
  EXPECT_EQ(Ok({"get", "image-file-name"}), raw + "\n");
  EXPECT_EQ(json::parse(Ok({"get", "image-file-name", "--json"}))["image-file-name"], raw);
  // With two names asked for, each value sits on a name=value line, where a raw newline would look
  // like the start of another setting.
  EXPECT_EQ(Ok({"get", "image-file-name", "jpeg-quality"}),
            "image-file-name=" + escaped + "\njpeg-quality=75\n");
  const std::string shown = Ok({"show"});
  EXPECT_NE(shown.find("image-file-name          " + escaped + "\n"), std::string::npos) << shown;
  EXPECT_EQ(shown.find('\x1b'), std::string::npos);
  // Messages quote what was given escaped, on one line.
  const Result r = Run({"set", "orientation=side\nways"});
  EXPECT_NE(r.err.find("'side\\nways'"), std::string::npos) << r.err;
  EXPECT_EQ(Lines(r.err), 1) << r.err;
}

TEST_F(ToolNames, DeletingTheSelectedPaperIsWarnedOf) {
  struct Case {
    const char* select;
    bool warned;
  };
  // "temp" checks that selecting ignores case; the last two leave a different paper selected, one
  // by name and one by id, so the delete must stay silent.
  const Case cases[] = {{"Temp", true}, {"temp", true}, {"Other", false}, {"257", false}};
  for (const Case& c : cases) {
    Ok({"papers", "add", "Temp", "9", "9"});
    // Other is not deleted between rounds, so from the second round on this adds a name that is
    // already there and must still succeed.
    Ok({"papers", "add", "Other", "8", "8"});
    Ok({"papers", "select", c.select});
    // Deleting ignores case as well, and the report gives the stored spelling 'Temp'. The warning
    // goes to standard error only, leaving status and standard output the same in all four cases.
    const Result r = Run({"papers", "delete", "TEMP"});
    EXPECT_EQ(r.status, kOk) << c.select << "\n" << r.err;
    EXPECT_EQ(r.out, "deleted 'Temp'\n");
    if (c.warned) {
      EXPECT_NE(r.err.find("paper 'Temp' ("), std::string::npos) << r.err;
      EXPECT_NE(r.err.find(") was the selected page size"), std::string::npos) << r.err;
      EXPECT_EQ(Lines(r.err), 1) << r.err;
    } else {
      EXPECT_EQ(r.err, "") << c.select;
    }
  }
}

TEST_F(ToolNames, AMachineFileThatIsCreatedIsNamedOnStandardError) {
  // No such file exists yet. The fixture's environment already names machine_, so this also shows
  // that --machine goes before the variable.
  const fs::path typo = dir_ / "machine.bd";
  const Result first = Run({"--machine", typo.string(), "get", "jpeg-quality"});
  EXPECT_EQ(first.status, kOk) << first.err;
  EXPECT_EQ(first.out, "75\n");
  EXPECT_EQ(first.err, "printer-settings: created the machine file " + typo.string() +
                           ", with one printer, 'Virtual Printer'\n");
  // Once only; and a file that cannot be made is no creation.
  EXPECT_EQ(Run({"--machine", typo.string(), "get", "jpeg-quality"}).err, "");
  // machine_ is a regular file, so nothing can be created beneath it.
  const Result none = Run({"--machine", (machine_ / "under-a-file.db").string(), "printers"});
  EXPECT_EQ(none.err.find("created"), std::string::npos) << none.err;
  // The default place too.
  env_["PRINTER_SETTINGS_MACHINE"] = std::nullopt;
  const Result home = Run({"printers"});
  EXPECT_NE(home.err.find("created the machine file " + dir_.string() + "/.local/state/"),
            std::string::npos)
      << home.err;
}

}  // namespace
}  // namespace pstool::test

// What import and export say about a profile: values stored otherwise than
// the profile has them, what a profile accepts, which part of it is wrong,
// and what export leaves out.
#include "tool_fixture.h"

namespace pstool::test {
namespace {

class ToolProfiles : public ToolTest {
 protected:
  // Writes a version 1 profile holding just these settings. Every call in a test writes the same
  // path, so import one profile before making the next.
  fs::path ProfileFile(const json& settings) {
    const fs::path file = dir_ / "profile.json";
    WriteFile(file, json{{"printer-settings-profile", 1}, {"settings", settings}}.dump());
    return file;
  }
};

TEST_F(ToolProfiles, ImportReportsClampsAsSetDoes) {
  // Two values lie outside their ranges, one above and one below, and are stored at the nearest
  // end: 250 becomes 100 and -5 becomes 0. The port is in range, so it gets no line of its own but
  // still counts among the 3 changed.
  const fs::path file =
      ProfileFile({{"jpeg-quality", 250}, {"pdf-image-quality", -5}, {"ftp-port", 2121}});
  const Result r = Run({"import", file.string()});
  EXPECT_EQ(r.status, kOk) << r.err;
  EXPECT_EQ(r.out,
            "jpeg-quality = 100 (clamped from 250 to 1..100)\n"
            "pdf-image-quality = 0 (clamped from -5 to 0..100)\n"
            "imported into 'Virtual Printer': 3 changed, 0 did not take\n");
  // Again: nothing changes, and the profile still does not hold what is stored.
  EXPECT_EQ(Ok({"import", file.string()}),
            "jpeg-quality = 100 (clamped from 250 to 1..100) (unchanged)\n"
            "pdf-image-quality = 0 (clamped from -5 to 0..100) (unchanged)\n"
            "imported into 'Virtual Printer': 0 changed, 0 did not take\n");
}

// A profile takes for a flag what the message lists: true/false, 1/0 and the
// words the command line takes.
TEST_F(ToolProfiles, AFlagTakesWhatItsMessageLists) {
  struct Case {
    json value;
    const char* stored;  // null: refused
  };
  // The type counts as well as the value: the whole number 1 is taken but 1.0 is not, while the
  // text "0" is. Words are matched without regard to case, as "OFF" shows. In the row of two
  // nullptrs the first is a JSON null and the second means refused.
  const Case cases[] = {
      {true, "true"},     {false, "false"},         {1, "true"},
      {0, "false"},       {"yes", "true"},          {"OFF", "false"},
      {"true", "true"},   {"0", "false"},           {2, nullptr},
      {-1, nullptr},      {nullptr, nullptr},       {1.0, nullptr},
      {"maybe", nullptr}, {json::array(), nullptr},
  };
  for (const Case& c : cases) {
    // Starts from the opposite of what the import should store, so an import that did nothing
    // would be caught: for {0, "false"} the flag is first set to true. The null check comes first
    // because a std::string cannot be made from a null pointer.
    Ok({"set", std::string("auto-open=") +
                   (c.stored && std::string(c.stored) == "true" ? "false" : "true")});
    const Result r = Run({"import", ProfileFile({{"auto-open", c.value}}).string()});
    if (c.stored != nullptr) {
      EXPECT_EQ(r.status, kOk) << c.value << "\n" << r.err;
      EXPECT_EQ(Ok({"get", "auto-open"}), std::string(c.stored) + "\n") << c.value;
    } else {
      EXPECT_EQ(r.status, kUsage) << c.value;
      EXPECT_NE(r.err.find("accepted: true or false (yes/no, on/off, 1/0)"), std::string::npos)
          << r.err;
      EXPECT_EQ(Lines(r.err), 1) << r.err;
    }
  }
}

TEST_F(ToolProfiles, AProfileThatCannotBeReadSaysWhichPartIsWrong) {
  struct Case {
    const char* name;
    json profile;
    const char* says;
  };
  // The two version 3 and version 2 rows show that the version is judged before the settings:
  // version 3 has none, yet the message is about the version. The text "1" is not the number 1,
  // and the message keeps its quotes so that the difference shows.
  const Case cases[] = {
      {"no key", {{"settings", json::object()}}, "not a printer-settings profile"},
      {"not an object", json::array({1, 2}), "not a printer-settings profile"},
      {"later",
       {{"printer-settings-profile", 2}, {"settings", json::object()}},
       "a profile of version 2, which this tool does not read (it reads version 1)"},
      {"later, no settings", {{"printer-settings-profile", 3}}, "version 3, which this tool"},
      {"text version",
       {{"printer-settings-profile", "1"}, {"settings", json::object()}},
       "a profile of version \"1\", which this tool does not read"},
      {"no settings", {{"printer-settings-profile", 1}}, "the profile has no \"settings\""},
      {"settings a list",
       {{"printer-settings-profile", 1}, {"settings", json::array()}},
       "\"settings\" is not an object"},
  };
  for (const Case& c : cases) {
    const fs::path file = dir_ / "bad.json";
    WriteFile(file, c.profile.dump());
    const Result r = Run({"import", file.string()});
    EXPECT_EQ(r.status, kUsage) << c.name;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << c.name << ": " << r.err;
    EXPECT_EQ(Lines(r.err), 1) << r.err;
  }
}

// A profile built to hurt: nested past any need, keys given twice, values
// and keys of megabytes. Each is refused in one short line that says what
// is wrong, before anything walks it, and the printer stays as it was.
TEST_F(ToolProfiles, AHostileProfileIsRefusedInOneShortLine) {
  // Leaves the profile's object open after "settings":, so a text built on it supplies the
  // settings value and the last closing brace. The profiles are written as text because a json
  // object could not hold the same key twice.
  const std::string head = R"({"printer-settings-profile": 1, "settings": )";
  const auto nested = [](int depth, const std::string& inside) {
    return std::string(depth, '[') + inside + std::string(depth, ']');
  };
  // 1 << 20 is 1,048,576 bytes. That is below the 4,194,304 an import reads, so these files are
  // refused for what they hold and not for their size.
  const std::string huge(1 << 20, 'x');
  struct Case {
    const char* name;
    std::string text;
    const char* says;
  };
  // The two objects around a setting's value count towards the depth: 2 + 15 arrays is 17 and is
  // refused as too deep, while 2 + 14 is 16, passes that check and fails only because an array is
  // not a whole number. The last row puts a raw \x01 inside a string, which JSON does not allow.
  const Case cases[] = {
      {"70,000 deep", nested(70000, ""), "nest deeper than 16"},
      {"a value 17 deep", head + R"({"jpeg-quality": )" + nested(15, "1") + "}}",
       "nest deeper than 16"},
      {"a value 16 deep", head + R"({"jpeg-quality": )" + nested(14, "1") + "}}",
       "jpeg-quality: a whole number is needed"},
      {"a setting twice", head + R"({"jpeg-quality": 5, "jpeg-quality": 6}})",
       "the key 'jpeg-quality' is given twice in one object"},
      {"the version twice", R"({"printer-settings-profile": 1, "printer-settings-profile": 1})",
       "the key 'printer-settings-profile' is given twice"},
      {"a paper's width twice", head + R"({}, "custom-papers": [{"name": "L", "width-tenths-mm": 5,
                 "width-tenths-mm": 6, "height-tenths-mm": 7}]})",
       "the key 'width-tenths-mm' is given twice"},
      {"a huge unknown key", head + "{\"" + huge + "\": 1}}", "unknown setting 'xxxx"},
      {"a huge flag", head + R"({"auto-open": ")" + huge + "\"}}", "auto-open: 'xxxx"},
      {"a huge paper name",
       head + R"({}, "custom-papers": [{"name": ")" + huge +
           R"(", "width-tenths-mm": 5, "height-tenths-mm": 7}]})",
       "paper name 'xxxx"},
      {"a huge version", R"({"printer-settings-profile": [")" + huge + "\"]}",
       "a profile of version [\"xxxx"},
      {"a huge broken string", head + R"({"header-text": ")" + huge + "\x01\"}}",
       "not a JSON profile"},
  };
  // Includes the secrets, so the comparison at the end covers the passwords too.
  const json before = Profile("Virtual Printer");
  for (const Case& c : cases) {
    const fs::path file = dir_ / "hostile.json";
    WriteFile(file, c.text);
    const Result r = Run({"import", file.string()});
    // Only the start of the message is printed, so a failure here cannot fill the test log with a
    // megabyte of x.
    EXPECT_EQ(r.status, kUsage) << c.name << "\n" << r.err.substr(0, 300);
    EXPECT_NE(r.err.find(c.says), std::string::npos) << c.name << ": " << r.err.substr(0, 300);
    EXPECT_EQ(Lines(r.err), 1) << c.name;
    // With one line alone, a message could still quote the whole megabyte; this bound makes the
    // tool cut what it quotes. The expected texts therefore hold only the opening quote and the
    // first few x.
    EXPECT_LT(r.err.size(), 400u) << c.name << ": " << r.err.substr(0, 300);
  }
  EXPECT_EQ(Profile("Virtual Printer"), before);
}

// A printer without the driver's record reads its fallbacks for those
// settings: they are not its values, and another printer must not take them.
TEST_F(ToolProfiles, ExportLeavesOutWhatThePrinterDoesNotHave) {
  Ok({"machine", "add-printer", "Bare", "--no-private-record"});
  // These two are stored outside the driver's private record, so a printer without one can still
  // hold them, and the export must carry them.
  Ok({"--printer", "Bare", "set", "orientation=landscape", "header-text=Bare"});
  const Result r = Run({"--printer", "Bare", "export"});
  EXPECT_EQ(r.status, kOk) << r.err;
  // The note goes to standard error, which leaves standard output a profile that can be parsed
  // below and imported as it is.
  EXPECT_NE(r.err.find("holds no private settings record"), std::string::npos) << r.err;
  EXPECT_EQ(Lines(r.err), 1) << r.err;
  const json profile = json::parse(r.out);
  for (const char* left : {"jpeg-quality", "image-file-path", "color-depth", "compression",
                           "ftp-port", "pdf-image-quality", "force-fax-resolution"}) {
    EXPECT_FALSE(profile["settings"].contains(left)) << left;
  }
  EXPECT_EQ(profile["settings"]["orientation"], "landscape");
  EXPECT_EQ(profile["settings"]["header-text"], "Bare");

  // Gives the default printer values of its own. Had the export written Bare's fallbacks as if
  // they were settings, the import would overwrite these two.
  Ok({"set", "jpeg-quality=42", "image-file-path=/srv/out"});
  const fs::path file = dir_ / "bare.json";
  WriteFile(file, r.out);
  Ok({"import", file.string()});
  // The quality and the path are kept because the profile does not mention them; only the
  // orientation comes over from Bare.
  EXPECT_EQ(Ok({"get", "jpeg-quality", "image-file-path", "orientation"}),
            "jpeg-quality=42\nimage-file-path=/srv/out\norientation=landscape\n");
  // A printer with the record exports them, without a note.
  const Result full = Run({"export"});
  EXPECT_EQ(full.err, "");
  EXPECT_EQ(json::parse(full.out)["settings"]["jpeg-quality"], 42);
}

TEST_F(ToolProfiles, ExportSaysWhenAPasswordIsLeftOut) {
  struct Case {
    std::vector<std::string> set;
    std::vector<std::string> exportArgs;
    const char* says;  // null: no note
  };
  // The rows share one printer and depend on their order, since a password set in one row is still
  // there in the next. The third sets only pdf-open-password, yet its note names ftp-password too,
  // left from the second. The last sets nothing and exports with both stored, so its silence comes
  // from --include-secrets.
  const Case cases[] = {
      {{}, {"export"}, nullptr},
      {{"ftp-password=one"}, {"export"}, "ftp-password is left out of the profile"},
      {{"pdf-open-password=two"},
       {"export"},
       "ftp-password, pdf-open-password are left out of the profile: passwords are exported "
       "only with --include-secrets"},
      {{}, {"export", "--include-secrets"}, nullptr},
  };
  for (const Case& c : cases) {
    // A row with nothing to set skips the command, as `set` would otherwise be run without a
    // setting.
    if (!c.set.empty()) {
      std::vector<std::string> args = {"set"};
      args.insert(args.end(), c.set.begin(), c.set.end());
      Ok(args);
    }
    const Result r = Run(c.exportArgs);
    EXPECT_EQ(r.status, kOk) << r.err;
    if (c.says == nullptr) {
      EXPECT_EQ(r.err, "") << Joined(c.exportArgs);
    } else {
      EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
      EXPECT_EQ(Lines(r.err), 1) << r.err;
    }
  }
}

}  // namespace
}  // namespace pstool::test

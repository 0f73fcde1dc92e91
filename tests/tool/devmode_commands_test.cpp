// decode, encode, export --devmode and import --devmode: DEVMODE bytes read
// and changed with no machine, whatever the bytes; a refused encode writes
// nothing; binary never goes to a terminal; and bytes exported, changed by
// encode and imported give what the same changes made on the printer give.
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include "tool_fixture.h"

namespace pstool::test {
namespace {

// Exit status of an encode that names a setting of the private record when the bytes hold no such
// record.
constexpr int kNotHeld = 7;
// Size in bytes of the public part of a DEVMODEA as exported here; the driver-extra area starts at
// this offset.
constexpr std::size_t kPublic = 156;

// Reads a little-endian 16-bit field. The casts keep bytes above 0x7F from being sign-extended;
// the caller makes sure that at + 1 is inside the string.
unsigned Load16(const std::string& b, std::size_t at) {
  return static_cast<unsigned char>(b[at]) | (static_cast<unsigned char>(b[at + 1]) << 8);
}
void Store16(std::string& b, std::size_t at, unsigned v) {
  b[at] = static_cast<char>(v & 0xFF);
  b[at + 1] = static_cast<char>(v >> 8);
}

// SetUp gives the printer three known settings and exports its DEVMODE once; the tests then cut,
// patch or re-encode copies of those bytes and compare what decode shows with the known values.
class DevModeCommandsTest : public ToolTest {
 protected:
  void SetUp() override {
    ToolTest::SetUp();
    Ok({"set", "jpeg-quality=61", "ftp-host-name=ftp.example", "page-size=258"});
    whole_ = ExportDevMode("Virtual Printer");
    // The search starts behind the public part, so the same letters in a public field cannot
    // match. A failed assertion here keeps the test body from running with a useless offset.
    recordAt_ = whole_.find("www", kPublic);
    ASSERT_NE(recordAt_, std::string::npos);
  }
  std::string ExportDevMode(const std::string& printer) {
    // Each call overwrites the same file, so a caller that needs the bytes later keeps the
    // returned string or puts it under another name.
    const fs::path file = dir_ / "exported.devmode";
    Ok({"--printer", printer, "export", "--devmode", file.string()});
    return ReadFile(file);
  }
  fs::path Put(const std::string& name, const std::string& bytes) {
    const fs::path file = dir_ / name;
    WriteFile(file, bytes);
    return file;
  }
  // The value decode shows for a setting, from its text output.
  static std::string Shown(const std::string& decoded, const std::string& name) {
    // The line break and indent in front and the space behind make this match a whole name. The 3
    // skips the break and two spaces: for page-size, at + 12 is the first blank after the name,
    // and the value starts at the next non-blank.
    const auto at = decoded.find("\n  " + name + " ");
    if (at == std::string::npos) return "(missing)";
    const auto start = decoded.find_first_not_of(' ', at + 3 + name.size());
    return decoded.substr(start, decoded.find('\n', start) - start);
  }

  std::string whole_;
  // Offset from the start of whole_, not from the start of the driver-extra area; subtract kPublic
  // for that.
  std::size_t recordAt_ = 0;
};

TEST_F(DevModeCommandsTest, ATableOfDevModesThroughDecodeAndEncode) {
  struct Case {
    const char* name;
    std::string bytes;
    int status;        // of decode and of an encode of a record setting
    const char* says;  // in decode's error, or its DEVMODE line
    bool recordHeld;
  };
  auto cut = [&](std::size_t size) { return whole_.substr(0, size); };
  // Offset 38 is dmDriverExtra. Patching it makes the header agree with the new length, so a case
  // tests the missing or moved record and not a cut file.
  auto withExtra = [](std::string b, std::size_t extra) {
    Store16(b, 38, static_cast<unsigned>(extra));
    return b;
  };
  // Moves the record by filler bytes and grows dmDriverExtra to match. Shifts of 1 and 5 give odd
  // distances, so a reader that expects the record at a fixed or aligned offset fails here.
  auto shifted = [&](std::size_t count) {
    std::string b = whole_;
    b.insert(recordAt_, std::string(count, '\xA5'));
    return withExtra(b, Load16(whole_, 38) + count);
  };
  // Offset 36 is dmSize. Only the number changes: 68 still covers the paper size field, while 220
  // claims 64 bytes more than kPublic and so reaches past the end of the data.
  auto withSize = [&](unsigned dmSize) {
    std::string b = whole_;
    Store16(b, 36, dmSize);
    return b;
  };
  std::string noRecord = whole_;
  // Spoils the first letter of the text the record was found by; the length and both size fields
  // stay right, so only the record is gone.
  noRecord[recordAt_] = 'v';
  const Case cases[] = {
      {"whole", whole_, kOk, "3500 bytes; the driver's private record held", true},
      {"too short", cut(100), kUsage, "100 bytes are no DEVMODE", false},
      {"cut at the public part", cut(kPublic), kUsage, "the DEVMODE is cut", false},
      {"public part alone", withExtra(cut(kPublic), 0), kOk, "no private record", false},
      {"cut inside the record", cut(recordAt_ + 40), kUsage, "the DEVMODE is cut", false},
      {"cut inside the record, sized so", withExtra(cut(recordAt_ + 40), recordAt_ + 40 - kPublic),
       kOk, "no private record", false},
      {"record one byte on", shifted(1), kOk, "private record held", true},
      {"record five bytes on", shifted(5), kOk, "private record held", true},
      {"older dmSize", withSize(68), kOk, "private record held", true},
      {"longer dmSize, bytes not given", withSize(220), kUsage, "dmSize 220", false},
      {"no record", noRecord, kOk, "no private record", false},
  };
  const std::string wholeDecoded = Ok({"decode", Put("whole", whole_).string()});
  for (const Case& c : cases) {
    const fs::path in = Put("case", c.bytes);
    const Result decoded = Run({"decode", in.string()});
    EXPECT_EQ(decoded.status, c.status) << c.name << "\n" << decoded.err;
    const std::string& text = c.status == kOk ? decoded.out : decoded.err;
    EXPECT_NE(text.find(c.says), std::string::npos) << c.name << "\n" << text;
    if (c.status != kOk) {
      EXPECT_EQ(Lines(decoded.err), 1) << c.name;
    } else {
      EXPECT_EQ(Shown(decoded.out, "page-size"), "258 (test page 2s)") << c.name;
      EXPECT_EQ(Shown(decoded.out, "jpeg-quality"), c.recordHeld ? "61" : "not held") << c.name;
      EXPECT_EQ(Shown(decoded.out, "ftp-host-name"), c.recordHeld ? "ftp.example" : "not held")
          << c.name;
      EXPECT_EQ(Shown(decoded.out, "header-text"), "(missing)") << "registry-kept";
    }
    // An encode of the public part goes wherever decode does; one of the
    // record needs the record, and a refused one writes no file.
    const fs::path out = dir_ / "encoded";
    // Removed before each encode, so that whether the file exists afterwards tells about this run
    // alone.
    fs::remove(out);
    const Result publicPart = Run({"encode", in.string(), "orientation=landscape", "-o", out});
    EXPECT_EQ(publicPart.status, c.status) << c.name << "\n" << publicPart.err;
    EXPECT_EQ(fs::exists(out), c.status == kOk) << c.name;
    if (c.status == kOk) {
      // An encode patches fields in place and never changes the length, even with a moved record
      // or an older dmSize.
      EXPECT_EQ(fs::file_size(out), c.bytes.size()) << c.name;
      EXPECT_EQ(Shown(Ok({"decode", out.string()}), "orientation"), "landscape") << c.name;
    }
    fs::remove(out);
    const Result record = Run({"encode", in.string(), "jpeg-quality=33", "-o", out});
    // Bytes that decode but hold no record turn kOk into kNotHeld; bytes that decode refuses keep
    // their kUsage, since that check comes first. "public part alone" gives 7 here, "too short"
    // stays kUsage.
    const int recordStatus = c.status == kOk && !c.recordHeld ? kNotHeld : c.status;
    EXPECT_EQ(record.status, recordStatus) << c.name << "\n" << record.err;
    EXPECT_EQ(fs::exists(out), recordStatus == kOk) << c.name;
    if (recordStatus == kNotHeld) {
      EXPECT_NE(record.err.find("not held"), std::string::npos) << record.err;
    }
    if (recordStatus == kOk) {
      EXPECT_EQ(Shown(Ok({"decode", out.string()}), "jpeg-quality"), "33") << c.name;
    }
  }
}

TEST_F(DevModeCommandsTest, HexTextAndARegistryExportDecodeAsTheBytesDo) {
  std::string hex;
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string reg =
      "Windows Registry Editor Version 5.00\r\n\r\n"
      "[HKEY_CURRENT_USER\\Printers\\DevModePerUser]\r\n\"Virtual Printer\"=hex:";
  for (std::size_t i = 0; i < whole_.size(); ++i) {
    const auto b = static_cast<unsigned char>(whole_[i]);
    // Sixteen bytes to a line, two digits each: 0xA5 becomes "a5" and a blank, or a line break
    // after every sixteenth.
    hex += {kDigits[b >> 4], kDigits[b & 15], i % 16 == 15 ? '\n' : ' '};
    reg += {kDigits[b >> 4], kDigits[b & 15]};
    // Registry exports separate bytes with commas and continue a line with a backslash and an
    // indent; here that comes after every 25 bytes, and the last byte gets no comma.
    if (i + 1 < whole_.size()) reg += i % 25 == 24 ? ",\\\r\n  " : ",";
  }
  // A second value makes the export ambiguous, which is what forces --value below.
  reg += "\r\n\"Other\"=hex:01,02\r\n";
  // Registry Editor's version 5 exports are UTF-16LE with a byte order mark. The text is plain
  // ASCII, so a zero after each character is enough.
  std::string utf16 = "\xFF\xFE";
  for (char c : reg) utf16 += {c, '\0'};
  const std::string raw = Ok({"decode", "--json", Put("raw", whole_).string()});
  // Only the settings are compared, because the devmode part names its source and so differs from
  // input to input.
  auto settings = [](const std::string& out) { return json::parse(out)["settings"]; };
  EXPECT_EQ(settings(Ok({"decode", "--json", Put("hex", hex).string()})), settings(raw));
  EXPECT_EQ(settings(Ok({"decode", "--json", "-"}, hex)), settings(raw));
  const fs::path exported = Put("export.reg", utf16);
  const Result two = Run({"decode", exported.string()});
  EXPECT_EQ(two.status, kUsage);
  EXPECT_NE(two.err.find("--value"), std::string::npos) << two.err;
  const json picked = json::parse(Ok({"decode", "--json", "--value", "Virtual Printer", exported}));
  EXPECT_EQ(picked["settings"], settings(raw));
  EXPECT_EQ(
      picked["devmode"]["source"],
      exported.string() + ", value HKEY_CURRENT_USER\\Printers\\DevModePerUser\\Virtual Printer");
  EXPECT_EQ(picked["devmode"]["private-record"], true);
}

TEST_F(DevModeCommandsTest, ARefusedEncodeWritesNothing) {
  const fs::path in = Put("in", whole_);
  const fs::path out = dir_ / "out";
  // The output exists beforehand, so this also catches an encode that empties or truncates the
  // file before it refuses.
  WriteFile(out, "kept");
  struct Case {
    std::vector<std::string> settings;
    int status;
    const char* says;
  };
  // The page-width case relies on SetUp's page-size=258: a width is taken only together with
  // custom-size, as the last encode of this test shows.
  const Case cases[] = {
      {{"image-format=tiffany"}, kUsage, "image-format"},
      {{"header-text=x"}, kUsage, "kept in the registry"},
      {{"page-size=Label"}, kUsage, "a custom paper goes by its id"},
      {{"page-size=0"}, kUsage, "1 to 32767"},
      {{"page-width=3000"}, kUsage, "custom-size"},
      {{"jpeg-quality=5", "jpeg-quality=6"}, kUsage, "given twice"},
      {{"no-such=1"}, kUsage, "unknown setting"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"encode", in.string(), "-o", out.string()};
    args.insert(args.end(), c.settings.begin(), c.settings.end());
    const Result r = Run(args);
    EXPECT_EQ(r.status, c.status) << c.says << "\n" << r.err;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    EXPECT_EQ(Lines(r.err), 1) << r.err;
    EXPECT_TRUE(ReadFile(out) == "kept") << c.says;
    // Restored so that one failing case does not make the following ones fail too.
    WriteFile(out, "kept");
  }
  // Papers go by id without a catalogue; custom-size by name.
  Ok({"encode", in.string(), "-o", out.string(), "page-size=300"});
  EXPECT_EQ(Shown(Ok({"decode", out.string()}), "page-size"), "300 (not in the catalogue)");
  Ok({"encode", in.string(), "-o", out.string(), "page-size=custom-size", "page-width=2500"});
  EXPECT_EQ(Shown(Ok({"decode", out.string()}), "page-width"), "2500");
}

// A secret's "-" reads the value from standard input; when the bytes come
// from there too, encode refuses at once instead of taking "-" for the value.
TEST_F(DevModeCommandsTest, ASecretFromStandardInputNeedsTheBytesFromAFile) {
  const fs::path in = Put("in", whole_);
  const fs::path out = dir_ / "out";
  // The line break that ends the input is not part of the value: "s3cret" is what decode shows
  // afterwards.
  Ok({"encode", in.string(), "ftp-password=-", "-o", out.string()}, "s3cret\n");
  EXPECT_EQ(Shown(Ok({"--show-secrets", "decode", out.string()}), "ftp-password"), "s3cret");

  WriteFile(out, "kept");
  const Result r = Run({"encode", "-", "ftp-password=-", "-o", out.string()}, whole_);
  EXPECT_EQ(r.status, kUsage) << r.err;
  EXPECT_NE(r.err.find("ftp-password=- reads the value from standard input"), std::string::npos)
      << r.err;
  EXPECT_EQ(Lines(r.err), 1) << r.err;
  EXPECT_TRUE(ReadFile(out) == "kept");
  // Only a secret reads "-" from standard input; another text takes it as it is.
  Ok({"encode", "-", "ftp-host-name=-", "-o", out.string()}, whole_);
  EXPECT_EQ(Shown(Ok({"decode", out.string()}), "ftp-host-name"), "-");
}

TEST_F(DevModeCommandsTest, DecodeAndEncodeNeedNoMachine) {
  const fs::path in = Put("in", whole_);
  // The folder does not exist, so a command that opened the machine would either fail or create
  // it; the Ok calls catch the first, the last check the second.
  env_["PRINTER_SETTINGS_MACHINE"] = (dir_ / "no such folder" / "machine.db").string();
  EXPECT_EQ(Shown(Ok({"decode", in.string()}), "jpeg-quality"), "61");
  Ok({"encode", in.string(), "jpeg-quality=9", "-o", (dir_ / "out").string()});
  EXPECT_FALSE(fs::exists(dir_ / "no such folder"));
}

TEST_F(DevModeCommandsTest, BinaryNeverGoesToATerminal) {
  // A pseudo-terminal stands in for the user's screen. The other end can be opened only after
  // grantpt and unlockpt, and O_NOCTTY keeps it from becoming the test's controlling terminal.
  const int master = posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  ASSERT_EQ(grantpt(master), 0);
  ASSERT_EQ(unlockpt(master), 0);
  const std::string terminal = ptsname(master);
  const fs::path in = Put("in", whole_);
  // Three ways to reach standard output: encode without -o, export without a file name, and export
  // with "-".
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"encode", in.string(), "jpeg-quality=9"},
        std::vector<std::string>{"export", "--devmode"},
        std::vector<std::string>{"export", "--devmode", "-"}}) {
    const Result r = RunTool(args, env_, {}, terminal);
    EXPECT_EQ(r.status, kUsage) << Joined(args) << r.err;
    EXPECT_NE(r.err.find("terminal"), std::string::npos) << r.err;
  }
  // Hex is text, so the same terminal accepts it. The master stays open until after this run,
  // because closing it hangs up the terminal.
  EXPECT_EQ(RunTool({"encode", "--hex", in.string()}, env_, {}, terminal).status, kOk);
  close(master);
}

TEST_F(DevModeCommandsTest, ExportedChangedByEncodeAndImportedIsAsTheSameSet) {
  Ok({"machine", "add-printer", "Second"});
  // Covers both parts of the DEVMODE: orientation and page-size are public fields, jpeg-quality is
  // in the private record. Each value differs from the printer's present one, so --check must list
  // exactly these six.
  const std::vector<std::string> changes = {"jpeg-quality=33",        "image-format=pdf",
                                            "orientation=landscape",  "ftp-port=2121",
                                            "image-file-name=report", "page-size=259"};
  const fs::path exported = Put("exported", ExportDevMode("Virtual Printer"));
  const fs::path changed = dir_ / "changed";
  std::vector<std::string> encode = {"encode", exported.string(), "-o", changed.string()};
  encode.insert(encode.end(), changes.begin(), changes.end());
  Ok(encode);
  // --check stores nothing and names what would change.
  const json check = json::parse(Ok({"import", "--devmode", "--check", "--json", changed}));
  EXPECT_EQ(check["changed"], true);
  EXPECT_EQ(check["changes"]["jpeg-quality"]["new"], 33);
  EXPECT_EQ(check["changes"].size(), changes.size()) << check.dump();
  const json before = Profile("Virtual Printer");
  // Still SetUp's value, which shows that the --check run stored nothing.
  EXPECT_EQ(before["settings"]["jpeg-quality"], 61);
  // One side through the bytes, the other by set; Second starts as the first did.
  const json applied = json::parse(Ok({"import", "--devmode", "--json", changed}));
  EXPECT_EQ(applied["did-not-take"].size(), 0u) << applied.dump();
  // ftp-host-name is not among the changes, so without this the two profiles would differ in it.
  // SetUp's page-size=258 needs no copy, since the changes set it to 259 on both printers.
  Ok({"--printer", "Second", "set", "jpeg-quality=61", "ftp-host-name=ftp.example"});
  std::vector<std::string> set = {"--printer", "Second", "set"};
  set.insert(set.end(), changes.begin(), changes.end());
  Ok(set);
  json viaBytes = Profile("Virtual Printer");
  json viaSet = Profile("Second");
  EXPECT_EQ(viaBytes["settings"], viaSet["settings"]);
  EXPECT_EQ(viaBytes["settings"]["image-format"], "pdf");
  // The same bytes again change nothing.
  EXPECT_EQ(json::parse(Ok({"import", "--devmode", "--json", changed}))["changed"], false);
}

}  // namespace
}  // namespace pstool::test

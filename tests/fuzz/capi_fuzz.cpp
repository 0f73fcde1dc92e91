// Fuzz target: sequences of C interface calls over a printer of the stand-in
// machine, driven by the input's bytes: by-name gets and sets over every
// schema name and garbage names, texts of any bytes, buffers of size 0, 1,
// exact, short and ample, edits and snapshots begun, set, committed and
// freed in any order, papers added, deleted, selected and listed, bands
// read and written.
//
// Checked beyond "no crash" (and, under the sanitizers, no report): a call
// that does not return PS_OK stores nothing (the printer's DEVMODE and its
// registry values are as before); an output is written only on PS_OK (a
// size too small sets only *needed), and a text is terminated within its
// buffer; no handle is left open.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "platform/sim/machine.h"
#include "printer_settings_c.h"

namespace {

using ps::sim::Hive;
using ps::sim::Machine;
using ps::sim::View;

constexpr const char* kPrinter = "Fuzzed C Printer";

[[noreturn]] void Fail(const std::string& what) {
  std::fprintf(stderr, "capi_fuzz: %s\n", what.c_str());
  std::abort();
}

// The input, read a byte or a number at a time; zeros once it runs out.
class Input {
 public:
  Input(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  bool More() const { return at_ < size_; }
  std::uint8_t Byte() { return at_ < size_ ? data_[at_++] : 0; }
  int Int() {
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v = (v << 8) | Byte();
    return static_cast<int>(v);
  }
  // A small number, or (one time in eight) any of 32 bits.
  int Number() {
    const std::uint8_t b = Byte();
    return (b & 7) == 0 ? Int() : static_cast<int>(b >> 3) - 4;
  }
  // Up to 63 bytes of any value, ending at the first zero.
  std::string Text() {
    std::string text;
    for (std::size_t n = Byte() % 64; n > 0 && More(); --n)
      text.push_back(static_cast<char>(Byte()));
    return text.substr(0, text.find('\0'));
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

const char* const kGarbageNames[] = {
    "", "no-such-setting", "JPEG-QUALITY", "page-size ", "header-text\x01", "\xff\xfe",
};

// A setting's name: one of the schema's, or one no entry has.
const char* NameFrom(Input& in) {
  const unsigned count = ps_schema_count();
  const unsigned pick = in.Byte() % (count + std::size(kGarbageNames));
  if (pick < count) return ps_schema_entry(pick)->name;
  return kGarbageNames[pick - count];
}

// What a refused call must leave as it was.
struct Stored {
  std::optional<std::vector<std::uint8_t>> devMode;
  std::vector<std::string> papers;
  std::vector<std::optional<ps::sim::RegValue>> values;
  bool operator==(const Stored& o) const {
    if (devMode != o.devMode || papers != o.papers || values.size() != o.values.size())
      return false;
    for (std::size_t i = 0; i < values.size(); ++i) {
      const auto& a = values[i];
      const auto& b = o.values[i];
      if (a.has_value() != b.has_value() || (a && (a->type != b->type || a->bytes != b->bytes)))
        return false;
    }
    return true;
  }
};

const std::string kUserBranch = std::string("Software\\") + kPrinter;
const std::string kPapersKey = kUserBranch + "\\CustomPapers";

Stored StoredOn(const Machine& m) {
  Stored s;
  s.devMode = m.UserDevMode(kPrinter);
  for (const char* band : {"PageHeader", "PageFooter"})
    for (const char* name :
         {"Content", "FontName", "FontSize", "LeftMargin", "TopMargin", "BottomMargin"})
      s.values.push_back(
          m.ReadValue(Hive::CurrentUser, View::Default, kUserBranch + "\\" + band, name));
  s.values.push_back(m.ReadValue(Hive::CurrentUser, View::Default, kUserBranch, "ForceExcelPage"));
  s.papers = m.SubKeys(Hive::LocalMachine, View::View64, kPapersKey);
  for (const std::string& paper : s.papers)
    for (const char* name : {"ID", "Width", "Height"})
      s.values.push_back(
          m.ReadValue(Hive::LocalMachine, View::View64, kPapersKey + "\\" + paper, name));
  for (const char* name : {"Width", "Height"})
    s.values.push_back(m.ReadValue(Hive::LocalMachine, View::View64, kPapersKey, name));
  return s;
}

constexpr std::uint8_t kSentinel = 0xA5;
constexpr int kIntSentinel = -0x5A5A5A5;
constexpr std::size_t kNeededSentinel = 0xA5A5A5;

// A buffer for a text result: `size` bytes the call may write, then guard
// bytes it may not, all sentinels first.
struct TextBuffer {
  std::vector<char> bytes;
  std::size_t size;
  explicit TextBuffer(std::size_t n) : bytes(n + 16, static_cast<char>(kSentinel)), size(n) {}
  char* data() { return size == 0 ? nullptr : bytes.data(); }
  bool Untouched(std::size_t from = 0) const {
    for (std::size_t i = from; i < bytes.size(); ++i)
      if (static_cast<std::uint8_t>(bytes[i]) != kSentinel) return false;
    return true;
  }
};

// Checks a text result: written only on PS_OK, and then terminated within
// the buffer with *needed its length and terminator; too small a buffer
// gets its size in *needed and nothing else.
void CheckText(const char* call, int status, const TextBuffer& b, std::size_t needed) {
  if (status == PS_OK) {
    const void* end = std::memchr(b.bytes.data(), 0, b.size);
    if (end == nullptr) Fail(std::string(call) + ": text not terminated within its buffer");
    if (!b.Untouched(b.size)) Fail(std::string(call) + ": wrote past its buffer");
    const std::size_t length = static_cast<const char*>(end) - b.bytes.data();
    if (needed != length + 1)
      Fail(std::string(call) + ": *needed is " + std::to_string(needed) + " for a text of " +
           std::to_string(length));
    return;
  }
  if (!b.Untouched()) Fail(std::string(call) + ": wrote its buffer without PS_OK");
  if (status == PS_E_BUFFER_TOO_SMALL && needed <= b.size)
    Fail(std::string(call) + ": too small, yet *needed fits");
  if (status != PS_E_BUFFER_TOO_SMALL && needed != kNeededSentinel)
    Fail(std::string(call) + ": wrote *needed on a failure");
}

// A text getter called with a buffer of 0, 1, the exact, a short or an
// ample size, the size learnt from a first call.
template <typename Get>
void GetText(const char* call, Input& in, Get get) {
  std::size_t needed = kNeededSentinel;
  TextBuffer probe(0);
  const int first = get(probe.data(), probe.size, &needed);
  CheckText(call, first, probe, needed);
  const std::size_t exact = first == PS_E_BUFFER_TOO_SMALL ? needed : 1;
  std::size_t size = 0;
  switch (in.Byte() % 5) {
    case 0:
      size = 0;
      break;
    case 1:
      size = 1;
      break;
    case 2:
      size = exact;
      break;
    case 3:
      size = exact > 1 ? exact - 1 : 0;
      break;
    default:
      size = exact + 40;
      break;
  }
  TextBuffer b(size);
  needed = kNeededSentinel;
  const int status = get(b.data(), b.size, &needed);
  CheckText(call, status, b, needed);
}

// A number getter writes *value only on PS_OK.
template <typename Get>
void GetNumber(const char* call, Get get) {
  int value = kIntSentinel;
  const int status = get(&value);
  if (status != PS_OK && value != kIntSentinel)
    Fail(std::string(call) + ": wrote its value without PS_OK");
}

struct Session {
  Machine& machine;
  ps_printer* printer = nullptr;
  ps_edit* edits[2] = {};
  ps_snapshot* snapshots[2] = {};

  ~Session() {
    for (ps_edit* e : edits) ps_edit_abandon(e);
    for (ps_snapshot* s : snapshots) ps_snapshot_free(s);
    ps_close(printer);
  }

  // Runs a call that may store; one that does not return PS_OK stores nothing.
  template <typename Call>
  int Storing(const char* call, Call body) {
    const Stored before = StoredOn(machine);
    const int status = body();
    if (status != PS_OK && !(StoredOn(machine) == before))
      Fail(std::string(call) + " refused (" + std::to_string(status) + ") and stored");
    return status;
  }

  void Step(Input& in) {
    const std::uint8_t op = in.Byte() % 20;
    ps_edit*& edit = edits[in.Byte() & 1];
    ps_snapshot*& snapshot = snapshots[in.Byte() & 1];
    switch (op) {
      case 0: {
        const char* name = NameFrom(in);
        const int value = in.Number();
        Storing("ps_set_int", [&] { return ps_set_int(printer, name, value); });
        break;
      }
      case 1: {
        const char* name = NameFrom(in);
        const int value = in.Number();
        Storing("ps_set_bool", [&] { return ps_set_bool(printer, name, value); });
        break;
      }
      case 2: {
        const char* name = NameFrom(in);
        const std::string text = in.Text();
        Storing("ps_set_text", [&] { return ps_set_text(printer, name, text.c_str()); });
        break;
      }
      case 3: {
        const char* name = NameFrom(in);
        if (in.Byte() & 1)
          GetNumber("ps_get_int", [&](int* v) { return ps_get_int(printer, name, v); });
        else
          GetNumber("ps_get_bool", [&](int* v) { return ps_get_bool(printer, name, v); });
        break;
      }
      case 4: {
        const char* name = NameFrom(in);
        GetText("ps_get_text", in, [&](char* b, std::size_t n, std::size_t* needed) {
          return ps_get_text(printer, name, b, n, needed);
        });
        break;
      }
      case 5: {
        ps_edit_abandon(edit);
        edit = nullptr;
        ps_edit* begun = reinterpret_cast<ps_edit*>(&edit);  // a sentinel
        const int status = ps_edit_begin(printer, &begun);
        if (status != PS_OK && begun != nullptr) Fail("ps_edit_begin: an edit without PS_OK");
        edit = status == PS_OK ? begun : nullptr;
        break;
      }
      case 6: {
        const char* name = NameFrom(in);
        const std::uint8_t kind = in.Byte() % 3;
        const int value = in.Number();
        const std::string text = in.Text();
        // An edit stores nothing until its commit.
        const Stored before = StoredOn(machine);
        if (kind == 0) ps_edit_set_int(edit, name, value);
        if (kind == 1) ps_edit_set_bool(edit, name, value);
        if (kind == 2) ps_edit_set_text(edit, name, text.c_str());
        if (!(StoredOn(machine) == before)) Fail("an edit's setter stored");
        break;
      }
      case 7: {
        const char* name = NameFrom(in);
        switch (in.Byte() % 3) {
          case 0:
            GetNumber("ps_edit_get_int", [&](int* v) { return ps_edit_get_int(edit, name, v); });
            break;
          case 1:
            GetNumber("ps_edit_get_bool", [&](int* v) { return ps_edit_get_bool(edit, name, v); });
            break;
          default:
            GetText("ps_edit_get_text", in, [&](char* b, std::size_t n, std::size_t* needed) {
              return ps_edit_get_text(edit, name, b, n, needed);
            });
        }
        break;
      }
      case 8:
        Storing("ps_edit_commit", [&] { return ps_edit_commit(edit); });
        break;
      case 9: {
        const unsigned count = ps_edit_changed_count(edit);
        for (unsigned i = 0; i <= count; ++i) {
          const char* name = ps_edit_changed_name(edit, i);
          if ((i < count) != (name != nullptr)) Fail("ps_edit_changed_name past its count");
          if (name != nullptr && ps_schema_find(name) == nullptr)
            Fail("ps_edit_changed_name names no setting");
        }
        break;
      }
      case 10:
        ps_edit_abandon(edit);
        edit = nullptr;
        break;
      case 11: {
        ps_snapshot_free(snapshot);
        snapshot = nullptr;
        const Stored before = StoredOn(machine);
        if (ps_snapshot_take(printer, &snapshot) != PS_OK) snapshot = nullptr;
        if (!(StoredOn(machine) == before)) Fail("ps_snapshot_take stored");
        break;
      }
      case 12: {
        const char* name = NameFrom(in);
        switch (in.Byte() % 3) {
          case 0:
            GetNumber("ps_snapshot_get_int",
                      [&](int* v) { return ps_snapshot_get_int(snapshot, name, v); });
            break;
          case 1:
            GetNumber("ps_snapshot_get_bool",
                      [&](int* v) { return ps_snapshot_get_bool(snapshot, name, v); });
            break;
          default:
            GetText("ps_snapshot_get_text", in, [&](char* b, std::size_t n, std::size_t* needed) {
              return ps_snapshot_get_text(snapshot, name, b, n, needed);
            });
        }
        break;
      }
      case 13:
        ps_snapshot_free(snapshot);
        snapshot = nullptr;
        break;
      case 14: {
        const std::string name = in.Text();
        const int width = (in.Byte() & 7) == 0 ? in.Int() : in.Byte() * 20;
        const int height = (in.Byte() & 7) == 0 ? in.Int() : in.Byte() * 20;
        int id = kIntSentinel;
        const int status = Storing("ps_add_paper", [&] {
          return ps_add_paper(printer, name.c_str(), width, height, &id);
        });
        if (status != PS_OK && id != kIntSentinel) Fail("ps_add_paper wrote its id without PS_OK");
        break;
      }
      case 15: {
        const std::string name = in.Text();
        Storing("ps_delete_paper", [&] { return ps_delete_paper(printer, name.c_str()); });
        break;
      }
      case 16: {
        const std::string name = in.Text();
        Storing("ps_select_paper", [&] { return ps_select_paper(printer, name.c_str()); });
        break;
      }
      case 17: {
        const std::size_t capacity = in.Byte() % 80;
        std::vector<ps_paper> papers(capacity + 1);
        std::memset(papers.data(), kSentinel, papers.size() * sizeof(ps_paper));
        std::size_t count = kNeededSentinel;
        const int status =
            ps_list_papers(printer, capacity == 0 ? nullptr : papers.data(), capacity, &count);
        if (status == PS_OK) {
          if (count > capacity) Fail("ps_list_papers listed more than its capacity");
          for (std::size_t i = 0; i < count; ++i)
            if (std::memchr(papers[i].name, 0, sizeof papers[i].name) == nullptr)
              Fail("ps_list_papers: a name not terminated");
        }
        const auto* guard = reinterpret_cast<const std::uint8_t*>(&papers[capacity]);
        for (std::size_t i = 0; i < sizeof(ps_paper); ++i)
          if (guard[i] != kSentinel) Fail("ps_list_papers wrote past its capacity");
        break;
      }
      case 18: {
        const int band = in.Byte() % 3;
        if (in.Byte() & 1) {
          ps_page_band value;
          std::memset(&value, kSentinel, sizeof value);
          ps_page_band untouched = value;
          const int status = ps_get_page_band(printer, band, &value);
          if (status != PS_OK && std::memcmp(&value, &untouched, sizeof value) != 0)
            Fail("ps_get_page_band wrote its band without PS_OK");
          if (status == PS_OK &&
              (std::memchr(value.content, 0, sizeof value.content) == nullptr ||
               std::memchr(value.font_name, 0, sizeof value.font_name) == nullptr))
            Fail("ps_get_page_band: a text not terminated");
        } else if (in.Byte() & 1) {
          // Up to three settings, any names, texts or numbers: all or none
          // stored when one is refused.
          std::string texts[3];
          ps_setting_value values[3] = {};
          const std::size_t count = in.Byte() % 4;
          for (std::size_t i = 0; i < count; ++i) {
            values[i].setting = NameFrom(in);
            if (in.Byte() & 1) {
              texts[i] = in.Text();
              values[i].text = texts[i].c_str();
            }
            values[i].number = in.Number();
          }
          Storing("ps_set_registry_values",
                  [&] { return ps_set_registry_values(printer, values, count); });
        } else {
          ps_page_band value{};
          const std::string content = in.Text();
          const std::string font = in.Text();
          std::memcpy(value.content, content.data(), content.size());
          std::memcpy(value.font_name, font.data(), font.size());
          value.font_size = in.Number();
          value.left_margin = in.Number();
          value.edge_margin = in.Number();
          Storing("ps_set_page_band", [&] { return ps_set_page_band(printer, band, &value); });
        }
        break;
      }
      default: {
        // The handle closed and opened again, or under a name of the input.
        ps_close(printer);
        printer = nullptr;
        const std::string name = (in.Byte() & 7) == 0 ? in.Text() : std::string(kPrinter);
        ps_printer* opened = nullptr;
        if (ps_open(name.c_str(), &opened) == PS_OK) printer = opened;
        if (printer == nullptr && ps_open(kPrinter, &printer) != PS_OK) printer = nullptr;
        break;
      }
    }
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Machine machine;
  if (!machine.AddPrinter(kPrinter)) Fail("no printer");
  machine.WriteDword(Hive::LocalMachine, View::View64, kPapersKey + "\\Card", "ID", 300);
  machine.WriteDword(Hive::LocalMachine, View::View64, kPapersKey + "\\Card", "Width", 1000);
  machine.WriteDword(Hive::LocalMachine, View::View64, kPapersKey + "\\Card", "Height", 1500);
  machine.WriteDword(Hive::LocalMachine, View::View64, kPapersKey, "Width", 2100);
  machine.WriteDword(Hive::LocalMachine, View::View64, kPapersKey, "Height", 2970);
  ps::sim::ScopedInstall install(machine);
  {
    Session session{machine};
    if (ps_open(kPrinter, &session.printer) != PS_OK) Fail("the printer does not open");
    Input in(data, size);
    for (int steps = 0; in.More() && steps < 256; ++steps) session.Step(in);
  }
  if (machine.OpenKeyCount() != 0) Fail("a registry key left open");
  if (machine.OpenPrinterCount() != 0) Fail("a printer left open");
  return 0;
}

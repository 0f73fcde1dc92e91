#include "win32/win32_test_machine.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <aclapi.h>
#include <sddl.h>
#include <windows.h>
#include <winspool.h>

#include <cstdlib>
#include <cstring>
#include <memory>

#include "devmode/private_block.h"
#include "platform/scoped_handle.h"
#include "win32/driver/test_driver_layout.h"
#include "win32/test_driver_install.h"

namespace ps::test {
namespace {

// The test driver writes the record the library reads.
static_assert(driver::kRecordSize == PrivateSettingsBlock::kSize);

constexpr DWORD kErrorPrinterAlreadyExists = 1802;

std::wstring Wide(const std::string& utf8) {
  // The conversion call rejects a length of zero, so empty text returns early. Lengths are passed
  // outright, so no terminator is counted in the result.
  if (utf8.empty()) return {};
  const int units =
      MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring out(static_cast<std::size_t>(units), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), out.data(), units);
  return out;
}

std::string Utf8(const std::wstring& wide) {
  if (wide.empty()) return {};
  const int bytes = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()),
                                        nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(bytes), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), out.data(), bytes,
                      nullptr, nullptr);
  return out;
}

// The printer name as the library's narrow calls take it (ANSI code page).
std::string Ansi(const std::string& utf8) {
  // Goes by way of UTF-16, as Windows converts code pages only to and from it. Characters the ANSI
  // page lacks are replaced, so such a name no longer matches its printer.
  const std::wstring wide = Wide(utf8);
  if (wide.empty()) return {};
  const int bytes = WideCharToMultiByte(CP_ACP, 0, wide.data(), static_cast<int>(wide.size()),
                                        nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(bytes), '\0');
  WideCharToMultiByte(CP_ACP, 0, wide.data(), static_cast<int>(wide.size()), out.data(), bytes,
                      nullptr, nullptr);
  return out;
}

HKEY RootKey(Root root) {
  return root == Root::CurrentUser ? HKEY_CURRENT_USER : HKEY_LOCAL_MACHINE;
}
// View::Default is the view a 32-bit program sees by default, named outright
// so that the 64-bit build of the tests reaches the same keys.
REGSAM ViewFlag(View view) { return view == View::View64 ? KEY_WOW64_64KEY : KEY_WOW64_32KEY; }

struct KeyTraits {
  using Handle = HKEY;
  static constexpr HKEY kNone = nullptr;
  static void Close(HKEY key) { RegCloseKey(key); }
};

class Key : public platform::ScopedHandle<KeyTraits> {
 public:
  // The view flag is added here, so callers pass access rights only. A failure returns before
  // Reset and leaves the object as it was.
  bool Open(Root root, View view, const std::string& path, REGSAM access) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(RootKey(root), Wide(path).c_str(), 0, access | ViewFlag(view), &key) !=
        ERROR_SUCCESS)
      return false;
    Reset(key);
    return true;
  }
  // Opens the key if it exists; otherwise creates it together with any missing parents, which is
  // why RememberNewKeys looks at each prefix of a path.
  bool Create(Root root, View view, const std::string& path, REGSAM access) {
    HKEY key = nullptr;
    if (RegCreateKeyExW(RootKey(root), Wide(path).c_str(), 0, nullptr, 0, access | ViewFlag(view),
                        nullptr, &key, nullptr) != ERROR_SUCCESS)
      return false;
    Reset(key);
    return true;
  }
};

struct PrinterTraits {
  using Handle = HANDLE;
  static constexpr HANDLE kNone = nullptr;
  static void Close(HANDLE printer) { ClosePrinter(printer); }
};

class Printer : public platform::ScopedHandle<PrinterTraits> {
 public:
  // With access 0 no defaults are passed and the spooler grants its default rights, enough for
  // reading and for the per-user DEVMODE. Deleting a printer needs rights asked for by name.
  // Callers test get() for null to see a failed open.
  explicit Printer(const std::string& name, DWORD access = 0) {
    PRINTER_DEFAULTSW defaults{nullptr, nullptr, access};
    std::wstring wide = Wide(name);
    HANDLE handle = nullptr;
    if (OpenPrinterW(wide.data(), &handle, access != 0 ? &defaults : nullptr)) Reset(handle);
  }
};

// Has to give the path that the driver's ReadConfig builds, and be used with View::Default, the
// 32-bit view the driver opens.
std::string ConfigPath(const std::string& printer) {
  return std::string(driver::kConfigKey) + "\\" + printer;
}

bool DriverInstalled() {
  // Installed once per process; a failure is remembered too and not tried again.
  static const bool installed = InstallTestDriver();
  return installed;
}

// Counts WM_DEVMODECHANGE by the printer name it carries. The window belongs
// to the thread that made the first machine, the tests' thread, so a
// broadcast the library sends from that thread reaches it before the send
// returns.
class DevModeChangeWatcher {
 public:
  static DevModeChangeWatcher& Instance() {
    static DevModeChangeWatcher watcher;
    return watcher;
  }
  bool Ready() const { return window_ != nullptr; }
  // The list is shared and not cleared, so a machine keeps this count as its starting point and
  // passes it to CountSince.
  std::size_t Seen() const { return names_.size(); }
  int CountSince(std::size_t start, const std::wstring& printer) const {
    int count = 0;
    for (std::size_t i = start; i < names_.size(); ++i) {
      // Compared without regard to case, as Windows treats printer names.
      if (lstrcmpiW(names_[i].c_str(), printer.c_str()) == 0) ++count;
    }
    return count;
  }

 private:
  DevModeChangeWatcher() {
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = &Procedure;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = L"printer-settings test watcher";
    RegisterClassW(&windowClass);
    // A hidden top-level window, because broadcasts do not reach message-only windows.
    window_ = CreateWindowExW(0, windowClass.lpszClassName, L"", WS_POPUP, 0, 0, 1, 1, nullptr,
                              nullptr, windowClass.hInstance, nullptr);
  }

  // The text lParam points to. Windows hands a Unicode window the name as
  // UTF-16; Wine 8's SendMessageTimeoutA to HWND_BROADCAST passes the ANSI
  // bytes on unconverted (and an ANSI window then sees them converted as if
  // they were UTF-16, "??"), so a narrow name is taken as narrow.
  static std::wstring NameOf(LPARAM lParam) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(lParam);
    if (bytes == nullptr) return {};
    // Tells the two forms apart by the second byte: Fresh starts 46 00 as UTF-16 and 46 72 as
    // narrow text. This works for wide names whose first character is below U+0100.
    if (bytes[0] != 0 && bytes[1] == 0) {
      return std::wstring(reinterpret_cast<const wchar_t*>(bytes));
    }
    const char* narrow = reinterpret_cast<const char*>(bytes);
    const int units = MultiByteToWideChar(CP_ACP, 0, narrow, -1, nullptr, 0);
    // The count includes the terminator, so 1 is an empty name and 0 a failed conversion.
    if (units <= 1) return {};
    std::wstring out(static_cast<std::size_t>(units - 1), L'\0');
    MultiByteToWideChar(CP_ACP, 0, narrow, -1, out.data(), units);
    return out;
  }

  static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // Instance() is used for this message only. CreateWindowExW sends others while the static
    // watcher is still being constructed, and entering its initialisation again from here would be
    // undefined.
    if (message == WM_DEVMODECHANGE) {
      Instance().names_.push_back(NameOf(lParam));
      return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
  }

  HWND window_ = nullptr;
  std::vector<std::wstring> names_;
};

}  // namespace

Win32TestMachine::Win32TestMachine() {
  EXPECT_TRUE(DriverInstalled()) << "the stand-in driver could not be installed";
  EXPECT_TRUE(DevModeChangeWatcher::Instance().Ready()) << "no watcher window";
  // Broadcasts seen before this point belong to earlier machines and are left out of this one's
  // counts.
  watchFrom_ = DevModeChangeWatcher::Instance().Seen();
}

Win32TestMachine::~Win32TestMachine() {
  // Access comes back first, since DeleteTree asks for full access and would give up on a
  // restricted key. Printers go next, before the settings keys their driver reads.
  for (auto it = deniedKeys_.rbegin(); it != deniedKeys_.rend(); ++it) RestoreAccess(*it);
  for (auto it = printers_.rbegin(); it != printers_.rend(); ++it) RemovePrinter(*it);
  for (auto it = createdKeys_.rbegin(); it != createdKeys_.rend(); ++it) {
    DeleteTree(it->root, it->view, it->path);
  }
}

std::string Win32TestMachine::AddVirtualPrinter(const std::string& wantedName) {
  return AddVirtualPrinterWithRecordAt(wantedName, driver::kDefaultRecordOffset);
}

std::string Win32TestMachine::AddVirtualPrinterWithRecordAt(const std::string& wantedName,
                                                            std::size_t recordOffset) {
  // The printer's own registry branches are cleaned up with it, unless they
  // were there before.
  for (Root root : {Root::CurrentUser, Root::LocalMachine}) {
    for (View view : {View::Default, View::View64}) {
      RememberNewKeys(root, view, "Software\\" + wantedName);
    }
  }
  RememberNewKeys(Root::LocalMachine, View::Default, ConfigPath(wantedName));
  // The driver reads its settings when the spooler first asks it for a
  // DEVMODE, which happens while the printer is added.
  WriteDword(Root::LocalMachine, View::Default, ConfigPath(wantedName), "RecordOffset",
             static_cast<std::uint32_t>(recordOffset));

  const std::wstring name = Wide(wantedName);
  bool added = AddTestDriverPrinter(name);
  if (!added && GetLastError() == kErrorPrinterAlreadyExists) {
    // Left over from a case that did not finish.
    RemovePrinter(wantedName);
    added = AddTestDriverPrinter(name);
  }
  EXPECT_TRUE(added) << "AddPrinter(" << wantedName << ") failed, " << GetLastError();
  // Only a printer that was really added is noted, so the destructor does not delete one by that
  // name which this machine does not own.
  if (added) printers_.push_back(wantedName);
  return wantedName;
}

void Win32TestMachine::RemovePrinter(const std::string& printer) {
  Printer handle(printer, PRINTER_ALL_ACCESS);
  // A printer that cannot be opened, such as one already deleted, is passed over.
  if (handle.get() != nullptr) DeletePrinter(handle.get());
}

void Win32TestMachine::SetDriverRefusesMerge(const std::string& printer, bool refuse) {
  // The driver reads its settings anew on each call, so this takes effect at the next merge
  // without adding the printer again.
  WriteDword(Root::LocalMachine, View::Default, ConfigPath(printer), "RefuseMerge", refuse ? 1 : 0);
}

void Win32TestMachine::SetDriverMaxResolution(const std::string& printer, int dpi) {
  // The driver caps both resolutions separately: with 200, a merged 204 by 98 becomes 200 by 98.
  // Zero turns the cap off, and values above 0x7FFF are ignored.
  WriteDword(Root::LocalMachine, View::Default, ConfigPath(printer), "MaxResolution",
             static_cast<std::uint32_t>(dpi));
}

namespace {

// Sets a key's access list from its text form, with READ_CONTROL and
// WRITE_DAC kept for everyone so that it can be undone.
bool SetAccess(Root root, View view, const std::string& path, const wchar_t* sddl) {
  Key key;
  // Asks for just the two rights that a restricted key still grants; asking for more would make
  // RestoreAccess fail.
  if (!key.Open(root, view, path, READ_CONTROL | WRITE_DAC)) return false;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  bool ok = ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl, SDDL_REVISION_1, &descriptor,
                                                                 nullptr) != FALSE;
  if (ok) {
    ok = RegSetKeySecurity(key.get(), DACL_SECURITY_INFORMATION, descriptor) == ERROR_SUCCESS;
    // The conversion allocates the descriptor and leaves it to the caller to free with LocalFree.
    LocalFree(descriptor);
  }
  return ok;
}

}  // namespace

void Win32TestMachine::DenyWrites(Root root, View view, const std::string& path) {
  // Makes sure there is a key to restrict, and notes it for removal if it is new.
  CreateKey(root, view, path);
  // An access list reaches keys created later by inheritance, but keys that
  // exist already only when set on each of them.
  for (const std::string& child : SubKeys(root, view, path)) {
    DenyWrites(root, view, path + "\\" + child);
  }
  // Everyone may read, and read or change the access list; nothing else.
  EXPECT_TRUE(SetAccess(root, view, path, L"D:P(A;OICI;KRWD;;;WD)")) << path;
  // Children were pushed by the recursion above, so the destructor, walking backwards, restores a
  // parent before its children.
  deniedKeys_.push_back({root, view, path});
}

void Win32TestMachine::RestoreAccess(const CreatedKey& key) {
  // P shuts out entries inherited from the parent, OICI hands this entry down to keys created
  // later, KA is full key access and the closing WD means everyone. In DenyWrites the rights are
  // KR, key read, and WD, which in that position means writing the access list.
  SetAccess(key.root, key.view, key.path, L"D:P(A;OICI;KA;;;WD)");
}

std::optional<std::string> Win32TestMachine::ServerPrinter() {
  const char* name = std::getenv("PS_SERVER_PRINTER");
  // A variable that is set but empty counts as no server printer.
  if (name == nullptr || *name == '\0') return std::nullopt;
  return std::string(name);
}

std::optional<std::vector<std::uint8_t>> Win32TestMachine::UserDevMode(const std::string& printer) {
  Printer handle(printer);
  if (handle.get() == nullptr) return std::nullopt;
  DWORD needed = 0;
  // Expected to fail: with no buffer it only reports the size needed, and needed stays 0 if the
  // printer has nothing to report.
  GetPrinterA(handle.get(), 9, nullptr, 0, &needed);
  if (needed < sizeof(PRINTER_INFO_9A)) return std::nullopt;
  std::vector<std::uint8_t> record(needed);
  if (!GetPrinterA(handle.get(), 9, record.data(), needed, &needed)) return std::nullopt;
  PRINTER_INFO_9A info;
  std::memcpy(&info, record.data(), sizeof info);
  const auto* start = reinterpret_cast<const std::uint8_t*>(info.pDevMode);
  const std::uint8_t* end = record.data() + record.size();
  // pDevMode should point into the buffer just filled. 156 is the size of DEVMODEA, so the copy
  // into head below stays within the record.
  if (start == nullptr || start < record.data() || end - start < 156) return std::nullopt;
  DEVMODEA head;
  std::memcpy(&head, start, sizeof head);
  const std::size_t size = std::size_t{head.dmSize} + head.dmDriverExtra;
  const std::size_t held = static_cast<std::size_t>(end - start);
  // Clipped to what the buffer holds, in case the header claims more. A dmSize of 156 with 3344
  // extra bytes gives 3500.
  return std::vector<std::uint8_t>(start, start + (size < held ? size : held));
}

void Win32TestMachine::SetUserDevMode(const std::string& printer,
                                      const std::vector<std::uint8_t>& devMode) {
  Printer handle(printer);
  ASSERT_NE(handle.get(), nullptr) << printer;
  // PRINTER_INFO_9A takes a pointer to non-const data, so the caller's bytes are copied first.
  std::vector<std::uint8_t> copy = devMode;
  PRINTER_INFO_9A info{reinterpret_cast<DEVMODEA*>(copy.data())};
  EXPECT_TRUE(SetPrinterA(handle.get(), 9, reinterpret_cast<BYTE*>(&info), 0))
      << "SetPrinter level 9 failed, " << GetLastError();
}

std::vector<std::uint8_t> Win32TestMachine::CurrentDevMode(const std::string& printer) {
  Printer handle(printer);
  if (handle.get() == nullptr) return {};
  std::string name = Ansi(printer);
  // Mode 0 asks for the size alone, public part and driver extra together; the second call then
  // fills a buffer of that size. What comes back is the driver's current view: the user's DEVMODE
  // where there is one, otherwise the driver's default.
  const LONG size = DocumentPropertiesA(nullptr, handle.get(), name.data(), nullptr, nullptr, 0);
  if (size <= 0) return {};
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
  if (DocumentPropertiesA(nullptr, handle.get(), name.data(),
                          reinterpret_cast<DEVMODEA*>(bytes.data()), nullptr,
                          DM_OUT_BUFFER) != IDOK) {
    return {};
  }
  return bytes;
}

std::size_t Win32TestMachine::RecordOffsetInExtra(const std::string& printer) {
  const auto offset =
      ReadDword(Root::LocalMachine, View::Default, ConfigPath(printer), "RecordOffset");
  // The fallback matches the driver's own when the value is absent.
  return offset ? *offset : driver::kDefaultRecordOffset;
}

int Win32TestMachine::DevModeChangeCount(const std::string& printer) {
  return DevModeChangeWatcher::Instance().CountSince(watchFrom_, Wide(printer));
}

// Notes the topmost missing key of a path, since deleting that tree takes everything below it
// along. For Software\A\B with only Software present, the loop tests Software, then Software\A,
// notes the latter and stops. On the last round find gives npos, so substr yields the whole path
// and that is tested too. If every prefix exists, nothing is noted and nothing will be deleted.
void Win32TestMachine::RememberNewKeys(Root root, View view, const std::string& path) {
  std::size_t end = 0;
  while (end != std::string::npos) {
    end = path.find('\\', end + 1);
    const std::string prefix = path.substr(0, end);
    if (!KeyExists(root, view, prefix)) {
      createdKeys_.push_back({root, view, prefix});
      return;
    }
  }
}

void Win32TestMachine::WriteValue(Root root, View view, const std::string& path,
                                  const std::string& name, const RegValue& value) {
  // Has to precede Create, after which the key would look as if it had been there before.
  RememberNewKeys(root, view, path);
  Key key;
  ASSERT_TRUE(key.Create(root, view, path, KEY_SET_VALUE)) << path;
  const std::wstring wideName = Wide(name);
  // An empty name stands for the key's default value, which the call takes as a null name.
  EXPECT_EQ(RegSetValueExW(key.get(), name.empty() ? nullptr : wideName.c_str(), 0, value.type,
                           value.bytes.data(), static_cast<DWORD>(value.bytes.size())),
            ERROR_SUCCESS)
      << path << " " << name;
}

std::optional<RegValue> Win32TestMachine::ReadValue(Root root, View view, const std::string& path,
                                                    const std::string& name) {
  Key key;
  if (!key.Open(root, view, path, KEY_QUERY_VALUE)) return std::nullopt;
  const std::wstring wideName = Wide(name);
  const wchar_t* valueName = name.empty() ? nullptr : wideName.c_str();
  DWORD type = 0, size = 0;
  // The first call gets the size, the second the data.
  if (RegQueryValueExW(key.get(), valueName, nullptr, &type, nullptr, &size) != ERROR_SUCCESS) {
    return std::nullopt;
  }
  RegValue value{type, std::vector<std::uint8_t>(size)};
  if (RegQueryValueExW(key.get(), valueName, nullptr, &type, value.bytes.data(), &size) !=
      ERROR_SUCCESS) {
    return std::nullopt;
  }
  // The second call sets size to the bytes it stored, so the vector is trimmed to match.
  value.bytes.resize(size);
  return value;
}

bool Win32TestMachine::KeyExists(Root root, View view, const std::string& path) {
  Key key;
  // A key that exists but cannot be read counts as missing. Keys restricted by DenyWrites still
  // allow reading and are found.
  return key.Open(root, view, path, KEY_READ);
}

void Win32TestMachine::CreateKey(Root root, View view, const std::string& path) {
  RememberNewKeys(root, view, path);
  Key key;
  EXPECT_TRUE(key.Create(root, view, path, KEY_READ)) << path;
}

void Win32TestMachine::DeleteTree(Root root, View view, const std::string& path) {
  {
    Key key;
    // The same key may have been noted twice, for instance through two views that share it; the
    // second time it no longer opens and there is nothing to do.
    if (!key.Open(root, view, path, KEY_ALL_ACCESS)) return;
    // With no subkey named this empties the key but leaves the key itself, which is deleted below
    // once the handle is closed.
    RegDeleteTreeW(key.get(), nullptr);
  }
  RegDeleteKeyExW(RootKey(root), Wide(path).c_str(), ViewFlag(view), 0);
}

std::vector<std::string> Win32TestMachine::SubKeys(Root root, View view, const std::string& path) {
  std::vector<std::string> names;
  Key key;
  if (!key.Open(root, view, path, KEY_ENUMERATE_SUB_KEYS)) return names;
  for (DWORD index = 0;; ++index) {
    wchar_t name[256];
    // Set again on each round, because the call overwrites it with the length of the name it
    // found. A key name has at most 255 characters, so 256 leaves room for the terminator.
    DWORD length = 256;
    if (RegEnumKeyExW(key.get(), index, name, &length, nullptr, nullptr, nullptr, nullptr) !=
        ERROR_SUCCESS) {
      break;
    }
    names.push_back(Utf8(std::wstring(name, length)));
  }
  return names;
}

bool Win32TestMachine::SingleRegistryView() {
  // A 32-bit program sees two views only on a 64-bit system.
  BOOL wow64 = FALSE;
  // A query that fails counts as a single view.
  return !IsWow64Process(GetCurrentProcess(), &wow64) || !wow64;
}

std::unique_ptr<TestMachine> MakeTestMachine() { return std::make_unique<Win32TestMachine>(); }

}  // namespace ps::test

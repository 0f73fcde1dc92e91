// The shipped DLL itself: it loads and unloads in a plain Windows process,
// exports the public surface, and needs nothing beside Windows' own DLLs
// (the C++ runtime is linked in).
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace ps::test {
namespace {

// Owns one reference to the DLL under test, and copying is deleted so that the reference is not
// given back twice. A failed load leaves module_ null, which each test asserts on before using it.
class LoadedLibrary {
 public:
  LoadedLibrary() : module_(LoadLibraryA(PS_LIBRARY_DLL_PATH)) {}
  ~LoadedLibrary() {
    if (module_ != nullptr) FreeLibrary(module_);
  }
  LoadedLibrary(const LoadedLibrary&) = delete;
  LoadedLibrary& operator=(const LoadedLibrary&) = delete;
  HMODULE get() const { return module_; }
  // Unloads early so that a test can see FreeLibrary's result, which the destructor drops.
  // Clearing module_ keeps the destructor from freeing it again; call this once, on a loaded
  // module.
  bool Release() {
    const bool ok = FreeLibrary(module_) != FALSE;
    module_ = nullptr;
    return ok;
  }

 private:
  HMODULE module_;
};

// Reads a record out of the loaded image without a pointer cast.
template <typename T>
T ImageRecord(HMODULE module, std::size_t offset) {
  T record;
  // An HMODULE is the address the image is mapped at, so header offsets and the image's relative
  // virtual addresses can be added to it as they are.
  std::memcpy(&record, reinterpret_cast<const unsigned char*>(module) + offset, sizeof record);
  return record;
}

// The names of the DLLs the image imports, upper case.
std::vector<std::string> ImportedDlls(HMODULE module) {
  const auto dos = ImageRecord<IMAGE_DOS_HEADER>(module, 0);
  // e_lfanew holds the offset of the NT headers. IMAGE_NT_HEADERS has this program's own bitness,
  // which fits because a process loads code only from DLLs of the same bitness.
  const auto nt = ImageRecord<IMAGE_NT_HEADERS>(module, static_cast<std::size_t>(dos.e_lfanew));
  const IMAGE_DATA_DIRECTORY directory =
      nt.OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
  std::vector<std::string> names;
  // Import descriptors lie one after another and end with a zeroed one, hence the break on Name.
  // An image without an import directory has address 0, skips the loop and gives an empty list.
  for (std::size_t at = directory.VirtualAddress; directory.VirtualAddress != 0;
       at += sizeof(IMAGE_IMPORT_DESCRIPTOR)) {
    const auto entry = ImageRecord<IMAGE_IMPORT_DESCRIPTOR>(module, at);
    if (entry.Name == 0) break;
    std::string name(reinterpret_cast<const char*>(module) + entry.Name);
    // Import tables spell names in mixed case and the caller's set compares exactly. The lambda
    // takes unsigned char because toupper is undefined for negative values.
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    names.push_back(name);
  }
  return names;
}

TEST(LibraryDll, LoadsExportsAndUnloads) {
  LoadedLibrary library;
  ASSERT_NE(library.get(), nullptr) << PS_LIBRARY_DLL_PATH << ", error " << GetLastError();

  using Answer = int (*)();
  const auto answer = reinterpret_cast<Answer>(
      reinterpret_cast<void (*)()>(GetProcAddress(library.get(), "_Z17fnPrinterSettingsv")));
  ASSERT_NE(answer, nullptr);
  EXPECT_EQ(answer(), 42);
  // For exported data GetProcAddress gives the variable's address, so it is read through a pointer
  // and not called.
  const auto* counter =
      reinterpret_cast<const int*>(GetProcAddress(library.get(), "nPrinterSettings"));
  ASSERT_NE(counter, nullptr);
  EXPECT_EQ(*counter, 0);

  // The class: constructors, destructors, assignment and the virtual table.
  for (const char* symbol :
       {"_ZN16CPrinterSettingsC1EPKc", "_ZN16CPrinterSettingsC1ERKS_", "_ZN16CPrinterSettingsD1Ev",
        "_ZN16CPrinterSettingsD0Ev", "_ZN16CPrinterSettingsaSERKS_", "_ZTV16CPrinterSettings",
        "_ZN16CPrinterSettings14SetPrinterNameEPKc", "_ZN16CPrinterSettings14GetPrinterNameEv"}) {
    EXPECT_NE(GetProcAddress(library.get(), symbol), nullptr) << symbol;
  }
  // Nothing of the library's insides.
  EXPECT_EQ(GetProcAddress(library.get(), "_ZN2ps12NarrowToWideEPKcPDsi"), nullptr);

  // Has to come last: answer and counter point into the image and dangle once it is unloaded.
  EXPECT_TRUE(library.Release()) << "the entry routine refused the detach";
}

TEST(LibraryDll, NeedsOnlyWindowsOwnDlls) {
  LoadedLibrary library;
  ASSERT_NE(library.get(), nullptr);
  const std::set<std::string> windows = {"KERNEL32.DLL", "USER32.DLL", "ADVAPI32.DLL",
                                         "WINSPOOL.DRV", "MSVCRT.DLL"};
  const std::vector<std::string> imported = ImportedDlls(library.get());
  // Without this check an import table read as empty would pass the loop below with nothing
  // compared.
  EXPECT_FALSE(imported.empty());
  for (const std::string& name : imported) {
    EXPECT_TRUE(windows.count(name)) << "the DLL needs " << name;
  }
}

// The DLL and the tool carry a version resource with the project's version,
// as the file's properties and installers read it.
TEST(LibraryDll, TheDllAndTheToolCarryTheProjectsVersion) {
  std::vector<const char*> files = {PS_LIBRARY_DLL_PATH};
#ifdef PS_TOOL_EXE_PATH
  files.push_back(PS_TOOL_EXE_PATH);
#endif
  // The resource packs four 16-bit numbers into two DWORDs: version 1.2.3 gives 0x00010002 here
  // and 0x00030000 below, the fourth number being zero.
  constexpr DWORD kMost = (PS_PROJECT_VERSION_MAJOR << 16) | PS_PROJECT_VERSION_MINOR;
  constexpr DWORD kLeast = PS_PROJECT_VERSION_PATCH << 16;
  for (const char* file : files) {
    DWORD ignored = 0xDEADBEEF;
    const DWORD size = GetFileVersionInfoSizeA(file, &ignored);
    ASSERT_GT(size, 0u) << file << ", error " << GetLastError();
    std::vector<unsigned char> info(size, 0xA5);
    ASSERT_TRUE(GetFileVersionInfoA(file, 0, size, info.data())) << file;

    void* fixed = nullptr;
    // Starts at a nonsense value, so the size check passes only if the call really filled it in.
    UINT fixedSize = 0xDEADBEEF;
    ASSERT_TRUE(VerQueryValueA(info.data(), "\\", &fixed, &fixedSize)) << file;
    ASSERT_EQ(fixedSize, sizeof(VS_FIXEDFILEINFO)) << file;
    VS_FIXEDFILEINFO numbers;
    std::memcpy(&numbers, fixed, sizeof numbers);
    EXPECT_EQ(numbers.dwSignature, 0xFEEF04BDu) << file;
    EXPECT_EQ(numbers.dwFileVersionMS, kMost) << file;
    EXPECT_EQ(numbers.dwFileVersionLS, kLeast) << file;
    EXPECT_EQ(numbers.dwProductVersionMS, kMost) << file;
    EXPECT_EQ(numbers.dwProductVersionLS, kLeast) << file;

    for (const char* entry : {"FileVersion", "ProductVersion"}) {
      void* text = nullptr;
      UINT length = 0xDEADBEEF;
      // The block name is the language and code page in hex: 0409 is US English, 04b0 is 1200,
      // Unicode. A resource written under another pair is not found.
      const std::string path = std::string("\\StringFileInfo\\040904b0\\") + entry;
      ASSERT_TRUE(VerQueryValueA(info.data(), path.c_str(), &text, &length)) << file << entry;
      EXPECT_STREQ(static_cast<const char*>(text), PS_PROJECT_VERSION) << file << " " << entry;
    }
  }
}

}  // namespace
}  // namespace ps::test

// The per-printer lock: a named mutex in the session's namespace.
#include "platform/win32/printer_lock.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>

#include "platform/win32/windows_api.h"

namespace ps::platform::win32 {
namespace {

// A holder that never lets go is taken to be stuck: after this long the span
// is refused rather than waited for without end.
constexpr DWORD kWaitMilliseconds = 60000;

// The mutexes the calling thread holds, latest last. Plain data: a
// thread-local object with a destructor would be destroyed after the
// runtime freed its storage at the thread's end.
constexpr int kMostNested = 16;
thread_local HANDLE held[kMostNested];
thread_local int heldCount = 0;

// The spooler's printer names ignore the case of letters, so the name is
// upper-cased before it is hashed (FNV-1a, 64 bits: the same in 32-bit and
// 64-bit processes, which share the lock).
std::wstring MutexName(std::wstring wide) {
  if (!wide.empty()) ::CharUpperBuffW(wide.data(), static_cast<DWORD>(wide.size()));
  std::uint64_t hash = 14695981039346656037ull;
  for (const wchar_t unit : wide) {
    hash = (hash ^ static_cast<std::uint16_t>(unit)) * 1099511628211ull;
  }
  wchar_t name[64];
  std::swprintf(name, sizeof name / sizeof name[0], L"Local\\printer-settings-update-%016llx",
                static_cast<unsigned long long>(hash));
  return name;
}

// The ANSI name as the spooler's wide calls see it.
bool WideName(const char* printerName, std::wstring* wide) {
  const int units = ::MultiByteToWideChar(CP_ACP, 0, printerName, -1, nullptr, 0);
  if (units <= 0) return false;
  wide->assign(static_cast<std::size_t>(units), L'\0');
  if (::MultiByteToWideChar(CP_ACP, 0, printerName, -1, wide->data(), units) != units) return false;
  wide->resize(static_cast<std::size_t>(units - 1));
  return true;
}

bool LockByName(const std::wstring& name) {
  HANDLE mutex = ::CreateMutexW(nullptr, FALSE, name.c_str());
  if (mutex == nullptr) return false;
  // An abandoned mutex (its holder ended without releasing it) is held now
  // all the same; what that holder stored was its own commit's.
  const DWORD waited = ::WaitForSingleObject(mutex, kWaitMilliseconds);
  if (waited != WAIT_OBJECT_0 && waited != WAIT_ABANDONED) {
    ::CloseHandle(mutex);
    return false;
  }
  if (heldCount == kMostNested) {
    ::ReleaseMutex(mutex);
    ::CloseHandle(mutex);
    return false;
  }
  held[heldCount++] = mutex;
  return true;
}

}  // namespace

// The names are built in memory: without it the lock is not had.
bool LockPrinter(const char* printerName) {
  if (printerName == nullptr) return false;
  try {
    std::wstring wide;
    return WideName(printerName, &wide) && LockByName(MutexName(std::move(wide)));
  } catch (...) {
    return false;
  }
}

bool LockPrinter(const WChar* printerName) {
  if (printerName == nullptr) return false;
  try {
    return LockByName(MutexName(ToWide(printerName)));
  } catch (...) {
    return false;
  }
}

void UnlockLastPrinter() {
  if (heldCount == 0) return;
  HANDLE mutex = held[--heldCount];
  ::ReleaseMutex(mutex);
  ::CloseHandle(mutex);
}

}  // namespace ps::platform::win32

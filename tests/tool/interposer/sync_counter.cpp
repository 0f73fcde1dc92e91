// Counts the durable syncs of the process it is preloaded into (fsync and
// fdatasync, which SQLite calls through the C library) and writes the count,
// at exit, to the file PS_TEST_SYNC_COUNT_FILE names.
#include <dlfcn.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace {

std::atomic<int> gSyncs{0};

using SyncFunction = int (*)(int);

SyncFunction Next(const char* name) {
  return reinterpret_cast<SyncFunction>(dlsym(RTLD_NEXT, name));
}

__attribute__((destructor)) void WriteCount() {
  const char* file = std::getenv("PS_TEST_SYNC_COUNT_FILE");
  if (file == nullptr) return;
  if (std::FILE* out = std::fopen(file, "w")) {
    std::fprintf(out, "%d\n", gSyncs.load());
    std::fclose(out);
  }
}

}  // namespace

extern "C" __attribute__((visibility("default"))) int fsync(int fd) {
  static const SyncFunction next = Next("fsync");
  ++gSyncs;
  return next(fd);
}

extern "C" __attribute__((visibility("default"))) int fdatasync(int fd) {
  static const SyncFunction next = Next("fdatasync");
  ++gSyncs;
  return next(fd);
}

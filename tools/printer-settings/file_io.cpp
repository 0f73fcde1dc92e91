#include "file_io.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <random>
#include <system_error>
#include <utility>

#include "exit_status.h"
#include "host.h"

namespace pstool {
namespace {

namespace fs = std::filesystem;

// The system's words for an errno value.
std::string Cause(int error) { return std::generic_category().message(error); }

[[noreturn]] void CannotRead(const std::string& file, const std::string& why) {
  throw Failure(kExitFile, file + ": cannot be read (" + why + ")");
}

[[noreturn]] void CannotWrite(const std::string& file, const std::string& why) {
  throw Failure(kExitFile, file + ": cannot be written (" + why + ")");
}

struct CloseFile {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using OpenFile = std::unique_ptr<std::FILE, CloseFile>;

// Reads in to its end, or until it has given more than limit bytes.
std::string ReadUpTo(std::FILE* in, const std::string& name, std::size_t limit) {
  std::string text;
  char buffer[64 * 1024];
  std::size_t n = sizeof buffer;
  while (n == sizeof buffer && text.size() <= limit) {
    errno = 0;
    n = std::fread(buffer, 1, sizeof buffer, in);
    text.append(buffer, n);
    if (n < sizeof buffer && std::ferror(in)) CannotRead(name, Cause(errno));
  }
  if (text.size() <= limit) return text;
  throw Failure(kExitFile, name + ": not read: it holds more than " + std::to_string(limit) +
                               " bytes, the most a file read here may hold");
}

// Writes the whole text into out and closes it; the cause the system gave
// when it fails, empty when written.
std::string WriteWhole(OpenFile out, const std::string& text) {
  errno = 0;
  if (std::fwrite(text.data(), 1, text.size(), out.get()) != text.size() ||
      std::fflush(out.get()) != 0) {
    return Cause(errno);
  }
  errno = 0;
  if (std::fclose(out.release()) != 0) return Cause(errno);
  return {};
}

}  // namespace

std::string ReadInput(const std::string& file, std::size_t limit) {
  if (file == "-") return ReadUpTo(stdin, "standard input", limit);
  std::error_code error;
  const fs::file_status status = fs::status(file, error);
  if (error) CannotRead(file, error.message());
  if (fs::is_directory(status)) CannotRead(file, "it is a directory");
  // A device or a FIFO may never end, and blocks until another process
  // opens it.
  if (!fs::is_regular_file(status)) {
    CannotRead(file, "it is not a regular file; - reads standard input");
  }
  errno = 0;
  OpenFile in(std::fopen(file.c_str(), "rb"));
  if (!in) CannotRead(file, Cause(errno));
  return ReadUpTo(in.get(), file, limit);
}

void WriteOutput(const std::string& file, const std::string& text, bool ownerOnly) {
  const fs::path named(file);
  std::error_code error;
  const fs::file_status own = fs::symlink_status(named, error);
  const fs::file_status through = fs::status(named, error);
  // A device or a FIFO cannot be replaced: it is written into, through a
  // link too (/dev/stdout is one).
  if (fs::exists(through) && !fs::is_regular_file(through) && !fs::is_directory(through)) {
    errno = 0;
    OpenFile out(std::fopen(file.c_str(), "wb"));
    if (!out) CannotWrite(file, Cause(errno));
    const std::string why = WriteWhole(std::move(out), text);
    if (!why.empty()) CannotWrite(file, why);
    return;
  }
  // The file named is the one written: a link is neither followed (to
  // replace a file not named) nor replaced.
  if (fs::is_symlink(own)) {
    const fs::path target = fs::read_symlink(named, error);
    CannotWrite(file, "it is a symbolic link to " + target.string() + "; name the file itself");
  }
  if (fs::is_directory(through)) CannotWrite(file, "it is a directory");
  const fs::path directory = fs::weakly_canonical(fs::absolute(named, error).parent_path(), error);
  if (directory == "/dev" || directory.string().rfind("/dev/", 0) == 0) {
    CannotWrite(file, "no new file is made in /dev");
  }
  fs::path temporary = named;
  temporary += ".tmp-" + std::to_string(std::random_device{}());
  errno = 0;
  OpenFile out(host::CreateNewFile(temporary.string(), ownerOnly));
  if (!out) CannotWrite(file, Cause(errno));
  std::string why = WriteWhole(std::move(out), text);
  if (why.empty()) {
    fs::rename(temporary, named, error);
    if (!error) return;
    why = error.message();
  }
  fs::remove(temporary, error);
  CannotWrite(file, why);
}

}  // namespace pstool

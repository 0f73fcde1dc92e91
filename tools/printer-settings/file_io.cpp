#include "file_io.h"

#include <filesystem>
#include <fstream>
#include <iostream>
#include <random>
#include <sstream>

#include "exit_status.h"

namespace pstool {
namespace {

// Where a write to file lands: a symbolic link is followed to its target,
// so that the link stays.
std::filesystem::path Destination(const std::string& file) {
  namespace fs = std::filesystem;
  fs::path target(file);
  std::error_code error;
  for (int hops = 0; hops < 40 && fs::is_symlink(fs::symlink_status(target, error)); ++hops) {
    const fs::path link = fs::read_symlink(target, error);
    if (error) throw Failure(kExitFile, file + ": cannot be written");
    target = link.is_absolute() ? link : target.parent_path() / link;
  }
  if (fs::is_symlink(fs::symlink_status(target, error))) {
    throw Failure(kExitFile, file + ": cannot be written (too many symbolic links)");
  }
  return target;
}

// Writes text into a file that is there and is no regular file (a device, a
// FIFO): straight into it, since it cannot be replaced.
void WriteInPlace(const std::string& file, const std::filesystem::path& target,
                  const std::string& text) {
  std::ofstream out(target, std::ios::binary);
  if (out) {
    out << text;
    out.flush();
  }
  if (!out) throw Failure(kExitFile, file + ": cannot be written");
  out.close();
  if (!out) throw Failure(kExitFile, file + ": cannot be written");
}

}  // namespace

std::string ReadInput(const std::string& file) {
  std::ostringstream text;
  if (file == "-") {
    text << std::cin.rdbuf();
    return text.str();
  }
  // A directory opens as a stream that reads nothing.
  std::error_code error;
  if (std::filesystem::is_directory(file, error)) {
    throw Failure(kExitFile, file + ": cannot be read (it is a directory)");
  }
  std::ifstream in(file, std::ios::binary);
  if (!in) throw Failure(kExitFile, file + ": cannot be read");
  text << in.rdbuf();
  if (in.bad()) throw Failure(kExitFile, file + ": cannot be read");
  return text.str();
}

void WriteOutput(const std::string& file, const std::string& text, bool ownerOnly) {
  namespace fs = std::filesystem;
  const fs::path target = Destination(file);
  std::error_code error;
  const fs::file_status status = fs::status(target, error);
  if (fs::exists(status) && !fs::is_regular_file(status)) {
    if (fs::is_directory(status))
      throw Failure(kExitFile, file + ": cannot be written (it is a directory)");
    WriteInPlace(file, target, text);
    return;
  }
  const fs::path directory = fs::weakly_canonical(fs::absolute(target, error).parent_path(), error);
  if (directory == "/dev" || directory.string().rfind("/dev/", 0) == 0) {
    throw Failure(kExitFile, file + ": cannot be written (no new file is made in /dev)");
  }
  fs::path temporary = target;
  temporary += ".tmp-" + std::to_string(std::random_device{}());
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    if (!out) throw Failure(kExitFile, file + ": cannot be written");
    if (ownerOnly) {
      fs::permissions(temporary, fs::perms::owner_read | fs::perms::owner_write,
                      fs::perm_options::replace, error);
    }
    out << text;
    out.flush();
    if (!out || error) {
      out.close();
      fs::remove(temporary, error);
      throw Failure(kExitFile, file + ": cannot be written");
    }
  }
  fs::rename(temporary, target, error);
  if (error) {
    fs::remove(temporary, error);
    throw Failure(kExitFile, file + ": cannot be written");
  }
}

}  // namespace pstool

#include "engine/io/FileWrite.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace engine {

namespace {

// Every byte through short writes and interrupts; the error text, or empty.
std::string writeAll(int fd, std::string_view bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return n < 0 ? std::strerror(errno) : "nothing written";
    done += size_t(n);
  }
  return {};
}

}  // namespace

std::string writeWholeFile(const std::string& path, std::string_view bytes) {
  if (path.empty()) return "no file name";
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY, 0644);
  if (fd < 0) return std::strerror(errno);
  struct stat st {};
  const bool regular = fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  std::string error = writeAll(fd, bytes);
  // Some file systems only report a full disk when the file is closed.
  if (::close(fd) != 0 && error.empty()) error = std::strerror(errno);
  // A half-written picture or dump looks like a result; a missing one does not.
  if (!error.empty() && regular) ::unlink(path.c_str());
  return error;
}

}  // namespace engine

namespace engine {

std::string replaceFileAtomically(const std::filesystem::path& path, std::string_view bytes) {
  if (path.empty()) return "no file name";
  std::error_code ec;
  std::filesystem::path target = path;
  // A settings file kept elsewhere and linked here stays where its owner keeps it.
  if (std::filesystem::is_symlink(path, ec)) {
    target = std::filesystem::canonical(path, ec);
    if (ec) return "cannot follow the link " + path.string() + " (" + ec.message() + ")";
  }
  const std::filesystem::path temp = target.string() + ".tmp";
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY, 0644);
  if (fd < 0) return std::strerror(errno);
  std::string error = writeAll(fd, bytes);
  // The bytes reach the disk before the name points at them, or a crash could leave an empty file.
  if (error.empty() && ::fsync(fd) != 0) error = std::strerror(errno);
  if (::close(fd) != 0 && error.empty()) error = std::strerror(errno);
  if (error.empty() && ::rename(temp.c_str(), target.c_str()) != 0) error = std::strerror(errno);
  if (!error.empty()) {
    ::unlink(temp.c_str());
    return error;
  }
  if (const int dir =
          ::open(target.parent_path().empty() ? "." : target.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return {};
}

}  // namespace engine

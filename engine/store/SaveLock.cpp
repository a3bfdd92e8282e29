#include "engine/store/SaveLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace engine {

std::optional<SaveLock> SaveLock::acquire(const std::filesystem::path& dir, std::string& holder) {
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  const std::filesystem::path path = dir / kFileName;
  // Read-write so the holder can leave its process id; read-only still locks in a folder that
  // takes no writes, where no copy can save anyway.
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
  if (fd < 0) fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  // Nothing to lock on (a read-only folder with no lock file yet, a file system without locks):
  // the store's own checks still keep the save safe, so the run goes on.
  if (fd < 0) return SaveLock(-1);
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int err = errno;
    char text[32] = {};
    const ssize_t n = ::pread(fd, text, sizeof text - 1, 0);
    if (err != EWOULDBLOCK) return SaveLock(fd);
    ::close(fd);
    std::string pid(text, n > 0 ? size_t(n) : 0);
    pid = pid.substr(0, pid.find_first_not_of("0123456789"));
    holder = pid.empty() ? "another process" : "process " + pid;
    return std::nullopt;
  }
  // Informative only: the lock itself is the flock, never this text.
  const std::string pid = std::to_string(::getpid()) + "\n";
  if (::ftruncate(fd, 0) == 0 && ::pwrite(fd, pid.data(), pid.size(), 0) < 0) {
    // A lock file that takes no text still locks.
  }
  return SaveLock(fd);
}

SaveLock& SaveLock::operator=(SaveLock&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = other.fd_;
    other.fd_ = -1;
  }
  return *this;
}

SaveLock::~SaveLock() {
  if (fd_ >= 0) ::close(fd_);
}

}  // namespace engine

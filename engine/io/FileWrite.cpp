#include "engine/io/FileWrite.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace engine {

std::string writeWholeFile(const std::string& path, std::string_view bytes) {
  if (path.empty()) return "no file name";
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY, 0644);
  if (fd < 0) return std::strerror(errno);
  struct stat st {};
  const bool regular = fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  std::string error;
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      error = n < 0 ? std::strerror(errno) : "nothing written";
      break;
    }
    done += size_t(n);
  }
  // Some file systems only report a full disk when the file is closed.
  if (::close(fd) != 0 && error.empty()) error = std::strerror(errno);
  // A half-written picture or dump looks like a result; a missing one does not.
  if (!error.empty() && regular) ::unlink(path.c_str());
  return error;
}

}  // namespace engine

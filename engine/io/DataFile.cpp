#include "engine/io/DataFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace engine {
namespace {

struct Fd {
  int fd;
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
};

std::string cut(std::string s, std::size_t maxChars) {
  if (s.size() > maxChars) s = s.substr(0, maxChars) + "...";
  for (char& c : s)
    if (static_cast<unsigned char>(c) < 0x20) c = '?';
  return s;
}

}  // namespace

std::string readDataFile(const std::filesystem::path& file, std::size_t maxBytes, const std::string& shown) {
  const std::string name = shown.empty() ? file.string() : shown;
  // Non-blocking, so opening a FIFO returns at once instead of waiting for a writer.
  Fd f{::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)};
  // By its full path: the short name does not say where the game looked.
  if (f.fd < 0)
    throw DataFileError(file.string() + ": cannot be read" +
                        (errno == ENOENT ? std::string() : " (" + std::string(std::strerror(errno)) + ")"));
  struct stat st {};
  if (::fstat(f.fd, &st) != 0) throw DataFileError(name + ": cannot be read (" + std::strerror(errno) + ")");
  if (!S_ISREG(st.st_mode)) {
    const char* what = S_ISDIR(st.st_mode)                          ? "a directory"
                       : S_ISFIFO(st.st_mode)                       ? "a pipe"
                       : S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode) ? "a device"
                                                                    : "not a regular file";
    throw DataFileError(name + ": is " + std::string(what) + ", not a data file");
  }
  if (std::size_t(st.st_size) > maxBytes)
    throw DataFileError(name + ": " + std::to_string(st.st_size) + " bytes, more than the " + std::to_string(maxBytes) +
                        " a file of its kind may have");
  std::string out(std::size_t(st.st_size), '\0');
  std::size_t got = 0;
  // One byte past the size: a file that grows while read is caught instead of read without end.
  out.resize(out.size() + 1);
  while (true) {
    const ssize_t n = ::read(f.fd, out.data() + got, out.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw DataFileError(name + ": cannot be read (" + std::strerror(errno) + ")");
    if (n == 0) break;
    got += std::size_t(n);
    if (got == out.size()) {
      if (got > maxBytes) throw DataFileError(name + ": grew past " + std::to_string(maxBytes) + " bytes while read");
      out.resize(std::min(maxBytes + 1, out.size() * 2 + 1));
    }
  }
  out.resize(got);
  return out;
}

nlohmann::json parseDataJson(std::string_view text, const std::string& fileName, int maxDepth) {
  // Depth first, by a flat scan: the parser's own callbacks would build the deep value first.
  int depth = 0;
  bool inString = false, escaped = false;
  int line = 1;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\n') ++line;
    if (inString) {
      if (escaped)
        escaped = false;
      else if (c == '\\')
        escaped = true;
      else if (c == '"')
        inString = false;
      continue;
    }
    if (c == '"') inString = true;
    if (c == '[' || c == '{') {
      if (++depth > maxDepth)
        throw DataFileError(fileName + ": line " + std::to_string(line) + ": nested more than " +
                            std::to_string(maxDepth) + " levels deep");
    }
    if ((c == ']' || c == '}') && depth > 0) --depth;
  }
  try {
    return nlohmann::json::parse(text);
  } catch (const nlohmann::json::out_of_range& e) {
    // nlohmann says "number overflow parsing '1e400'"; the file is what the player needs.
    throw DataFileError(fileName + ": a number too large: " + cut(e.what(), 120));
  } catch (const nlohmann::json::exception& e) {
    throw DataFileError(fileName + ": not valid JSON: " + cut(e.what(), 160));
  }
}

std::string shortJson(const nlohmann::json& v, std::size_t maxChars) {
  if (v.is_array()) return "a list of " + std::to_string(v.size());
  if (v.is_object()) return "an object of " + std::to_string(v.size()) + " fields";
  return cut(v.dump(), maxChars);
}

}  // namespace engine

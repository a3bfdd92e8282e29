// One running copy per save: an advisory lock (flock) on <dir>/stuntline.lock, held from before
// the store opens until the process ends. The kernel lets go of it on any exit, kill -9 included,
// so it is never stale. GameApp takes one for its data folder; it guards nothing by itself.
#pragma once
#include <filesystem>
#include <optional>
#include <string>

namespace engine {

class SaveLock {
 public:
  static constexpr const char* kFileName = "stuntline.lock";

  // Takes the lock, creating the folder and the file as needed. Empty only when another process
  // holds it; `holder` then says which, as far as the file tells.
  static std::optional<SaveLock> acquire(const std::filesystem::path& dir, std::string& holder);

  SaveLock(SaveLock&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
  SaveLock& operator=(SaveLock&& other) noexcept;
  SaveLock(const SaveLock&) = delete;
  SaveLock& operator=(const SaveLock&) = delete;
  ~SaveLock();

 private:
  explicit SaveLock(int fd) : fd_(fd) {}
  int fd_ = -1;
};

}  // namespace engine

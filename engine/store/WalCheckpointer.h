// Folds the save's write-ahead log back into the file off the main thread: within a second of a
// commit, sooner once the log has grown. PrefStore makes one per writable file and tells it of
// each commit; it has its own connection, never logs (the log is the main thread's), and a failed
// checkpoint is harmless: the log still holds every commit.
#pragma once
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <thread>

namespace engine {

class WalCheckpointer {
 public:
  static constexpr int kUrgentPages = 256;

  // Throws std::system_error when no thread can be started.
  explicit WalCheckpointer(std::filesystem::path path);
  ~WalCheckpointer();  // stops without a last checkpoint: the closing connection makes that one
  WalCheckpointer(const WalCheckpointer&) = delete;
  WalCheckpointer& operator=(const WalCheckpointer&) = delete;

  // On the main thread, from SQLite's WAL hook after every commit.
  void committed(int walPages);

 private:
  void run();

  std::filesystem::path path_;
  std::mutex m_;
  std::condition_variable cv_;
  bool stop_ = false, dirty_ = false, urgent_ = false;
  std::thread thread_;  // last: starts once the rest is set up
};

}  // namespace engine

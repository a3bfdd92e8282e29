/*
 * A worker thread sleeps until a commit sets flags under the mutex, gathers more for up to a
 * second, then checkpoints with the mutex released.
 */
#include "engine/store/WalCheckpointer.h"

#include <sqlite3.h>

namespace engine {

WalCheckpointer::WalCheckpointer(std::filesystem::path path) : path_(std::move(path)), thread_([this] { run(); }) {}

WalCheckpointer::~WalCheckpointer() {
  {
    std::lock_guard lock(m_);
    stop_ = true;
  }
  cv_.notify_one();
  thread_.join();
}

void WalCheckpointer::committed(int walPages) {
  {
    std::lock_guard lock(m_);
    dirty_ = true;
    // Sticky until the worker clears it: 300 pages, then 10, is still urgent.
    urgent_ = urgent_ || walPages >= kUrgentPages;
  }
  cv_.notify_one();
}

void WalCheckpointer::run() {
  sqlite3* db = nullptr;
  std::unique_lock lock(m_);
  while (!stop_) {
    if (!dirty_) {
      cv_.wait(lock, [&] { return stop_ || dirty_; });
      continue;
    }
    cv_.wait_for(lock, std::chrono::seconds(1), [&] { return stop_ || urgent_; });
    if (stop_) break;
    // Cleared before unlocking, so a commit that lands during the checkpoint earns another round.
    dirty_ = urgent_ = false;
    lock.unlock();
    if (!db && sqlite3_open_v2(path_.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
      // A failed open can still leave a handle to free; the next commit retries.
      sqlite3_close_v2(db);
      db = nullptr;
    }
    // PASSIVE never waits for the game's own writes, and they never wait for it.
    if (db) sqlite3_wal_checkpoint_v2(db, "main", SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    lock.lock();
  }
  lock.unlock();
  sqlite3_close_v2(db);
}

}  // namespace engine

// Preference store costs the frame loop pays: the first run's burst of writes, a frame that
// changed one key, and the per-frame commit when nothing changed. The Frame* cases chose how a
// commit stays off the frame: one key written every frame, committed with synchronous=FULL or
// NORMAL on the main thread, or handed to a writer thread that commits with FULL; each reports
// the main thread's mean cost and its worst frame ("max_us"). Figures only.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>

#include "engine/store/PrefStore.h"

namespace {

namespace fs = std::filesystem;

fs::path benchDir(const char* name) {
  return fs::temp_directory_path() / ("stuntline-bench-" + std::to_string(getpid()) + "-" + name);
}

void FirstRunWrite200KeysThenCommit(benchmark::State& state) {
  const fs::path dir = benchDir("first-run");
  for (auto _ : state) {
    state.PauseTiming();
    fs::remove_all(dir);
    auto store = engine::PrefStore::open(dir);
    state.ResumeTiming();
    for (int k = 0; k < 200; ++k) store->setInt("key." + std::to_string(k), k);
    benchmark::DoNotOptimize(store->commit());
    state.PauseTiming();
    store.reset();
    state.ResumeTiming();
  }
  fs::remove_all(dir);
}
BENCHMARK(FirstRunWrite200KeysThenCommit)->Unit(benchmark::kMillisecond);

void CommitOneChangedKey(benchmark::State& state) {
  const fs::path dir = benchDir("one-key");
  fs::remove_all(dir);
  auto store = engine::PrefStore::open(dir);
  int32_t n = 0;
  for (auto _ : state) {
    store->setInt("coins", ++n);
    benchmark::DoNotOptimize(store->commit());
  }
  store.reset();
  fs::remove_all(dir);
}
BENCHMARK(CommitOneChangedKey)->Unit(benchmark::kMicrosecond);

void CommitNothingPending(benchmark::State& state) {
  const fs::path dir = benchDir("idle");
  fs::remove_all(dir);
  auto store = engine::PrefStore::open(dir);
  for (int k = 0; k < 200; ++k) store->setInt("key." + std::to_string(k), k);
  store->commit();
  for (auto _ : state) benchmark::DoNotOptimize(store->commit());
  store.reset();
  fs::remove_all(dir);
}
BENCHMARK(CommitNothingPending);

// The store's own statements on a raw connection, so both sync levels can be compared.
struct RawDb {
  sqlite3* db = nullptr;
  sqlite3_stmt* upsert = nullptr;
  explicit RawDb(const fs::path& path, const char* sync) {
    fs::create_directories(path.parent_path());
    sqlite3_open(path.c_str(), &db);
    const std::string setup = std::string("PRAGMA journal_mode = WAL; PRAGMA synchronous = ") + sync +
                              "; CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY NOT NULL, type INTEGER "
                              "NOT NULL, ival INTEGER, fval REAL, sval TEXT);";
    sqlite3_exec(db, setup.c_str(), nullptr, nullptr, nullptr);
    sqlite3_prepare_v2(db, "INSERT OR REPLACE INTO prefs(key, type, ival) VALUES(?1, 0, ?2)", -1, &upsert, nullptr);
  }
  ~RawDb() {
    sqlite3_finalize(upsert);
    sqlite3_close(db);
  }
  void commitOne(int32_t value) {
    sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    sqlite3_bind_text(upsert, 1, "coins", -1, SQLITE_STATIC);
    sqlite3_bind_int(upsert, 2, value);
    sqlite3_step(upsert);
    sqlite3_reset(upsert);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
  }
};

using Clock = std::chrono::steady_clock;

template <class Frame>
void timeFrames(benchmark::State& state, Frame&& frame) {
  double worst = 0;
  int32_t n = 0;
  int64_t over1ms = 0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    frame(++n);
    const double us = std::chrono::duration<double, std::micro>(Clock::now() - t0).count();
    worst = std::max(worst, us);
    over1ms += us > 1000;
  }
  state.counters["max_us"] = worst;
  // Frames that lost more than 1 ms of a 16.7 ms budget, per thousand.
  state.counters["over_1ms_per_1000"] = 1000.0 * double(over1ms) / double(std::max<int64_t>(1, n));
}

void FrameCommitFullOnMainThread(benchmark::State& state) {
  const fs::path dir = benchDir("frame-full");
  fs::remove_all(dir);
  {
    RawDb db(dir / "prefs.db", "FULL");
    timeFrames(state, [&](int32_t n) { db.commitOne(n); });
  }
  fs::remove_all(dir);
}
BENCHMARK(FrameCommitFullOnMainThread)->Unit(benchmark::kMicrosecond);

void FrameCommitNormalOnMainThread(benchmark::State& state) {
  const fs::path dir = benchDir("frame-normal");
  fs::remove_all(dir);
  {
    RawDb db(dir / "prefs.db", "NORMAL");
    timeFrames(state, [&](int32_t n) { db.commitOne(n); });
  }
  fs::remove_all(dir);
}
BENCHMARK(FrameCommitNormalOnMainThread)->Unit(benchmark::kMicrosecond);

void FrameCommitNormalNoAutoCheckpoint(benchmark::State& state) {
  const fs::path dir = benchDir("frame-normal-nockpt");
  fs::remove_all(dir);
  {
    RawDb db(dir / "prefs.db", "NORMAL");
    sqlite3_exec(db.db, "PRAGMA wal_autocheckpoint = 0", nullptr, nullptr, nullptr);
    timeFrames(state, [&](int32_t n) { db.commitOne(n); });
  }
  fs::remove_all(dir);
}
BENCHMARK(FrameCommitNormalNoAutoCheckpoint)->Unit(benchmark::kMicrosecond);

// The frame only queues its batch; the thread commits batches in frame order with FULL.
void FrameCommitFullOnWriterThread(benchmark::State& state) {
  const fs::path dir = benchDir("frame-thread");
  fs::remove_all(dir);
  {
    RawDb db(dir / "prefs.db", "FULL");
    std::mutex m;
    std::condition_variable cv;
    std::deque<int32_t> queue;
    bool done = false;
    std::thread writer([&] {
      std::unique_lock lock(m);
      for (;;) {
        cv.wait(lock, [&] { return done || !queue.empty(); });
        if (queue.empty()) return;
        const int32_t latest = queue.back();  // later frames overwrite the same key
        queue.clear();
        lock.unlock();
        db.commitOne(latest);
        lock.lock();
      }
    });
    timeFrames(state, [&](int32_t n) {
      {
        std::lock_guard lock(m);
        queue.push_back(n);
      }
      cv.notify_one();
    });
    {
      std::lock_guard lock(m);
      done = true;
    }
    cv.notify_one();
    writer.join();
  }
  fs::remove_all(dir);
}
BENCHMARK(FrameCommitFullOnWriterThread)->Unit(benchmark::kMicrosecond);

// What the game runs: the store as built, one changed key per frame.
void FrameCommitPrefStore(benchmark::State& state) {
  const fs::path dir = benchDir("frame-store");
  fs::remove_all(dir);
  {
    auto store = engine::PrefStore::open(dir);
    timeFrames(state, [&](int32_t n) {
      store->setInt("coins", n);
      benchmark::DoNotOptimize(store->commit());
    });
  }
  fs::remove_all(dir);
}
BENCHMARK(FrameCommitPrefStore)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();

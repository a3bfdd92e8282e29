// Waiting sequences as C++20 coroutines. A behaviour starts one with
// startCoroutine(); the Runtime owns it and resumes it at the frame phase its
// current wait names. A Task may co_await another Task (a sub-sequence).
// Not thread-safe: sequences live and run on the main thread only.
#pragma once
#include <coroutine>
#include <exception>
#include <functional>
#include <utility>

namespace engine {

class Runtime;

enum class WaitKind { None, GameSeconds, RealSeconds, NextFrame, EndOfFrame, Until };

// One running sequence: the Runtime's record of where it stands.
struct SequenceState {
  Runtime* runtime = nullptr;
  std::coroutine_handle<> current;  // innermost suspended frame
  WaitKind wait = WaitKind::None;
  double until = 0.0;            // game or real time, by kind
  unsigned long long frame = 0;  // frame on which a NextFrame wait was set
  std::function<bool()> predicate;
  bool done = false;
};

class Task {
 public:
  struct promise_type {
    SequenceState* seq = nullptr;
    std::coroutine_handle<> continuation;

    Task get_return_object() { return Task(std::coroutine_handle<promise_type>::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    struct FinalAwaiter {
      bool await_ready() noexcept { return false; }
      std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> h) noexcept {
        auto& p = h.promise();
        if (p.continuation) {
          if (p.seq) p.seq->current = p.continuation;
          return p.continuation;
        }
        if (p.seq) p.seq->done = true;
        return std::noop_coroutine();
      }
      void await_resume() noexcept {}
    };
    FinalAwaiter final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception();
  };

  Task() = default;
  explicit Task(std::coroutine_handle<promise_type> h) : h_(h) {}
  Task(Task&& o) noexcept : h_(std::exchange(o.h_, {})) {}
  Task& operator=(Task&& o) noexcept {
    if (this != &o) {
      if (h_) h_.destroy();
      h_ = std::exchange(o.h_, {});
    }
    return *this;
  }
  Task(const Task&) = delete;
  ~Task() {
    if (h_) h_.destroy();
  }

  std::coroutine_handle<promise_type> handle() const { return h_; }
  bool valid() const { return bool(h_); }

  // co_await on a Task runs it as part of the awaiting sequence.
  bool await_ready() const noexcept { return !h_ || h_.done(); }
  std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> parent) noexcept {
    auto& p = h_.promise();
    p.seq = parent.promise().seq;
    p.continuation = parent;
    if (p.seq) p.seq->current = h_;
    return h_;
  }
  void await_resume() const noexcept {}

 private:
  std::coroutine_handle<promise_type> h_;
};

// The awaiters. Each records its wait in the sequence and suspends.
struct WaitAwaiter {
  WaitKind kind;
  double seconds = 0.0;
  std::function<bool()> predicate;
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<Task::promise_type> h);
  void await_resume() const noexcept {}
};

inline WaitAwaiter waitForSeconds(double s) { return {WaitKind::GameSeconds, s, {}}; }
inline WaitAwaiter waitForSecondsRealtime(double s) { return {WaitKind::RealSeconds, s, {}}; }
inline WaitAwaiter nextFrame() { return {WaitKind::NextFrame, 0.0, {}}; }
inline WaitAwaiter waitForEndOfFrame() { return {WaitKind::EndOfFrame, 0.0, {}}; }
inline WaitAwaiter waitUntil(std::function<bool()> pred) { return {WaitKind::Until, 0.0, std::move(pred)}; }

}  // namespace engine

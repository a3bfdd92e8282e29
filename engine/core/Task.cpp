#include "engine/core/Task.h"

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"

namespace engine {

void Task::promise_type::unhandled_exception() {
  // A throwing sequence ends; the game goes on.
  try {
    std::rethrow_exception(std::current_exception());
  } catch (const std::exception& e) {
    logError("waiting sequence ended by an exception: ", e.what());
  } catch (...) {
    logError("waiting sequence ended by an unknown exception");
  }
}

void WaitAwaiter::await_suspend(std::coroutine_handle<Task::promise_type> h) {
  SequenceState* s = h.promise().seq;
  if (!s) return;  // a Task resumed outside a sequence never wakes up again
  s->current = h;
  s->wait = kind;
  const Time& t = s->runtime->time();
  switch (kind) {
    case WaitKind::GameSeconds: s->until = t.time + seconds; break;
    case WaitKind::RealSeconds: s->until = t.unscaledTime + seconds; break;
    case WaitKind::NextFrame: s->frame = t.frameCount; break;
    case WaitKind::Until: s->predicate = predicate; break;
    default: break;
  }
}

}  // namespace engine

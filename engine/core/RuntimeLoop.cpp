// The frame loop: one tick in the written frame order, and the helpers that
// run a number of frames or seconds.
#include <algorithm>

#include "engine/core/Behaviour.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"

namespace engine {

// A snapshot, so behaviours made during the walk wait for the next frame; the
// buffer is kept so a frame allocates nothing. Destroys are deferred, so the
// pointers stay valid for the whole walk.
void Runtime::callEach(void (Behaviour::*hook)()) {
  walk_.assign(behaviours_.begin(), behaviours_.end());
  for (Behaviour* b : walk_)
    if (!b->dead_ && b->started_ && b->isActiveAndEnabled()) (b->*hook)();
}

// ---- the frame ----------------------------------------------------------------

// Frame order, written once:
//  1. time advances from the clock; input and app events
//  2. fixed physics steps on scaled time (none at time scale 0), trigger callbacks inside
//  3. main-thread queue drained (callbacks of other threads)
//  4. start for behaviours that have not started
//  5. update
//  6. delayed calls, then resumed waiting sequences (game time, real time, next frame, until)
//  7. lateUpdate
//  8. render
//  9. end-of-frame sequences
// 10. store commit (one transaction if anything was written)
// 11. deferred destroys
// 12. pending scene load
void Runtime::tick() {
  double dt = clock_->frameSeconds();
  time_.unscaledDeltaTime = float(std::min<double>(std::max(0.0, dt), time_.maximumDeltaTime));
  time_.deltaTime = time_.unscaledDeltaTime * time_.timeScale;
  time_.time += time_.deltaTime;
  time_.unscaledTime += time_.unscaledDeltaTime;
  time_.frameCount++;

  phase("input");
  for (Subsystem* s : std::vector<Subsystem*>(subsystems_)) s->pollEvents(*this);
  flushAwake();

  phase("fixed");
  fixedAccumulator_ += time_.deltaTime;
  int steps = 0;
  while (fixedAccumulator_ + 1e-7 >= time_.fixedDeltaTime && steps < 32) {
    fixedAccumulator_ -= time_.fixedDeltaTime;
    ++steps;
    callEach(&Behaviour::fixedUpdate);
    for (Subsystem* s : std::vector<Subsystem*>(subsystems_)) s->fixedStep(*this, time_.fixedDeltaTime);
  }
  if (steps == 32) fixedAccumulator_ = 0.0;
  float alpha = time_.fixedDeltaTime > 0 ? float(fixedAccumulator_ / time_.fixedDeltaTime) : 0.0f;
  for (Subsystem* s : std::vector<Subsystem*>(subsystems_)) s->afterFixedSteps(*this, alpha);

  phase("mainThreadQueue");
  mainQueue_.drain();
  flushAwake();

  phase("start");
  runStarts();

  phase("update");
  callEach(&Behaviour::update);
  flushAwake();

  phase("invokes");
  runInvokes();
  phase("sequences");
  resumeSequences(false);
  flushAwake();

  phase("lateUpdate");
  callEach(&Behaviour::lateUpdate);

  phase("render");
  for (Subsystem* s : std::vector<Subsystem*>(subsystems_)) s->render(*this);

  phase("endOfFrame");
  resumeSequences(true);

  phase("commit");
  commitStore();

  phase("destroy");
  flushDestroys();

  phase("sceneLoad");
  if (!pendingScene_.empty()) {
    if (asyncDelayFrames_ > 0)
      --asyncDelayFrames_;
    else
      doSceneLoad();
  }
}

void Runtime::runFrames(int frames) {
  for (int i = 0; i < frames && !quit_; ++i) tick();
}

void Runtime::runSeconds(double seconds) {
  double end = time_.unscaledTime + seconds - kTimeEpsilon;
  while (time_.unscaledTime < end && !quit_) tick();
}

}  // namespace engine

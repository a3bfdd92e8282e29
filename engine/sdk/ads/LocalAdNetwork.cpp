/*
 * Plays the part of an ad SDK with a queue of timed events and one worker thread. Calls from the
 * app change the ad table under m_ and queue their answers; pump() moves the clock on and, if an
 * event is due, blocks until the worker has run what is due. The worker calls back with m_
 * released, so a callback may call load() or show() again. Methods ending in Locked expect the
 * caller to hold m_. Full-screen ads open on the thread that calls show(), while a filled banner
 * is posted to the main queue.
 */
#include "engine/sdk/ads/LocalAdNetwork.h"

#include "engine/core/MainThreadQueue.h"
#include "engine/sdk/ads/AdScreens.h"

namespace engine::ads {

namespace {
bool isBanner(AdFormat f) { return f == AdFormat::Banner || f == AdFormat::MediumRectangle; }
bool isVideo(AdFormat f) { return f == AdFormat::Rewarded || f == AdFormat::RewardedInterstitial; }
}  // namespace

LocalAdNetwork::LocalAdNetwork(LocalNetworkConfig config, std::shared_ptr<AdScreens> screens,
                               MainThreadQueue* mainQueue)
    : config_(std::move(config)), screens_(std::move(screens)), mainQueue_(mainQueue), rng_(config_.seed) {
  worker_ = std::thread([this] { run(); });
}

LocalAdNetwork::~LocalAdNetwork() { stop(); }

// Setting stop_ under the lock keeps the worker from missing the wake-up between its test and its
// wait. Events still queued are dropped. The id check is there because a thread cannot join
// itself.
void LocalAdNetwork::stop() {
  {
    std::lock_guard lk(m_);
    stop_ = true;
  }
  wake_.notify_all();
  if (worker_.joinable() && worker_.get_id() != std::this_thread::get_id()) worker_.join();
}

std::string LocalAdNetwork::testUnitId(AdFormat format) const {
  return "test/" + config_.name + "/" + formatName(format);
}

// Events with the same due time run in the order they were queued, by order_. Nothing is woken
// here: an event waits for a pump that finds it due.
void LocalAdNetwork::scheduleLocked(double due, std::function<void()> fn) {
  events_.push({due, order_++, std::move(fn)});
}

void LocalAdNetwork::run() {
  std::unique_lock lk(m_);
  for (;;) {
    wake_.wait(lk, [&] { return stop_ || pumpDone_ != pumpAsked_; });
    if (stop_) break;
    const std::uint64_t asked = pumpAsked_;
    // Events scheduled by a callback and already due run in the same pump.
    while (!events_.empty() && events_.top().due <= now_ + 1e-9) {
      // top() is const, so the cast lets the function be moved out instead of copied; due and
      // order stay intact for pop().
      auto fn = std::move(const_cast<Event&>(events_.top()).fn);
      events_.pop();
      // m_ is not recursive: a callback that calls load() or isLoaded() would deadlock if it were
      // still held.
      lk.unlock();
      fn();
      lk.lock();
    }
    pumpDone_ = asked;
    pumped_.notify_all();
  }
  // Releases a pump() that is waiting while the worker stops.
  pumpDone_ = pumpAsked_;
  pumped_.notify_all();
}

// The clock never runs backwards, even if the caller's does. The calling thread waits here while
// callbacks run, so a callback must not wait for that thread in turn.
void LocalAdNetwork::pump(double now) {
  std::unique_lock lk(m_);
  now_ = std::max(now_, now);
  // Most frames have nothing due: no need to wake the network's thread for them.
  if (events_.empty() || events_.top().due > now_ + 1e-9) return;
  ++pumpAsked_;
  wake_.notify_all();
  pumped_.wait(lk, [&] { return stop_ || pumpDone_ == pumpAsked_; });
}

// Calls made while initialisation is running join the same attempt and share its result; after a
// failure the next call starts a new one.
void LocalAdNetwork::initialize(std::string, std::function<void(bool, std::string)> done) {
  std::lock_guard lk(m_);
  if (init_ == Init::Done) {
    scheduleLocked(now_, [done] { done(true, "Ready"); });
    return;
  }
  initWaiters_.push_back(std::move(done));
  if (init_ == Init::Running) return;
  init_ = Init::Running;
  scheduleLocked(now_ + config_.initSeconds, [this] {
    std::vector<std::function<void(bool, std::string)>> waiters;
    std::vector<std::function<void()>> loads;
    bool ok;
    {
      std::lock_guard lk2(m_);
      ok = !config_.initFails;
      init_ = ok ? Init::Done : Init::Failed;
      waiters.swap(initWaiters_);
      loads.swap(afterInit_);
    }
    // Both lists were swapped out under the lock, so a waiter may call initialize() or load()
    // without changing the list being walked.
    for (auto& w : waiters) w(ok, ok ? "Ready" : "Initialisation failed (code 1)");
    for (auto& l : loads) l();
  });
}

bool LocalAdNetwork::initialized() const {
  std::lock_guard lk(m_);
  return init_ == Init::Done;
}

// A script is cycled and outranks fillRate: with two entries, the third answered load gets the
// first entry again. Without one, the draw lies in [0, 1), so a fillRate of 0 never fills.
Answer LocalAdNetwork::nextAnswerLocked() {
  if (!config_.script.empty()) return config_.script[scriptAt_++ % config_.script.size()];
  return std::uniform_real_distribution<double>(0.0, 1.0)(rng_) < config_.fillRate ? Answer::Fill : Answer::NoFill;
}

// Latency counts from base. With the default settings and base 10, a fill is due at 11, a timeout
// at 18 and a late fill at 40; Never queues nothing, so done is not called.
void LocalAdNetwork::answerLocked(AdId id, Answer a, double base, std::function<void(const LoadResult&)> done) {
  const AdFormat format = ads_[id].request.format;
  auto fail = [done, id](AdError e) { return [done, id, e] { done({false, id, e}); }; };
  const double latency = config_.latencyFor(format);
  switch (a) {
    case Answer::Never: return;
    case Answer::NoFill: scheduleLocked(base + latency, fail(config_.noFill)); return;
    case Answer::Error: scheduleLocked(base + latency, fail(config_.error)); return;
    case Answer::Timeout: scheduleLocked(base + config_.timeoutSeconds, fail(config_.timeout)); return;
    case Answer::Fill:
    case Answer::Late: break;
  }
  const double due = base + (a == Answer::Late ? config_.lateSeconds : latency);
  scheduleLocked(due, [this, id, done] {
    LoadRequest req;
    {
      std::lock_guard lk(m_);
      auto it = ads_.find(id);
      if (it == ads_.end() || it->second.destroyed) return;  // a destroyed view never reports
      it->second.loaded = true;
      req = it->second.request;
    }
    // The SDK draws its own banner view, on the main thread, before it tells the app.
    if (isBanner(req.format) && mainQueue_ && screens_) {
      // Weak, so that a job waiting in the main queue does not keep the network alive. Visibility
      // is read when the job runs, so a change made since the fill counts.
      std::weak_ptr<LocalAdNetwork> self = weak_from_this();
      mainQueue_->post([self, id, req] {
        auto me = self.lock();
        if (!me) return;
        me->screens_->placeBanner(id, me->config_.name, req.format, req.position);
        me->screens_->setBannerShown(id, me->bannerVisible(id));
      });
    }
    done({true, id, {}});
  });
}

// Ids start at 1. Rejected loads are also answered through the queue, never inside this call, so
// the caller has the id before done runs.
AdId LocalAdNetwork::load(const LoadRequest& request, std::function<void(const LoadResult&)> done) {
  std::lock_guard lk(m_);
  const AdId id = ++nextId_;
  Ad& ad = ads_[id];
  ad.request = request;
  ad.visible = request.showWhenLoaded;
  if (request.unitId.empty()) {
    scheduleLocked(now_, [done, id] { done({false, id, {1, "Invalid ad unit id (empty)"}}); });
    return id;
  }
  if (init_ == Init::None || init_ == Init::Failed) {
    scheduleLocked(now_, [done, id] { done({false, id, {1, "The SDK is not initialised"}}); });
    return id;
  }
  // Drawn now even if the load is held, so script entries follow the order of the loads; rejected
  // loads use none up.
  const Answer a = nextAnswerLocked();
  if (init_ == Init::Running) {
    // Real SDKs hold loads made during start-up and answer them once it is done.
    afterInit_.push_back([this, id, a, done] {
      std::lock_guard lk2(m_);
      answerLocked(id, a, now_, done);
    });
    return id;
  }
  answerLocked(id, a, now_, std::move(done));
  return id;
}

bool LocalAdNetwork::isLoaded(AdId id) const {
  std::lock_guard lk(m_);
  auto it = ads_.find(id);
  return it != ads_.end() && it->second.loaded && !it->second.shown && !it->second.destroyed;
}

bool LocalAdNetwork::show(AdId id, ShowCallbacks cb) {
  AdFormat format;
  {
    std::lock_guard lk(m_);
    auto it = ads_.find(id);
    if (it == ads_.end() || !it->second.loaded || it->second.shown || it->second.destroyed ||
        isBanner(it->second.request.format))
      return false;
    it->second.shown = true;  // an ad is shown once: a second show of it fails
    format = it->second.request.format;
    // Queued before the screen opens, so opened and impression come ahead of closed even if all
    // fall in the same pump.
    scheduleLocked(now_, [cb] {
      if (cb.opened) cb.opened();
      if (cb.impression) cb.impression();
    });
  }
  // The screen may outlive the network, in which case its finished call does nothing.
  std::weak_ptr<LocalAdNetwork> self = weak_from_this();
  auto finished = [self, id, format, cb](ShowState s) {
    if (auto me = self.lock()) me->finishShow(id, format, cb, s);
  };
  const double length = isVideo(format)              ? config_.videoSeconds
                        : format == AdFormat::Splash ? config_.splashSeconds
                                                     : 0.0;
  const double closeAfter = format == AdFormat::AppOpen ? config_.appOpenCloseAfter : config_.closeAfterSeconds;
  if (screens_ && screens_->open({format, config_.name, closeAfter, length, finished})) return true;
  // Nobody to see it: it plays unseen for its length and ends as watched.
  std::lock_guard lk(m_);
  // By default a rewarded video ends after max(15, 5) = 15 seconds and an interstitial after
  // max(0, 5) = 5.
  scheduleLocked(now_ + std::max(length, closeAfter), [finished] { finished(ShowState::Completed); });
  return true;
}

// Queues the result so it arrives on the worker like other callbacks, with the reward ahead of
// closed. A video that was not completed earns nothing.
void LocalAdNetwork::finishShow(AdId, AdFormat format, ShowCallbacks cb, ShowState state) {
  std::lock_guard lk(m_);
  scheduleLocked(now_, [cb, format, state, amount = config_.rewardAmount] {
    if (isVideo(format) && state == ShowState::Completed && cb.earned) cb.earned(amount);
    if (cb.closed) cb.closed(state);
  });
}

// Before the banner has loaded the wish is only stored, and the job that places it reads it later.
// The screens are called after m_ is released, on the caller's thread, which must be the main one.
void LocalAdNetwork::setBannerVisible(AdId id, bool visible) {
  bool loaded = false;
  {
    std::lock_guard lk(m_);
    auto it = ads_.find(id);
    if (it == ads_.end() || it->second.destroyed) return;
    it->second.visible = visible;
    loaded = it->second.loaded;
  }
  if (loaded && screens_) screens_->setBannerShown(id, visible);
}

bool LocalAdNetwork::bannerVisible(AdId id) const {
  std::lock_guard lk(m_);
  auto it = ads_.find(id);
  return it != ads_.end() && it->second.loaded && it->second.visible && !it->second.destroyed;
}

// The entry stays in the table, marked destroyed, so a fill still in the queue finds the mark and
// stays silent.
void LocalAdNetwork::destroy(AdId id) {
  {
    std::lock_guard lk(m_);
    auto it = ads_.find(id);
    if (it == ads_.end()) return;
    it->second.destroyed = true;
    it->second.loaded = false;
  }
  if (screens_) screens_->removeBanner(id);
}

}  // namespace engine::ads

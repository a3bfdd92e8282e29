// A scripted ad network for tests of the screens and the ad layer: it records
// every load, show and banner change, answers loads at the next pump (or when
// the test says), and lets the test finish a shown ad as watched or skipped.
// Runs on the main thread; the adapters post its callbacks as they would a
// real network's.
#pragma once
#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/GameApp.h"
#include "engine/sdk/ads/AdNetwork.h"
#include "engine/sdk/ads/AdSdks.h"

namespace testkit {

class FakeAdNetwork : public engine::ads::AdNetwork {
 public:
  using AdFormat = engine::ads::AdFormat;
  struct Load {
    engine::ads::LoadRequest request;
    engine::ads::AdId id = 0;
    std::function<void(const engine::ads::LoadResult&)> done;
    bool answered = false;
  };
  struct Show {
    engine::ads::AdId id;
    AdFormat format;
    engine::ads::ShowCallbacks callbacks;
  };

  explicit FakeAdNetwork(std::string name) : name_(std::move(name)) {}
  bool fill = true;        // how loads answer
  bool autoAnswer = true;  // false: loads wait for answerAll()
  std::vector<Load> loads;
  std::vector<Show> shows;
  std::map<engine::ads::AdId, bool> visible;  // banners by id

  std::string name() const override { return name_; }
  std::string testUnitId(AdFormat f) const override { return "test/" + name_ + "/" + engine::ads::formatName(f); }
  void initialize(std::string, std::function<void(bool, std::string)> done) override {
    pendingInit_.push_back(std::move(done));
  }
  bool initialized() const override { return init_; }
  engine::ads::AdId load(const engine::ads::LoadRequest& r,
                         std::function<void(const engine::ads::LoadResult&)> done) override {
    loads.push_back({r, ++next_, std::move(done), false});
    visible[next_] = r.showWhenLoaded;
    return next_;
  }
  bool isLoaded(engine::ads::AdId id) const override { return loaded_.count(id) > 0; }
  bool show(engine::ads::AdId id, engine::ads::ShowCallbacks cb) override {
    auto it = loaded_.find(id);
    if (it == loaded_.end()) return false;
    shows.push_back({id, it->second, std::move(cb)});
    loaded_.erase(it);
    return true;
  }
  void setBannerVisible(engine::ads::AdId id, bool v) override { visible[id] = v; }
  bool bannerVisible(engine::ads::AdId id) const override {
    auto it = visible.find(id);
    return it != visible.end() && it->second && loaded_.count(id);
  }
  void destroy(engine::ads::AdId id) override {
    loaded_.erase(id);
    visible.erase(id);
  }
  void pump(double) override {
    auto inits = std::move(pendingInit_);
    pendingInit_.clear();
    for (auto& d : inits) {
      init_ = true;
      d(true, "Ready");
    }
    if (autoAnswer) answerAll();
  }
  // Answers every load still waiting, with `fill`.
  void answerAll() {
    for (std::size_t i = 0; i < loads.size(); ++i) {
      if (loads[i].answered) continue;
      loads[i].answered = true;
      if (fill) loaded_[loads[i].id] = loads[i].request.format;
      engine::ads::LoadResult r{fill, loads[i].id, fill ? engine::ads::AdError{} : engine::ads::AdError{3, "No fill"}};
      auto done = loads[i].done;
      done(r);
    }
  }
  // Ends the last shown ad as the player would.
  void finishLast(engine::ads::ShowState s, bool earned) {
    if (shows.empty()) return;
    auto cb = shows.back().callbacks;
    if (cb.opened) cb.opened();
    if (earned && cb.earned) cb.earned(1.0);
    if (cb.closed) cb.closed(s);
  }
  int loadCount(AdFormat f) const {
    return int(std::count_if(loads.begin(), loads.end(), [f](const Load& l) { return l.request.format == f; }));
  }
  int showCount(AdFormat f) const {
    return int(std::count_if(shows.begin(), shows.end(), [f](const Show& s) { return s.format == f; }));
  }
  // Banners of a size showing at a position.
  int visibleBanners(AdFormat size, engine::ads::BannerPosition at) const {
    int n = 0;
    for (auto& l : loads)
      if (l.request.format == size && l.request.position == at && bannerVisible(l.id)) ++n;
    return n;
  }

 private:
  std::string name_;
  bool init_ = false;
  engine::ads::AdId next_ = 0;
  std::map<engine::ads::AdId, AdFormat> loaded_;
  std::vector<std::function<void(bool, std::string)>> pendingInit_;
};

struct FakeAds {
  std::shared_ptr<FakeAdNetwork> brisa = std::make_shared<FakeAdNetwork>("brisa");
  std::shared_ptr<FakeAdNetwork> corvin = std::make_shared<FakeAdNetwork>("corvin");
  // Puts both fakes in place of the app's networks; call before the start scene loads.
  void install(app::GameApp& app) const {
    auto* sdks = app.runtime().service<engine::ads::AdSdks>();
    sdks->replace(brisa);
    sdks->replace(corvin);
  }
  int interstitialsShown() const {
    return brisa->showCount(engine::ads::AdFormat::Interstitial) +
           corvin->showCount(engine::ads::AdFormat::Interstitial);
  }
};

}  // namespace testkit

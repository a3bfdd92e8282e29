/*
 * Draws full-screen ads and banners as ordinary UI objects on one canvas that outlives scene
 * loads. open() builds a format's look under a fresh root and hands the request to an AdScreen
 * component, whose update() runs the countdown and ends the ad or reveals its way out. Timer,
 * button and outside destruction all meet in finish(), which calls back into closed() and then the
 * requester's callback. The count of open ads and the remembered pause state are shared between
 * open(), keepQuiet() and closed(), so that the game's sound returns once the last ad has gone.
 * Banners live in a map by id: placed hidden, then shown, hidden or removed.
 */
#include "engine/sdk/ads/AdScreens.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioDevice.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Widgets.h"

namespace engine::ads {

namespace {

const glm::vec4 kShade{0.02f, 0.03f, 0.05f, 0.96f}, kCard{0.96f, 0.96f, 0.94f, 1}, kInk{0.12f, 0.12f, 0.16f, 1},
    kMark{1.0f, 0.8f, 0.1f, 1}, kWhite{1, 1, 1, 1}, kBlue{0.16f, 0.45f, 0.92f, 1}, kGrey{0.35f, 0.37f, 0.42f, 1};

// The other builders go through here, so each piece of an ad is a child of its parent's transform
// and goes with the ad's root.
GameObject& node(GameObject& parent, const std::string& name, glm::vec2 anchor, glm::vec2 pos, glm::vec2 size) {
  auto& o = parent.runtime().createObject(name, &parent.transform());
  o.addComponent<RectTransform>().at(anchor, pos, size);
  return o;
}
Image& image(GameObject& parent, const std::string& name, glm::vec2 anchor, glm::vec2 pos, glm::vec2 size,
             glm::vec4 color, const std::string& sprite = "") {
  auto& img = node(parent, name, anchor, pos, size).addComponent<Image>();
  img.color = color;
  img.sprite = sprite;
  return img;
}
Text& text(GameObject& parent, const std::string& name, const std::string& s, glm::vec2 anchor, glm::vec2 pos,
           glm::vec2 size, float fontSize, glm::vec4 color, bool bold = false) {
  auto& t = node(parent, name, anchor, pos, size).addComponent<Text>();
  t.text = s;
  t.fontSize = fontSize;
  t.color = color;
  t.bold = bold;
  t.bestFit = true;
  return t;
}
Button& button(GameObject& parent, const std::string& name, const std::string& label, glm::vec2 anchor, glm::vec2 pos,
               glm::vec2 size, glm::vec4 color) {
  // The Button sits on the same object as its Image and tints it through targetGraphic. The label
  // is a child, 16 narrower than the button and with a font of 45% of its height: a 110 by 56 Skip
  // gets a 94 by 56 label at size 25.2.
  auto& img = image(parent, name, anchor, pos, size, color, "rounded");
  auto& b = img.gameObject().addComponent<Button>();
  b.targetGraphic = handleTo(&img);
  b.normalColor = color;
  // Only the colour is darkened; the factor 1 on alpha keeps a pressed button as opaque as before.
  b.pressedColor = color * glm::vec4(0.75f, 0.75f, 0.75f, 1);
  text(img.gameObject(), name + "Label", label, {0.5f, 0.5f}, {0, 0}, {size.x - 16, size.y}, size.y * 0.45f, kWhite,
       true);
  return b;
}
// The "Ad" mark every ad carries, with the network's name beside it.
void mark(GameObject& parent, const std::string& network, glm::vec2 anchor, glm::vec2 pos, float h) {
  // Sizes and offsets scale with h, so one routine serves both uses: at 34 the badge is 51 wide on
  // a full-screen ad, at 22 it is 33 wide on a banner.
  auto& m = image(parent, "AdMark", anchor, pos, {h * 1.5f, h}, kMark, "rounded_small");
  m.raycastTarget = false;
  text(m.gameObject(), "AdMarkLabel", "Ad", {0.5f, 0.5f}, {0, 0}, {h * 1.4f, h}, h * 0.7f, kInk, true);
  auto& name = text(parent, "AdNetworkName", "Test ad - " + network, anchor, pos + glm::vec2(h * 3.9f, 0), {h * 5, h},
                    h * 0.5f, {0.6f, 0.6f, 0.65f, 1});
  name.align = TextAlign::Left;
}

// Anchors run from (0, 0) at the bottom left to (1, 1) at the top right. Bottom and BottomCenter
// take the default. topBandShare() relies on the top positions having y = 1.
glm::vec2 anchorOf(BannerPosition p) {
  switch (p) {
    case BannerPosition::Top:
    case BannerPosition::TopCenter: return {0.5f, 1};
    case BannerPosition::BottomLeft: return {0, 0};
    case BannerPosition::BottomRight: return {1, 0};
    case BannerPosition::TopLeft: return {0, 1};
    case BannerPosition::TopRight: return {1, 1};
    default: return {0.5f, 0};
  }
}

}  // namespace

// One full-screen ad on the screen; runs its clock on real time, so a paused game does not stop it.
class AdScreen : public Behaviour {
 public:
  // Weak, because the ad's object belongs to the runtime and may outlive the AdScreens; each use
  // locks it and does without when it is gone.
  std::weak_ptr<AdScreens> screens;
  AdScreens::FullScreen ad;
  Handle<GameObject> closeButton;
  Handle<Text> countdown;
  double elapsed = 0;

  void update() override {
    // Repeated each frame, since anything running under the ad may switch the sound on at any
    // moment.
    if (auto sc = screens.lock()) sc->keepQuiet();
    elapsed += time().unscaledDeltaTime;
    // Rewarded formats and the splash end by themselves when ad.video seconds have passed; the
    // others only unlock a button and wait for the player.
    const bool video = ad.format == AdFormat::Rewarded || ad.format == AdFormat::RewardedInterstitial;
    if (video || ad.format == AdFormat::Splash) {
      // The 1e-9 absorbs rounding in the summed frame times: 3.0000000001 seconds left reads 3,
      // not 4, and an ad of 5 seconds ends at 4.9999999999 instead of waiting one more frame.
      const double left = std::max(0.0, ad.video - elapsed);
      if (Text* t = countdown.get())
        t->text = (video ? "Reward in " : "Closes in ") + std::to_string(int(std::ceil(left - 1e-9))) + " s";
      if (elapsed + 1e-9 >= ad.video) finish(ShowState::Completed);
      return;
    }
    // Here the time only gates the way out: 0.4 seconds left still reads "Close in 1", and at zero
    // the text empties and the button appears. A look without a countdown text or with its button
    // already active passes through unchanged.
    const double left = ad.closeAfter - elapsed;
    if (Text* t = countdown.get()) t->text = left > 0 ? "Close in " + std::to_string(int(std::ceil(left))) : "";
    if (left <= 0)
      if (GameObject* b = closeButton.get(); b && !b->activeSelf()) b->setActive(true);
  }
  void onDestroy() override {
    // Catches an ad whose object is destroyed from outside, so the requester still hears an end.
    // After a normal finish() this does nothing, as done_ is already set. During shutdown the
    // callback is not run.
    if (!runtime().shuttingDown()) finish(ShowState::Unknown);
  }
  void finish(ShowState s) {
    if (done_) return;
    // Set before the destroy below, because onDestroy() calls finish() again; the first outcome
    // wins and the callback runs once.
    done_ = true;
    // Moved into a local so that the call at the end does not depend on this component still
    // existing. It runs last, after closed() has updated the count and the sound, so a callback
    // that opens another ad starts from a settled state.
    auto cb = std::move(ad.finished);
    if (auto sc = screens.lock()) sc->closed();
    if (!runtime().shuttingDown()) runtime().destroy(gameObject());
    if (cb) cb(s);
  }

 private:
  bool done_ = false;
};

GameObject& AdScreens::canvas() {
  // Made on first use, and again if the old object has gone. Surviving scene loads keeps banners
  // and a running ad on screen while the game changes scene.
  if (GameObject* c = canvas_.get()) return *c;
  auto& o = rt_.createObject("AdCanvas");
  o.addComponent<Canvas>().sortOrder = kSortOrder;
  o.addComponent<RectTransform>().stretch();
  rt_.dontDestroyOnLoad(o);
  canvas_ = o.handle();
  return o;
}

namespace {

const glm::vec2 kMiddle{0.5f, 0.5f}, kTopRight{1, 1}, kBottom{0.5f, 0};

// A button that ends the ad as `how`.
void endsAd(Button& button, AdScreen& screen, ShowState how) {
  // Holds a handle, not a reference, so a press that arrives after the screen is gone does
  // nothing.
  button.addListener([h = handleTo(&screen), how](Button&) {
    if (AdScreen* s = h.get()) s->finish(how);
  });
}

// Each format's look: a made-up advertiser's card, and the way out once the countdown allows it.
void interstitialLook(GameObject& root, AdScreen& screen) {
  const glm::vec2 c = kMiddle, tr = kTopRight;
  auto& card = image(root, "AdCreative", c, {0, 10}, {900, 500}, kCard, "rounded");
  text(card.gameObject(), "AdHeadline", "Night Rally Pro", c, {0, 120}, {820, 80}, 60, kInk, true);
  text(card.gameObject(), "AdBody", "Race friends on 40 night tracks.", c, {0, 30}, {820, 50}, 32, kGrey);
  image(card.gameObject(), "AdCallToAction", c, {0, -120}, {360, 84}, kBlue, "pill").raycastTarget = false;
  text(card.gameObject(), "AdCallToActionLabel", "Learn more", c, {0, -120}, {340, 70}, 34, kWhite, true);
  screen.countdown = handleTo(&text(root, "AdCountdown", "", tr, {-110, -40}, {200, 40}, 26, kWhite));
  auto& close = button(root, "AdClose", "X", tr, {-50, -44}, {64, 64}, kGrey);
  endsAd(close, screen, ShowState::Completed);
  // Hidden until closeAfter has passed. The handle stored next is what update() uses to reveal it;
  // without it the player would have no way out of this ad.
  close.gameObject().setActive(false);
  screen.closeButton = close.gameObject().handle();
}

void videoLook(GameObject& root, AdScreen& screen) {
  const glm::vec2 c = kMiddle, tr = kTopRight, b = kBottom;
  auto& video = image(root, "AdVideo", c, {0, 20}, {1000, 560}, {0.1f, 0.14f, 0.22f, 1}, "rounded");
  image(video.gameObject(), "AdVideoPlay", c, {0, 40}, {140, 140}, {1, 1, 1, 0.85f}, "play").raycastTarget = false;
  text(video.gameObject(), "AdHeadline", "Tower Builder 3D", c, {0, -90}, {900, 70}, 52, kWhite, true);
  screen.countdown = handleTo(&text(root, "AdCountdown", "", tr, {-250, -40}, {260, 40}, 28, kMark, true));
  auto& skip = button(root, "AdSkip", "Skip", tr, {-70, -44}, {110, 56}, kGrey);
  // Skip works from the first moment and reports Skipped, while letting the clock run out reports
  // Completed.
  endsAd(skip, screen, ShowState::Skipped);
  text(root, "AdSkipNote", "Skipping forfeits the reward", b, {0, 40}, {700, 36}, 24, {0.7f, 0.7f, 0.75f, 1});
}

void appOpenLook(GameObject& root, AdScreen& screen) {
  const glm::vec2 c = kMiddle, b = kBottom;
  auto& card = image(root, "AdCreative", c, {0, 30}, {720, 460}, kCard, "rounded");
  text(card.gameObject(), "AdHeadline", "Pocket Garden", c, {0, 110}, {660, 70}, 54, kInk, true);
  text(card.gameObject(), "AdBody", "Grow a city garden on your phone.", c, {0, 30}, {660, 46}, 28, kGrey);
  image(card.gameObject(), "AdInstall", c, {0, -100}, {300, 76}, kBlue, "pill").raycastTarget = false;
  text(card.gameObject(), "AdInstallLabel", "Install", c, {0, -100}, {280, 64}, 32, kWhite, true);
  // This look has no countdown text, so the wait is silent and the button simply appears after
  // closeAfter.
  auto& cont = button(root, "AdContinue", "Continue to game  >", b, {0, 70}, {420, 72}, {0.2f, 0.6f, 0.3f, 1});
  endsAd(cont, screen, ShowState::Completed);
  cont.gameObject().setActive(false);
  screen.closeButton = cont.gameObject().handle();
}

void splashLook(GameObject& root, AdScreen& screen) {
  const glm::vec2 c = kMiddle, tr = kTopRight;
  text(root, "AdHeadline", "Sky Merge", c, {0, 60}, {900, 110}, 90, kWhite, true);
  text(root, "AdBody", "The puzzle everyone is talking about", c, {0, -40}, {900, 50}, 34, kMark);
  screen.countdown = handleTo(&text(root, "AdCountdown", "", tr, {-250, -40}, {260, 40}, 26, kWhite));
  auto& skip = button(root, "AdSkip", "Skip", tr, {-70, -44}, {110, 56}, kGrey);
  endsAd(skip, screen, ShowState::Skipped);
}

void offerWallLook(GameObject& root, AdScreen& screen) {
  const glm::vec2 c = kMiddle, tr = kTopRight;
  text(root, "AdHeadline", "Offers", c, {0, 260}, {800, 70}, 52, kWhite, true);
  const char* offers[3] = {"Reach level 5 in Sky Merge", "Plant 10 trees in Pocket Garden",
                           "Finish a race in Night Rally Pro"};
  // Rows stand at y = 140, 10 and -120: a step of 130 for a height of 110 leaves a gap of 20.
  for (int i = 0; i < 3; ++i) {
    auto& row = image(root, "AdOffer" + std::to_string(i), c, {0, 140.0f - 130.0f * i}, {860, 110}, kCard, "rounded");
    row.raycastTarget = false;
    text(row.gameObject(), "AdOfferText" + std::to_string(i), offers[i], c, {-80, 0}, {620, 50}, 30, kInk);
  }
  auto& close = button(root, "AdClose", "X", tr, {-50, -44}, {64, 64}, kGrey);
  endsAd(close, screen, ShowState::Completed);
  // Unlike the interstitial's, this button is active from the start, so closeAfter holds nobody
  // here.
  screen.closeButton = close.gameObject().handle();
}

}  // namespace

bool AdScreens::open(FullScreen ad) {
  if (rt_.shuttingDown()) return false;
  static const std::map<AdFormat, const char*> names{{AdFormat::Interstitial, "AdInterstitial"},
                                                     {AdFormat::Rewarded, "AdRewarded"},
                                                     {AdFormat::RewardedInterstitial, "AdRewarded"},
                                                     {AdFormat::AppOpen, "AdAppOpen"},
                                                     {AdFormat::Splash, "AdSplash"},
                                                     {AdFormat::OfferWall, "AdOfferWall"}};
  auto nameIt = names.find(ad.format);
  // Banner formats have no entry and are refused before anything is created. On a false return
  // ad.finished is never called, so the caller must deal with the refusal itself.
  if (nameIt == names.end()) return false;
  auto& root = rt_.createObject(nameIt->second, &canvas().transform());
  root.addComponent<RectTransform>().stretch();
  // The shade takes every touch: nothing of the game is pressed through a full-screen ad.
  auto& shade = root.addComponent<Image>();
  shade.color = kShade;
  auto& screen = root.addComponent<AdScreen>();
  // Needs this AdScreens to be owned by a shared_ptr. Otherwise the pointer stays empty, closed()
  // is never reached and the sound stays paused after the ad.
  screen.screens = weak_from_this();
  mark(root, ad.network, {0, 1}, {40, -34}, 34);

  switch (ad.format) {
    case AdFormat::Interstitial: interstitialLook(root, screen); break;
    case AdFormat::Rewarded:
    case AdFormat::RewardedInterstitial: videoLook(root, screen); break;
    case AdFormat::AppOpen: appOpenLook(root, screen); break;
    case AdFormat::Splash: splashLook(root, screen); break;
    case AdFormat::OfferWall: offerWallLook(root, screen); break;
    default: break;
  }
  // The hook must see the request before the move on the next line empties it.
  if (opened) opened(ad);
  screen.ad = std::move(ad);
  // Only the first ad records the game's pause state. A second one opened on top would record our
  // own pause as the game's, and closed() would then leave the sound off for good.
  if (open_++ == 0)
    if (auto* audio = rt_.service<AudioDevice>()) {
      audioWasPaused_ = audio->paused();
      audio->setPaused(true);
    }
  return true;
}

// A screen that starts under the ad (the menu after the app-open card) turns its sound on as it
// would on a bare screen: that is the sound wanted once the ad goes, not while it is up.
void AdScreens::keepQuiet() {
  if (open_ == 0) return;
  auto* audio = rt_.service<AudioDevice>();
  if (!audio || audio->paused()) return;
  // Example: the game paused its sound before the ad, so the flag was true; a menu then turns it
  // on. With the flag now false, closed() lets the menu's sound play.
  audioWasPaused_ = false;
  audio->setPaused(true);
}

void AdScreens::closed() {
  // With two ads up, the first to close only lowers the count from 2 to 1, and the sound stays
  // paused until the second goes. The zero check keeps a stray call from driving the count
  // negative.
  if (open_ == 0 || --open_ > 0) return;
  // Only undo our own pause: a game that paused its sound itself keeps it paused.
  if (auto* audio = rt_.service<AudioDevice>(); audio && !audioWasPaused_) audio->setPaused(false);
}

void AdScreens::placeBanner(AdId id, const std::string& network, AdFormat size, BannerPosition position) {
  if (rt_.shuttingDown()) return;
  // An id has one banner at most: placing it again replaces the old one.
  removeBanner(id);
  const bool rect = size == AdFormat::MediumRectangle;
  const glm::vec2 dim = rect ? glm::vec2{330, 275} : glm::vec2{520, 80};
  const glm::vec2 anchor = anchorOf(position);
  // The "AdBanner" prefix matters: keepFullScreenOnTop() tells banners from full-screen ads by it.
  auto& o = rt_.createObject("AdBanner" + std::to_string(id), &canvas().transform());
  auto& r = o.addComponent<RectTransform>();
  r.at(anchor, {0, 0}, dim);
  r.pivot = anchor;  // sits flush in its corner or edge
  auto& bg = o.addComponent<Image>();
  bg.color = {0.97f, 0.97f, 0.95f, 1};
  bg.sprite = "rounded_small";
  // A click on our test banner leads nowhere, so it lets touches through to the game's controls under it.
  bg.raycastTarget = false;
  mark(o, network, {0, 1}, {22, -16}, 22);
  if (rect) {
    text(o, "AdHeadline", "Pocket Garden", {0.5f, 0.5f}, {0, 30}, {300, 50}, 34, kInk, true);
    text(o, "AdBody", "Grow a city garden", {0.5f, 0.5f}, {0, -20}, {300, 36}, 24, kGrey);
    auto& install = image(o, "AdInstall", {0.5f, 0}, {0, 40}, {200, 50}, kBlue, "pill");
    install.raycastTarget = false;
    text(install.gameObject(), "AdInstallLabel", "Install", {0.5f, 0.5f}, {0, 0}, {180, 44}, 26, kWhite, true);
  } else {
    text(o, "AdHeadline", "Night Rally Pro - race tonight", {0.5f, 0.5f}, {30, -6}, {400, 40}, 28, kInk, true);
  }
  // Starts hidden, even when another banner with this id was visible before; setBannerShown()
  // reveals it.
  o.setActive(false);
  banners_[id] = o.handle();
}

void AdScreens::setBannerShown(AdId id, bool shown) {
  auto it = banners_.find(id);
  if (it == banners_.end()) return;
  if (GameObject* o = it->second.get()) o->setActive(shown);
  keepFullScreenOnTop();
}

// The canvas draws its children in order: a banner placed or shown while a full-screen ad is up
// would land over it. The full-screen ads move back to the end, so no banner ever covers one.
void AdScreens::keepFullScreenOnTop() {
  GameObject* c = canvas_.get();
  if (!c || open_ == 0) return;
  // Gathered first, because reparenting changes the list of children being walked. Order among the
  // ads is kept: ad A, banner 1, ad B, banner 2 becomes banner 1, banner 2, ad A, ad B.
  std::vector<Transform*> ads;
  for (Transform* ch : c->transform().children())
    if (ch->gameObject().name().rfind("AdBanner", 0) != 0) ads.push_back(ch);
  for (Transform* ad : ads) {
    ad->setParent(nullptr);
    ad->setParent(&c->transform());
  }
}

void AdScreens::removeBanner(AdId id) {
  auto it = banners_.find(id);
  if (it == banners_.end()) return;
  if (GameObject* o = it->second.get(); o && !rt_.shuttingDown()) rt_.destroy(*o);
  // The entry goes even when its object is already gone or the runtime is shutting down, so the id
  // is free again.
  banners_.erase(it);
}

// The share of the canvas height, 0 to 1, under the tallest visible top banner. Banners at the top
// share one band, so heights are not added: 80 and 275 on a canvas 1100 high give 275 / 1100 =
// 0.25. An override, when set, is returned as it is, without the clamp.
float AdScreens::topBandShare() const {
  if (topBandOverride) return *topBandOverride;
  const GameObject* c = canvas_.get();
  const Canvas* cv = c ? c->getComponent<Canvas>() : nullptr;
  // No canvas yet, or one not laid out, counts as no band; this also keeps the division below away
  // from zero.
  if (!cv || cv->layoutSize.y <= 0) return 0;
  float band = 0;
  for (const auto& [id, h] : banners_) {
    const GameObject* o = h.get();
    if (!o || !o->activeInHierarchy()) continue;
    const auto* r = o->getComponent<RectTransform>();
    if (r && r->anchorMin.y >= 1.0f) band = std::max(band, r->sizeDelta.y);
  }
  return std::min(1.0f, band / cv->layoutSize.y);
}

// Null both for an unknown id and for a banner whose object has been destroyed elsewhere.
GameObject* AdScreens::banner(AdId id) const {
  auto it = banners_.find(id);
  return it == banners_.end() ? nullptr : it->second.get();
}

}  // namespace engine::ads

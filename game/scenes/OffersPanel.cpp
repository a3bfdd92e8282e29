#include "game/scenes/OffersPanel.h"

#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "game/ads/AdManager.h"

#include "game/garage/MainMenuController.h"
#include "game/rewards/FreeCash.h"
#include "game/scenes/MenuKit.h"

namespace game {

namespace {
using namespace ui;

// While a rewarded ad is being fetched or shown for an offer, the panel takes no press: a second
// request would re-arm the reward for another offer, and closing the panel would leave an ad to
// appear over a menu that no longer asked for it. The loading box's own close only gives up the
// box; the panel comes back when the request has run its course.
class OffersAdGuard : public engine::Behaviour {
 public:
  std::vector<engine::Handle<engine::Button>> buttons;
  void update() override {
    const auto* ads = game::Singleton<Tessiro::AdManager>::Instance();
    const bool free = !ads || ads->rewardedRunning() == 0;
    for (auto& h : buttons)
      if (engine::Button* b = h.get()) b->interactable = free;
  }
};

template <class Offer>
void bindWatch(engine::Button& b, Offer& offer, void (Offer::*watch)()) {
  engine::Handle<Offer> h = engine::handleTo(&offer);
  b.addListener([h, watch](engine::Button&) {
    if (Offer* o = h.get()) (o->*watch)();
  });
}

struct Popup {
  engine::GameObject* root;
  engine::Text* amount;
};

// The popup sits above the panel, on the canvas, so it can be closed while the panel stays open.
Popup freeCashPopup(engine::GameObject& canvasObj) {
  auto& popBox = menukit::modal(canvasObj, "FreeCashPopup", {560, 320}, "YOU GOT COINS!", "coin");
  auto& popup = popBox.transform().parent()->gameObject();
  auto& amount = text(popBox, "FreeCashText", "", Center, {20, 4}, {300, 70}, 56, Colors::gold);
  amount.bold = true;
  deco(popBox, "FreeCashCoin", Center, {-150, 4}, {60, 60}, Colors::gold, "coin");
  auto& closer = popup.addComponent<FreeCashScript>();
  closer.FreeCashPopup = popup.handle();
  auto& ok = button(popBox, "FreeCashClose", "GREAT", Bottom, {0, 52}, {220, 64}, Colors::green, {}, "rounded");
  ok.addListener([h = engine::handleTo(&closer)](engine::Button&) {
    if (FreeCashScript* s = h.get()) s->CloseFreeCashPopup();
  });
  popup.setActive(false);
  return {&popup, &amount};
}

// Offer `k` (0..3) as its own behaviour on the card, its WATCH AD button bound to it.
FreeCashBase& offerOn(engine::GameObject& c, int k, engine::Button& watch) {
  switch (k) {
    case 0: {
      auto& f = c.addComponent<FreeCash1>();
      bindWatch(watch, f, &FreeCash1::WatchAdFor2000);
      return f;
    }
    case 1: {
      auto& f = c.addComponent<FreeCash2>();
      bindWatch(watch, f, &FreeCash2::WatchAdFor5000);
      return f;
    }
    case 2: {
      auto& f = c.addComponent<FreeCash3>();
      bindWatch(watch, f, &FreeCash3::WatchAdFor15000);
      return f;
    }
    default: {
      auto& f = c.addComponent<FreeCash4>();
      bindWatch(watch, f, &FreeCash4::WatchAdFor50000);
      return f;
    }
  }
}

void offerCard(engine::GameObject& box, int k, OffersAdGuard& guard, const Popup& popup) {
  const FreeCashOffer& o = freeCashOffer(k + 1);
  const std::string n = std::to_string(k + 1);
  auto& card = image(box, "Offer" + n, Center, {-366.0f + 244.0f * k, -30}, {220, 360}, Colors::card, "rounded");
  auto& c = card.gameObject();
  deco(c, "OfferGlow" + n, Top, {0, -80}, {190, 150}, {1.0f, 0.8f, 0.2f, 0.22f}, "glow");
  // Bigger offers show a fuller stack of coins.
  const glm::vec2 stack[3] = {{26, -88}, {-26, -88}, {0, -100}};
  for (int s = 0; s < k && s < 3; ++s)
    deco(c, "OfferStack" + n + "_" + std::to_string(s), Top, stack[s], {64, 64}, {0.82f, 0.6f, 0.1f, 1}, "coin");
  deco(c, "OfferIcon" + n, Top, {0, -78}, {80, 80}, Colors::gold, "coin");
  text(c, "OfferAmount" + n, o.amountText, Top, {0, -150}, {200, 50}, 40, Colors::gold).bold = true;
  text(c, "OfferCoins" + n, "COINS", Top, {0, -186}, {200, 28}, 20, Colors::dim);

  // "2/3 watched": the live count, then the offer's threshold.
  auto& count = text(c, "AdsText" + n, "0", Center, {-42, -48}, {50, 32}, 24, Colors::white, engine::TextAlign::Right);
  count.bold = true;
  auto& watched = text(c, "OfferWatched" + n, "/" + std::to_string(o.threshold) + " watched", Center, {38, -48},
                       {110, 32}, 22, Colors::dim, engine::TextAlign::Left);
  watched.bestFit = true;
  watched.minFontSize = 14;
  auto& fillBar = bar(c, "OfferProgress" + n, Center, {0, -80}, {180, 12}, Colors::track, Colors::accent);
  auto& watch = button(c, "WatchAd" + n, "WATCH AD", Bottom, {0, 38}, {184, 56}, Colors::green, {}, "rounded");

  FreeCashBase& offer = offerOn(c, k, watch);
  guard.buttons.push_back(engine::handleTo(&watch));
  offer.AdsText = engine::handleTo(&count);
  offer.FreeCashPopup = popup.root->handle();
  offer.FreeCashText = engine::handleTo(popup.amount);
  offer.progressFill = engine::handleTo(&fillBar);
}
}  // namespace

void buildOffersPanel(engine::GameObject& canvasObj, MainMenuController& ctl) {
  auto dispatch = menukit::dispatch(ctl);
  auto& box = menukit::modal(canvasObj, "freeCoinsPanel", {1040, 580}, "FREE COINS", "gift");
  text(box, "OffersHint", "Watch short videos to earn coins", Top, {0, -122}, {900, 36}, 24, Colors::dim);
  auto& root = box.transform().parent()->gameObject();
  const Popup popup = freeCashPopup(canvasObj);
  auto& guard = root.addComponent<OffersAdGuard>();
  for (int k = 0; k < 4; ++k) offerCard(box, k, guard, popup);
  guard.buttons.push_back(
      engine::handleTo(&button(box, "Back", "CLOSE", Bottom, {0, 44}, {220, 60}, Colors::blue, dispatch, "rounded")));
  ctl.freeCoinsPanel = root.handle();
  root.setActive(false);
}

}  // namespace game

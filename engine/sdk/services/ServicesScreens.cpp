/*
 * Draws the platform's overlay and keeps handles to the objects it made. in() creates the overlay
 * and has build() lay out two hidden screens and a fixed set of toast plates; the show calls then
 * write the handed data into those objects, hide the other screen and open their own. List rows
 * are made on demand and reused, so a shorter list hides the spare ones. update() runs the closing
 * keys, the scroll thumbs and the toasts, whose ages decide when a plate is freed for the next
 * waiting unlock.
 */
#include "engine/sdk/services/ServicesScreens.h"

#include <algorithm>
#include <ctime>

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Widgets.h"

namespace engine {
namespace {

constexpr glm::vec2 kCenter{0.5f, 0.5f}, kTop{0.5f, 1.0f}, kLeft{0.0f, 0.5f}, kRight{1.0f, 0.5f}, kTopLeft{0.0f, 1.0f},
    kTopRight{1.0f, 1.0f};
constexpr glm::vec4 kWhite{1, 1, 1, 1}, kShade{0.02f, 0.03f, 0.07f, 0.8f}, kPanel{0.09f, 0.11f, 0.17f, 0.98f},
    kHeader{0.13f, 0.2f, 0.36f, 1}, kCard{0.15f, 0.18f, 0.26f, 1}, kCardLocked{0.12f, 0.14f, 0.2f, 1},
    kDim{0.72f, 0.77f, 0.88f, 1}, kFaint{0.5f, 0.54f, 0.62f, 1}, kGold{1.0f, 0.82f, 0.2f, 1},
    kAccent{1.0f, 0.62f, 0.08f, 1}, kGrey{0.32f, 0.35f, 0.42f, 1}, kRed{0.88f, 0.24f, 0.24f, 1},
    kGreen{0.3f, 0.85f, 0.45f, 1}, kTrack{0.05f, 0.06f, 0.1f, 0.9f}, kClear{0, 0, 0, 0};

GameObject& rect(GameObject& parent, std::string name, glm::vec2 anchor, glm::vec2 pos, glm::vec2 size) {
  auto& o = parent.runtime().createObject(std::move(name), &parent.transform());
  // Offsets in this code are worked out for the rectangle's centre: a left-aligned label that
  // should begin at 100 and is 380 wide is placed at 100 + 190.
  o.addComponent<RectTransform>().at(anchor, pos, size);
  return o;
}

// Pictures take no touches unless asked: only the shade, the list and the buttons do.
Image& picture(GameObject& parent, std::string name, glm::vec2 anchor, glm::vec2 pos, glm::vec2 size, glm::vec4 color,
               std::string sprite = "", bool takesTouches = false) {
  auto& img = rect(parent, std::move(name), anchor, pos, size).addComponent<Image>();
  img.color = color;
  img.sprite = std::move(sprite);
  img.raycastTarget = takesTouches;
  // Icons keep their proportions inside the given size, while the two background shapes have to
  // stretch to it, as the 700 by 34 rows do.
  img.preserveAspect = !img.sprite.empty() && img.sprite != "rounded" && img.sprite != "pill";
  return img;
}

Text& label(GameObject& parent, std::string name, std::string s, glm::vec2 anchor, glm::vec2 pos, glm::vec2 size,
            float fontSize, glm::vec4 color, TextAlign align = TextAlign::Center, bool bold = false) {
  auto& t = rect(parent, std::move(name), anchor, pos, size).addComponent<Text>();
  t.text = std::move(s);
  t.fontSize = fontSize;
  t.color = color;
  t.align = align;
  t.bold = bold;
  t.bestFit = true;
  // Long text may shrink to 60 percent of its size, so a 20-unit label goes no lower than 12.
  t.minFontSize = fontSize * 0.6f;
  return t;
}

Image& shade(GameObject& parent, const std::string& name) {
  auto& o = parent.runtime().createObject(name, &parent.transform());
  o.addComponent<RectTransform>().stretch();
  auto& img = o.addComponent<Image>();
  img.color = kShade;
  img.raycastTarget = true;  // the screen covers the game: a touch beside the panel is the screen's
  return img;
}

GameObject& panel(GameObject& screen, const std::string& name, glm::vec2 size) {
  auto& p = picture(screen, name, kCenter, {0, 0}, size, kPanel, "rounded", true);
  // 100 high and centred at -50, the header fills the panel's top 100 units; the 4-unit edge at
  // -98 covers -96 to -100, its lowest strip.
  picture(p.gameObject(), name + "Header", kTop, {0, -50}, {size.x, 100}, kHeader, "rounded");
  picture(p.gameObject(), name + "HeaderEdge", kTop, {0, -98}, {size.x, 4}, kAccent);
  return p.gameObject();
}

// Steps from one row to the next: posts are 34 high, which leaves a gap of 3, and achievement
// plates are 96 high, which leaves 10.
constexpr float kRecentRowStep = 37.0f, kAchievementRowStep = 106.0f;

// The thin bar beside a list that says there is more and where the view is; it sits on
// the panel, outside the list's clip.
void addThumb(GameObject& view) {
  const auto* r = view.getComponent<RectTransform>();
  GameObject& panel = view.transform().parent()->gameObject();
  // placeThumb() finds the bar again by this name, so the two must agree. It stands 12 units right
  // of the view's edge: for a 700-wide list centred at 0 that is x 362. Height and y are filled in
  // later.
  picture(panel, view.name() + "Thumb", kTop, {r->anchoredPosition.x + r->sizeDelta.x * 0.5f + 12, 0}, {6, 0},
          {1, 1, 1, 0.35f}, "pill")
      .gameObject()
      .setActive(false);
}

void placeThumb(GameObject& view) {
  auto* strip = view.getComponent<ScrollStrip>();
  Transform* t = view.transform().parent()->findChild(view.name() + "Thumb");
  const RectTransform* content = strip ? strip->content.get() : nullptr;
  if (!t || !content) return;
  const auto* v = view.getComponent<RectTransform>();
  const float viewH = v->sizeDelta.y, contentH = content->sizeDelta.y;
  // A list that fits has maxOffset 0; leaving early then also keeps the division below from
  // dividing by zero.
  const bool scrolls = strip->maxOffset > 0 && contentH > 0;
  t->gameObject().setActive(scrolls);
  if (!scrolls) return;
  // The bar is to the view as the view is to the content: 50 posts make 1850 units in a view of
  // 296, giving about 47. The floor of 24 keeps it visible for very long lists.
  const float h = std::max(24.0f, viewH * viewH / contentH);
  const float along = std::clamp(content->anchoredPosition.y / strip->maxOffset, 0.0f, 1.0f);
  auto* r = t->gameObject().getComponent<RectTransform>();
  r->sizeDelta.y = h;
  // At along 0 the bar's top meets the view's top, and at 1 its bottom meets the view's bottom,
  // because the travel is the view's height less the bar's own.
  r->anchoredPosition.y = v->anchoredPosition.y + viewH * 0.5f - h * 0.5f - along * (viewH - h);
}

// A list of this height opens at its top and scrolls as far as its last row.
void openAtTop(GameObject& view, float contentHeight) {
  auto* strip = view.getComponent<ScrollStrip>();
  auto* content = strip->content.get();
  content->sizeDelta.y = contentHeight;
  content->anchoredPosition.y = 0;
  // 50 posts give 1850 - 296 = 1554 of scroll; five give 185 - 296, which is raised to 0 so the
  // short list stays put.
  strip->maxOffset = std::max(0.0f, contentHeight - view.getComponent<RectTransform>()->sizeDelta.y);
  placeThumb(view);
}

void closeButton(GameObject& parent, ServicesScreens& owner, const std::string& name) {
  auto& img = picture(parent, name, kTopRight, {-50, -50}, {64, 64}, kRed, "circle", true);
  auto& b = img.gameObject().addComponent<Button>();
  b.targetGraphic = handleTo(&img);
  b.normalColor = kRed;
  b.pressedColor = kRed * glm::vec4(0.75f, 0.75f, 0.75f, 1);
  // The listener keeps a handle rather than a reference, so a press after the overlay has been
  // destroyed finds nothing and does nothing.
  Handle<ServicesScreens> h = handleTo(&owner);
  b.addListener([h](Button&) {
    if (auto* s = h.get()) s->close();
  });
  picture(img.gameObject(), name + "Icon", kCenter, {0, 0}, {30, 30}, kWhite, "close");
}

}  // namespace

ServicesScreens& ServicesScreens::in(Runtime& rt) {
  if (auto* s = rt.findObjectOfType<ServicesScreens>(true)) return *s;
  auto& o = rt.createObject("ServicesOverlay");
  o.addComponent<Canvas>().sortOrder = kSortOrder;
  o.addComponent<RectTransform>().stretch();
  rt.dontDestroyOnLoad(o);
  auto& s = o.addComponent<ServicesScreens>();
  // Called here and not on a later frame, because the caller uses the returned screens at once and
  // the show calls write through handles that build() sets.
  s.build();
  return s;
}

std::string ServicesScreens::formatDate(std::int64_t t, bool withTime) {
  // Zero or less means no date, so the label stays blank instead of showing 1970.
  if (t <= 0) return "";
  const std::time_t tt = std::time_t(t);
  std::tm local{};
  localtime_r(&tt, &local);
  char buf[48];
  std::strftime(buf, sizeof buf, withTime ? "%d %b %Y, %H:%M" : "%d %b %Y", &local);
  return buf;
}

void ServicesScreens::build() {
  if (built_) return;
  built_ = true;
  GameObject& canvas = gameObject();
  buildLeaderboard(canvas);
  buildAchievements(canvas);
  for (int i = 0; i < kMaxToasts; ++i) {
    const std::string n = "ServicesToast" + std::to_string(i);
    auto& plate = picture(canvas, n, kTop, {0, -70}, {560, 88}, {0.06f, 0.08f, 0.13f, 0.95f}, "rounded");
    picture(plate.gameObject(), n + "Edge", kLeft, {4, 0}, {8, 64}, kGold, "pill");
    auto& badge = picture(plate.gameObject(), n + "Badge", kLeft, {54, 0}, {64, 64}, kGold, "circle");
    picture(badge.gameObject(), n + "Icon", kCenter, {0, 0}, {36, 36}, {0.35f, 0.2f, 0.0f, 1}, "trophy");
    label(plate.gameObject(), n + "Title", "ACHIEVEMENT UNLOCKED", kLeft, {100 + 190, 18}, {380, 26}, 18, kGold,
          TextAlign::Left, true);
    auto& name = label(plate.gameObject(), n + "Name", "", kLeft, {100 + 200, -14}, {400, 34}, 26, kWhite,
                       TextAlign::Left, true);
    plate.gameObject().setActive(false);
    toasts_.push_back({plate.gameObject().handle(), handleTo(&name), 0, false});
  }
}

void ServicesScreens::buildLeaderboard(GameObject& canvas) {
  auto& screen = rect(canvas, "ServicesLeaderboard", kCenter, {0, 0}, {0, 0});
  screen.getComponent<RectTransform>()->stretch();
  leaderboard_ = screen.handle();
  shade(screen, "ServicesLeaderboardShade");
  GameObject& p = panel(screen, "ServicesLeaderboardPanel", {780, 620});
  picture(p, "ServicesLeaderboardIcon", kTopLeft, {60, -50}, {50, 50}, kGold, "leaderboard");
  label(p, "ServicesLeaderboardTitle", "LEADERBOARD", kTop, {0, -36}, {500, 44}, 36, kWhite, TextAlign::Center, true);
  boardTitle_ = handleTo(&label(p, "ServicesBoardTitle", "", kTop, {0, -74}, {500, 28}, 20, kDim));
  closeButton(p, *this, "ServicesClose");

  auto& card = picture(p, "ServicesBestCard", kTop, {0, -180}, {700, 130}, kCard, "rounded");
  GameObject& c = card.gameObject();
  auto& badge = picture(c, "ServicesBestBadge", kLeft, {70, 0}, {90, 90}, kGold, "circle");
  picture(badge.gameObject(), "ServicesBestIcon", kCenter, {0, 0}, {52, 52}, {0.35f, 0.2f, 0.0f, 1}, "trophy");
  label(c, "ServicesBestLabel", "YOUR BEST", kLeft, {135 + 130, 34}, {260, 26}, 20, kDim, TextAlign::Left, true);
  bestScore_ = handleTo(
      &label(c, "ServicesBestScore", "", kLeft, {135 + 150, -14}, {300, 64}, 58, kGold, TextAlign::Left, true));
  playerName_ = handleTo(
      &label(c, "ServicesPlayerName", "", kRight, {-30 - 120, 30}, {240, 30}, 24, kWhite, TextAlign::Right, true));
  bestDate_ =
      handleTo(&label(c, "ServicesBestDate", "", kRight, {-30 - 120, -2}, {240, 26}, 18, kDim, TextAlign::Right));
  postCount_ =
      handleTo(&label(c, "ServicesPostCount", "", kRight, {-30 - 120, -32}, {240, 26}, 18, kFaint, TextAlign::Right));

  label(p, "ServicesRecentLabel", "RECENT POSTS", kTopLeft, {40 + 150, -272}, {300, 28}, 20, kAccent, TextAlign::Left,
        true);
  // The posts scroll under a drag or the wheel; only the viewport takes the touch.
  auto& view = picture(p, "ServicesRecentList", kTop, {0, -293 - kRecentRowStep * kVisibleRecentRows * 0.5f},
                       {700, kRecentRowStep * kVisibleRecentRows}, kClear, "", true);
  // The viewport's top is at -293 and it shows 8 rows of 37, so it ends at -589 in a panel 620
  // high. Its image is transparent but takes touches, which is what lets a drag start on it.
  auto& strip = view.gameObject().addComponent<ScrollStrip>();
  strip.horizontal = false;
  strip.minOffset = 0;
  strip.maxOffset = 0;
  auto& content = rect(view.gameObject(), "ServicesRecentRows", kTop, {0, 0}, {700, 0});
  // With the pivot on its top edge the content grows downward as openAtTop() sets its height, and
  // y 0 means the first row is at the top of the view.
  content.getComponent<RectTransform>()->pivot = {0.5f, 1.0f};
  strip.content = handleTo(content.getComponent<RectTransform>());
  addThumb(view.gameObject());
  recentStrip_ = view.gameObject().handle();
  recentContent_ = content.handle();
  emptyNote_ =
      handleTo(&label(p, "ServicesLeaderboardEmpty", "No scores yet.\nFinish a level to post your total score.", kTop,
                      {0, -420}, {600, 80}, 24, kDim));
  screen.setActive(false);
}

void ServicesScreens::buildAchievements(GameObject& canvas) {
  auto& screen = rect(canvas, "ServicesAchievements", kCenter, {0, 0}, {0, 0});
  screen.getComponent<RectTransform>()->stretch();
  achievements_ = screen.handle();
  shade(screen, "ServicesAchievementsShade");
  GameObject& p = panel(screen, "ServicesAchievementsPanel", {1060, 660});
  picture(p, "ServicesAchievementsIcon", kTopLeft, {60, -50}, {50, 50}, kGold, "trophy");
  label(p, "ServicesAchievementsTitle", "ACHIEVEMENTS", kTop, {0, -36}, {500, 44}, 36, kWhite, TextAlign::Center, true);
  unlockedCount_ = handleTo(&label(p, "ServicesUnlockedCount", "", kTop, {0, -74}, {500, 28}, 20, kDim));
  closeButton(p, *this, "ServicesAchievementsClose");
  picture(p, "ServicesUnlockedTrack", kTop, {0, -122}, {980, 12}, kTrack, "pill");
  auto& fillBar = picture(p, "ServicesUnlockedBar", kTop, {0, -122}, {980, 12}, kGold, "pill");
  fillBar.fillMethod = FillMethod::Horizontal;
  fillBar.fillAmount = 0;
  unlockedBar_ = handleTo(&fillBar);

  // The list scrolls under a drag; only its viewport takes the touch.
  auto& view = picture(p, "ServicesAchievementList", kTop, {0, -146 - 245}, {1000, 490}, kClear, "", true);
  // The viewport runs from -146 to -636. At 106 a line it shows four full lines and part of a
  // fifth.
  auto& strip = view.gameObject().addComponent<ScrollStrip>();
  strip.horizontal = false;
  strip.minOffset = 0;
  strip.maxOffset = 0;
  auto& content = rect(view.gameObject(), "ServicesAchievementRows", kTop, {0, 0}, {1000, 0});
  content.getComponent<RectTransform>()->pivot = {0.5f, 1.0f};
  strip.content = handleTo(content.getComponent<RectTransform>());
  addThumb(view.gameObject());
  listStrip_ = view.gameObject().handle();
  listContent_ = content.handle();
  screen.setActive(false);
}

// Makes rows up to index i and no further, so the pool is as long as the longest list shown so
// far. The three vectors grow together and share the index. Row 0 is centred at -18.5, row 1 at
// -55.5.
void ServicesScreens::recentRow(std::size_t i) {
  while (recentRows_.size() <= i) {
    const std::size_t k = recentRows_.size();
    const std::string n = "ServicesRecent" + std::to_string(k);
    auto& row = picture(*recentContent_.get(), n, kTop, {0, -kRecentRowStep * 0.5f - kRecentRowStep * float(k)},
                        {700, 34}, k % 2 ? glm::vec4{1, 1, 1, 0.03f} : glm::vec4{1, 1, 1, 0.07f}, "rounded");
    recentScore_.push_back(handleTo(
        &label(row.gameObject(), n + "Score", "", kLeft, {30 + 120, 0}, {240, 30}, 22, kWhite, TextAlign::Left, true)));
    recentDate_.push_back(handleTo(
        &label(row.gameObject(), n + "Date", "", kRight, {-20 - 150, 0}, {300, 30}, 20, kDim, TextAlign::Right)));
    recentRows_.push_back(row.gameObject().handle());
  }
}

// The reference points into rows_, which a later call may reallocate, so use it before asking for
// another row.
ServicesScreens::Row& ServicesScreens::achievementRow(std::size_t i) {
  while (rows_.size() <= i) {
    const std::size_t k = rows_.size();
    const std::string n = "ServicesAchievement" + std::to_string(k + 1);
    const float x = k % 2 ? 247.0f : -247.0f;
    // k / 2 is integer division: 2 and 3 share the second line, at y -158. The columns at 247
    // either side hold plates 486 wide, which leaves 8 between them.
    const float y = -52.0f - kAchievementRowStep * float(k / 2);
    Row r;
    auto& plate = picture(*listContent_.get(), n, kTop, {x, y}, {486, 96}, kCard, "rounded");
    GameObject& o = plate.gameObject();
    auto& badge = picture(o, n + "Badge", kLeft, {52, 0}, {68, 68}, kGold, "circle");
    auto& icon = picture(badge.gameObject(), n + "Icon", kCenter, {0, 0}, {36, 36}, kWhite, "trophy");
    r.root = o.handle();
    r.plate = handleTo(&plate);
    r.badge = handleTo(&badge);
    r.icon = handleTo(&icon);
    r.name = handleTo(&label(o, n + "Name", "", kLeft, {98 + 130, 20}, {260, 30}, 22, kWhite, TextAlign::Left, true));
    auto& description = label(o, n + "Description", "", kLeft, {98 + 130, -18}, {260, 40}, 16, kDim, TextAlign::Left);
    description.bestFit = false;  // wraps onto a second line instead of shrinking
    r.description = handleTo(&description);
    r.status =
        handleTo(&label(o, n + "Status", "", kRight, {-14 - 55, 0}, {110, 56}, 15, kFaint, TextAlign::Right, true));
    rows_.push_back(r);
  }
  return rows_[i];
}

void ServicesScreens::showLeaderboard(const LeaderboardView& v) {
  if (auto* a = achievements_.get()) a->setActive(false);
  boardTitle_->text = v.title;
  playerName_->text = v.player;
  bestScore_->text = v.best ? std::to_string(v.best->score) : "-";
  bestDate_->text = v.best ? formatDate(v.best->postedAt, false) : "";
  postCount_->text = v.posts == 1 ? "1 post" : std::to_string(v.posts) + " posts";
  const std::size_t shown = std::min(v.recent.size(), std::size_t(kRecentRows));
  for (std::size_t i = 0; i < shown; ++i) {
    recentRow(i);
    recentRows_[i]->setActive(true);
    recentScore_[i]->text = std::to_string(v.recent[i].score);
    recentDate_[i]->text = formatDate(v.recent[i].postedAt);
  }
  // Rows left from a longer list are hidden and kept: after 50 posts, showing 3 hides rows 3 to
  // 49.
  for (std::size_t i = shown; i < recentRows_.size(); ++i) recentRows_[i]->setActive(false);
  openAtTop(*recentStrip_.get(), kRecentRowStep * float(shown));
  emptyNote_->gameObject().setActive(v.recent.empty());
  leaderboard_->setActive(true);
}

void ServicesScreens::showAchievements(const std::vector<AchievementView>& list) {
  if (auto* l = leaderboard_.get()) l->setActive(false);
  int unlocked = 0;
  for (std::size_t i = 0; i < list.size(); ++i) {
    const AchievementView& a = list[i];
    Row& r = achievementRow(i);
    r.root->setActive(true);
    unlocked += a.unlocked;
    r.name->text = a.info.name;
    r.description->text = a.info.description;
    // Both looks are written out in full, because the row may have shown the other state before.
    r.plate->color = a.unlocked ? kCard : kCardLocked;
    r.badge->color = a.unlocked ? kGold : kGrey;
    r.icon->sprite = a.unlocked ? "trophy" : "lock";
    r.icon->color = a.unlocked ? glm::vec4{0.35f, 0.2f, 0.0f, 1} : glm::vec4{0.75f, 0.78f, 0.85f, 1};
    r.name->color = a.unlocked ? kWhite : kDim;
    r.status->text = a.unlocked ? "UNLOCKED\n" + formatDate(a.unlockedAt, false) : "LOCKED";
    r.status->color = a.unlocked ? kGreen : kFaint;
  }
  for (std::size_t i = list.size(); i < rows_.size(); ++i) rows_[i].root->setActive(false);
  // Rounds up for two columns: 5 achievements take 3 lines, 318 units, which fits the 490 view
  // without scrolling.
  const std::size_t lines = (list.size() + 1) / 2;
  openAtTop(*listStrip_.get(), kAchievementRowStep * float(lines));
  unlockedCount_->text = std::to_string(unlocked) + " / " + std::to_string(list.size()) + " unlocked";
  // An empty list would divide by zero; 3 of 12 fill a quarter of the bar.
  unlockedBar_->setFill(list.empty() ? 0.0f : float(unlocked) / float(list.size()));
  achievements_->setActive(true);
}

void ServicesScreens::close() {
  if (auto* l = leaderboard_.get()) l->setActive(false);
  if (auto* a = achievements_.get()) a->setActive(false);
}

bool ServicesScreens::screenOpen() const {
  return (leaderboard_ && leaderboard_->activeSelf()) || (achievements_ && achievements_->activeSelf());
}

int ServicesScreens::toastsShowing() const {
  return int(std::count_if(toasts_.begin(), toasts_.end(), [](const Toast& t) { return t.busy; }));
}

void ServicesScreens::startToast(Toast& t, const std::string& name) {
  t.busy = true;
  // Age 0 restarts the slide-in; the caller follows with layoutToasts(), or the plate would keep
  // its last position.
  t.age = 0;
  t.name->text = name;
  t.root->setActive(true);
}

void ServicesScreens::toast(const AchievementInfo& a) {
  for (Toast& t : toasts_)
    if (!t.busy) {
      startToast(t, a.name);
      layoutToasts();
      return;
    }
  // No plate is free, so the name waits in order of arrival; the name alone is kept, as that is
  // all a toast shows of the achievement.
  waiting_.push_back(a.name);
}

void ServicesScreens::update() {
  // Escape, or a phone's back key, leaves a platform screen as its close button does.
  if (screenOpen())
    if (auto* in = runtime().service<Input>(); in && (in->keyDown("Escape") || in->keyDown("AC Back"))) close();
  // A drag moves the content without telling this class, so the bar is placed anew each frame
  // while its list is in view.
  for (const auto& list : {recentStrip_, listStrip_})
    if (GameObject* view = list.get(); view && view->activeInHierarchy()) placeThumb(*view);
  const double dt = time().unscaledDeltaTime;
  for (Toast& t : toasts_) {
    if (!t.busy) continue;
    t.age += dt;
    // Spent plates are freed before the queue is looked at below, so a waiting unlock can take one
    // over in the same frame. With three plates and a fourth unlock, it appears when the first of
    // them reaches 3.5 seconds.
    if (t.age >= kToastSeconds) {
      t.busy = false;
      t.root->setActive(false);
    }
  }
  for (Toast& t : toasts_)
    if (!t.busy && !waiting_.empty()) {
      startToast(t, waiting_.front());
      waiting_.erase(waiting_.begin());
    }
  layoutToasts();
}

void ServicesScreens::layoutToasts() {
  std::vector<Toast*> busy;
  for (Toast& t : toasts_)
    if (t.busy) busy.push_back(&t);
  // The oldest on top; each slides down into place over its first quarter second.
  std::stable_sort(busy.begin(), busy.end(), [](const Toast* a, const Toast* b) { return a->age > b->age; });
  for (std::size_t i = 0; i < busy.size(); ++i) {
    const float in = float(std::min(busy[i]->age / 0.25, 1.0));
    auto* rt = busy[i]->root->getComponent<RectTransform>();
    // Each place is 98 below the one above, 10 more than a plate's height. Halfway in, at age
    // 0.125, the second toast is at -70 - 98 + 45 = -123, and it settles at -168. When the top one
    // ends, the rest move up a place in one step.
    rt->anchoredPosition.y = -70.0f - 98.0f * float(i) + (1.0f - in) * 90.0f;
  }
}

}  // namespace engine

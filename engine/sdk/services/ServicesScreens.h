// The local platform's screens on a canvas above every scene: the leaderboard, the
// achievement list and the unlock toast (which never takes a touch). One object that
// survives scene loads, made on first use by the local service; it shows what it is
// handed and reads no data. An open screen covers the game until closed or Escape.
// Both lists scroll under a finger or the mouse wheel when they outgrow their panel.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Handle.h"
#include "engine/sdk/services/GameServices.h"
#include "engine/sdk/services/ServicesStore.h"

namespace engine {

class Runtime;
class GameObject;
class Text;
class Image;
class RectTransform;

class ServicesScreens : public Behaviour {
 public:
  static constexpr int kSortOrder = 900;        // above every canvas of the game
  static constexpr double kToastSeconds = 3.5;  // real time, so slow motion and pauses do not hold it
  static constexpr int kMaxToasts = 3;
  static constexpr int kRecentRows = 50;        // posts the leaderboard lists, newest first
  static constexpr int kVisibleRecentRows = 8;  // rows its panel shows without scrolling

  // This runtime's overlay, built the first time it is asked for.
  static ServicesScreens& in(Runtime& rt);

  struct LeaderboardView {
    std::string title;
    std::string player;
    std::optional<ScoreRecord> best;
    std::vector<ScoreRecord> recent;  // newest first
    std::size_t posts = 0;
  };
  struct AchievementView {
    AchievementInfo info;
    bool unlocked = false;
    std::int64_t unlockedAt = 0;
  };

  void showLeaderboard(const LeaderboardView& v);
  void showAchievements(const std::vector<AchievementView>& list);
  void close();
  void toast(const AchievementInfo& a);
  bool screenOpen() const;
  int toastsShowing() const;

  // "24 Dec 2026, 05:12" (or "24 Dec 2026") in local time.
  static std::string formatDate(std::int64_t secondsSince1970, bool withTime = true);

  void update() override;

 private:
  struct Toast {
    Handle<GameObject> root;
    Handle<Text> name;
    double age = 0;
    bool busy = false;
  };
  struct Row {
    Handle<GameObject> root;
    Handle<Image> plate, badge, icon;
    Handle<Text> name, description, status;
  };
  void build();
  void buildLeaderboard(GameObject& canvas);
  void buildAchievements(GameObject& canvas);
  Row& achievementRow(std::size_t i);
  void recentRow(std::size_t i);
  void layoutToasts();
  void startToast(Toast& t, const std::string& name);

  bool built_ = false;
  Handle<GameObject> leaderboard_, achievements_;
  Handle<Text> boardTitle_, playerName_, bestScore_, bestDate_, postCount_, emptyNote_;
  std::vector<Handle<GameObject>> recentRows_;
  std::vector<Handle<Text>> recentScore_, recentDate_;
  Handle<GameObject> recentContent_, recentStrip_;
  Handle<Text> unlockedCount_;
  Handle<Image> unlockedBar_;
  Handle<GameObject> listContent_;
  Handle<GameObject> listStrip_;
  std::vector<Row> rows_;
  std::vector<Toast> toasts_;
  std::vector<std::string> waiting_;  // unlocks beyond kMaxToasts, shown as slots free up
};

}  // namespace engine

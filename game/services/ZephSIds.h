// The game-services resource ids, named as the platform console names them.
// The manager takes its ids from the services settings (assets/services.json);
// these constants are the same ids, for code that names one resource directly
// and for the settings' first values.
#pragma once
#include <array>
#include <string_view>

namespace game {

// Static constants only, so no object of this type is needed. The views refer to string literals,
// which last for the whole program; ServicesSettings::defaults copies them into owning strings.
// The achievements array at the end fixes the slots: entry 0 belongs to UnlockAchievment01.
// Leaving out an entry there would still compile, shift the later ids and leave an empty view in
// the last slot.
struct ZephSIds {
  // Becomes leaderboardId in the built-in defaults, under which the manager posts scores and opens
  // the board.
  static constexpr std::string_view leaderboard_best_stunts_score = "stuntline.leaderboard.best_stunts_score";
  static constexpr std::string_view achievement_complete_tutorial = "stuntline.achievement.complete_tutorial";
  // Slot 2. It has no upper limit in reportCompletionScore, so a total of 100 or more reports it
  // alongside any higher score achievement.
  static constexpr std::string_view achievement_do_score_of_100 = "stuntline.achievement.do_score_of_100";
  static constexpr std::string_view achievement_pick_1_gift_box_in_city_drive_mode =
      "stuntline.achievement.pick_1_gift_box_in_city_drive_mode";
  // Slot 4, reported for totals of 10 to 19 stars; from 20 on, the 20-star id is sent instead.
  static constexpr std::string_view achievement_collect_10_stars = "stuntline.achievement.collect_10_stars";
  // The car ids are not in one block: cars 02 to 10 take slots 5, 7, 11, 13, 15, 17, 18, 19 and
  // 20, so a slot cannot be found by adding a fixed offset to the car number.
  static constexpr std::string_view achievement_buy_car_02 = "stuntline.achievement.buy_car_02";
  static constexpr std::string_view achievement_collect_20_stars = "stuntline.achievement.collect_20_stars";
  static constexpr std::string_view achievement_buy_car_03 = "stuntline.achievement.buy_car_03";
  static constexpr std::string_view achievement_do_score_of_1000 = "stuntline.achievement.do_score_of_1000";
  // Slot 9, chosen by the first argument of reportCompletionLevels; the next id, slot 10, depends
  // on the second.
  static constexpr std::string_view achievement_complete_level_5_of_gt_racing =
      "stuntline.achievement.complete_level_5_of_gt_racing";
  static constexpr std::string_view achievement_complete_level_5_of_impossible_stunts_mode =
      "stuntline.achievement.complete_level_5_of_impossible_stunts_mode";
  static constexpr std::string_view achievement_buy_car_04 = "stuntline.achievement.buy_car_04";
  static constexpr std::string_view achievement_collect_50_stars = "stuntline.achievement.collect_50_stars";
  static constexpr std::string_view achievement_buy_car_05 = "stuntline.achievement.buy_car_05";
  // Slot 14, sent for totals from 3000 to 3999.
  static constexpr std::string_view achievement_do_score_of_3000 = "stuntline.achievement.do_score_of_3000";
  static constexpr std::string_view achievement_buy_car_06 = "stuntline.achievement.buy_car_06";
  static constexpr std::string_view achievement_collect_75_stars = "stuntline.achievement.collect_75_stars";
  static constexpr std::string_view achievement_buy_car_07 = "stuntline.achievement.buy_car_07";
  static constexpr std::string_view achievement_buy_car_08 = "stuntline.achievement.buy_car_08";
  static constexpr std::string_view achievement_buy_car_09 = "stuntline.achievement.buy_car_09";
  static constexpr std::string_view achievement_buy_car_10 = "stuntline.achievement.buy_car_10";
  // Slot 21, sent for totals from 5000 to 9999.
  static constexpr std::string_view achievement_do_score_of_5000 = "stuntline.achievement.do_score_of_5000";
  static constexpr std::string_view achievement_complete_level_15_of_gt_racing_mode =
      "stuntline.achievement.complete_level_15_of_gt_racing_mode";
  // Slot 23, the last one. A further achievement needs a larger array here, a larger kAchievements
  // and a larger AchievementIDs in ZephManager, since each states 23 separately.
  static constexpr std::string_view achievement_complete_level_15_of_impossible_stunts_mode =
      "stuntline.achievement.complete_level_15_of_impossible_stunts_mode";

  // In the order of UnlockAchievment01 .. UnlockAchievment23.
  static constexpr std::array<std::string_view, 23> achievements = {
      achievement_complete_tutorial,
      achievement_do_score_of_100,
      achievement_pick_1_gift_box_in_city_drive_mode,
      achievement_collect_10_stars,
      achievement_buy_car_02,
      achievement_collect_20_stars,
      achievement_buy_car_03,
      achievement_do_score_of_1000,
      achievement_complete_level_5_of_gt_racing,
      achievement_complete_level_5_of_impossible_stunts_mode,
      achievement_buy_car_04,
      achievement_collect_50_stars,
      achievement_buy_car_05,
      achievement_do_score_of_3000,
      achievement_buy_car_06,
      achievement_collect_75_stars,
      achievement_buy_car_07,
      achievement_buy_car_08,
      achievement_buy_car_09,
      achievement_buy_car_10,
      achievement_do_score_of_5000,
      achievement_complete_level_15_of_gt_racing_mode,
      achievement_complete_level_15_of_impossible_stunts_mode};
};

}  // namespace game

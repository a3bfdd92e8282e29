// The graphics quality preset 0..5 in force. The game sets the level; the
// renderer reads it each frame (resolution scale, shadows, MSAA, effects).
#pragma once

namespace engine {

class QualitySettings {
 public:
  static constexpr int kLevels = 6;
  int level() const { return level_; }
  void setLevel(int l) { level_ = l < 0 ? 0 : (l >= kLevels ? kLevels - 1 : l); }

 private:
  int level_ = 3;
};

}  // namespace engine

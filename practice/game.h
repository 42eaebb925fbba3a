// The practice game's rules, apart from any window: runs the scenario's steps
// on a clock it is given, judges the keys it is given, says what the stage
// shows and writes every event to a log callback.
#pragma once

#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "practice/scenario.h"
#include "practice/stage_layout.h"

namespace practice {

struct KeyEvent {
  double ms = 0;  // when it arrived, on the game's clock
  int vk = 0;
  int scan = 0;
  bool extended = false;
  bool down = true;
  bool repeat = false;  // the key was already down
  bool system = false;  // WM_SYSKEYDOWN / WM_SYSKEYUP
  unsigned tick = 0;  // when the system queued it (its message time, ms)
};

// What the stage shows at the moment.
struct StageView {
  std::vector<PlacedArrow> row;
  bool beatDark = false;
  bool hold = false;
  std::optional<Prompt> prompt;
};

struct Summary {
  int rowsRight = 0, rowsWrong = 0, rowsMissed = 0;
  int beatsHit = 0, beatsMissed = 0;
  int promptsAnswered = 0, promptsMissed = 0;
  int stray = 0;  // keys that answered nothing on the stage
  int held = 0;   // lobby keys pressed while the hold marker asked to leave the lobby alone
  int reactions = 0;
  double reactionSumMs = 0, reactionWorstMs = 0;
};

std::string FormatSummary(const Summary& summary);

// Pauses after a step is over, before the next one starts.
inline constexpr int kRowGapMs = 400;
inline constexpr int kBeatGapMs = 300;
inline constexpr int kPromptGapMs = 300;

class Game {
 public:
  using LogLine = std::function<void(double ms, const std::string& line)>;

  // `sizes[n]` is the size of arrow picture n (1 to 4).
  Game(std::vector<Step> steps, uint32_t seed, const PictureSize sizes[5], LogLine log);

  // Runs every change due by `now`; true when the stage changed.
  bool Advance(double now);
  // Judges a key; true when the stage changed.
  bool Key(const KeyEvent& key);
  // When Advance has to run next; infinity when the scenario is over.
  double NextChange() const;
  bool Finished(double now) const { return index_ >= steps_.size() && !active_ && now >= due_; }
  // Called once the stage as it is now is on the screen: the first time
  // after a row appeared, logs "row painted n=N", when a player can see it.
  void Painted(double now);

  // The length of a "hang" step that has begun, once (0: none): the window's
  // thread then handles no message for that long, and calls HangOver.
  int TakeHang() { return std::exchange(hangMs_, 0); }
  void HangOver(double now) { Log(now, "hang over"); }

  const StageView& view() const { return view_; }
  const Summary& summary() const { return summary_; }

 private:
  void Begin(double now);
  void Finish(double now, int gapMs);
  void Reaction(double ms);
  void Log(double ms, const std::string& line) { log_(ms, line); }

  std::vector<Step> steps_;
  size_t index_ = 0;
  bool active_ = false;  // the current step is on the stage, waiting for an answer or its time
  double due_ = 0;       // when the current step times out, or when the next may begin
  double shownAt_ = 0;
  size_t nextArrow_ = 0;
  int unpaintedRow_ = 0;  // the row shown but not painted yet; 0: none
  std::optional<double> firstKeyAt_;
  int rows_ = 0, beats_ = 0, prompts_ = 0;
  int hangMs_ = 0;
  std::mt19937 random_;
  PictureSize sizes_[5];
  LogLine log_;
  StageView view_;
  Summary summary_;
};

}  // namespace practice

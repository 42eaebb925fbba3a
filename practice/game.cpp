/*
 * Runs a scenario as a state machine on the caller's clock and key events: each step begins, stays
 * active until answered or timed out, and a gap follows before the next. Advance begins and times
 * out steps, and Key judges presses against the active step; both update the StageView the window
 * draws, the Summary counters and the log. index_, active_ and due_ are the shared state: while a
 * step is active due_ is its timeout, otherwise it is when the next step may begin. Hold and Hang
 * steps end as soon as they begin.
 */
#include "practice/game.h"

#include <algorithm>
#include <cstdio>

#include "platform/key_codes.h"

namespace practice {
namespace {

std::string Hex(int vk) {
  char text[8];
  std::snprintf(text, sizeof text, "0x%02x", vk & 0xFF);
  return text;
}

std::string Ms(double ms) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", ms);
  return text;
}

bool IsArrowKey(int vk) { return vk >= velmora::vk::kLeft && vk <= velmora::vk::kDown; }

}  // namespace

std::string FormatSummary(const Summary& s) {
  std::string reaction = "-";
  std::string worst = "-";
  if (s.reactions > 0) {
    // The mean covers only rows right, beats hit and prompts answered; with none of those, mean
    // and worst both print as "-".
    reaction = Ms(s.reactionSumMs / s.reactions);
    worst = Ms(s.reactionWorstMs);
  }
  return "summary rows right=" + std::to_string(s.rowsRight) + " wrong=" + std::to_string(s.rowsWrong) +
         " missed=" + std::to_string(s.rowsMissed) + " | beats hit=" + std::to_string(s.beatsHit) +
         " missed=" + std::to_string(s.beatsMissed) + " | prompts answered=" + std::to_string(s.promptsAnswered) +
         " missed=" + std::to_string(s.promptsMissed) + " | keys stray=" + std::to_string(s.stray) +
         " held=" + std::to_string(s.held) + " | reaction mean=" + reaction + " worst=" + worst + " ms";
}

Game::Game(std::vector<Step> steps, uint32_t seed, const PictureSize sizes[5], LogLine log)
    : steps_(std::move(steps)), random_(seed), log_(std::move(log)) {
  std::copy(sizes, sizes + 5, sizes_);
}

double Game::NextChange() const {
  if (index_ >= steps_.size() && !active_) return std::numeric_limits<double>::infinity();
  return due_;
}

bool Game::Advance(double now) {
  bool changed = false;
  // Loops because Hold steps and finished pauses leave due_ at now, so the next step begins in the
  // same call; every new timing counts from `now`, not from when the step fell due.
  while (now >= due_ && (active_ || index_ < steps_.size())) {
    if (!active_) {
      Begin(now);
      changed = true;
      if (hangMs_ != 0) break;  // the window hangs before the next step
      continue;
    }
    const Step& step = steps_[index_];
    switch (step.kind) {
      case Step::Kind::Row:
        ++summary_.rowsMissed;
        Log(now, "row missed n=" + std::to_string(rows_) + " pressed=" + std::to_string(nextArrow_));
        Finish(now, kRowGapMs);
        break;
      case Step::Kind::Beat:
        ++summary_.beatsMissed;
        Log(now, "beat missed n=" + std::to_string(beats_));
        Finish(now, kBeatGapMs);
        break;
      case Step::Kind::Prompt:
        ++summary_.promptsMissed;
        Log(now, "prompt missed n=" + std::to_string(prompts_) + " kind=" + std::string(PromptName(step.prompt)));
        Finish(now, kPromptGapMs);
        break;
      // Of the kinds Begin leaves active, only Pause reaches here: it ends with no gap and counts
      // nothing.
      default:
        Finish(now, 0);
        break;
    }
    changed = true;
  }
  return changed;
}

void Game::Begin(double now) {
  const Step& step = steps_[index_];
  shownAt_ = now;
  switch (step.kind) {
    case Step::Kind::Row: {
      std::vector<Arrow> arrows = step.arrows;
      // Fixed arrows come first, then randomCount random ones; 1 + r % 4 gives Arrow values 1 to
      // 4, the indexes sizes_ covers.
      for (int i = 0; i < step.randomCount; ++i) arrows.push_back(static_cast<Arrow>(1 + random_() % 4));
      // The value given to PlaceRow comes from the same generator, so one seed repeats both the
      // arrows and that number.
      view_.row = PlaceRow(arrows, sizes_, static_cast<int>(random_() % 120));
      nextArrow_ = 0;
      firstKeyAt_.reset();
      std::string keys, places;
      for (const PlacedArrow& placed : view_.row) {
        if (!keys.empty()) keys += ',', places += ',';
        keys += Hex(ArrowKey(placed.arrow));
        places += std::string(ArrowName(placed.arrow)) + ':' + std::to_string(static_cast<int>(placed.arrow)) + ':' +
                  std::to_string(placed.x) + ':' + std::to_string(placed.y);
      }
      // Marks the row for Painted, which logs it once when the window reports the frame drawn.
      unpaintedRow_ = ++rows_;
      Log(now, "row show n=" + std::to_string(rows_) + " line=" + std::to_string(step.line) + " keys=" + keys +
                   " arrows=" + places + " within=" + std::to_string(step.ms));
      break;
    }
    case Step::Kind::Beat:
      view_.beatDark = true;
      Log(now, "beat open n=" + std::to_string(++beats_) + " line=" + std::to_string(step.line) +
                   " within=" + std::to_string(step.ms));
      break;
    case Step::Kind::Prompt: {
      view_.prompt = step.prompt;
      Point place = PromptPlace(step.prompt);
      Log(now, "prompt show n=" + std::to_string(++prompts_) + " line=" + std::to_string(step.line) +
                   " kind=" + std::string(PromptName(step.prompt)) +
                   " picture=" + std::to_string(PromptPicture(step.prompt)) + " x=" + std::to_string(place.x) +
                   " y=" + std::to_string(place.y) + " key=" + Hex(PromptKey(step.prompt)) +
                   " within=" + std::to_string(step.ms));
      break;
    }
    case Step::Kind::Hold:
      view_.hold = step.holdOn;
      Log(now, std::string("hold ") + (step.holdOn ? "on" : "off") + " line=" + std::to_string(step.line));
      // Hold only changes view_.hold and ends at once: index_ moves on and due_ = now, so Advance
      // begins the next step in the same call.
      ++index_;
      due_ = now;
      return;
    case Step::Kind::Pause:
      Log(now, "pause ms=" + std::to_string(step.ms) + " line=" + std::to_string(step.line));
      break;
    case Step::Kind::Hang:
      Log(now, "hang ms=" + std::to_string(step.ms) + " line=" + std::to_string(step.line));
      // Hang also ends at once; a nonzero hangMs_ makes Advance stop after it, so the caller takes
      // the hang with TakeHang before any later step begins.
      hangMs_ = step.ms;
      ++index_;
      due_ = now;
      return;
  }
  active_ = true;
  // Row, beat, prompt and pause stay active until their ms pass or a key answers them.
  due_ = now + step.ms;
}

void Game::Painted(double now) {
  if (unpaintedRow_ == 0) return;
  Log(now, "row painted n=" + std::to_string(unpaintedRow_));
  unpaintedRow_ = 0;
}

void Game::Finish(double now, int gapMs) {
  // view_.hold is left as it is, since only Hold steps change it.
  view_.row.clear();
  view_.beatDark = false;
  view_.prompt.reset();
  active_ = false;
  ++index_;
  due_ = now + gapMs;
}

void Game::Reaction(double ms) {
  ++summary_.reactions;
  summary_.reactionSumMs += ms;
  summary_.reactionWorstMs = std::max(summary_.reactionWorstMs, ms);
}

bool Game::Key(const KeyEvent& key) {
  // Catching up first means a key arriving after a step's timeout is judged against the state that
  // follows, not the expired step.
  bool changed = Advance(key.ms);
  Log(key.ms, std::string("key ") + (key.down ? "down" : "up") + " vk=" + Hex(key.vk) + " scan=" + Hex(key.scan) +
                  " ext=" + (key.extended ? "1" : "0") + " repeat=" + (key.repeat ? "1" : "0") +
                  " sys=" + (key.system ? "1" : "0") + " tick=" + std::to_string(key.tick));
  // Only key-downs are judged, auto-repeats included, since the repeat flag is not checked.
  if (!key.down) return changed;

  const Step* step = active_ ? &steps_[index_] : nullptr;
  auto stray = [&] {
    ++summary_.stray;
    Log(key.ms, "stray vk=" + Hex(key.vk));
  };
  if (IsArrowKey(key.vk)) {
    if (step == nullptr || step->kind != Step::Kind::Row) {
      stray();
      return changed;
    }
    // A row's reaction is timed to its first arrow key, right or wrong; done= in the log is timed
    // to the last.
    if (!firstKeyAt_) firstKeyAt_ = key.ms;
    int expected = ArrowKey(view_.row[nextArrow_].arrow);
    // One wrong arrow fails the whole row at once: for "row left up", Left then Down logs
    // expected=0x26 got=0x28.
    if (key.vk != expected) {
      ++summary_.rowsWrong;
      Log(key.ms, "row wrong n=" + std::to_string(rows_) + " expected=" + Hex(expected) + " got=" + Hex(key.vk));
      Finish(key.ms, kRowGapMs);
      return true;
    }
    // Arrows remain: nothing visible changed, so only Advance's result is returned.
    if (++nextArrow_ < view_.row.size()) return changed;
    ++summary_.rowsRight;
    Reaction(*firstKeyAt_ - shownAt_);
    Log(key.ms, "row right n=" + std::to_string(rows_) + " reaction=" + Ms(*firstKeyAt_ - shownAt_) +
                    " done=" + Ms(key.ms - shownAt_));
    Finish(key.ms, kRowGapMs);
    return true;
  }
  if (key.vk == velmora::vk::kSpace) {
    if (step == nullptr || step->kind != Step::Kind::Beat) {
      stray();
      return changed;
    }
    ++summary_.beatsHit;
    Reaction(key.ms - shownAt_);
    Log(key.ms, "beat hit n=" + std::to_string(beats_) + " reaction=" + Ms(key.ms - shownAt_));
    Finish(key.ms, kBeatGapMs);
    return true;
  }
  if (key.vk == velmora::vk::kReturn || key.vk == velmora::vk::kF5) {
    // While hold is on, Return and F5 count as held and are not judged, even against an active
    // prompt.
    if (view_.hold) {
      ++summary_.held;
      Log(key.ms, "held vk=" + Hex(key.vk));
      return changed;
    }
    // The key must match the prompt: Return for close, F5 for ready and start.
    if (step == nullptr || step->kind != Step::Kind::Prompt || key.vk != PromptKey(step->prompt)) {
      stray();
      return changed;
    }
    ++summary_.promptsAnswered;
    Reaction(key.ms - shownAt_);
    Log(key.ms, "prompt answered n=" + std::to_string(prompts_) + " kind=" + std::string(PromptName(step->prompt)) +
                    " reaction=" + Ms(key.ms - shownAt_));
    Finish(key.ms, kPromptGapMs);
    return true;
  }
  return changed;
}

}  // namespace practice

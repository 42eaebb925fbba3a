/*
 * Turns scenario text into Steps, one per line that has words, and maps arrows and prompts to
 * their names, keys and picture numbers. ParseScenario cuts lines, drops a trailing carriage
 * return and anything after '#', and splits on spaces and tabs. ParseStep reads the first word as
 * the verb and fills one Step, with TakeWithin first removing an optional time limit. The first
 * bad line ends parsing with no steps and a message naming its line number.
 */
#include "practice/scenario.h"

#include <charconv>

#include "platform/key_codes.h"

namespace practice {
namespace {

std::vector<std::string_view> SplitWords(std::string_view line) {
  std::vector<std::string_view> words;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    size_t start = i;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
    // Runs of blanks give no empty words, and trailing blanks end the loop without adding one.
    if (i > start) words.push_back(line.substr(start, i - start));
  }
  return words;
}

bool ParseCount(std::string_view word, int low, int high, int& value) {
  int parsed = 0;
  auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), parsed);
  if (error != std::errc() || end != word.data() + word.size()) return false;
  // The range is inclusive: with 1 and 8, "8" passes while "0" and "9" fail, leaving value as it
  // was.
  if (parsed < low || parsed > high) return false;
  value = parsed;
  return true;
}

bool ParseArrow(std::string_view word, Arrow& arrow) {
  static constexpr Arrow kAll[] = {Arrow::Up, Arrow::Down, Arrow::Left, Arrow::Right};
  for (Arrow candidate : kAll) {
    if (word == ArrowName(candidate)) {
      arrow = candidate;
      return true;
    }
  }
  return false;
}

// Takes a trailing "within MS" off `words`; false with `reason` set when it is malformed.
bool TakeWithin(std::vector<std::string_view>& words, int& ms, std::string& reason) {
  // Only the first "within" counts and it must be the second-to-last word: "row up within 500"
  // sets 500 and leaves "row up", while "row within 500 up" is refused.
  for (size_t i = 0; i < words.size(); ++i) {
    if (words[i] != "within") continue;
    if (i + 2 != words.size() || !ParseCount(words[i + 1], 1, kMaxStepMs, ms)) {
      reason = "\"within\" needs one time in ms (1-600000) at the end of the line";
      return false;
    }
    words.resize(i);
    return true;
  }
  return true;
}

// Fills `step` from the words of one line; returns an empty text or the reason it is wrong.
std::string ParseStep(std::vector<std::string_view> words, Step& step) {
  std::string reason;
  // words always has at least one entry here, since ParseScenario skips lines without words.
  std::string_view verb = words[0];
  if (verb == "row") {
    step.kind = Step::Kind::Row;
    step.ms = kDefaultRowMs;
    if (!TakeWithin(words, step.ms, reason)) return reason;
    // The random form is tried before the arrow list; "row random" alone falls through and fails
    // as an unknown arrow "random".
    if (words.size() == 3 && words[1] == "random") {
      if (!ParseCount(words[2], 1, kMaxArrows, step.randomCount)) return "\"random\" needs a count from 1 to 8";
      return {};
    }
    if (words.size() < 2 || words.size() > 1 + kMaxArrows) return "a row has 1 to 8 arrows";
    for (size_t i = 1; i < words.size(); ++i) {
      Arrow arrow;
      if (!ParseArrow(words[i], arrow)) return "unknown arrow \"" + std::string(words[i]) + "\" (up, down, left, right)";
      step.arrows.push_back(arrow);
    }
    return {};
  }
  if (verb == "beat" || verb == "close" || verb == "ready" || verb == "start") {
    bool beat = verb == "beat";
    step.kind = beat ? Step::Kind::Beat : Step::Kind::Prompt;
    step.ms = beat ? kDefaultBeatMs : kDefaultPromptMs;
    // A beat stores Start here, which Game reads only on Prompt steps.
    step.prompt = verb == "close" ? Prompt::Close : verb == "ready" ? Prompt::Ready : Prompt::Start;
    if (!TakeWithin(words, step.ms, reason)) return reason;
    if (words.size() != 1) return "\"" + std::string(verb) + "\" takes only \"within MS\"";
    return {};
  }
  if (verb == "hold") {
    step.kind = Step::Kind::Hold;
    if (words.size() != 2 || (words[1] != "on" && words[1] != "off")) return "\"hold\" needs \"on\" or \"off\"";
    step.holdOn = words[1] == "on";
    return {};
  }
  if (verb == "pause" || verb == "hang") {
    step.kind = verb == "pause" ? Step::Kind::Pause : Step::Kind::Hang;
    // Pause and hang accept 0 ms, unlike "within", which needs at least 1.
    if (words.size() != 2 || !ParseCount(words[1], 0, kMaxStepMs, step.ms)) {
      return "\"" + std::string(verb) + "\" needs one time in ms (0-600000)";
    }
    return {};
  }
  return "unknown step \"" + std::string(verb) + "\"";
}

}  // namespace

ScenarioResult ParseScenario(std::string_view text) {
  ScenarioResult result;
  int number = 0;
  while (!text.empty()) {
    size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    // A last line without a newline is still read, and text ending in "\n" stops without an extra
    // empty line.
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    ++number;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // A line that is only a comment gives no words and is skipped, though it still counts toward
    // line numbers.
    std::string_view content = line.substr(0, line.find('#'));
    std::vector<std::string_view> words = SplitWords(content);
    if (words.empty()) continue;
    Step step;
    step.line = number;
    std::string reason = ParseStep(std::move(words), step);
    if (!reason.empty()) {
      // Clearing steps makes a failed parse return only the error.
      result.steps.clear();
      result.error = "line " + std::to_string(number) + ": " + reason + ": " + std::string(line);
      return result;
    }
    result.steps.push_back(std::move(step));
  }
  // A text of only blanks and comments is an error as well.
  if (result.steps.empty()) result.error = "the scenario has no steps";
  return result;
}

std::string_view DefaultScenario() {
  return "# A short tour of everything the stage shows.\n"
         "pause 1000\n"
         "start\n"
         "ready\n"
         "row left up right down\n"
         "beat\n"
         "row random 3\n"
         "beat\n"
         "row random 5\n"
         "beat\n"
         "row random 8\n"
         "hold on\n"
         "pause 1500\n"
         "hold off\n"
         "close\n"
         "pause 500\n";
}

std::string_view ArrowName(Arrow arrow) {
  switch (arrow) {
    case Arrow::Up: return "up";
    case Arrow::Down: return "down";
    case Arrow::Left: return "left";
    case Arrow::Right: return "right";
  }
  return "?";
}

int ArrowKey(Arrow arrow) {
  switch (arrow) {
    case Arrow::Up: return velmora::vk::kUp;
    case Arrow::Down: return velmora::vk::kDown;
    case Arrow::Left: return velmora::vk::kLeft;
    case Arrow::Right: return velmora::vk::kRight;
  }
  return 0;
}

std::string_view PromptName(Prompt prompt) {
  switch (prompt) {
    case Prompt::Close: return "close";
    case Prompt::Ready: return "ready";
    case Prompt::Start: return "start";
  }
  return "?";
}

// Close is answered with Return, and ready and start with F5.
int PromptKey(Prompt prompt) { return prompt == Prompt::Close ? velmora::vk::kReturn : velmora::vk::kF5; }

// These numbers match the pictures main.cpp loads into start, ready and close.
int PromptPicture(Prompt prompt) {
  switch (prompt) {
    case Prompt::Close: return 8;
    case Prompt::Ready: return 6;
    case Prompt::Start: return 5;
  }
  return 0;
}

}  // namespace practice

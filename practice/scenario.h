// The practice game's scenario: a plain-text list of steps, one a line.
//
//   row up left right down     a row of 1-8 arrows, listed left to right
//   row random 5               a row of 5 arrows chosen with the seed
//   beat                       one beat window (both beat markers dark)
//   close | ready | start      a lobby prompt: the close mark, the ready or
//                              the start button, waiting for its key
//   hold on | hold off         the hold marker: leave the lobby alone
//   pause 500                  nothing new for 500 ms
//   hang 10000                 the window's thread stops handling messages
//                              for 10000 ms, as a hung game's does
//
// row, beat and the prompts take an optional "within MS": how long the game
// waits for the answer. '#' starts a comment; blank lines are ignored.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace practice {

// Arrow directions, numbered like their pictures: "1.bmp" up ... "4.bmp" right.
enum class Arrow : uint8_t { Up = 1, Down = 2, Left = 3, Right = 4 };
enum class Prompt : uint8_t { Close, Ready, Start };

struct Step {
  enum class Kind : uint8_t { Row, Beat, Prompt, Hold, Pause, Hang };
  Kind kind = Kind::Pause;
  std::vector<Arrow> arrows;  // Row: the arrows left to right (empty: random)
  int randomCount = 0;        // Row: number of random arrows
  Prompt prompt = Prompt::Close;
  bool holdOn = false;
  int ms = 0;    // Pause, Hang: length; Row, Beat, Prompt: time allowed to answer
  int line = 0;  // line number in the scenario text, from 1
};

inline constexpr int kMaxArrows = 8;
inline constexpr int kDefaultRowMs = 3000;
inline constexpr int kDefaultBeatMs = 600;
inline constexpr int kDefaultPromptMs = 5000;
inline constexpr int kMaxStepMs = 600000;

struct ScenarioResult {
  std::vector<Step> steps;
  std::string error;  // "line N: reason: text"; empty when parsing succeeded
  bool ok() const { return error.empty(); }
};

ScenarioResult ParseScenario(std::string_view text);

// The scenario used when none is given: a few rows, beats and prompts.
std::string_view DefaultScenario();

std::string_view ArrowName(Arrow arrow);
int ArrowKey(Arrow arrow);  // the virtual key that answers it
std::string_view PromptName(Prompt prompt);
int PromptKey(Prompt prompt);     // VK_RETURN for the close mark, VK_F5 otherwise
int PromptPicture(Prompt prompt);  // 8, 6 or 5

}  // namespace practice

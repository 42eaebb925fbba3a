// The beat key of both windows on the test thread. The pixel read is
// scripted per probe: the n-th probe of the loop sees the n-th red value.
#include <algorithm>
#include <string>
#include <vector>

#include "dance/beat_key.h"
#include "game/watched_places.h"
#include "platform/key_codes.h"
#include "tests/dance/dance_fixture.h"

namespace velmora {
namespace {

using vk::kSpace;

struct BeatCase {
  const char* name;
  Mode mode;
  const char* edit;
  std::vector<int32_t> reds;     // one per probe; then one bright probe that switches off
  int32_t x, y;                   // the point every probe must read
  std::vector<int64_t> presses;  // times of the space presses; a press is followed by its 20 ms hold,
                                 // a bright probe by an 8 ms pause
  friend void PrintTo(const BeatCase& c, std::ostream* out) { *out << c.name; }
};

// The game window stands at (100, 100).
constexpr int32_t kCorner = 100;
constexpr int32_t kHomeX = kCorner + place::kBeatPointHome.x, kHomeY = kCorner + place::kBeatPointHome.y;
constexpr int32_t kCafeX = kCorner + place::kBeatPointCafe.x, kCafeY = kCorner + place::kBeatPointCafe.y;
constexpr int32_t kDark = place::kBeatDarkestRed;

const BeatCase kBeats[] = {
    {"home 0: each dark sample at once, after the last key-up", Mode::Home, "0", {40, 40, 200, 40}, kHomeX, kHomeY,
     {0, 20, 48}},
    {"home 12: 120 ms after the sample", Mode::Home, "12", {40, 255}, kHomeX, kHomeY, {120}},
    {"home 150 is dark", Mode::Home, "0", {kDark}, kHomeX, kHomeY, {0}},
    {"home 151 is not", Mode::Home, "0", {kDark + 1, kDark + 1}, kHomeX, kHomeY, {}},
    {"home letters: no delay", Mode::Home, "abc", {0}, kHomeX, kHomeY, {0}},
    {"home leading digits", Mode::Home, "12ab", {0}, kHomeX, kHomeY, {120}},
    {"home negative: no delay", Mode::Home, "-4", {0}, kHomeX, kHomeY, {0}},
    {"café 10: (left + 503, top + 492)", Mode::Cafe, "10", {100, 255, 30}, kCafeX + 10, kCafeY, {0, 28}},
    {"café 0", Mode::Cafe, "0", {kDark, kDark + 1}, kCafeX, kCafeY, {0}},
    {"café letters: no shift", Mode::Cafe, "x", {kDark + 1}, kCafeX, kCafeY, {}},
    {"café negative: to the left", Mode::Cafe, "-3", {0}, kCafeX - 3, kCafeY, {0}},
};

class BeatKeyTest : public DanceTest, public ::testing::WithParamInterface<BeatCase> {
 protected:
  // F10's switching on has found the game's window.
  void SetUp() override {
    DanceTest::SetUp();
    for (const Mode mode : {Mode::Home, Mode::Cafe}) WindowOf(mode).state.gameWindow.store(game);
  }
  // The edit box's text: every read gets a new heap copy, as from the runtime.
  void KeepEditText(const ModeWindow& window, std::string text) {
    runtime.WriteText(window.ids.window, window.ids.delayEdit, kPropertyText, std::move(text));
  }
};

TEST_P(BeatKeyTest, PressesSpaceOnDarkSamples) {
  const BeatCase& c = GetParam();
  const ModeWindow window = WindowOf(c.mode);
  StoreRect(*window.state.gameRect, 100, 100, 900, 700);
  SetSwitch(window, window.ids.arrowPlayToggle, true);
  KeepEditText(window, c.edit);
  size_t probes = 0;
  std::vector<std::pair<int32_t, int32_t>> points;
  runtime.SetDll(kDllGetPixel, [&](std::span<const intptr_t> a) -> intptr_t {
    points.emplace_back(static_cast<int32_t>(a[1]), static_cast<int32_t>(a[2]));
    const int32_t red = probes < c.reds.size() ? c.reds[probes] : 255;
    if (++probes > c.reds.size()) SetSwitch(window, window.ids.arrowPlayToggle, false);
    return 0x00FFFF00 | red;
  });

  BeatKeyLoop(window);

  EXPECT_EQ(probes, c.reds.size() + 1);
  for (const auto& point : points) EXPECT_EQ(point, std::make_pair(c.x, c.y));
  std::vector<int64_t> times;
  for (const auto& press : automation.Presses()) {
    EXPECT_EQ(press.key, kSpace);
    EXPECT_EQ(press.holder, window.state.automation);
    times.push_back(press.atMs);
  }
  EXPECT_EQ(times, c.presses);
}

INSTANTIATE_TEST_SUITE_P(Beats, BeatKeyTest, ::testing::ValuesIn(kBeats));

// Switched off during the home copy's delay: the key is not pressed.
TEST_F(BeatKeyTest, SwitchedOffDuringTheDelayNothingIsPressed) {
  const ModeWindow home = WindowOf(Mode::Home);
  SetSwitch(home, home.ids.arrowPlayToggle, true);
  KeepEditText(home, "50");
  runtime.SetDll(kDllGetPixel, [&](std::span<const intptr_t>) -> intptr_t { return 0; });
  SwitchOffAt(200, home, home.ids.arrowPlayToggle);
  BeatKeyLoop(home);
  EXPECT_TRUE(automation.Presses().empty());
  EXPECT_LT(system.NowMs(), 500) << "the 500 ms delay ended when the switch went off";
}

// The game closed while F10 is on: its beat's place now shows whatever lies
// there, dark or not, and a key would go to the window in front (the
// helper's own, where Space clicks the focused toggle). None is pressed
// until a game shows again.
TEST_F(BeatKeyTest, NoKeyOnceTheGameHasClosed) {
  const ModeWindow home = WindowOf(Mode::Home);
  StoreRect(*home.state.gameRect, 100, 100, 900, 700);
  SetSwitch(home, home.ids.arrowPlayToggle, true);
  KeepEditText(home, "0");
  runtime.SetDll(kDllGetPixel, [&](std::span<const intptr_t>) -> intptr_t { return 0; });
  system.At(100, [&] { system.DestroyWindow(game); });
  SwitchOffAt(400, home, home.ids.arrowPlayToggle);
  BeatKeyLoop(home);
  ASSERT_FALSE(automation.Presses().empty()) << "the game's dark beat was played while it stood";
  for (const auto& press : automation.Presses()) EXPECT_LT(press.atMs, 100);
  EXPECT_GE(system.NowMs(), 400) << "the loop went on waiting for a game until switched off";
}

}  // namespace
}  // namespace velmora

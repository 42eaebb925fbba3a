// The practice stage's rules, layout and painting, natively: what GameApp.exe
// shows and how it judges keys, without a window.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "practice/bitmap.h"
#include "practice/game.h"
#include "platform/key_codes.h"
#include "practice/options.h"
#include "practice/scenario.h"
#include "practice/stage_layout.h"
#include "practice/stage_painter.h"
#include "tools/pictures/pictures.h"

namespace practice {
namespace {

// Decodes reference picture `number`. On failure it records the failure against the test and
// returns an empty Bitmap so the test goes on.
Bitmap Load(int number) {
  std::optional<Bitmap> bitmap = DecodeBmp(velmora::pictures::ReferenceBmp(number));
  EXPECT_TRUE(bitmap.has_value()) << number;
  return bitmap.value_or(Bitmap{});
}

// Pictures shared by all tests. The arrows and their sizes sit at indices 1 to 4, the values the
// Arrow enum casts to, and sizes[0] stays empty.
struct Fixture {
  StagePictures pictures;
  PictureSize sizes[5];
  Fixture() {
    for (int n = 1; n <= 4; ++n) {
      pictures.arrows[n] = Load(n);
      sizes[n] = {pictures.arrows[n].width, pictures.arrows[n].height};
    }
    // Reference pictures 5, 6 and 8 are the start, ready and close marks; picture 7 is not loaded
    // here.
    pictures.start = Load(5);
    pictures.ready = Load(6);
    pictures.close = Load(8);
  }
};

const Fixture& Stage() {
  // Built on first use and then shared, so each picture is decoded once per test run.
  static const Fixture fixture;
  return fixture;
}

// ---- Scenario text ----

TEST(Scenario, ReadsEveryKindOfStep) {
  ScenarioResult r = ParseScenario(
      "# warm up\r\n"
      "\n"
      "row left up right down within 2500\r\n"
      "row random 8\n"
      "  beat   # comment after a step\n"
      "beat within 90\n"
      "close\nready within 7000\nstart\n"
      "hold on\nhold off\npause 0\nhang 10000\n");
  ASSERT_TRUE(r.ok()) << r.error;
  ASSERT_EQ(r.steps.size(), 11u);
  EXPECT_EQ(r.steps[10].kind, Step::Kind::Hang);
  EXPECT_EQ(r.steps[10].ms, 10000);
  const Step& row = r.steps[0];
  EXPECT_EQ(row.kind, Step::Kind::Row);
  EXPECT_EQ(row.arrows, (std::vector<Arrow>{Arrow::Left, Arrow::Up, Arrow::Right, Arrow::Down}));
  EXPECT_EQ(row.ms, 2500);
  EXPECT_EQ(row.line, 3);
  EXPECT_EQ(r.steps[1].randomCount, 8);
  // A row without "within" gets the default time.
  EXPECT_EQ(r.steps[1].ms, kDefaultRowMs);
  EXPECT_EQ(r.steps[2].kind, Step::Kind::Beat);
  EXPECT_EQ(r.steps[2].line, 5);
  EXPECT_EQ(r.steps[3].ms, 90);
  EXPECT_EQ(r.steps[4].prompt, Prompt::Close);
  EXPECT_EQ(r.steps[5].prompt, Prompt::Ready);
  EXPECT_EQ(r.steps[5].ms, 7000);
  EXPECT_EQ(r.steps[6].prompt, Prompt::Start);
  EXPECT_TRUE(r.steps[7].holdOn);
  EXPECT_FALSE(r.steps[8].holdOn);
  // "pause 0" is accepted, while "pause -5" in the next test is not.
  EXPECT_EQ(r.steps[9].kind, Step::Kind::Pause);
}

TEST(Scenario, NamesTheMalformedLine) {
  struct Case {
    const char* text;
    const char* expected;  // the start of the error
  };
  // Each expected text is matched only as the start of the error, so the rest of the message is
  // free.
  const Case cases[] = {
      {"row up\nrow up sideways\n", "line 2: unknown arrow \"sideways\""},
      {"row\n", "line 1: a row has 1 to 8 arrows"},
      {"row up up up up up up up up up\n", "line 1: a row has 1 to 8 arrows"},
      {"row random 0\n", "line 1: \"random\" needs a count"},
      {"row random 9\n", "line 1: \"random\" needs a count"},
      {"row random 2x\n", "line 1: \"random\" needs a count"},
      {"beat within\n", "line 1: \"within\" needs"},
      {"beat within 0\n", "line 1: \"within\" needs"},
      {"beat within 10 more\n", "line 1: \"within\" needs"},
      {"close now\n", "line 1: \"close\" takes only"},
      {"hold maybe\n", "line 1: \"hold\" needs"},
      {"pause\n", "line 1: \"pause\" needs"},
      {"pause -5\n", "line 1: \"pause\" needs"},
      {"pause 700000\n", "line 1: \"pause\" needs"},
      {"hang\n", "line 1: \"hang\" needs"},
      {"hang 5 s\n", "line 1: \"hang\" needs"},
      {"# only\n\n# comments\n", "the scenario has no steps"},
      {"beat\n\n\njump 3\n", "line 4: unknown step \"jump\": jump 3"},
  };
  for (const Case& c : cases) {
    ScenarioResult r = ParseScenario(c.text);
    EXPECT_FALSE(r.ok()) << c.text;
    EXPECT_EQ(r.error.rfind(c.expected, 0), 0u) << c.text << " gave " << r.error;
    // A failed parse keeps no steps, not even the valid "row up" before the bad second line.
    EXPECT_TRUE(r.steps.empty());
  }
}

TEST(Scenario, BuiltInScenarioIsValid) {
  ScenarioResult r = ParseScenario(DefaultScenario());
  EXPECT_TRUE(r.ok()) << r.error;
}

// ---- Judging keys ----

struct Timed {
  // The time the key is due, in milliseconds from the start.
  double ms;
  int vk;
};

struct PlayedRun {
  Summary summary;
  std::vector<std::string> log;
};

// Plays `scenario`, sending each key at its time and advancing the clock in
// 5 ms ticks until the scenario is over.
PlayedRun Play(const char* scenario, std::vector<Timed> keys) {
  ScenarioResult parsed = ParseScenario(scenario);
  EXPECT_TRUE(parsed.ok()) << parsed.error;
  PlayedRun run;
  // Seed 7 fixes the random rows, and every log line is kept in order.
  Game game(parsed.steps, 7, Stage().sizes, [&](double, const std::string& line) { run.log.push_back(line); });
  size_t next = 0;
  // Keys due at time t go in on the first tick at or after t, right after that tick's Advance. The
  // loop stops when the game is finished or at 60 s.
  for (double now = 0; now < 60000 && !game.Finished(now); now += 5) {
    game.Advance(now);
    while (next < keys.size() && keys[next].ms <= now) {
      // Each key goes in twice at the same time, with its last field true and then false.
      game.Key({now, keys[next].vk, 0, false, true});
      game.Key({now, keys[next].vk, 0, false, false});
      ++next;
    }
  }
  // A key due after the game finishes is never sent and fails this check.
  EXPECT_EQ(next, keys.size()) << "keys left unsent";
  run.summary = game.summary();
  return run;
}

TEST(Game, JudgesRowsBeatsPromptsAndHolds) {
  struct Case {
    const char* name;
    const char* scenario;
    std::vector<Timed> keys;
    Summary expected;  // reaction fields are checked separately
  };
  // Worked cases. A wrong first key ends the row as wrong, and the second Up finds no row. The
  // Space at 200 falls in the first beat's gap, so it is stray and the second beat runs out. F5 at
  // 50 is stray for "close"; Return answers it and F5 at 700 answers "start". The F5 at 100 during
  // the hold is counted as held, and that ready prompt is missed.
  const Case cases[] = {
      {"row answered in order", "row left up right within 1000", {{100, velmora::vk::kLeft}, {150, velmora::vk::kUp}, {200, velmora::vk::kRight}},
       {.rowsRight = 1}},
      {"row with a wrong key, rest stray", "row left up within 1000", {{100, velmora::vk::kUp}, {150, velmora::vk::kUp}},
       {.rowsWrong = 1, .stray = 1}},
      {"row half answered runs out", "row left up within 300", {{100, velmora::vk::kLeft}}, {.rowsMissed = 1}},
      {"arrow with no row is stray", "pause 500\nrow up within 200", {{100, velmora::vk::kUp}}, {.rowsMissed = 1, .stray = 1}},
      {"beat hit, then its gap", "beat within 400\nbeat within 400", {{100, velmora::vk::kSpace}, {200, velmora::vk::kSpace}},
       {.beatsHit = 1, .beatsMissed = 1, .stray = 1}},
      {"prompt needs its own key", "close within 500\nstart within 500",
       {{50, velmora::vk::kF5}, {100, velmora::vk::kReturn}, {700, velmora::vk::kF5}}, {.promptsAnswered = 2, .stray = 1}},
      {"lobby keys during a hold are held", "hold on\nready within 400\nhold off\nready within 400",
       {{100, velmora::vk::kF5}, {800, velmora::vk::kF5}}, {.promptsAnswered = 1, .promptsMissed = 1, .held = 1}},
      {"other keys are only logged", "row down within 300", {{100, 0x79}, {120, 'A'}}, {.rowsMissed = 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The reaction fields are left out here; the reaction test checks them.
    Summary s = Play(c.scenario, c.keys).summary;
    EXPECT_EQ(s.rowsRight, c.expected.rowsRight);
    EXPECT_EQ(s.rowsWrong, c.expected.rowsWrong);
    EXPECT_EQ(s.rowsMissed, c.expected.rowsMissed);
    EXPECT_EQ(s.beatsHit, c.expected.beatsHit);
    EXPECT_EQ(s.beatsMissed, c.expected.beatsMissed);
    EXPECT_EQ(s.promptsAnswered, c.expected.promptsAnswered);
    EXPECT_EQ(s.promptsMissed, c.expected.promptsMissed);
    EXPECT_EQ(s.stray, c.expected.stray);
    EXPECT_EQ(s.held, c.expected.held);
  }
}

// A hang is handed to the window once, and the next step begins right after
// it: the row that follows is shown at once when the window answers again.
TEST(Game, AHangIsHandedOverOnceAndTheNextStepFollowsIt) {
  ScenarioResult parsed = ParseScenario("hang 10000\nrow up within 1000");
  ASSERT_TRUE(parsed.ok()) << parsed.error;
  const PictureSize sizes[5] = {{}, {30, 30}, {30, 30}, {30, 30}, {30, 30}};
  std::vector<std::string> log;
  Game game(parsed.steps, 1, sizes, [&](double, const std::string& line) { log.push_back(line); });
  game.Advance(0);
  // The hang's length comes out only once; the second take gives 0.
  EXPECT_EQ(game.TakeHang(), 10000);
  EXPECT_EQ(game.TakeHang(), 0) << "once";
  // HangOver marks the end of the hang, and the Advance at the same time then shows the row at
  // once.
  game.HangOver(10000);
  game.Advance(10000);
  ASSERT_EQ(log.size(), 3u);
  EXPECT_EQ(log[0], "hang ms=10000 line=1");
  EXPECT_EQ(log[1], "hang over");
  EXPECT_EQ(log[2].rfind("row show n=1", 0), 0u) << log[2];
}

TEST(Game, ReactionTimesCountFromTheShowToTheFirstAnswer) {
  // The row is shown at 0 and first answered at 200; the beat opens after the
  // row's gap and is hit 100 ms later.
  PlayedRun run = Play("row up down within 1000\nbeat within 1000",
                 {{200, velmora::vk::kUp}, {300, velmora::vk::kDown}, {300 + kRowGapMs + 100, velmora::vk::kSpace}});
  // The row's reaction is 200 (shown at 0, first key at 200) and the beat's is 100, so the worst
  // is 200 and the mean 150; the 5 ms margin allows for the tick.
  ASSERT_EQ(run.summary.reactions, 2);
  EXPECT_NEAR(run.summary.reactionWorstMs, 200, 5);
  EXPECT_NEAR(run.summary.reactionSumMs / 2, 150, 5);
  std::string line = FormatSummary(run.summary);
  EXPECT_NE(line.find("rows right=1 wrong=0 missed=0"), std::string::npos) << line;
  EXPECT_NE(line.find("beats hit=1 missed=0"), std::string::npos) << line;
  EXPECT_NE(line.find("reaction mean=150"), std::string::npos) << line;
}

TEST(Game, StageViewFollowsTheSteps) {
  ScenarioResult parsed = ParseScenario("hold on\nrow right left within 500\nbeat within 500\nstart within 500");
  ASSERT_TRUE(parsed.ok());
  Game game(parsed.steps, 1, Stage().sizes, [](double, const std::string&) {});
  // "hold on" takes no time, so the first Advance already shows both the hold and the row.
  EXPECT_TRUE(game.Advance(0));
  EXPECT_TRUE(game.view().hold);
  ASSERT_EQ(game.view().row.size(), 2u);
  EXPECT_EQ(game.view().row[0].arrow, Arrow::Right);
  EXPECT_EQ(game.view().row[1].arrow, Arrow::Left);
  // The row's 500 ms deadline is the next change.
  EXPECT_DOUBLE_EQ(game.NextChange(), 500);
  game.Advance(500);  // missed: the strip clears for the gap
  EXPECT_TRUE(game.view().row.empty());
  game.Advance(500 + kRowGapMs);
  EXPECT_TRUE(game.view().beatDark);
  // The Space at 600 + gap hits the beat that opened at 500 + gap, which clears the dark beat.
  EXPECT_TRUE(game.Key({600 + kRowGapMs, velmora::vk::kSpace}));
  EXPECT_FALSE(game.view().beatDark);
  game.Advance(600 + kRowGapMs + kBeatGapMs);
  EXPECT_EQ(game.view().prompt, Prompt::Start);
  // The start prompt opened at 600 plus both gaps and is still waiting for its key.
  EXPECT_FALSE(game.Finished(700 + kRowGapMs + kBeatGapMs));
  game.Advance(10000);  // the prompt runs out; the stage ends after its gap
  EXPECT_FALSE(game.Finished(10000));
  EXPECT_TRUE(game.Finished(10000 + kPromptGapMs));
  // With every step done, nothing is left to change.
  EXPECT_EQ(game.NextChange(), std::numeric_limits<double>::infinity());
}

TEST(Game, RandomRowsDependOnlyOnTheSeedAndAreLogged) {
  auto rows = [](uint32_t seed) {
    // Two random rows of 8 arrows, each given 10 ms, so both are shown and missed well within the
    // 2000 ms played.
    ScenarioResult parsed = ParseScenario("row random 8 within 10\nrow random 8 within 10");
    std::vector<std::string> shown;
    Game game(parsed.steps, seed, Stage().sizes, [&](double, const std::string& line) {
      if (line.rfind("row show", 0) == 0) shown.push_back(line);
    });
    for (double now = 0; now < 2000; now += 5) game.Advance(now);
    return shown;
  };
  std::vector<std::string> first = rows(5);
  ASSERT_EQ(first.size(), 2u);
  // The same seed gives the same shown rows, and seed 6 gives different ones.
  EXPECT_EQ(first, rows(5));
  EXPECT_NE(first, rows(6));
  // The shown line logs the keys of the row.
  EXPECT_NE(first[0].find("keys=0x2"), std::string::npos) << first[0];
}

// "row painted" stamps the first paint after a row appears, once per row:
// the moment the row is on the screen, after its "row show".
TEST(Game, ARowIsStampedPaintedOnceAfterItsFirstPaint) {
  ScenarioResult parsed = ParseScenario("row left within 100\nbeat within 50");
  std::vector<std::string> lines;
  Game game(parsed.steps, 1, Stage().sizes, [&](double ms, const std::string& line) {
    lines.push_back(std::to_string(static_cast<int>(ms)) + " " + line);
  });
  game.Painted(1);  // nothing shown yet
  game.Advance(10);
  // The first paint after the row appears, at 14, is stamped; the paint at 30 is not.
  game.Painted(14);
  game.Painted(30);
  game.Advance(200 + kRowGapMs);  // the row runs out; the beat is no row
  // The beat that follows is not a row, so this paint is not stamped.
  game.Painted(210 + kRowGapMs);
  std::vector<std::string> painted;
  for (const std::string& line : lines) {
    if (line.find(" row show") != std::string::npos || line.find(" row painted") != std::string::npos) {
      // Keeps the text up to and including the number after " n=", so "10 row show n=1 ..."
      // becomes "10 row show n=1".
      painted.push_back(line.substr(0, line.find(" n=") + 4));
    }
  }
  EXPECT_EQ(painted, (std::vector<std::string>{"10 row show n=1", "14 row painted n=1"}));
}

// ---- Layout and painting ----

TEST(Layout, RowsStayInsideTheStripInOrder) {
  // The widest row and two shorter ones, under shifts from none up to 100000, must all stay within
  // the strip.
  std::vector<Arrow> widest(kMaxArrows, Arrow::Right);
  for (int shift : {0, 60, 100000}) {
    for (const std::vector<Arrow>& arrows :
         {widest, std::vector<Arrow>{Arrow::Up}, std::vector<Arrow>{Arrow::Down, Arrow::Left, Arrow::Up}}) {
      std::vector<PlacedArrow> row = PlaceRow(arrows, Stage().sizes, shift);
      ASSERT_EQ(row.size(), arrows.size());
      for (size_t i = 0; i < row.size(); ++i) {
        const PlacedArrow& a = row[i];
        EXPECT_EQ(a.arrow, arrows[i]);
        EXPECT_GE(a.x, kDanceStrip.left);
        EXPECT_LE(a.x + a.width, kDanceStrip.right);
        EXPECT_GE(a.y, kDanceStrip.top);
        EXPECT_LE(a.y + a.height, kDanceStrip.bottom);
        // The comparison is strictly greater, so neighbouring arrows have at least one pixel
        // between them.
        if (i > 0) EXPECT_GT(a.x, row[i - 1].x + row[i - 1].width) << "arrows touch or are out of order";
      }
    }
  }
}

TEST(Layout, PromptPicturesFitTheirAreas) {
  for (Prompt prompt : {Prompt::Close, Prompt::Ready, Prompt::Start}) {
    const Bitmap& picture = Stage().pictures.Of(prompt);
    Point place = PromptPlace(prompt);
    Rect area = PromptArea(prompt);
    // Both the top-left and the bottom-right pixel of each mark lie inside its area.
    EXPECT_TRUE(area.Contains(place.x, place.y)) << PromptName(prompt);
    EXPECT_TRUE(area.Contains(place.x + picture.width - 1, place.y + picture.height - 1)) << PromptName(prompt);
  }
}

// A client-area canvas as Wine gives it to an 800 x 600 window: the client's
// top-left lies at outer offset (3, 22).
struct PaintedStage {
  static constexpr Point kFrame{3, 22};
  // 794 x 575 is the client area of the 800 x 600 window.
  std::vector<uint32_t> pixels = std::vector<uint32_t>(794 * 575);
  Canvas canvas{pixels.data(), 794, 575};

  explicit PaintedStage(const StageView& view) { PaintStage(canvas, kFrame, view, Stage().pictures); }
  // Outer (3, 22) maps to pixels[0], and outer (4, 23) maps to pixels[795].
  uint32_t AtOuter(int x, int y) const { return pixels[(y - kFrame.y) * canvas.width + (x - kFrame.x)]; }
  // Takes every bit from 16 upward as red, which for a 0xRRGGBB colour is the red byte.
  static int Red(uint32_t colour) { return static_cast<int>(colour >> 16); }
};

TEST(Painter, WatchedPixelsShowBeatAndHold) {
  for (bool on : {false, true}) {
    StageView view;
    view.beatDark = on;
    view.hold = on;
    PaintedStage stage(view);
    for (Point beat : {kBeatPointHome, kBeatPointCafe}) {
      int red = PaintedStage::Red(stage.AtOuter(beat.x, beat.y));
      // A dark beat point has red at most kBeatDarkRed; the hold point's red is 0 when held and
      // 255 otherwise.
      if (on) EXPECT_LE(red, kBeatDarkRed);
      else EXPECT_GT(red, kBeatDarkRed);
    }
    EXPECT_EQ(PaintedStage::Red(stage.AtOuter(kHoldPoint.x, kHoldPoint.y)), on ? 0 : 255);
  }
}

TEST(Painter, ArrowsArePixelExactAndTheRestOfTheStripIsPlain) {
  StageView view;
  view.row = PlaceRow({Arrow::Left, Arrow::Up, Arrow::Right, Arrow::Down, Arrow::Up}, Stage().sizes, 40);
  PaintedStage stage(view);
  // One flag per strip pixel, set wherever an arrow picture lies.
  std::vector<bool> covered((kDanceStrip.right - kDanceStrip.left) * (kDanceStrip.bottom - kDanceStrip.top));
  for (const PlacedArrow& a : view.row) {
    const Bitmap& picture = Stage().pictures.arrows[static_cast<int>(a.arrow)];
    for (int y = 0; y < picture.height; ++y)
      for (int x = 0; x < picture.width; ++x) {
        // Magenta pixels show the strip colour behind them.
        uint32_t want = picture.At(x, y) == kMagenta ? kStripColour : picture.At(x, y);
        ASSERT_EQ(stage.AtOuter(a.x + x, a.y + y), want) << ArrowName(a.arrow) << " at " << x << "," << y;
        covered[(a.y + y - kDanceStrip.top) * (kDanceStrip.right - kDanceStrip.left) + a.x + x - kDanceStrip.left] =
            true;
      }
  }
  // Every strip pixel that no arrow covers must be the plain strip colour.
  for (int y = kDanceStrip.top; y < kDanceStrip.bottom; ++y)
    for (int x = kDanceStrip.left; x < kDanceStrip.right; ++x)
      if (!covered[(y - kDanceStrip.top) * (kDanceStrip.right - kDanceStrip.left) + x - kDanceStrip.left])
        ASSERT_EQ(stage.AtOuter(x, y), kStripColour) << x << "," << y;
}

TEST(Painter, PromptsArePixelExact) {
  for (Prompt prompt : {Prompt::Close, Prompt::Ready, Prompt::Start}) {
    StageView view;
    view.prompt = prompt;
    PaintedStage stage(view);
    const Bitmap& picture = Stage().pictures.Of(prompt);
    Point place = PromptPlace(prompt);
    for (int y = 0; y < picture.height; ++y)
      for (int x = 0; x < picture.width; ++x)
        if (picture.At(x, y) != kMagenta)
          ASSERT_EQ(stage.AtOuter(place.x + x, place.y + y), picture.At(x, y)) << PromptName(prompt);
  }
}

TEST(Painter, ClipsToASmallCanvas) {
  StageView view;
  view.row = PlaceRow({Arrow::Up}, Stage().sizes, 0);
  view.prompt = Prompt::Close;
  std::vector<uint32_t> pixels(10 * 10, 0x123456);
  // The painter must draw into the small 10 x 10 canvas; the count shows that at least one of its
  // 100 pixels was painted.
  PaintStage({pixels.data(), 10, 10}, {595, 195}, view, Stage().pictures);  // only the close mark's corner
  EXPECT_NE(std::count(pixels.begin(), pixels.end(), 0x123456), 100);
}

// ---- Pictures and the command line ----

TEST(Bitmap, DecodesBottomUpRowsAndRefusesBrokenFiles) {
  std::vector<uint8_t> file = velmora::pictures::ReferenceBmp(1);
  std::optional<Bitmap> up = DecodeBmp(file);
  ASSERT_TRUE(up.has_value());
  // BMP rows are padded to a multiple of 4 bytes, so a 30-pixel row of 90 bytes takes 92.
  int stride = (up->width * 3 + 3) & ~3;
  for (int y : {0, up->height / 2, up->height - 1}) {
    for (int x : {0, up->width / 2, up->width - 1}) {
      // Rows are stored bottom-up, so picture row y is file row height - 1 - y. The file's B, G, R
      // bytes become 0xRRGGBB.
      const uint8_t* bgr = &file[54 + (up->height - 1 - y) * stride + 3 * x];
      EXPECT_EQ(up->At(x, y), (uint32_t{bgr[2]} << 16) | (uint32_t{bgr[1]} << 8) | bgr[0]) << x << "," << y;
    }
  }
  // A file cut to 40 bytes and an empty file are both refused.
  EXPECT_FALSE(DecodeBmp(std::span<const uint8_t>(file.data(), 40)).has_value());
  EXPECT_FALSE(DecodeBmp({}).has_value());
}

TEST(Options, ReadsTheCommandLine) {
  // Every option at once; "--at" takes x,y, and a negative part is allowed.
  OptionsResult r = ParseOptions({"--scenario", "s.txt", "--seconds", "2.5", "--log", "g.log", "--seed", "42",
                                  "--at", "10,-20"});
  ASSERT_TRUE(r.error.empty()) << r.error;
  EXPECT_EQ(r.options.scenarioPath, "s.txt");
  EXPECT_DOUBLE_EQ(r.options.seconds, 2.5);
  EXPECT_EQ(r.options.logPath, "g.log");
  EXPECT_EQ(r.options.seed, 42u);
  ASSERT_TRUE(r.options.at.has_value());
  EXPECT_EQ(r.options.at->y, -20);
  for (std::vector<std::string> bad : std::vector<std::vector<std::string>>{
           {"--seconds", "0"}, {"--seconds", "x"}, {"--seed", "-1"}, {"--at", "5"}, {"--log"}, {"--fast", "1"}}) {
    EXPECT_FALSE(ParseOptions(bad).error.empty()) << bad[0];
  }
}

}  // namespace
}  // namespace practice

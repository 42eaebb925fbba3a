// GameApp.exe: the practice stage. Runs a scenario of arrow rows, beats,
// lobby prompts and holds, judges the keys it receives, logs everything and
// prints a one-line summary when it ends.
#include <windows.h>
#include <mmsystem.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "practice/bitmap.h"
#include "practice/game.h"
#include "practice/game_log.h"
#include "practice/options.h"
#include "practice/scenario.h"
#include "practice/stage_window.h"
#include "tools/pictures/pictures.h"

namespace {

using namespace practice;

// Milliseconds since the game started, from the high-resolution counter.
class Clock {
 public:
  Clock() {
    QueryPerformanceFrequency(&frequency_);
    QueryPerformanceCounter(&start_);
  }
  double Now() const {
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return static_cast<double>(now.QuadPart - start_.QuadPart) * 1000.0 / static_cast<double>(frequency_.QuadPart);
  }

 private:
  LARGE_INTEGER frequency_{}, start_{};
};

int Fail(const std::string& message) {
  std::fprintf(stderr, "GameApp: %s\n", message.c_str());
  std::fflush(stderr);
  return 2;
}

bool ReadFile(const std::string& path, std::string& text) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return false;
  std::ostringstream contents;
  contents << file.rdbuf();
  text = contents.str();
  return true;
}

bool LoadPicture(int number, Bitmap& bitmap) {
  std::vector<uint8_t> bytes = velmora::pictures::ReferenceBmp(number);
  std::optional<Bitmap> decoded = DecodeBmp(bytes);
  if (!decoded) return false;
  bitmap = std::move(*decoded);
  return true;
}

bool LoadPictures(StagePictures& pictures, PictureSize sizes[5]) {
  for (int n = 1; n <= 4; ++n) {
    if (!LoadPicture(n, pictures.arrows[n])) return false;
    sizes[n] = {pictures.arrows[n].width, pictures.arrows[n].height};
  }
  return LoadPicture(5, pictures.start) && LoadPicture(6, pictures.ready) && LoadPicture(8, pictures.close);
}

// Runs the window's messages and the game's clock until the scenario is over,
// the time is up or the window is closed; returns why it ended.
std::string RunLoop(StageWindow& window, Game& game, const Clock& clock, double endMs) {
  while (true) {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      if (message.message == WM_QUIT) return "quit";
      DispatchMessageW(&message);
    }
    double now = clock.Now();
    if (game.Advance(now)) window.Present();
    if (const int hangMs = game.TakeHang()) {
      // The window's thread stops answering, as a game's does on a loading
      // screen or a fault; its messages wait in the queue.
      Sleep(static_cast<DWORD>(hangMs));
      game.HangOver(clock.Now());
      continue;
    }
    if (window.closed()) return "closed";
    if (game.Finished(now)) return "done";
    if (now >= endMs) return "time";
    double wake = std::min(game.NextChange(), endMs);
    DWORD timeout = static_cast<DWORD>(std::clamp(std::ceil(wake - now), 0.0, 1000.0));
    MsgWaitForMultipleObjectsEx(0, nullptr, timeout, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
  }
}

}  // namespace

int main(int argc, char** argv) {
  OptionsResult parsed = ParseOptions(std::vector<std::string>(argv + 1, argv + argc));
  if (parsed.help) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (!parsed.error.empty()) return Fail(parsed.error + "\n" + kUsage);
  const Options& options = parsed.options;

  std::string text(DefaultScenario());
  if (!options.scenarioPath.empty() && !ReadFile(options.scenarioPath, text)) {
    return Fail("cannot read the scenario " + options.scenarioPath);
  }
  ScenarioResult scenario = ParseScenario(text);
  if (!scenario.ok()) return Fail("scenario " + options.scenarioPath + " " + scenario.error);

  StagePictures pictures;
  PictureSize sizes[5];
  if (!LoadPictures(pictures, sizes)) return Fail("the stage pictures cannot be decoded");

  GameLog log(options.logPath);
  if (!log.ok()) return Fail("cannot write the log " + options.logPath);
  auto write = [&log](double ms, const std::string& line) { log.Write(ms, line); };

  SetProcessDPIAware();  // the manifest asks for per-monitor awareness; this covers older systems
  timeBeginPeriod(1);
  Clock clock;
  write(0, "start seed=" + std::to_string(options.seed) + " steps=" + std::to_string(scenario.steps.size()) +
               " scenario=" + (options.scenarioPath.empty() ? std::string("built-in") : options.scenarioPath));
  Game game(std::move(scenario.steps), options.seed, sizes, write);
  StageWindow window(game, pictures, [&clock] { return clock.Now(); }, write);
  if (!window.Open(GetModuleHandleW(nullptr), options.at)) {
    timeEndPeriod(1);
    return Fail("cannot open the window");
  }
  // Shown and brought forward: a test clicking another window waits for
  // this, or the game's own activation could land in the middle of a click.
  write(clock.Now(), "ready");
  // The time limit counts from the open window, like the scenario: opening
  // may take seconds on a slow or emulated system.
  double endMs = options.seconds > 0 ? clock.Now() + options.seconds * 1000.0 : HUGE_VAL;
  std::string reason = RunLoop(window, game, clock, endMs);
  std::string summary = FormatSummary(game.summary());
  write(clock.Now(), "end reason=" + reason);
  write(clock.Now(), summary);
  std::printf("%s\n", summary.c_str());
  std::fflush(stdout);
  timeEndPeriod(1);
  return 0;
}

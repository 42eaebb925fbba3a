// Lookups from several threads at once (the user-interface thread, hotkey
// threads, workers) each get the answer they would get alone. Also built
// with ThreadSanitizer.
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "game/window_lookup.h"
#include "tests/game/sim_fixture.h"

namespace velmora {
namespace {

using LookupConcurrencyTest = SimTest;

// Six lookup threads and one listing thread start together on `go` and repeat their call 60 times
// each. Any answer different from the single-threaded one is counted in `wrong`.
TEST_F(LookupConcurrencyTest, SimultaneousLookupsGetTheirOwnAnswers) {
  system.AddProcess({4, 0, "explorer.exe"});
  system.AddProcess({40, 4, "GameApp.exe"});
  system.AddProcess({7, 4, "notepad.exe"});
  system.AddProcess({8, 4, "calc.exe"});
  system.AddWindow({.processId = 4, .className = "Shell_TrayWnd"});
  // The hidden game window sits above the visible one, so every lookup for the game must pass over
  // it.
  const int32_t hidden = system.AddWindow({.processId = 40, .className = "Stage", .title = "menu", .visible = false});
  const int32_t game = system.AddWindow({.processId = 40, .className = "Stage", .title = "GameApp"});
  const int32_t notepad = system.AddWindow({.processId = 7, .className = "Notepad", .title = "notes"});
  const int32_t calc = system.AddWindow({.processId = 8, .className = "Calc", .title = "Calculator"});
  ASSERT_NE(hidden, game);

  struct Query {
    const char* process;
    const char* className;
    const char* title;
    int32_t expected;
  };
  const std::vector<Query> queries = {{"gameapp.exe", "", "", game},  {"GameApp.exe", "Stage", "", game},
                                      {"notepad.exe", "", "", notepad}, {"", "Calc", "", calc},
                                      {"absent.exe", "", "", -1},       {"", "", "'notes'", notepad}};
  constexpr int kRounds = 60;
  std::atomic<int> wrong{0};
  std::atomic<bool> go{false};
  std::vector<std::thread> threads;
  for (const Query& query : queries) {
    // Each thread captures its own copy of `query`, while `go` and `wrong` are shared by
    // reference.
    threads.emplace_back([&, query] {
      while (!go.load()) std::this_thread::yield();
      for (int round = 0; round < kRounds; ++round) {
        if (FindProcessWindow(query.process, query.className, query.title) != query.expected) ++wrong;
      }
    });
  }
  threads.emplace_back([&] {
    while (!go.load()) std::this_thread::yield();
    for (int round = 0; round < kRounds; ++round) {
      List<WindowEntry>* list = nullptr;
      // The four visible top-level windows are the tray, game, notepad and calculator; the hidden
      // window is not counted.
      if (ListVisibleWindows(list) != 4) ++wrong;
      FreeWindowList(list);
    }
  });
  // Releasing all threads at once makes their lookups overlap as much as possible.
  go = true;
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(wrong.load(), 0);
}

}  // namespace
}  // namespace velmora

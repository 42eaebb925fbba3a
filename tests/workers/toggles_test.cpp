// The toggles with real worker threads: pictures, switches, workers, stops.
#include <algorithm>
#include <cstdio>
#include <map>

#include "tests/workers/toggle_fixture.h"
#include "workers/toggle_facts.h"
#include "tools/pictures/pictures.h"

namespace velmora {
namespace {

using Clock = std::chrono::steady_clock;

// Milliseconds since start on the steady clock, only printed to show how long a switch-off took;
// no test asserts the figure.
int64_t MsSince(Clock::time_point start) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

// A thread body that returns at once, so the start test counts starts and reads the stored slot
// without needing to stop anything.
uint32_t VELMORA_CALLBACK EndsAtOnce(void*) { return 0; }

// A start names its slot by number: one that is not the toggle's starts
// nothing and leaves every slot as it was; the toggle's own slot starts.
TEST_F(ToggleTest, AWorkerStartsOnlyInASlotOfItsToggle) {
  // Each case pairs a toggle with a slot outside its range: the neighbouring toggle's slot, the
  // slot just past F11's keys, a key slot for F3, kWorkerSlotCount itself and 255.
  const struct {
    const char* name;
    Toggle toggle;
    uint8_t slot;
  } refused[] = {
      {"F10 in the hold watcher's slot", Toggle::ArrowPlay, kHoldWatcherSlot},
      {"F11 in the arrow play's slot", Toggle::KeyRepeat, kArrowPlaySlot},
      {"F11 past its keys", Toggle::KeyRepeat, kHoldWatcherSlot},
      {"F3 in a key's slot", Toggle::AutoStart, kFirstKeyRepeatSlot},
      {"F3 past the last slot", Toggle::AutoStart, kWorkerSlotCount},
      {"F10 far past the last slot", Toggle::ArrowPlay, 255},
  };
  // StartedThreads must stay 0 after each refused case, so a wrong acceptance fails under that
  // case's trace.
  for (const auto& c : refused) {
    SCOPED_TRACE(c.name);
    StartToggleWorker(home, c.toggle, c.slot, &EndsAtOnce, 0);
    EXPECT_EQ(live.StartedThreads(), 0);
  }
  StartToggleWorker(home, Toggle::ArrowPlay, kBeatKeySlot, &EndsAtOnce, 0);
  // The slot just below the hold watcher's is F11's last key slot, the upper edge of its range.
  StartToggleWorker(home, Toggle::KeyRepeat, kHoldWatcherSlot - 1, &EndsAtOnce, 0);
  EXPECT_EQ(live.StartedThreads(), 2);
  // Each accepted start sets exactly its own slot's field; the three fields left at 0 show the
  // refused starts wrote nothing.
  EXPECT_NE(home.state.beatKeyThread.load(), 0);
  EXPECT_NE(home.state.keyWorkers[kKeyWorkerCount - 1].load(), 0);
  EXPECT_EQ(home.state.arrowPlayThread.load(), 0);
  EXPECT_EQ(home.state.holdWatcherThread.load(), 0);
  EXPECT_EQ(home.state.autoStartThread.load(), 0);
}

TEST_F(ToggleTest, ArrowPlayWritesPicturesBeforeItsWorkersAndRemovesThemAfter) {
  std::vector<std::string> atFirstFind;
  // Records the file names only at the first find, proving the pictures exist before any worker
  // looks for them.
  automation.afterFind = [&](const fake::FindCall&) {
    if (atFirstFind.empty()) atFirstFind = files.Names();
  };
  ToggleArrowPlay(home);
  EXPECT_EQ(Switch(home, home.ids.arrowPlayToggle), 1);
  EXPECT_EQ(live.StartedThreads(), 2) << "arrow play and, with 自动打P, the beat key";
  for (int number : {1, 2, 3, 4}) EXPECT_EQ(files.Contents()[Path(number)], pictures::ReferenceBmp(number)) << number;
  // At least three finds show the workers really run before the switch goes off.
  ASSERT_TRUE(WaitUntil([&] { return automation.Finds().size() >= 3; }));
  EXPECT_EQ(atFirstFind, Paths({1, 2, 3, 4}));

  const auto start = Clock::now();
  ToggleArrowPlay(home);
  std::printf("  F10 off returned after %lld ms\n", static_cast<long long>(MsSince(start)));
  EXPECT_EQ(Switch(home, home.ids.arrowPlayToggle), 0);
  // After off: nothing running, no handle open, both stored threads cleared, pictures gone, and
  // only the two thread starts of the on switch made.
  EXPECT_EQ(live.RunningThreads(), 0);
  EXPECT_EQ(live.OpenThreadHandles(), 0);
  EXPECT_EQ(globals.home.arrowPlayThread.load(), 0);
  EXPECT_EQ(globals.home.beatKeyThread.load(), 0);
  EXPECT_TRUE(files.Names().empty());
  EXPECT_EQ(runtime.DllCalls(kDllCreateThread).size(), 2u);
}

// A cleaner of temporary files removing the private folder while the
// helper runs: the next toggle that needs pictures writes them again.
TEST_F(ToggleTest, TheFolderRemovedBetweenTwoTogglesIsMadeAgainAndThePicturesWritten) {
  // On and off leaves the folder empty; the cleaner then removes the folder itself.
  ToggleArrowPlay(home);
  ToggleArrowPlay(home);
  files.RemoveFolder();
  ToggleAutoStart(home);
  EXPECT_TRUE(files.FolderExists());
  // F3's pictures are 5, 6 and 8, written into the folder made again.
  EXPECT_EQ(files.Names(), Paths({5, 6, 8}));
  ToggleAutoStart(home);
  files.RemoveFolder();
  // The second window also writes its pictures into a folder made again.
  ToggleArrowPlay(cafe);
  EXPECT_EQ(files.Names(), Paths({1, 2, 3, 4}));
  for (int number : {1, 2, 3, 4}) EXPECT_EQ(files.Contents()[Path(number)], pictures::ReferenceBmp(number)) << number;
  ToggleArrowPlay(cafe);
}

// A toggle going on says at once what stands in its way, and going off
// takes away what no longer applies. The real-time system runs no game.
TEST_F(ToggleTest, TogglesSayAtOnceWhatStandsInTheirWay) {
  // facts reads the status bits; shown gives the status line's text only while the strip is
  // visible, and an empty string otherwise.
  auto facts = [&] { return globals.home.statusFacts.load(); };
  auto shown = [&] {
    return runtime.ReadProperty(home.ids.window, home.ids.statusStrip, kPropertyVisible) == 1
               ? runtime.Text(home.ids.window, home.ids.statusLine, kPropertyText).value_or("")
               : std::string();
  };
  ToggleArrowPlay(home);
  EXPECT_EQ(facts(), kStatusNoGame);
  EXPECT_NE(shown().find("GameApp.exe"), std::string::npos) << "F10 with no game: " << shown();
  ToggleArrowPlay(home);
  EXPECT_EQ(facts(), 0u);
  EXPECT_EQ(shown(), "");

  // With an unwritable folder each toggle going on adds its own picture bit to the no-game bit.
  files.writable = false;
  ToggleAutoStart(home);
  EXPECT_EQ(facts(), kStatusNoGame | kStatusLobbyPicturesUnwritable);
  ToggleArrowPlay(home);
  EXPECT_EQ(facts(), kStatusNoGame | kStatusLobbyPicturesUnwritable | kStatusArrowPicturesUnwritable);
  // Making the folder writable clears nothing by itself; only the toggle that set a bit, going
  // off, takes it away.
  files.writable = true;
  ToggleAutoStart(home);
  EXPECT_EQ(facts(), kStatusNoGame | kStatusArrowPicturesUnwritable) << "F3 off: its pictures no longer apply";
  ToggleKeyRepeat(home);  // switches F10 off, needs no pictures
  EXPECT_EQ(facts(), kStatusNoGame);
  // The folder is now writable, so F3 adds no picture bit.
  ToggleAutoStart(home);
  EXPECT_EQ(facts(), kStatusNoGame) << "F3's pictures written this time";
  ToggleAutoStart(home);
  ToggleKeyRepeat(home);
  EXPECT_EQ(facts(), 0u);
  EXPECT_EQ(shown(), "");
}

// Which beat radio box is selected when F10 goes on and when it goes off.
struct RadioCase {
  const char* name;
  bool autoAtOn;
  bool autoAtOff;
  // Workers started when F10 goes on: 2 when the automatic beat box is selected then, else 1.
  int started;
  friend void PrintTo(const RadioCase& c, std::ostream* out) { *out << c.name; }
};

const RadioCase kRadios[] = {
    {"自动打P both times", true, true, 2},
    {"手动打P both times", false, false, 1},
    {"自动打P on, 手动打P off", true, false, 2},
    {"手动打P on, 自动打P off", false, true, 1},
};

class RadioTest : public ToggleTest, public ::testing::WithParamInterface<RadioCase> {};

TEST_P(RadioTest, TheBeatKeyFollowsTheRadioBoxAtEachSwitch) {
  const RadioCase& c = GetParam();
  SelectAutoBeat(home, c.autoAtOn);
  ToggleArrowPlay(home);
  EXPECT_EQ(live.StartedThreads(), c.started);
  SelectAutoBeat(home, c.autoAtOff);
  ToggleArrowPlay(home);
  // The selection at switch-off does not decide what stops.
  EXPECT_EQ(live.RunningThreads(), 0) << "every worker of the round is stopped, whatever the radio box says now";
  EXPECT_EQ(live.OpenThreadHandles(), 0);
  EXPECT_TRUE(files.Names().empty());
  // A second round with the beat key shows the first left nothing behind to block a restart.
  SelectAutoBeat(home, true);
  ToggleArrowPlay(home);
  ToggleArrowPlay(home);
  EXPECT_EQ(live.RunningThreads(), 0);
  EXPECT_EQ(live.OpenThreadHandles(), 0);
}

INSTANTIATE_TEST_SUITE_P(Radios, RadioTest, ::testing::ValuesIn(kRadios));

TEST_F(ToggleTest, KeyRepeatPressesFiveKeysAndLeavesNoneDown) {
  ToggleKeyRepeat(home);
  EXPECT_EQ(Switch(home, home.ids.keyRepeatToggle), 1);
  // -1 is what the game window lookup leaves when no game runs.
  EXPECT_EQ(globals.home.gameWindow.load(), -1) << "looked up again: the game is not running";
  EXPECT_EQ(live.StartedThreads(), 5);
  // Forty key events, about eight per key, before switching off.
  ASSERT_TRUE(WaitUntil([&] { return live.Keys().size() >= 40; }));

  const auto start = Clock::now();
  ToggleKeyRepeat(home);
  std::printf("  F11 off returned after %lld ms\n", static_cast<long long>(MsSince(start)));
  EXPECT_EQ(Switch(home, home.ids.keyRepeatToggle), 0);
  EXPECT_EQ(live.RunningThreads(), 0);
  EXPECT_EQ(live.KeysDown(), std::vector<int>{}) << "every key that went down came up";
  EXPECT_TRUE(files.Operations().empty()) << "key repeat needs no pictures";

  // Press times grouped by virtual key; five distinct keys must have gone down.
  std::map<int, std::vector<int64_t>> downs;
  for (const fake::LiveKey& key : live.Keys()) {
    if (key.down) downs[key.vk].push_back(key.atMs);
  }
  EXPECT_EQ(downs.size(), 5u);
  for (const auto& [vk, times] : downs) {
    // An average interval needs at least two presses.
    if (times.size() < 2) continue;
    // Span over intervals: presses at 0, 50 and 100 ms give 100 / 2 = 50 ms.
    std::printf("  key 0x%02X: %zu presses, %.1f ms apart on average\n", vk, times.size(),
                double(times.back() - times.front()) / double(times.size() - 1));
  }
}

// Sequences of F10 (A), F11 (K) and F3 (S) on one window, with the state
// after each: the three switches and the workers running.
struct Step {
  // Expected switches (0 or 1) and worker count; F10 runs 2, F11 runs 5, F3 runs 2, so F10 with F3
  // gives 4 and F11 with F3 gives 7.
  int arrow, repeat, autoStart, workers;
};
struct SequenceCase {
  const char* keys;
  // One step per character of keys, indexed in the same order.
  std::vector<Step> after;
  friend void PrintTo(const SequenceCase& c, std::ostream* out) { *out << c.keys; }
};

const SequenceCase kSequences[] = {
    {"AA", {{1, 0, 0, 2}, {0, 0, 0, 0}}},
    {"KK", {{0, 1, 0, 5}, {0, 0, 0, 0}}},
    {"AK", {{1, 0, 0, 2}, {0, 1, 0, 5}}},      // F11 takes over from F10
    {"KA", {{0, 1, 0, 5}, {1, 0, 0, 2}}},      // and F10 from F11
    {"AKK", {{1, 0, 0, 2}, {0, 1, 0, 5}, {0, 0, 0, 0}}},
    {"KAA", {{0, 1, 0, 5}, {1, 0, 0, 2}, {0, 0, 0, 0}}},
    {"SAS", {{0, 0, 1, 2}, {1, 0, 1, 4}, {1, 0, 0, 2}}},  // F3 stands apart
    {"ASAS", {{1, 0, 0, 2}, {1, 0, 1, 4}, {0, 0, 1, 2}, {0, 0, 0, 0}}},
    {"SKS", {{0, 0, 1, 2}, {0, 1, 1, 7}, {0, 1, 0, 5}}},
};

class SequenceTest : public ToggleTest, public ::testing::WithParamInterface<SequenceCase> {};

TEST_P(SequenceTest, SwitchesWorkersAndPicturesAfterEachToggle) {
  const SequenceCase& c = GetParam();
  for (size_t i = 0; c.keys[i] != '\0'; ++i) {
    SCOPED_TRACE(::testing::Message() << "after " << std::string(c.keys, i + 1));
    if (c.keys[i] == 'A') ToggleArrowPlay(home);
    if (c.keys[i] == 'K') ToggleKeyRepeat(home);
    if (c.keys[i] == 'S') ToggleAutoStart(home);
    const Step& want = c.after[i];
    EXPECT_EQ(Switch(home, home.ids.arrowPlayToggle), want.arrow);
    EXPECT_EQ(Switch(home, home.ids.keyRepeatToggle), want.repeat);
    EXPECT_EQ(Switch(home, home.ids.autoStartToggle), want.autoStart);
    // Running threads and open handles must both match, so each stopped worker's handle has been
    // closed.
    EXPECT_EQ(live.RunningThreads(), want.workers);
    EXPECT_EQ(live.OpenThreadHandles(), want.workers);
    // The expected pictures: 1 to 4 while F10 is on, 5, 6 and 8 while F3 is on.
    std::vector<int> pictures;
    if (want.arrow) pictures.insert(pictures.end(), {1, 2, 3, 4});
    if (want.autoStart) pictures.insert(pictures.end(), {5, 6, 8});
    EXPECT_EQ(files.Names(), Paths(pictures));
  }
  // The second window is never toggled and must stay off.
  EXPECT_EQ(Switch(cafe, cafe.ids.arrowPlayToggle) + Switch(cafe, cafe.ids.keyRepeatToggle), 0);
}

INSTANTIATE_TEST_SUITE_P(Sequences, SequenceTest, ::testing::ValuesIn(kSequences));

TEST_F(ToggleTest, TheWindowsShareThePicturesUntilBothAreOff) {
  // Leaves F10 on in the café and F3 on at home, so both picture sets stay.
  ToggleArrowPlay(home);
  ToggleArrowPlay(cafe);
  ToggleAutoStart(cafe);
  ToggleAutoStart(home);
  ToggleArrowPlay(home);
  ToggleAutoStart(cafe);
  EXPECT_EQ(files.Names(), Paths({1, 2, 3, 4, 5, 6, 8})) << "the café still plays, home still starts";
  // With the last user of each set off, the folder empties.
  ToggleArrowPlay(cafe);
  ToggleAutoStart(home);
  EXPECT_TRUE(files.Names().empty());
  EXPECT_EQ(live.RunningThreads(), 0);
}

TEST_F(ToggleTest, LobbyPicturesNeverIncludeSevenAndLeaveOtherFilesAlone) {
  // A 7.bmp that no toggle writes; F3 must neither touch it nor remove it.
  files.Put(Path(7), {7, 7});
  ToggleAutoStart(home);
  EXPECT_EQ(files.Names(), Paths({5, 6, 7, 8}));
  for (const std::string& operation : files.Operations()) EXPECT_EQ(operation.find("7.bmp"), std::string::npos);
  ASSERT_TRUE(WaitUntil([&] { return automation.Finds().size() >= 3; }));
  const auto start = Clock::now();
  ToggleAutoStart(home);
  std::printf("  F3 off returned after %lld ms\n", static_cast<long long>(MsSince(start)));
  EXPECT_EQ(files.Names(), Paths({7}));
  EXPECT_EQ(live.RunningThreads(), 0);
  files.Remove(Path(7));  // the test's own file; the fixture expects an empty folder
}

struct FolderCase {
  const char* name;
  std::string folder;
  bool writable;
  friend void PrintTo(const FolderCase& c, std::ostream* out) { *out << c.name; }
};

const FolderCase kFolders[] = {
    {"folder that cannot be written", "C:\\Nowhere\\Velmora", false},
    {"no folder at all", "", true},
};

class FolderTest : public ToggleTest, public ::testing::WithParamInterface<FolderCase> {};

TEST_P(FolderTest, TogglesStillSwitchWorkersOnAndOff) {
  files.folder = GetParam().folder;
  files.writable = GetParam().writable;
  ToggleArrowPlay(home);
  ToggleAutoStart(home);
  // Workers start and stop even when no picture can be written.
  EXPECT_EQ(live.RunningThreads(), 4);
  // Six finds with no pictures found, and so no presses.
  ASSERT_TRUE(WaitUntil([&] { return automation.Finds().size() >= 6; }));
  EXPECT_TRUE(automation.Presses().empty()) << "nothing found, nothing pressed";
  ToggleArrowPlay(home);
  ToggleAutoStart(home);
  EXPECT_EQ(live.RunningThreads(), 0);
  EXPECT_TRUE(files.Names().empty());
  // With no folder at all, no file operation is even tried.
  if (GetParam().folder.empty()) EXPECT_TRUE(files.Operations().empty());
}

INSTANTIATE_TEST_SUITE_P(Folders, FolderTest, ::testing::ValuesIn(kFolders));

TEST_F(ToggleTest, ProgramEndStopsEveryWorkerOfBothWindowsAndRemovesThePictures) {
  ToggleArrowPlay(home);
  ToggleKeyRepeat(cafe);
  ToggleAutoStart(cafe);
  ToggleAutoStart(home);
  // F10 at home 2, F11 in the café 5, F3 in the café 2 and at home 2.
  EXPECT_EQ(live.RunningThreads(), 2 + 5 + 2 + 2);
  // TearDown runs StopWorkersAndReleaseGlobals and checks that nothing is left.
}

}  // namespace
}  // namespace velmora

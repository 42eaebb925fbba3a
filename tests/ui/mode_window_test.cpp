// A mode window's start-up against the simulated Windows, its minimise and
// close buttons, and the event routines its description names.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>

#include "app/lifetime.h"
#include "game/focus.h"
#include "platform/key_codes.h"
#include "state/globals.h"
#include "tests/app/program_test.h"
#include "tests/fake/sim_system.h"
#include "tests/ui/stand_ins.h"
#include "ui/hotkeys.h"
#include "ui/mode_window_actions.h"
#include "ui/ordered_actions.h"
#include "ui/status_checks.h"

extern "C" {
// Declared with C linkage so the test calls the exported event routines by their plain names; each
// Home routine has a Cafe twin, and the tests below check that each one acts only on its own
// window.
void HomeWindowCreated();
void HomeToggleArrowPlay();
void HomeToggleKeyRepeat();
void HomeToggleAutoStart();
void HomeMinimise();
void HomeClose();
void CafeWindowCreated();
void CafeToggleArrowPlay();
void CafeToggleKeyRepeat();
void CafeToggleAutoStart();
void CafeMinimise();
void CafeClose();
}

namespace velmora {
namespace {

// The stubbed picture-folder call hands back this text, and the start-up tests expect the folder
// given to the automation object to equal it character for character.
constexpr char kPictureFolder[] = "C:\\Users\\me\\Temp\\Velmora";

using test::Toggle;
using test::ToggleRun;

// One run of the program whose runtime stubs record what start-up asks for: registrations, command
// lines, picture-folder settings and destroyed windows. Helper process 5 owns the foreground
// window before each test acts.
class ModeWindowTest : public test::ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    // Drains any toggle runs left over, so each test sees only the runs it causes.
    test::TakeToggleRuns();
    // The comma expression counts the registration and still returns 1 as the call's result.
    runtime.SetCore(kCoreRegisterPlugin, [this](auto) { return ++registrations, 1; });
    // Each call allocates a new runtime block holding the folder text, so repeated openings never
    // share one block.
    runtime.SetCore(kCorePictureFolder, [this](auto) { return NewHeapText(kPictureFolder); });
    runtime.SetCore(kCoreRunCommandLine, [this](std::span<const Arg> args) {
      commandLines.push_back(fake::TextOf(args[0]));
      return 1;
    });
    // Keeps the whole window argument, so the close case can check its type, value and high part.
    runtime.SetCore(kCoreDestroyWindow, [this](std::span<const Arg> args) {
      destroyed.push_back(args[0]);
      return 0;
    });
    // Records the holder's address, the argument's type and the folder text for each call.
    runtime.SetLibrary(kLibraryAutomation, kAutomationSetPictureFolder, [this](std::span<const Arg> args) {
      pictureFolders.push_back({fake::PointerOf(args[0]), args[0].type, fake::TextOf(args[1])});
      return 0;
    });
    // Without a window SetTimer picks the id, never 0.
    runtime.SetDll(kDllSetTimer, [this](std::span<const intptr_t>) { return ++timerIds; });
    system.AddProcess({.id = 5, .name = "Velmora.exe"});
    helper = system.AddWindow({.processId = 5, .className = "VelmoraWindow", .rect = {50, 50, 380, 308}});
    system.MakeForeground(helper);
  }
  void TearDown() override {
    ProgramTest::TearDown();
    EXPECT_EQ(system.Faults(), std::vector<std::string>{});
    // Every handle the simulated system handed out must be closed by the end of the test.
    EXPECT_EQ(system.OpenHandles(), 0);
  }

  // Copies the text together with its terminating zero (strlen + 1 bytes) into runtime memory and
  // returns the address as an integer, the form the core stubs return.
  int64_t NewHeapText(const char* text) {
    void* block = runtime.Allocate(std::strlen(text) + 1);
    std::memcpy(block, text, std::strlen(text) + 1);
    return reinterpret_cast<intptr_t>(block);
  }

  // Game process 40 with one window at (40,60)-(840,660); the tests compare the stored game
  // rectangle against these edges.
  int32_t StartGame() {
    system.AddProcess({.id = 40, .name = "GameApp.exe"});
    return system.AddWindow({.processId = 40, .className = "Stage", .title = "Dance", .rect = {40, 60, 840, 660}});
  }

  // Runs each hotkey record's action as its thread would; the toggles it ran.
  std::vector<ToggleRun> RunHotkeyActions() {
    // Clears earlier runs so the returned list holds only the toggles these actions ran.
    test::TakeToggleRuns();
    const List<HotkeyRecord>& table = *globals.hotkeyTable;
    for (int32_t i = 0; i < table.count; ++i) {
      // Unlike the placement tests, each action gets its record's id cast to a pointer as its
      // argument.
      table.items[i].action(reinterpret_cast<void*>(static_cast<intptr_t>(table.items[i].id)));
    }
    return test::TakeToggleRuns();
  }

  // One SetPictureFolder call: which automation object, the argument type it came as, and the
  // folder text.
  struct FolderCall {
    const void* holder;
    uint32_t type;
    std::string folder;
  };

  // The timers started with each routine.
  size_t TimersOf(void (*routine)(void*, uint32_t, uintptr_t, uint32_t)) const {
    // Counts the SetTimer calls whose fourth argument, the timer routine, is the given routine.
    size_t count = 0;
    for (const auto& call : runtime.DllCalls(kDllSetTimer)) count += call[3] == reinterpret_cast<intptr_t>(routine);
    return count;
  }

  sim::System system{runtime};
  // The stub pre-increments, so the first timer id is 0x7001 and no id is ever 0.
  intptr_t timerIds = 0x7000;
  int32_t helper = 0;
  int registrations = 0;
  std::vector<std::string> commandLines;  // none: the runtime builds the registration command
  std::vector<FolderCall> pictureFolders;
  std::vector<Arg> destroyed;
};

const Mode kModes[] = {Mode::Home, Mode::Cafe};

// For each mode, one opening registers the plug-in once, builds no command line and sets the
// folder once on its own automation object. It also hands the three hotkeys to that mode, stores
// the game's window and rectangle, and raises the game.
TEST_F(ModeWindowTest, StartUpRegistersThePluginBesideTheProgramSetsTheFolderBindsTheKeysAndRaisesTheGame) {
  const int32_t game = StartGame();
  for (Mode mode : kModes) {
    // Failures are labelled with the mode's integer value.
    SCOPED_TRACE(static_cast<int>(mode));
    const ModeWindow window = WindowOf(mode);
    // Counters are reset per mode; the helper is made foreground again so each opening's raise of
    // the game is seen anew.
    registrations = 0;
    pictureFolders.clear();
    system.MakeForeground(helper);
    ModeWindowCreated(window);

    EXPECT_EQ(registrations, 1);
    EXPECT_EQ(commandLines, std::vector<std::string>{});
    ASSERT_EQ(pictureFolders.size(), 1u);
    EXPECT_EQ(pictureFolders[0].holder, window.state.automation);
    EXPECT_EQ(pictureFolders[0].type, kArgAutomation);
    EXPECT_EQ(pictureFolders[0].folder, kPictureFolder);
    EXPECT_EQ(RunHotkeyActions(), (std::vector<ToggleRun>{
                                      {mode, Toggle::ArrowPlay}, {mode, Toggle::KeyRepeat}, {mode, Toggle::AutoStart}}));
    EXPECT_EQ(window.state.gameWindow.load(), game);
    EXPECT_EQ(test::RectOf(*window.state.gameRect), (std::array<int32_t, 4>{40, 60, 840, 660}));
    EXPECT_EQ(system.Foreground(), game);
  }
}

// Each start-up step runs once, after the steps it needs: the plug-in is
// registered before the automation object is first used (its picture folder
// set), the folder is read before it is set, and the game is found before its
// rectangle is read and before it is raised. Steps that need nothing of each
// other may come in any order.
TEST_F(ModeWindowTest, StepsRunOnceAfterWhatTheyNeedAndTheHotkeysAreF10F11F3WithoutModifiers) {
  StartGame();
  HomeWindowCreated();
  // Each log line starts with a prefix naming the call; steps are found by that prefix.
  const std::vector<std::string> log = runtime.Log();
  // The trailing space in "library 1.0 " makes the prefix match only that exact id, not a longer
  // one starting with the same characters.
  const std::string registerPlugin = "core 17", readFolder = "core 18", setFolder = "library 1.0 ",
                    findGame = "dll EnumWindows", readRect = "dll GetWindowRect", raiseGame = "dll SetForegroundWindow";
  // rfind with position 0 only matches at the start, so this is a prefix test.
  auto starts = [](const std::string& line, const std::string& step) { return line.rfind(step, 0) == 0; };
  auto count = [&](const std::string& step) {
    return std::count_if(log.begin(), log.end(), [&](const std::string& line) { return starts(line, step); });
  };
  // Returns the first matching line, or log.end() when none matches; the counts above catch a
  // missing step, since end() would pass every EXPECT_LT as the later step.
  auto at = [&](const std::string& step) {
    return std::find_if(log.begin(), log.end(), [&](const std::string& line) { return starts(line, step); });
  };
  for (const std::string& step : {registerPlugin, readFolder, setFolder, findGame, readRect, raiseGame}) {
    EXPECT_EQ(count(step), 1) << step;
  }
  EXPECT_EQ(TimersOf(&PollHotkeys), 1u) << "the keys are bound";
  EXPECT_EQ(TimersOf(&CheckModeWindows), 1u) << "what stands in the way is checked";
  // "core 11" is the command-line call that the first test stubs and expects never to be used.
  EXPECT_EQ(count("core 11"), 0) << "the runtime builds the registration command, not the application";
  EXPECT_LT(at(registerPlugin), at(setFolder));
  EXPECT_LT(at(readFolder), at(setFolder));
  EXPECT_LT(at(findGame), at(readRect));
  EXPECT_LT(at(findGame), at(raiseGame));
  const List<HotkeyRecord>& table = *globals.hotkeyTable;
  ASSERT_EQ(table.count, 3);
  // The records must be F10, F11 and F3 in that order, with ids counting up from kFirstHotkeyId
  // and no modifier or second key.
  const int32_t codes[] = {vk::kF10, vk::kF11, vk::kF3};
  for (int32_t i = 0; i < 3; ++i) {
    EXPECT_EQ(table.items[i].id, kFirstHotkeyId + i);
    EXPECT_EQ(table.items[i].keyCode, codes[i]);
    EXPECT_EQ(table.items[i].modifiers, 0);
    EXPECT_EQ(table.items[i].secondKey, 0);
  }
}

TEST_F(ModeWindowTest, OpeningHomeThenCafeLeavesThreeRecordsActingOnTheCafe) {
  StartGame();
  HomeWindowCreated();
  CafeWindowCreated();
  ASSERT_EQ(globals.hotkeyTable->count, 3);
  for (int32_t i = 0; i < 3; ++i) EXPECT_EQ(globals.hotkeyTable->items[i].id, kFirstHotkeyId + i);
  EXPECT_EQ(RunHotkeyActions(), (std::vector<ToggleRun>{{Mode::Cafe, Toggle::ArrowPlay},
                                                        {Mode::Cafe, Toggle::KeyRepeat},
                                                        {Mode::Cafe, Toggle::AutoStart}}));
  // A second opening reuses the program's timers instead of starting more.
  EXPECT_EQ(TimersOf(&PollHotkeys), 1u) << "one polling timer for the program";
  EXPECT_EQ(TimersOf(&CheckModeWindows), 1u) << "one checking timer for the program";
  EXPECT_EQ(registrations, 2) << "the registration is started at every opening";
  // Opening the home window again hands the keys back to it.
  HomeWindowCreated();
  EXPECT_EQ(RunHotkeyActions(), (std::vector<ToggleRun>{{Mode::Home, Toggle::ArrowPlay},
                                                        {Mode::Home, Toggle::KeyRepeat},
                                                        {Mode::Home, Toggle::AutoStart}}));
  EXPECT_EQ(registrations, 3);
}

// A game that does not answer (hung on a loading screen) neither holds the
// window's start-up on the user-interface thread nor is attached to; it is
// still asked to the foreground.
TEST_F(ModeWindowTest, AGameThatDoesNotAnswerHoldsTheStartUpNoLongerThanTheBound) {
  // The game's window thread hangs for 11000 on the simulated clock; start-up may still take no
  // more than kAnswerWaitMs of it.
  const int32_t game = StartGame();
  system.SetNowMs(1000);
  system.HangWindowThread(game, 11000);
  const int64_t before = system.NowMs();
  HomeWindowCreated();
  EXPECT_LE(system.NowMs() - before, kAnswerWaitMs);
  // Neither an AttachThreadInput call nor a recorded attachment: the hung thread is never joined
  // to.
  EXPECT_TRUE(runtime.DllCalls(kDllAttachThreadInput).empty());
  EXPECT_TRUE(system.Attachments().empty());
  EXPECT_EQ(system.Foreground(), game);
  EXPECT_EQ(globals.home.gameWindow.load(), game);
}

TEST_F(ModeWindowTest, WithoutTheGameTheWindowGetsMinusOneAndKeepsItsLastRectangle) {
  const ModeWindow window = WindowOf(Mode::Cafe);
  // The rectangle is filled beforehand so an untouched rectangle shows as these four values.
  StoreRect(*window.state.gameRect, 7, 8, 9, 10);
  ModeWindowCreated(window);
  EXPECT_EQ(window.state.gameWindow.load(), -1);
  EXPECT_EQ(test::RectOf(*window.state.gameRect), (std::array<int32_t, 4>{7, 8, 9, 10}));
  EXPECT_EQ(system.Foreground(), helper);
  EXPECT_TRUE(runtime.DllCalls(kDllSetForegroundWindow).empty());
  EXPECT_TRUE(runtime.DllCalls(kDllAttachThreadInput).empty());
  EXPECT_EQ(globals.hotkeyTable->count, 3) << "the keys are bound all the same";
}

// An opening without a game stores -1; a later opening after the game starts stores its window and
// rectangle, while the Cafe window's state stays at 0.
TEST_F(ModeWindowTest, TheGameFoundLaterReplacesTheLookupOfAnEarlierOpening) {
  const ModeWindow window = WindowOf(Mode::Home);
  ModeWindowCreated(window);
  EXPECT_EQ(window.state.gameWindow.load(), -1);
  const int32_t game = StartGame();
  ModeWindowCreated(window);
  EXPECT_EQ(window.state.gameWindow.load(), game);
  EXPECT_EQ(LoadLeftTop(*window.state.gameRect).x, 40);
  EXPECT_EQ(WindowOf(Mode::Cafe).state.gameWindow.load(), 0) << "the other window's state is left alone";
}

TEST_F(ModeWindowTest, EventRoutinesActOnTheirOwnWindow) {
  struct Case {
    const char* name;
    void (*routine)();
    Mode mode;
    std::optional<Toggle> toggle;  // a toggle routine; otherwise minimise (false) or close
    bool minimise;
  };
  const Case cases[] = {
      {"HomeToggleArrowPlay", &HomeToggleArrowPlay, Mode::Home, Toggle::ArrowPlay, false},
      {"HomeToggleKeyRepeat", &HomeToggleKeyRepeat, Mode::Home, Toggle::KeyRepeat, false},
      {"HomeToggleAutoStart", &HomeToggleAutoStart, Mode::Home, Toggle::AutoStart, false},
      {"CafeToggleArrowPlay", &CafeToggleArrowPlay, Mode::Cafe, Toggle::ArrowPlay, false},
      {"CafeToggleKeyRepeat", &CafeToggleKeyRepeat, Mode::Cafe, Toggle::KeyRepeat, false},
      {"CafeToggleAutoStart", &CafeToggleAutoStart, Mode::Cafe, Toggle::AutoStart, false},
      {"HomeMinimise", &HomeMinimise, Mode::Home, std::nullopt, true},
      {"CafeMinimise", &CafeMinimise, Mode::Cafe, std::nullopt, true},
      {"HomeClose", &HomeClose, Mode::Home, std::nullopt, false},
      {"CafeClose", &CafeClose, Mode::Cafe, std::nullopt, false},
  };
  // A click runs its toggle on a thread of its own; the stand-in runs the
  // thread routine at once so its toggle is recorded.
  std::vector<intptr_t> threadRoutines;
  // CreateThread's third and fourth arguments are the start routine and its parameter; the stub
  // runs the routine at once and returns the same handle, 0x900, each time.
  runtime.SetDll(kDllCreateThread, [&](std::span<const intptr_t> a) {
    threadRoutines.push_back(a[2]);
    reinterpret_cast<rt::ThreadRoutine>(a[2])(reinterpret_cast<void*>(a[3]));
    return intptr_t{0x900};
  });
  std::vector<intptr_t> closedHandles;
  runtime.SetDll(kDllCloseHandle, [&](std::span<const intptr_t> a) {
    closedHandles.push_back(a[0]);
    return intptr_t{1};
  });
  size_t waits = 0;
  // Reports the first object signalled, so a click thread never blocks on the one before.
  runtime.SetDll(kDllMsgWaitForMultipleObjects, [&](std::span<const intptr_t>) {
    ++waits;
    return intptr_t{win32_types::kWaitObject0};  // the thread before ran to its end inside CreateThread
  });
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const size_t threadsBefore = threadRoutines.size();
    const ids::ModeWindowIds& own = WindowOf(c.mode).ids;
    const ids::ModeWindowIds& other = WindowOf(c.mode == Mode::Home ? Mode::Cafe : Mode::Home).ids;
    // Property 18 of both windows' units is zeroed first, so any change can be traced to the
    // routine just run.
    for (const auto* w : {&own, &other}) runtime.WriteProperty(w->window, w->windowUnit, 18, 0);
    destroyed.clear();
    test::TakeToggleRuns();
    c.routine();
    const std::vector<ToggleRun> expectedRuns =
        c.toggle ? std::vector<ToggleRun>{{c.mode, *c.toggle}} : std::vector<ToggleRun>{};
    EXPECT_EQ(test::TakeToggleRuns(), expectedRuns);
    EXPECT_EQ(threadRoutines.size() - threadsBefore, c.toggle ? 1u : 0u) << "a toggle click runs on its own thread";
    // Only a minimise routine sets its own window's property to 2; the other window's stays 0 in
    // every case.
    EXPECT_EQ(runtime.ReadProperty(own.window, own.windowUnit, 18), c.minimise ? 2 : 0);
    EXPECT_EQ(runtime.ReadProperty(other.window, other.windowUnit, 18), 0);
    // A routine with no toggle that does not minimise is a close, and it must destroy exactly its
    // own window.
    const bool closes = !c.toggle && !c.minimise;
    ASSERT_EQ(destroyed.size(), closes ? 1u : 0u);
    if (closes) {
      EXPECT_EQ(destroyed[0].type, kArgWindow);
      EXPECT_EQ(destroyed[0].value, own.window);
      EXPECT_EQ(destroyed[0].high, own.windowUnit);
    }
  }
  // The table has six toggle routines, so six threads start and five waits happen: every thread
  // but the first waits once.
  EXPECT_EQ(waits, threadRoutines.size() - 1) << "each click thread but the first waits for the one before";
  // Releasing the chain must close all six handles, each one the stub's 0x900.
  ReleaseActionChain();  // as program end does
  EXPECT_EQ(closedHandles, std::vector<intptr_t>(threadRoutines.size(), 0x900)) << "each click thread's handle is closed";
}

// Each created routine sets the folder on its own mode's automation object and makes the first
// hotkey run its own ArrowPlay toggle.
TEST_F(ModeWindowTest, CreatedRoutinesStartTheirOwnWindow) {
  StartGame();
  struct Case {
    void (*routine)();
    Mode mode;
  };
  for (const Case& c : {Case{&HomeWindowCreated, Mode::Home}, Case{&CafeWindowCreated, Mode::Cafe}}) {
    pictureFolders.clear();
    c.routine();
    ASSERT_EQ(pictureFolders.size(), 1u);
    EXPECT_EQ(pictureFolders[0].holder, WindowOf(c.mode).state.automation);
    EXPECT_EQ(RunHotkeyActions()[0], (ToggleRun{c.mode, Toggle::ArrowPlay}));
  }
}

}  // namespace
}  // namespace velmora

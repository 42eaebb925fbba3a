// The program's main paths from its own routines: entry, a mode window's
// start-up, F10 playing a row on its worker thread. Built natively against
// the application code and, in the 32-bit host, against the i686 image.
#include <gtest/gtest.h>

#include <array>
#include <cstring>

#include "tests/dance/dance_fixture.h"
#include "tests/i686/run_to_end.h"
#include "tests/workers/toggle_fixture.h"
#include "state/ids.h"
#include "platform/key_codes.h"
#include "ui/hotkeys.h"

extern "C" {
// Both routines are called directly by the tests below, the entry under RunToEnd and the other
// inline.
void VelmoraMain();
void HomeWindowCreated();
}

namespace velmora {
namespace {

// True when every wanted line appears in the log in the given order, with any other lines between.
// Each search resumes at the last match, not after it, so one log line can satisfy a repeated
// wanted line. Example: log {a, x, b} with wanted {a, b} is true and with {b, a} is false; an
// empty wanted list is always true.
bool InOrder(const std::vector<std::string>& log, const std::vector<std::string>& wanted) {
  auto at = log.begin();
  for (const std::string& line : wanted) {
    at = std::find(at, log.end(), line);
    if (at == log.end()) return false;
  }
  return true;
}

TEST(ProgramEntry, SetsUpTheGlobalsRegistersTheEndRoutineRunsTheStartWindowAndEndsOnce) {
  fake::Runtime runtime;
  // Globals are reset first so that the pointers checked below can only have come from this run of
  // the entry.
  test::ResetGlobals();
  const i686::RoutineOutcome outcome = i686::RunToEnd(&VelmoraMain);
  EXPECT_TRUE(outcome.ended) << "the entry ends the program when the message loop returns";
  EXPECT_EQ(outcome.errorCode, 0);
  EXPECT_EQ(outcome.stackDelta, 0);
  // The registered end routine must be the one that stops the workers and releases the globals,
  // because it is run below to show that every block comes back.
  EXPECT_EQ(runtime.EndRoutine(), &StopWorkersAndReleaseGlobals);
  EXPECT_EQ(runtime.CreatedWindows(), std::vector<uint32_t>{ids::kStart.window});
  EXPECT_TRUE(InOrder(runtime.Log(), {"service 3", "start window", "message loop"}));
  // The entry fills in both mode states itself, before any mode window opens, each with an empty
  // arrow key list.
  for (const ModeState* state : {&globals.home, &globals.cafe}) {
    ASSERT_NE(state->automation, nullptr);
    ASSERT_NE(state->gameRect, nullptr);
    ASSERT_NE(state->arrowKeys, nullptr);
    EXPECT_EQ(state->arrowKeys->count, 0);
  }
  // The hotkey table exists but stays empty until a mode window binds its keys, as the next
  // fixture's test shows.
  ASSERT_NE(globals.hotkeyTable, nullptr);
  EXPECT_EQ(globals.hotkeyTable->count, 0);

  // The runtime's end of the program: every block goes back once.
  const i686::RoutineOutcome end = i686::RunToEnd(runtime.EndRoutine());
  // The end routine only releases; it does not end the program. Afterwards the runtime holds no
  // live block and has logged no fault.
  EXPECT_FALSE(end.ended);
  EXPECT_EQ(runtime.LiveBlocks(), 0u);
  EXPECT_EQ(runtime.Faults(), std::vector<std::string>{});
}

// The game is running (DanceTest's window at 100, 100) and the helper's own
// window has the focus when the mode window opens.
class ModeWindowStartUp : public DanceTest {
 protected:
  // The fakes count plugin registrations, answer the picture folder, record any command line and
  // record the folder handed to the automation library. The foreground window belongs to the
  // program's own process, not to the game.
  void SetUp() override {
    DanceTest::SetUp();
    // The comma operator counts the call and still answers 1.
    runtime.SetCore(kCoreRegisterPlugin, [this](auto) { return ++registrations, 1; });
    // The folder is answered as the address of a runtime block holding the text, in the integer
    // form that core commands return.
    runtime.SetCore(kCorePictureFolder, [this](auto) { return HeapText("C:\\Users\\me\\Temp\\Velmora"); });
    runtime.SetCore(kCoreRunCommandLine, [this](std::span<const Arg> args) {
      commandLines.push_back(fake::TextOf(args[0]));
      return 1;
    });
    // The folder is the second argument of this library call.
    runtime.SetLibrary(kLibraryAutomation, kAutomationSetPictureFolder, [this](std::span<const Arg> args) {
      pictureFolders.push_back(fake::TextOf(args[1]));
      return 0;
    });
    system.AddProcess({.id = 5, .name = "Velmora.exe"});
    system.MakeForeground(system.AddWindow({.processId = 5, .className = "VelmoraWindow"}));
  }
  int64_t HeapText(const char* text) {
    // strlen + 1 so that the copy keeps the terminating NUL.
    void* block = runtime.Allocate(std::strlen(text) + 1);
    std::memcpy(block, text, std::strlen(text) + 1);
    return reinterpret_cast<intptr_t>(block);
  }

  int registrations = 0;
  std::vector<std::string> commandLines;
  std::vector<std::string> pictureFolders;
};

TEST_F(ModeWindowStartUp, RegistersThePluginSetsTheFolderBindsF10F11F3AndRaisesTheGame) {
  HomeWindowCreated();

  EXPECT_EQ(registrations, 1);
  // Registration must not go through a command line, so none may be recorded.
  EXPECT_TRUE(commandLines.empty()) << "the registration is the runtime's, by full paths";
  EXPECT_EQ(pictureFolders, std::vector<std::string>{"C:\\Users\\me\\Temp\\Velmora"});
  EXPECT_EQ(globals.home.gameWindow.load(), game);
  // The stored rect starts at the game window's position, 100, 100.
  EXPECT_EQ(test::RectOf(*globals.home.gameRect), (std::array<int32_t, 4>{100, 100, 900, 700}));
  // The game replaces the program's own window in the foreground.
  EXPECT_EQ(system.Foreground(), game);
  // F10, F11, F3, each with the routine its key runs.
  std::vector<std::pair<int32_t, int32_t>> bound;
  const List<HotkeyRecord>& table = *globals.hotkeyTable;
  // Entries are read in table order, so the expected list also fixes the order F10, F11, F3 and
  // the consecutive ids from kFirstHotkeyId.
  for (int32_t i = 0; i < table.count; ++i) {
    bound.emplace_back(table.items[i].id, table.items[i].keyCode);
    EXPECT_NE(table.items[i].action, nullptr);
  }
  EXPECT_EQ(bound, (std::vector<std::pair<int32_t, int32_t>>{
                       {kFirstHotkeyId, vk::kF10}, {kFirstHotkeyId + 1, vk::kF11}, {kFirstHotkeyId + 2, vk::kF3}}));
}

TEST_F(ToggleTest, F10PlaysTheRowOnTheScreenLeftToRightOnItsWorkerAndStopsIt) {
  // Only searches whose picture list names 1.bmp find anything: two matches, with the one at 300
  // listed before the one at 250.
  automation.answer = [](const fake::FindCall& find) {
    return find.pictures.find("1.bmp") != std::string::npos ? std::string("1,300,40|0,250,41") : std::string();
  };
  ToggleArrowPlay(home);
  EXPECT_EQ(Switch(home, home.ids.arrowPlayToggle), 1);
  ASSERT_TRUE(WaitUntil([&] { return automation.PressedKeys().size() >= 2; })) << "no keys pressed";
  const std::vector<int32_t> keys = automation.PressedKeys();
  // Only the first two presses are compared, because the worker may press more while it runs. 37
  // before 38 means the row was played by x, 250 before 300, not in the order of the answer.
  EXPECT_EQ(std::vector<int32_t>(keys.begin(), keys.begin() + 2), (std::vector<int32_t>{37, 38}));
  // Every press goes through the home mode's automation holder.
  for (const fake::KeyPress& press : automation.Presses()) EXPECT_EQ(press.holder, globals.home.automation);

  ToggleArrowPlay(home);
  EXPECT_EQ(Switch(home, home.ids.arrowPlayToggle), 0);
  // This is checked straight after the second toggle with no wait, so stopping must leave no
  // worker running and must clear the stored thread.
  EXPECT_EQ(live.RunningThreads(), 0);
  EXPECT_EQ(globals.home.arrowPlayThread.load(), 0);
}

}  // namespace
}  // namespace velmora

// Window enumeration and the lookup of a process's window, through the
// simulated Windows.
#include <map>
#include <string>
#include <vector>

#include "app/lifetime.h"
#include "state/globals.h"
#include "game/window_lookup.h"
#include "tests/app/program_test.h"
#include "tests/game/sim_fixture.h"

namespace velmora {
namespace {

// A desktop in z-order, top first. The game (two processes of that name) has
// a hidden window above its visible ones and a child window; a process whose
// name only starts with the game's name sits on top.
class Desktop : public SimTest {
 protected:
  // Windows are stacked in the order added, top first. The decoy is on top, then the game's hidden
  // window, its visible window, its child, notepad, a second game window, the other instance, and
  // the tray.
  void SetUp() override {
    system.AddProcess({4, 0, "explorer.exe"});
    system.AddProcess({9, 4, "GameApp.exe.old"});
    system.AddProcess({40, 4, "GameApp.exe"});
    system.AddProcess({7, 4, "notepad.exe"});
    system.AddProcess({41, 4, "GAMEAPP.EXE"});
    // "GameApp.exe.old" starts with the game's name, so only a whole-name match leaves this decoy
    // out.
    w["decoy"] = system.AddWindow({.processId = 9, .className = "Stage", .title = "decoy"});
    w["hidden"] = system.AddWindow({.processId = 40, .className = "GameHidden", .title = "hidden", .visible = false});
    w["game"] = system.AddWindow({.processId = 40, .className = "Stage", .title = "GameApp - practice"});
    // The child has a parent, so it is not a top-level window.
    w["child"] = system.AddWindow(
        {.processId = 40, .className = "StageChild", .title = "Stage child", .parent = w["game"]});
    w["notepad"] = system.AddWindow({.processId = 7, .className = "Notepad", .title = "notes - GameApp"});
    w["second"] = system.AddWindow({.processId = 40, .className = "Stage", .title = "Second"});
    // Process 41's name differs from the game's only in case, so a case-folded match also finds
    // it.
    w["other"] = system.AddWindow({.processId = 41, .className = "Stage", .title = "Other instance"});
    w["tray"] = system.AddWindow({.processId = 4, .className = "Shell_TrayWnd", .title = ""});
  }
  // Window handles by the names used in the cases.
  std::map<std::string, int32_t> w;
};

struct LookupCase {
  const char* what;
  const char* processName;
  const char* className;
  const char* titlePattern;
  const char* expected;  // a window of the desktop, or "-1"
};

class FindProcessWindowCases : public Desktop, public ::testing::WithParamInterface<LookupCase> {};

// Returns the first window in z-order that passes every non-empty filter, or -1 when none does.
TEST_P(FindProcessWindowCases, FindsTheFirstWindowPassingEveryFilter) {
  const LookupCase& c = GetParam();
  const int32_t expected = std::string(c.expected) == "-1" ? -1 : w.at(c.expected);
  EXPECT_EQ(FindProcessWindow(c.processName, c.className, c.titlePattern), expected);
}

// A leading quote anchors a title pattern at the start, a trailing one at the end, and both
// require the whole title. "GameApp'" matches "notes - GameApp", while "''" matches only the
// tray's empty title.
INSTANTIATE_TEST_SUITE_P(
    Cases, FindProcessWindowCases,
    ::testing::Values(
        // The process name: case folded, compared whole; the hidden window above is skipped.
        LookupCase{"ProcessName", "GameApp.exe", "", "", "game"},
        LookupCase{"ProcessNameLowerCase", "gameapp.exe", "", "", "game"},
        LookupCase{"ProcessNameUpperCase", "GAMEAPP.EXE", "", "", "game"},
        LookupCase{"ProcessNamePrefixIsNoMatch", "GameApp", "", "", "-1"},
        LookupCase{"GameNotRunning", "Absent.exe", "", "", "-1"},
        LookupCase{"NullTextsAreEmpty", "gameapp.exe", nullptr, nullptr, "game"},
        // Class names: exact.
        LookupCase{"ClassName", "GameApp.exe", "Stage", "", "game"},
        LookupCase{"ClassNameCaseCounts", "GameApp.exe", "stage", "", "-1"},
        LookupCase{"ClassOnlyIgnoresProcesses", "", "Stage", "", "decoy"},
        LookupCase{"HiddenWindowNeverReturned", "GameApp.exe", "GameHidden", "", "-1"},
        LookupCase{"ChildWindowNeverReturned", "GameApp.exe", "StageChild", "", "-1"},
        // Several processes of the game's name: a window of any of them.
        LookupCase{"SecondProcessOfTheName", "gameapp.exe", "", "Other", "other"},
        // Title patterns: anywhere, or anchored by single quotes.
        LookupCase{"TitleAnywhere", "GameApp.exe", "", "Second", "second"},
        LookupCase{"TitleAnywhereFirstInZOrder", "", "", "GameApp", "game"},
        LookupCase{"TitleCaseCounts", "", "", "gameapp", "-1"},
        LookupCase{"TitleStart", "", "", "'notes", "notepad"},
        LookupCase{"TitleStartNotInTheMiddle", "", "", "'GameApp'", "-1"},
        LookupCase{"TitleEnd", "", "", "GameApp'", "notepad"},
        LookupCase{"TitleWhole", "", "", "'Second'", "second"},
        LookupCase{"TitleWholeNotAPart", "", "", "'Sec'", "-1"},
        LookupCase{"EmptyTitleWhole", "", "", "''", "tray"},
        LookupCase{"HiddenTitleNeverReturned", "", "", "hidden", "-1"},
        LookupCase{"AllThreeFilters", "gameapp.exe", "Stage", "'Second'", "second"}),
    [](const auto& info) { return std::string(info.param.what); });

// With all three texts empty or null the result is 0, not the -1 of a failed lookup, and no
// operating-system call is made.
TEST_F(Desktop, AllTextsEmptyGiveZeroWithoutSnapshotOrEnumeration) {
  EXPECT_EQ(FindProcessWindow("", "", ""), 0);
  EXPECT_EQ(FindProcessWindow(nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(DllCallNames(), std::vector<std::string>{});
}

// The snapshot is taken and closed before the one enumeration of windows.
TEST_F(Desktop, ProcessSnapshotIsTakenBeforeTheWindowsAreEnumerated) {
  FindProcessWindow("gameapp.exe", "", "");
  const std::vector<std::string> calls = DllCallNames();
  ASSERT_GE(calls.size(), 2u);
  EXPECT_EQ(calls.front(), "CreateToolhelp32Snapshot");
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "EnumWindows"), 1);
  EXPECT_LT(std::find(calls.begin(), calls.end(), "CloseHandle"), std::find(calls.begin(), calls.end(), "EnumWindows"));
}

// Without a process name the lookup starts straight with `EnumWindows`.
TEST_F(Desktop, WithoutAProcessFilterNoSnapshotIsTaken) {
  EXPECT_EQ(FindProcessWindow("", "Notepad", "'notes"), w["notepad"]);
  EXPECT_EQ(DllCallNames().front(), "EnumWindows");
  EXPECT_TRUE(runtime.DllCalls(kDllCreateToolhelp32Snapshot).empty());
}

// Raising "Second" above "game" makes it the first matching window.
TEST_F(Desktop, RaisingAWindowChangesWhichOneWins) {
  system.RaiseToTop(w["second"]);
  EXPECT_EQ(FindProcessWindow("GameApp.exe", "", ""), w["second"]);
}

// A failed snapshot leaves the process filter unmatched, giving -1. A lookup without a process
// name does not use the snapshot, so it still finds the decoy.
TEST_F(Desktop, FailedProcessSnapshotFindsNothing) {
  system.fail.processSnapshot = true;
  EXPECT_EQ(FindProcessWindow("GameApp.exe", "", ""), -1);
  EXPECT_EQ(FindProcessWindow("", "Stage", ""), w["decoy"]);
}

// With the game's visible windows gone and process 41 removed, only the hidden window is left, and
// it is never returned.
TEST_F(Desktop, OnlyWindowOfTheGameHidden) {
  system.DestroyWindow(w["game"]);
  system.DestroyWindow(w["second"]);
  system.RemoveProcess(41);
  EXPECT_EQ(FindProcessWindow("GameApp.exe", "", ""), -1);
}

// The hook destroys "game" just before it is visited, so the lookup moves on to the next match,
// "Second".
TEST_F(Desktop, WindowDestroyedDuringTheEnumerationIsPassedOver) {
  system.beforeEnumerate = [&](int32_t window) {
    if (window == w["game"]) system.DestroyWindow(window);
  };
  EXPECT_EQ(FindProcessWindow("GameApp.exe", "", ""), w["second"]);
}

// Six records in z-order: the hidden and child windows are left out, and each thread id is 1000 +
// process id.
TEST_F(Desktop, ListVisibleWindowsRecordsEachVisibleTopLevelWindow) {
  List<WindowEntry>* list = nullptr;
  EXPECT_EQ(ListVisibleWindows(list), 6);
  struct Seen {
    int32_t window, processId, threadId;
    std::string className, title;
    bool operator==(const Seen&) const = default;
  };
  std::vector<Seen> seen;
  for (int32_t i = 0; i < list->count; ++i) {
    const WindowEntry& e = list->items[i];
    seen.push_back({e.window, e.processId, e.threadId, e.className, e.title});
  }
  EXPECT_EQ(seen, (std::vector<Seen>{{w["decoy"], 9, 1009, "Stage", "decoy"},
                                     {w["game"], 40, 1040, "Stage", "GameApp - practice"},
                                     {w["notepad"], 7, 1007, "Notepad", "notes - GameApp"},
                                     {w["second"], 40, 1040, "Stage", "Second"},
                                     {w["other"], 41, 1041, "Stage", "Other instance"},
                                     {w["tray"], 4, 1004, "Shell_TrayWnd", ""}}));
  FreeWindowList(list);
}

// Both 300-character texts come back cut to 254 characters.
TEST_F(Desktop, ListVisibleWindowsReplacesTheOldListAndCutsLongTexts) {
  const int32_t long_ = system.AddWindow({.processId = 7, .className = std::string(300, 'c'), .title = std::string(300, 't')});
  List<WindowEntry>* list = nullptr;
  ListVisibleWindows(list);
  const size_t blocksOfOneList = runtime.LiveBlocks();
  system.DestroyWindow(w["tray"]);
  system.DestroyWindow(long_);
  system.AddWindow({.processId = 7, .className = std::string(300, 'c'), .title = std::string(300, 't')});
  EXPECT_EQ(ListVisibleWindows(list), 6);
  // The list goes from seven records to six. One record fewer means two blocks fewer, so each
  // record's class name and title are separate heap blocks.
  EXPECT_EQ(runtime.LiveBlocks(), blocksOfOneList - 2);  // one record fewer: two texts fewer
  const WindowEntry& last = list->items[list->count - 1];
  // The re-added long window was added last, so it is last in z-order.
  EXPECT_EQ(std::string(last.className), std::string(254, 'c'));
  EXPECT_EQ(std::string(last.title), std::string(254, 't'));
  FreeWindowList(list);
}


}  // namespace
}  // namespace velmora

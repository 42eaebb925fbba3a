// The process list from tool-help snapshots, through the simulated Windows.
#include <string>
#include <vector>

#include "game/processes.h"
#include "tests/game/sim_fixture.h"

namespace velmora {
namespace {

// A comparable copy of one entry in the order parent, id, name, path. `sim::Process` records give
// the id first.
struct Listed {
  int32_t parent;
  int32_t id;
  std::string name;
  std::string path;
  bool operator==(const Listed&) const = default;
};

// Copies the first `count` items of the list into owned strings, so the result outlives
// `FreeProcessList`.
std::vector<Listed> Read(const List<ProcessEntry>& list) {
  std::vector<Listed> out;
  for (int32_t i = 0; i < list.count; ++i) {
    const ProcessEntry& p = list.items[i];
    out.push_back({p.parentProcessId, p.processId, p.executableName, p.executablePath});
  }
  return out;
}

using ProcessesTest = SimTest;

struct ListCase {
  const char* what;
  std::vector<sim::Process> processes;
  bool includePaths;
  std::vector<Listed> expected;
};

class ListProcessesCases : public ProcessesTest, public ::testing::WithParamInterface<ListCase> {};

// `ListProcesses` returns the same count it stores in the list. `FreeProcessList` both frees the
// list and sets the caller's pointer to null.
TEST_P(ListProcessesCases, ListsTheSnapshot) {
  for (const sim::Process& process : GetParam().processes) system.AddProcess(process);
  List<ProcessEntry>* list = nullptr;
  const int32_t count = ListProcesses(list, GetParam().includePaths);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(count, list->count);
  EXPECT_EQ(Read(*list), GetParam().expected);
  FreeProcessList(list);
  EXPECT_EQ(list, nullptr);
}

// 255 and 256 bytes sit on either side of the 256-byte name field: the first is kept whole, and
// longer names come back cut to 256.
const std::string k255(255, 'a');
const std::string k256(256, 'b');

// Process id 0 is skipped, and processes sharing a name stay in snapshot order. A process whose
// fifth field is false lists an empty path, and a 283-byte path comes back as its first 256 bytes.
INSTANTIATE_TEST_SUITE_P(
    Cases, ListProcessesCases,
    ::testing::Values(
        ListCase{"IdZeroSkippedSameNamesKeptInOrder",
                 {{0, 0, "[System Process]"}, {4, 0, "System"}, {40, 4, "GameApp.exe"}, {41, 4, "GameApp.exe"},
                  {7, 40, "notepad.exe"}},
                 false,
                 {{0, 4, "System", ""}, {4, 40, "GameApp.exe", ""}, {4, 41, "GameApp.exe", ""},
                  {40, 7, "notepad.exe", ""}}},
        ListCase{"NamesCutAt256Bytes",
                 // 258 bytes with a NUL after them; 300 bytes filling the field without a NUL.
                 {{1, 0, k255}, {2, 0, k256 + "xy"}, {3, 0, std::string(300, 'c')}},
                 false,
                 {{0, 1, k255, ""}, {0, 2, k256, ""}, {0, 3, std::string(256, 'c'), ""}}},
        ListCase{"PathsWhenAsked",
                 {{40, 4, "GameApp.exe", "C:\\Games\\GameApp.exe"}, {4, 0, "System", "", false},
                  {8, 4, "long.exe", "C:\\" + std::string(280, 'p')}},
                 true,
                 {{4, 40, "GameApp.exe", "C:\\Games\\GameApp.exe"}, {0, 4, "System", ""},
                  {4, 8, "long.exe", ("C:\\" + std::string(280, 'p')).substr(0, 256)}}},
        ListCase{"NoPathsWhenNotAsked", {{40, 4, "GameApp.exe", "C:\\Games\\GameApp.exe"}}, false,
                 {{4, 40, "GameApp.exe", ""}}},
        ListCase{"NoProcesses", {}, false, {}}),
    [](const auto& info) { return std::string(info.param.what); });

// When paths are not asked for, the one snapshot lacks `kSnapModule` and no module is read.
TEST_F(ProcessesTest, WithoutPathsNoModuleSnapshotIsTaken) {
  system.AddProcess({40, 4, "GameApp.exe", "C:\\Games\\GameApp.exe"});
  system.AddProcess({41, 4, "other.exe", "C:\\other.exe"});
  List<ProcessEntry>* list = nullptr;
  ListProcesses(list, false);
  const auto snapshots = runtime.DllCalls(kDllCreateToolhelp32Snapshot);
  ASSERT_EQ(snapshots.size(), 1u);
  EXPECT_EQ(snapshots[0][0] & win32_types::kSnapModule, 0);
  EXPECT_TRUE(runtime.DllCalls(kDllModule32First).empty());
  FreeProcessList(list);
}

// The second call frees the first list, since live blocks after it equal those of one list. The
// caller's pointer now refers to the new list.
TEST_F(ProcessesTest, ReplacesAndFreesTheCallersOldList) {
  system.AddProcess({40, 4, "GameApp.exe"});
  List<ProcessEntry>* list = nullptr;
  ListProcesses(list, true);
  const size_t blocksOfOneList = runtime.LiveBlocks();
  system.RemoveProcess(40);
  system.AddProcess({50, 4, "next.exe"});
  EXPECT_EQ(ListProcesses(list, true), 1);
  EXPECT_EQ(Read(*list), (std::vector<Listed>{{4, 50, "next.exe", ""}}));
  EXPECT_EQ(runtime.LiveBlocks(), blocksOfOneList);
  FreeProcessList(list);
}

// A failed snapshot still gives a non-null list with no entries. The single `Process32First` and
// `CloseHandle` calls both come from the first, successful listing.
TEST_F(ProcessesTest, FailedSnapshotGivesAnEmptyListAndTouchesNoHandle) {
  system.AddProcess({40, 4, "GameApp.exe"});
  List<ProcessEntry>* list = nullptr;
  ListProcesses(list, false);
  system.fail.processSnapshot = true;
  EXPECT_EQ(ListProcesses(list, false), 0);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->count, 0);
  // Reading or closing INVALID_HANDLE_VALUE would show as a fault of the simulation.
  EXPECT_EQ(runtime.DllCalls(kDllProcess32First).size(), 1u);
  EXPECT_EQ(runtime.DllCalls(kDllCloseHandle).size(), 1u);
  FreeProcessList(list);
}

// Removing process 40 right after its entry is read makes its path unreadable. The record is kept
// with an empty path and the count stays 2.
TEST_F(ProcessesTest, ProcessThatEndsBeforeItsPathIsReadKeepsItsRecordWithAnEmptyPath) {
  system.AddProcess({40, 4, "GameApp.exe", "C:\\Games\\GameApp.exe"});
  system.AddProcess({41, 4, "other.exe", "C:\\other.exe"});
  system.afterProcessEntry = [&](int32_t id) {
    if (id == 40) system.RemoveProcess(40);
  };
  List<ProcessEntry>* list = nullptr;
  EXPECT_EQ(ListProcesses(list, true), 2);
  EXPECT_EQ(Read(*list), (std::vector<Listed>{{4, 40, "GameApp.exe", ""}, {4, 41, "other.exe", "C:\\other.exe"}}));
  FreeProcessList(list);
}

// Every result, empty ones included, is a heap string the caller frees with `rt::Free`. Only
// process 40 has a readable path; System, an unknown id and id 0 give "".
TEST_F(ProcessesTest, ImagePath) {
  system.AddProcess({40, 4, "GameApp.exe", "C:\\Games\\GameApp.exe"});
  system.AddProcess({4, 0, "System", "C:\\Windows\\System32\\ntoskrnl.exe", false});
  struct Case {
    int32_t id;
    std::string expected;
  };
  for (const Case& c : {Case{40, "C:\\Games\\GameApp.exe"}, Case{4, ""}, Case{999, ""}, Case{0, ""}}) {
    char* path = ProcessImagePath(c.id);
    EXPECT_EQ(std::string(path), c.expected) << c.id;
    rt::Free(path);
  }
}

}  // namespace
}  // namespace velmora

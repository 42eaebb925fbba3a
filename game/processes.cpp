#include "game/processes.h"

#include "platform/heap_text.h"
#include "platform/win32_types.h"

namespace velmora {
namespace {

// A snapshot that failed comes back as INVALID_HANDLE_VALUE; 0 is never a
// snapshot either.
bool IsSnapshot(intptr_t handle) { return handle != win32_types::kInvalidHandle && handle != 0; }

// A tool-help name field: the bytes up to the first NUL within its first 256.
char* NameText(const char* field) { return NewText(field, BoundedLength(field, win32_types::kNameLimit)); }

void FreeRecords(List<ProcessEntry>& list) {
  for (int32_t i = 0; i < list.count; ++i) {
    rt::Free(list.items[i].executableName);
    rt::Free(list.items[i].executablePath);
  }
}

}  // namespace

int32_t ListProcesses(List<ProcessEntry>*& list, bool includePaths) {
  List<ProcessEntry>* fresh = NewList<ProcessEntry>();
  // Only process entries are read, so only processes are snapshotted.
  const intptr_t snapshot = rt::Dll(kDllCreateToolhelp32Snapshot, win32_types::kSnapProcess, 0);
  if (IsSnapshot(snapshot)) {
    win32_types::ProcessEntry32 entry{};
    entry.dwSize = sizeof entry;
    // BOOL results: only the low 32 bits of the returned word are defined.
    for (auto more = static_cast<int32_t>(rt::Dll(kDllProcess32First, snapshot, &entry)); more != 0;
         more = static_cast<int32_t>(rt::Dll(kDllProcess32Next, snapshot, &entry))) {
      if (entry.th32ProcessID == 0) continue;
      const auto processId = static_cast<int32_t>(entry.th32ProcessID);
      Append(*fresh, ProcessEntry{static_cast<int32_t>(entry.th32ParentProcessID), processId,
                                  NameText(entry.szExeFile),
                                  includePaths ? ProcessImagePath(processId) : NewEmptyText()});
    }
    rt::Dll(kDllCloseHandle, snapshot);
  }
  FreeProcessList(list);
  list = fresh;
  return fresh->count;
}

void FreeProcessList(List<ProcessEntry>*& list) {
  if (!list) return;
  FreeRecords(*list);
  FreeList(list);
  list = nullptr;
}

char* ProcessImagePath(int32_t processId) {
  const intptr_t snapshot = rt::Dll(kDllCreateToolhelp32Snapshot, win32_types::kSnapModule, processId);
  if (!IsSnapshot(snapshot)) return NewEmptyText();
  win32_types::ModuleEntry32 module{};
  module.dwSize = sizeof module;
  // The first module of a process is its executable.
  const bool found = static_cast<int32_t>(rt::Dll(kDllModule32First, snapshot, &module)) != 0;
  char* path = found ? NameText(module.szExePath) : NewEmptyText();
  rt::Dll(kDllCloseHandle, snapshot);
  return path;
}

}  // namespace velmora

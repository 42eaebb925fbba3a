// The processes of the machine, from a fresh tool-help snapshot per call.
#pragma once

#include <cstdint>

#include "platform/list.h"

namespace velmora {

struct ProcessEntry {
  int32_t parentProcessId;
  int32_t processId;
  char* executableName;  // heap texts owned by the record; never null
  char* executablePath;  // empty unless paths were asked for
};

// Replaces `list` (its old records and texts are freed; null is fine) with
// the processes of a new snapshot, process id 0 left out; returns their
// count. A failed snapshot gives an empty list.
int32_t ListProcesses(List<ProcessEntry>*& list, bool includePaths);

// Frees every record's texts and the list; `list` becomes null.
void FreeProcessList(List<ProcessEntry>*& list);

// The full path of the process's executable, or the empty text: a new heap text.
char* ProcessImagePath(int32_t processId);

}  // namespace velmora

// A line-per-event trace for diagnosing a run: when the environment variable
// VELMORA_TRACE names a file, the runtime appends its major events there
// (image started, plug-in registration, end routine, exit code) in UTF-8.
// Nothing is written otherwise.
#pragma once

#include <string_view>

namespace velmora::runtime {

void Trace(const char* line);
void TraceWide(std::wstring_view line);

}  // namespace velmora::runtime

// A line-per-event trace for diagnosing a run: when the environment variable
// VELMORA_TRACE names a file, the runtime appends its major events there
// (image started, plug-in registration, end routine, exit code) in UTF-8.
// Nothing is written otherwise.
#pragma once

#include <string_view>

namespace velmora::runtime {

void Trace(const char* line);
void TraceWide(std::wstring_view line);
// "<what> at <ms> ms": the time on the system's monotonic counter (the
// performance counter), which a test can set beside its own clock to see
// which steps of a run took the time.
void TraceTimed(const char* what);

}  // namespace velmora::runtime

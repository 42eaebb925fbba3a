// A line-per-event trace for diagnosing a run: when the environment variable
// VELMORA_TRACE names a file, the runtime appends its major events there
// (image started, end routine, exit code). Nothing is written otherwise.
#pragma once

namespace velmora::runtime {

void Trace(const char* line);

}  // namespace velmora::runtime

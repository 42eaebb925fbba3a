// Stopping every worker at program end.
#pragma once

namespace velmora {

// Program end: under the toggle lock, marks the program as ending (every
// later toggle action does nothing), then stops every worker of both
// windows and waits (bounded) for them to leave. True when all have ended.
bool EndAllWorkers();

}  // namespace velmora

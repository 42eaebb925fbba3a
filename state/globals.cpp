#include "state/globals.h"

namespace velmora {

// constinit: zero-initialised at build time, never by a static constructor.
constinit Globals globals{};

}  // namespace velmora

// The private folder the pictures are written to and searched in, as the
// application holds it: a GBK text.
#pragma once

#include <string>

namespace velmora::runtime {

// "Velmora" under the fixed picture folder when that folder exists, else
// under the user's temporary folder, else under the system's temporary
// folder: the first that exists or can be made and whose path (or short
// form) converts to GBK without loss. No trailing backslash. Empty when
// there is none; the user is then told once, in a message box naming the
// folder, shown on the user-interface thread. Chosen at the first call and
// kept for the rest of the program; made again at every later call when it
// has gone (traced when it cannot be).
std::string PictureFolder();

}  // namespace velmora::runtime

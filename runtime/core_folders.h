// The folders the application asks the runtime for: where the running
// executable lives (to name dm.dll beside it) and the private folder the
// pictures are written to and searched in.
#pragma once

#include <string>

namespace velmora::runtime {

// The running executable's folder with a trailing backslash, GBK.
std::string ProgramFolder();

// "Velmora" under the fixed picture folder when that folder exists, else
// under the user's temporary folder; created when missing. No trailing
// backslash, GBK.
std::string PictureFolder();

}  // namespace velmora::runtime

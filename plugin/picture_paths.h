// The full paths of a picture list's names, resolved against the picture
// folder. Resolving takes a split, a join and a system call per name; a list
// whose paths are all fully qualified does not depend on the current folder
// or drive, so its full paths are kept and given again while the folder and
// the list stay the same (the helper searches one list over and over).
// Portable; one look at a time (each look has its own, plugin/look_pool.h).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "plugin/picture_cache.h"

namespace velmora::plugin {

class PicturePaths {
 public:
  // One full path per name of the list, in list order; empty for an empty
  // name. Valid until the next call.
  const std::vector<std::wstring>& Resolve(PictureFiles& files, std::wstring_view folder, std::wstring_view list);

 private:
  bool kept_ = false;
  std::wstring folder_;
  std::wstring list_;
  std::vector<std::wstring> paths_;
};

}  // namespace velmora::plugin

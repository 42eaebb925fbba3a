/*
 * Resolve rebuilds paths_ unless the last call had the same folder and list and all its paths were
 * fully qualified. Only such lists are remembered.
 */
#include "plugin/picture_paths.h"

#include "plugin/picture_list.h"

namespace velmora::plugin {

const std::vector<std::wstring>& PicturePaths::Resolve(PictureFiles& files, std::wstring_view folder,
                                                       std::wstring_view list) {
  if (kept_ && folder == folder_ && list == list_) return paths_;
  // Cleared before resolving, so a throw in FullPath leaves nothing marked as kept.
  kept_ = false;
  paths_.clear();
  bool fixed = true;
  for (const std::wstring& name : SplitPictureList(list)) {
    const std::wstring path = ResolvePicturePath(folder, name);
    if (path.empty()) {
      paths_.emplace_back();
      continue;
    }
    // One path like C:x.bmp or \x.bmp depends on the current drive or folder, so the whole list is
    // resolved again next time.
    fixed = fixed && IsFullyQualified(path);
    paths_.push_back(files.FullPath(path));
  }
  if (fixed) {
    folder_.assign(folder);
    list_.assign(list);
    kept_ = true;
  }
  return paths_;
}

}  // namespace velmora::plugin

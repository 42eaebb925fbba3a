#include "runtime/picture_folder/picture_folder_choice.h"

#include "runtime/text_and_folders/file_in_folder.h"

namespace velmora::runtime {

PictureFolderChoice ChoosePictureFolder(std::span<const std::wstring> bases, const FolderOperations& system) {
  PictureFolderChoice choice;
  for (const std::wstring& base : bases) {
    if (base.empty()) continue;
    const std::wstring folder = FileIn(base, kPrivateFolderName);
    if (choice.firstTried.empty()) choice.firstTried = folder;
    if (!system.makeFolder(folder)) continue;
    std::optional<std::string> text = system.losslessGbk(folder);
    if (!text) {
      const std::wstring shortFolder = system.shortForm(folder);
      if (!shortFolder.empty()) text = system.losslessGbk(shortFolder);
    }
    if (text && !text->empty()) {
      choice.folderGbk = std::move(*text);
      return choice;
    }
  }
  return choice;
}

KeptPictureFolder::Kept KeptPictureFolder::Get(const std::function<PictureFolderChoice()>& choose) {
  std::lock_guard guard(lock_);
  const bool chosenNow = !chosen_;
  if (chosenNow) {
    choice_ = choose();
    chosen_ = true;
  }
  return {choice_, chosenNow};
}

}  // namespace velmora::runtime

// Which folder the pictures go to: the private subfolder "Velmora" of the
// first base folder where it exists or can be made and whose path the
// application can hold as GBK text without losing a character, as it is or
// in its short (8.3) form. The system calls come in as operations so the
// choice can be tested without a file system.
#pragma once

#include <functional>
#include <mutex>
#include <optional>
#include <span>
#include <string>

namespace velmora::runtime {

struct FolderOperations {
  // True when `folder` is a folder afterwards (made when missing).
  std::function<bool(const std::wstring& folder)> makeFolder;
  // The path in GBK when every character converts and reads back the same.
  std::function<std::optional<std::string>(const std::wstring& path)> losslessGbk;
  // The short form of an existing path; empty when there is none.
  std::function<std::wstring(const std::wstring& path)> shortForm;
};

struct PictureFolderChoice {
  std::string folderGbk;   // no trailing backslash; empty when no base served
  std::wstring firstTried; // the subfolder of the first base, to name to the user
};

inline constexpr wchar_t kPrivateFolderName[] = L"Velmora";

// Bases in order of preference; empty ones are skipped.
PictureFolderChoice ChoosePictureFolder(std::span<const std::wstring> bases, const FolderOperations& system);

// The picture folder of the whole program: chosen at the first request (when
// the first mode window opens and hands it to the plug-in) and kept, so the
// plug-in and every toggle use the same folder even when a later choice
// would come out otherwise (a transient failure, a changed TEMP). An empty
// choice is kept too. Safe from any thread.
class KeptPictureFolder {
 public:
  struct Kept {
    PictureFolderChoice choice;
    bool chosenNow;  // this call made the choice
  };
  // Runs `choose` on the first call only; later calls return its result.
  Kept Get(const std::function<PictureFolderChoice()>& choose);

 private:
  std::mutex lock_;
  bool chosen_ = false;
  PictureFolderChoice choice_;
};

}  // namespace velmora::runtime

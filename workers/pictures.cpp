#include "workers/pictures.h"

#include <span>

#include "embedded_pictures.h"
#include "platform/heap_text.h"
#include "platform/runtime.h"

namespace velmora {
namespace {

constexpr int32_t kArrowPictureNumbers[] = {1, 2, 3, 4};
constexpr int32_t kLobbyPictureNumbers[] = {5, 6, 8};

// "<folder>\<number>.bmp" as a new heap text.
char* PicturePath(const char* folder, int32_t number) {
  constexpr char kSuffix[] = ".bmp";
  const int32_t folderLength = TextLength(folder);
  char* path = static_cast<char*>(rt::Alloc(folderLength + 2 + static_cast<int32_t>(sizeof kSuffix)));
  char* at = path;
  for (int32_t i = 0; i < folderLength; ++i) *at++ = folder[i];
  *at++ = '\\';
  *at++ = static_cast<char>('0' + number);
  for (const char c : kSuffix) *at++ = c;  // the suffix and its NUL
  return path;
}

// Writes or deletes the pictures in the private folder. Without a folder
// (it could not be made) nothing is touched anywhere. True when the folder
// was there and every write succeeded; every picture is tried.
bool ForEachPicture(std::span<const int32_t> numbers, bool write) {
  char* folder = rt::TextResult(rt::Core(kCorePictureFolder));
  bool done = !IsEmptyText(folder);
  if (done) {
    for (const int32_t number : numbers) {
      char* path = PicturePath(folder, number);
      if (write) {
        done = rt::Core(kCoreWriteFile, rt::TextArg(path), rt::BlockArg(PictureBlock(number))) != 0 && done;
      } else {
        rt::Core(kCoreDeleteFile, rt::TextArg(path));
      }
      rt::Free(path);
    }
  }
  rt::Free(folder);
  return done;
}

}  // namespace

const uint8_t* PictureBlock(int32_t number) {
  int32_t offset = 0;
  switch (number) {
    case 1: offset = embedded::kPictureOffset1; break;
    case 2: offset = embedded::kPictureOffset2; break;
    case 3: offset = embedded::kPictureOffset3; break;
    case 4: offset = embedded::kPictureOffset4; break;
    case 5: offset = embedded::kPictureOffset5; break;
    case 6: offset = embedded::kPictureOffset6; break;
    case 8: offset = embedded::kPictureOffset8; break;
    default: return nullptr;
  }
  return embedded::kPictures + offset;
}

bool WriteArrowPictures() { return ForEachPicture(kArrowPictureNumbers, true); }
void DeleteArrowPictures() { ForEachPicture(kArrowPictureNumbers, false); }
bool WriteLobbyPictures() { return ForEachPicture(kLobbyPictureNumbers, true); }
void DeleteLobbyPictures() { ForEachPicture(kLobbyPictureNumbers, false); }

}  // namespace velmora

// The runtime's side of the automation object (support library 1): the four
// operations the application performs on its automation-object handle.
//
// Usage, from the runtime's library-call dispatcher:
//   AutomationSetPictureFolder(holder, folder);          // GBK text
//   std::string found = AutomationFindPictures(holder, l, t, r, b,
//                                              "1.bmp|2.bmp", "000000", 0.5, 0);
//   AutomationPressKey(holder, 0x25);
//   AutomationRelease(holder);                           // once, at program end
//
// `holder` is the application's two-word automation block, zero at start and
// pointer-aligned. It holds the object's IDispatch* (on x86_64 the pointer
// fills both words). The first operation on an empty holder creates the
// object from dm.dll beside the running executable, through its class
// factory, whatever the registry names for the class. Two threads may hit an empty holder
// at once; exactly one object is kept. AutomationRelease must not run while
// another thread still uses the same holder (the program stops its workers
// before it releases its globals).
//
// Texts are GBK on the application's side and UTF-16 on the object's. When
// the object cannot be created or a call fails, the operation has no effect
// and FindPictures returns the empty text. Nothing throws.
#pragma once

#include <string>
#include <string_view>

namespace velmora::runtime {

void AutomationSetPictureFolder(void* holder, std::string_view folderGbk);

// "index,x,y" records joined by "|" (GBK); empty when nothing is found.
std::string AutomationFindPictures(void* holder, int left, int top, int right, int bottom,
                                   std::string_view picturesGbk, std::string_view toleranceGbk,
                                   double similarity, int direction);

void AutomationPressKey(void* holder, int virtualKey);

// Releases the object once and zeroes the holder; no effect on an empty holder.
void AutomationRelease(void* holder);

}  // namespace velmora::runtime

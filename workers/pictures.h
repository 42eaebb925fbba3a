// The reference pictures the automation object searches for, carried in the
// image as constant byte blocks and written into the private picture folder
// while a toggle that needs them is on.
#pragma once

#include <cstdint>

namespace velmora {

// The byte block of picture `number` (1 to 6 and 8), or null for any other.
const uint8_t* PictureBlock(int32_t number);

// The writes ask the runtime for the folder first, which makes it again when
// something removed it since the last batch. They return true when every
// picture was written; false when there is no folder or a write failed (the
// runtime traces which).

// 1.bmp to 4.bmp: the four arrows, for arrow play.
bool WriteArrowPictures();
void DeleteArrowPictures();

// 5.bmp, 6.bmp and 8.bmp: start button, ready button and close mark.
bool WriteLobbyPictures();
void DeleteLobbyPictures();

}  // namespace velmora

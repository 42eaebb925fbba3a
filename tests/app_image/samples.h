// Sample models shared by the image tests and the fuzz seed generator: a
// complete application image, a window description with every unit type and
// a small PE file.
#pragma once

#include <cstdint>
#include <vector>

#include "app_image/form_segment.h"
#include "app_image/image.h"

namespace velmora::samples {

// Three windows; the first holds one unit of every type, a group box with
// children, negative positions and bindings for events 0, 2 and -1.
form::Form SampleForm();

// The ten standard libraries, 33 DLL commands (one naming "user32"), the six
// segments in chain order with fixups of all four kinds in unsorted order,
// an "@reloc1" segment holding SampleRelocGroups(), and a tail.
app_image::Image SampleImage();
std::vector<std::vector<uint32_t>> SampleRelocGroups();

// Names of the 33 DLL commands in number order.
const std::vector<const char*>& DllFunctionNames();
inline constexpr uint32_t kUser32Command = 16;

// A 64-bit PE file with the sections ".text" and ".data", each 0x20 bytes
// stored at 0x200 and 0x220; the ".data" bytes count up from 0. The PE header
// lies at kSamplePeHeader, the section table at kSamplePeSectionTable.
std::vector<uint8_t> SamplePe();
inline constexpr uint32_t kSamplePeHeader = 0x80;
inline constexpr uint32_t kSamplePeSectionTable = kSamplePeHeader + 24 + 240;

}  // namespace velmora::samples

// The i686 application image as shipped: read out of Velmora.exe's .data
// section and planned with the runtime's own checks and block layout.
#pragma once

#include <string>
#include <vector>

#include "runtime/host/image_plan.h"

namespace velmora::i686 {

struct ImageFile {
  std::vector<uint8_t> image;  // the image's bytes (a copy of .data)
  runtime::ImagePlan plan;
};

std::vector<uint8_t> ReadBytes(const std::string& path);

// Plans `image` for i686; on failure `error` names the fault and where.
bool PlanImageBytes(std::vector<uint8_t> image, ImageFile& out, std::string& error);

// Takes the image out of the executable at `exePath` and plans it.
bool ReadImageFile(const std::string& exePath, ImageFile& out, std::string& error);

// The block offset of the segment a map line names ("const", "code", "var").
uint64_t SegmentOffset(const runtime::ImagePlan& plan, const std::string& segment);

}  // namespace velmora::i686

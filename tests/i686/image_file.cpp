/*
 * Turns an image's bytes, given directly or taken from an executable's .data section, into an
 * ImageFile that holds both the bytes and the runtime's i686 plan. Any failure becomes text in
 * `error` and a false return.
 */
#include "tests/i686/image_file.h"

#include <fstream>
#include <iterator>

#include "app_image/pe_file.h"

namespace velmora::i686 {

std::vector<uint8_t> ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  // A file that cannot be opened yields an empty vector, which ReadImageFile treats as unreadable.
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool PlanImageBytes(std::vector<uint8_t> image, ImageFile& out, std::string& error) {
  auto plan = runtime::PlanImage(image, runtime::Arch::I686);
  if (!plan) {
    error = "the image was refused: " + plan.error.what + " at offset " + std::to_string(plan.error.where);
    return false;
  }
  out.image = std::move(image);
  out.plan = std::move(*plan);
  return true;
}

bool ReadImageFile(const std::string& exePath, ImageFile& out, std::string& error) {
  const std::vector<uint8_t> exe = ReadBytes(exePath);
  if (exe.empty()) {
    error = "cannot read " + exePath;
    return false;
  }
  const auto data = app_image::FindPeSection(exe, ".data");
  if (!data) {
    error = exePath + ": " + data.error.what + " at " + std::to_string(data.error.where);
    return false;
  }
  return PlanImageBytes({data->data.begin(), data->data.end()}, out, error);
}

uint64_t SegmentOffset(const runtime::ImagePlan& plan, const std::string& segment) {
  // Any name other than "code" or "const" selects the variables segment.
  const uint32_t index = segment == "code" ? plan.code : segment == "const" ? plan.constants : plan.variables;
  return plan.block.segmentOffsets[index];
}

}  // namespace velmora::i686

// Writes the fuzzers' seed inputs: the sample image (also with a gap before
// its chain and with a group list running past its stated size) and the
// sample form. Usage: make_seeds <folder>; writes <folder>/image/* and
// <folder>/form/*.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "image/form.h"
#include "image/image.h"
#include "tests/image/samples.h"

namespace {

using namespace velmora;

bool Save(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  return bool(out);
}

image::Image WithGapBeforeTheChain() {
  image::Image image = samples::SampleImage();
  image.chainStart = 0x800;
  image.entryOffset = image::Layout(image)[3].data;
  return image;
}

// The stated size of "@reloc1" four bytes short; the last offset in the tail.
image::Image WithGroupsPastTheStatedSize() {
  image::Image image = samples::SampleImage();
  image::Segment& reloc = *image.Find("@reloc1");
  image.tail.insert(image.tail.begin(), reloc.data.end() - 4, reloc.data.end());
  reloc.data.resize(reloc.data.size() - 4);
  reloc.memorySize -= 4;
  return image;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <seed folder>\n", argv[0]);
    return 2;
  }
  std::filesystem::path root = argv[1];
  std::filesystem::create_directories(root / "image");
  std::filesystem::create_directories(root / "form");
  bool ok = Save(root / "image" / "sample.img", image::Write(samples::SampleImage())) &&
            Save(root / "image" / "gap.img", image::Write(WithGapBeforeTheChain())) &&
            Save(root / "image" / "reloc-past-size.img", image::Write(WithGroupsPastTheStatedSize())) &&
            Save(root / "form" / "sample.form", form::Write(samples::SampleForm()));
  if (!ok) std::fprintf(stderr, "make_seeds: cannot write to %s\n", argv[1]);
  return ok ? 0 : 1;
}

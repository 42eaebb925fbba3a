// Writes the fuzzers' seed inputs: the sample image (also with a gap before
// its chain and with a group list running past its stated size), the sample
// form, a small PE file, the helper's pictures, the picture lists and
// tolerances it passes (UTF-16), search results and settings files. Usage:
// make_seeds <folder>; writes <folder>/<target>/* for the targets image,
// form, pe, bmp, picture_list, result and settings.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "app_image/form_segment.h"
#include "app_image/image.h"
#include "tests/app_image/samples.h"
#include "tools/pictures/pictures.h"

namespace {

using namespace velmora;

bool Save(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  return bool(out);
}

app_image::Image WithGapBeforeTheChain() {
  app_image::Image image = samples::SampleImage();
  image.chainStart = 0x800;
  image.entryOffset = app_image::Layout(image)[3].data;
  return image;
}

// The stated size of "@reloc1" four bytes short; the last offset in the tail.
app_image::Image WithGroupsPastTheStatedSize() {
  app_image::Image image = samples::SampleImage();
  app_image::Segment& reloc = *image.Find("@reloc1");
  image.tail.insert(image.tail.begin(), reloc.data.end() - 4, reloc.data.end());
  reloc.data.resize(reloc.data.size() - 4);
  reloc.memorySize -= 4;
  return image;
}

bool SaveText(const std::filesystem::path& path, std::string_view text) {
  return Save(path, std::vector<uint8_t>(text.begin(), text.end()));
}

// UTF-16 little-endian, as the plug-in receives its texts.
bool SaveWide(const std::filesystem::path& path, std::u16string_view text) {
  std::vector<uint8_t> bytes;
  for (const char16_t c : text) {
    bytes.push_back(uint8_t(c));
    bytes.push_back(uint8_t(c >> 8));
  }
  return Save(path, bytes);
}

bool SavePictures(const std::filesystem::path& folder) {
  bool ok = true;
  for (const int number : pictures::kNumbers) {
    ok = ok && Save(folder / (std::to_string(number) + ".bmp"), pictures::ReferenceBmp(number));
  }
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <seed folder>\n", argv[0]);
    return 2;
  }
  std::filesystem::path root = argv[1];
  for (const char* target : {"image", "form", "pe", "bmp", "picture_list", "result", "settings"}) {
    std::filesystem::create_directories(root / target);
  }
  bool ok = Save(root / "image" / "sample.img", app_image::Write(samples::SampleImage())) &&
            Save(root / "image" / "gap.img", app_image::Write(WithGapBeforeTheChain())) &&
            Save(root / "image" / "reloc-past-size.img", app_image::Write(WithGroupsPastTheStatedSize())) &&
            Save(root / "form" / "sample.form", form::Write(samples::SampleForm())) &&
            Save(root / "pe" / "sample.exe", samples::SamplePe()) &&
            SavePictures(root / "bmp") &&
            SaveWide(root / "picture_list" / "arrows", u"3.bmp|1.bmp|4.bmp|2.bmp") &&
            SaveWide(root / "picture_list" / "absolute", u"C:\\Temp\\Velmora\\8.bmp||..\\6.bmp") &&
            SaveWide(root / "picture_list" / "tolerance", u"0a1B2f") &&
            SaveText(root / "result" / "row", "0,215,510|2,300,511|1,-40,512|3,12345678,0") &&
            SaveText(root / "result" / "malformed", "4,1,1|0,,2|1,123456789,3|2|,5,5|3,7") &&
            SaveText(root / "settings" / "saved", "# Velmora settings: one name=value a line\r\ncafe.beat=manual\r\n"
                                                  "cafe.delay=10\r\nhome.beat=auto\r\nhome.delay=\xE5\xBF\xAB" "3\r\n") &&
            SaveText(root / "settings" / "edited", "\xEF\xBB\xBFhome.delay=7\n\n# mine\nhome.beat=manual");
  if (!ok) std::fprintf(stderr, "make_seeds: cannot write to %s\n", argv[1]);
  return ok ? 0 : 1;
}

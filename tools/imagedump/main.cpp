// velmora-imagedump FILE: prints the structure of an application image, or
// of the image inside an executable's .data section.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <vector>

#include "app_image/form_segment.h"
#include "app_image/image.h"
#include "app_image/pe_file.h"

int main(int argc, char** argv) {
  using namespace velmora;
  if (argc != 2) {
    std::fprintf(stderr, "usage: velmora-imagedump IMAGE|EXE\n");
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  // The whole file is read into memory. When an executable has a .data section, the span is
  // narrowed to that section, so every later step reads the embedded image.
  const std::vector<uint8_t> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::span<const uint8_t> bytes(file);
  if (const auto section = app_image::FindPeSection(bytes, ".data")) {
    std::printf("section .data #%d flags 0x%08X size 0x%zX\n", section->index, section->characteristics,
                section->data.size());
    bytes = section->data;
  }
  // An image that cannot be read ends the dump with status 1, after printing the error's message
  // and its offset.
  const auto image = app_image::Read(bytes);
  if (!image) {
    std::printf("invalid image: %s at 0x%llX\n", image.error.what.c_str(),
                static_cast<unsigned long long>(image.error.where));
    return 1;
  }
  // placement is indexed like image->segments and supplies the header value printed for each
  // segment.
  const auto placement = app_image::Layout(*image);
  std::printf("runtime values %u %u %u 0x%X\n", image->runtimeValues[0], image->runtimeValues[1],
              image->runtimeValues[2], image->runtimeValues[3]);
  std::printf("entry 0x%X\n", image->entryOffset);
  for (size_t i = 0; i < image->segments.size(); ++i) {
    const app_image::Segment& s = image->segments[i];
    std::map<int, int> kinds;
    // Fixups are counted by kind, and the std::map prints the kinds in ascending order, e.g. "
    // kind0=12 kind3=2".
    for (const app_image::Fixup& f : s.fixups) ++kinds[static_cast<int>(f.kind)];
    std::printf("segment %-8s header 0x%X flags 0x%X size 0x%X stored 0x%zX fixups", s.name.c_str(),
                placement[i].header, s.flags, s.memorySize, s.data.size());
    for (auto [kind, count] : kinds) std::printf(" kind%d=%d", kind, count);
    std::printf("\n");
  }
  std::printf("header segments");
  // headerSegments holds indices into segments, printed here by name.
  for (uint32_t index : image->headerSegments) std::printf(" %s", image->segments[index].name.c_str());
  std::printf("\n");
  // The DLL commands and the reloc groups are printed only when reading them succeeds; a failure
  // prints nothing and leaves the exit status at 0.
  const auto dll = app_image::DllCommands(*image);
  if (dll) {
    for (size_t i = 0; i < dll->size(); ++i) {
      std::printf("dll %zu %s %s\n", i, (*dll)[i].library.c_str(), (*dll)[i].function.c_str());
    }
  }
  for (size_t i = 0; i < image->libraries.size(); ++i) {
    std::printf("library %zu %s %s %s.%s classes %zu\n", i, image->libraries[i].name.c_str(),
                image->libraries[i].identifier.c_str(), image->libraries[i].majorVersion.c_str(),
                image->libraries[i].minorVersion.c_str(), image->libraries[i].classes.size());
  }
  // RelocGroups reads the same bytes as the image, so for an executable it sees only the .data
  // section.
  const auto groups = app_image::RelocGroups(bytes);
  if (groups) {
    for (const auto& group : *groups) std::printf("reloc group %zu\n", group.size());
  }
  // The form is parsed only when the image has a "form" segment. An unreadable form exits with
  // status 1, like an unreadable image.
  if (const app_image::Segment* formSegment = image->Find("form")) {
    const auto parsed = form::Read(formSegment->data);
    if (!parsed) {
      std::printf("invalid form: %s at 0x%llX\n", parsed.error.what.c_str(),
                  static_cast<unsigned long long>(parsed.error.where));
      return 1;
    }
    for (const form::Window& w : parsed->windows) std::printf("window 0x%08X units %zu\n", w.id, w.units.size());
  }
  return 0;
}

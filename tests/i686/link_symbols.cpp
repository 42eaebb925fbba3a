// velmora-i686-symbols: tells the linker of the 32-bit test host where the
// application's routines and globals lie in the laid-out i686 image, so test
// code written against the application's own headers calls the image's code.
//
//   velmora-i686-symbols EXE MAP NM_OUTPUT RESPONSE_FILE
//
// NM_OUTPUT is `nm -P -g` over the host's own objects. Every name they use
// but do not define and that the map lists (outside COMDAT sections) becomes
// `--defsym=NAME=ADDRESS` in RESPONSE_FILE, the address within the block at
// kImageBlockAddress. The block's size and segment offsets go in as
// velmora_linked_* symbols, which the host checks at run time against its
// own layout of the image.
#include <cstdio>
#include <fstream>
#include <set>
#include <sstream>

#include "tests/i686/image_block.h"
#include "tests/i686/image_file.h"
#include "tools/builder/symbol_map.h"

namespace {

int Fail(const std::string& message) {
  std::fprintf(stderr, "velmora-i686-symbols: %s\n", message.c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace velmora;
  if (argc != 5) return Fail("usage: velmora-i686-symbols EXE MAP NM_OUTPUT RESPONSE_FILE");
  i686::ImageFile file;
  std::string error;
  if (!i686::ReadImageFile(argv[1], file, error)) return Fail(error);
  const std::vector<uint8_t> mapBytes = i686::ReadBytes(argv[2]);
  const auto map = builder::ParseSymbolMap(std::string(mapBytes.begin(), mapBytes.end()));
  if (!map) return Fail(std::string(argv[2]) + ": " + map.error.what);
  if (map->empty()) return Fail(std::string(argv[2]) + " is empty or missing");

  std::set<std::string> used, defined;
  std::ifstream nm(argv[3]);
  for (std::string line; std::getline(nm, line);) {
    std::istringstream fields(line);
    std::string name, type;
    if (!(fields >> name >> type) || name.back() == ':') continue;
    (type == "U" ? used : defined).insert(name);
  }

  std::ofstream response(argv[4], std::ios::trunc);
  const auto define = [&](const std::string& name, uint64_t value) {
    char hex[24];
    std::snprintf(hex, sizeof hex, "0x%llx", static_cast<unsigned long long>(value));
    response << "-Wl,--defsym=" << name << "=" << hex << "\n";
  };
  for (const builder::MappedSymbol& symbol : *map) {
    if (symbol.shared || !used.count(symbol.name) || defined.count(symbol.name)) continue;
    define(symbol.name, i686::kImageBlockAddress + i686::SegmentOffset(file.plan, symbol.segment) + symbol.offset);
  }
  define("velmora_linked_block_size", file.plan.block.size);
  for (const char* segment : {"const", "code", "var"}) {
    define(std::string("velmora_linked_") + segment + "_offset", i686::SegmentOffset(file.plan, segment));
  }
  if (!response) return Fail("cannot write the outputs");
  return 0;
}

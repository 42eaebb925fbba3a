// velmora-dump-pictures DIR: writes the helper's reference pictures as
// DIR/1.bmp ... DIR/8.bmp, so the end-to-end tests can compare the screen
// with exactly the bytes the practice stage draws.
#include <cstdio>
#include <fstream>
#include <string>

#include "tools/pictures/pictures.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: velmora-dump-pictures DIR\n", stderr);
    return 2;
  }
  for (int number : velmora::pictures::kNumbers) {
    std::vector<uint8_t> bytes = velmora::pictures::ReferenceBmp(number);
    std::string path = std::string(argv[1]) + "/" + std::to_string(number) + ".bmp";
    std::ofstream file(path, std::ios::binary);
    if (!file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()))) {
      std::fprintf(stderr, "cannot write %s\n", path.c_str());
      return 1;
    }
  }
  return 0;
}

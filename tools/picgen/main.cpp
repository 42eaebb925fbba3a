// velmora-picgen OUTDIR: writes the reference pictures "1.bmp" .. "8.bmp".
#include <cstdio>
#include <fstream>
#include <string>

#include "tools/pictures/pictures.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: velmora-picgen OUTDIR\n");
    return 2;
  }
  // Each number in kNumbers becomes "<number>.bmp" in OUTDIR, and any file already there is
  // truncated.
  for (int number : velmora::pictures::kNumbers) {
    const std::string path = std::string(argv[1]) + "/" + std::to_string(number) + ".bmp";
    const std::vector<uint8_t> bytes = velmora::pictures::Picture(number);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    // A failed open or write leaves the stream failed, so flush reports it. The first failure
    // stops the run, and files written before it remain.
    if (!out.flush()) {
      std::fprintf(stderr, "velmora-picgen: cannot write %s\n", path.c_str());
      return 1;
    }
  }
  return 0;
}

// velmora-imagebuild: links the merged application object into the
// application image.
//   velmora-imagebuild --arch i686|x86_64 --object app.o --forms DIR
//                      [--assets DIR] [--entry ROUTINE] --out FILE [--map FILE]
// --map writes the symbol map (tools/builder/symbol_map.h) for the tests.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "tools/builder/build_image.h"
#include "tools/builder/symbol_map.h"

namespace {

bool ReadFile(const std::string& path, std::vector<uint8_t>& bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return true;
}

int Usage() {
  std::fprintf(stderr,
               "usage: velmora-imagebuild --arch i686|x86_64 --object FILE --forms DIR [--assets DIR] "
               "[--entry ROUTINE] --out FILE [--map FILE]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace velmora::builder;
  std::string arch, objectPath, formsDir, outPath, mapPath;
  BuildInput input;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string key = argv[i], value = argv[i + 1];
    if (key == "--arch") arch = value;
    else if (key == "--object") objectPath = value;
    else if (key == "--forms") formsDir = value;
    else if (key == "--assets") input.assetFolders.push_back(value);
    else if (key == "--entry") input.entryRoutine = value;
    else if (key == "--out") outPath = value;
    else if (key == "--map") mapPath = value;
    else return Usage();
  }
  if ((arch != "i686" && arch != "x86_64") || objectPath.empty() || formsDir.empty() || outPath.empty()) return Usage();

  std::vector<uint8_t> objectBytes;
  if (!ReadFile(objectPath, objectBytes)) {
    std::fprintf(stderr, "velmora-imagebuild: cannot read %s\n", objectPath.c_str());
    return 1;
  }
  std::string error;
  if (!ReadCoff(objectBytes, input.object, error)) {
    std::fprintf(stderr, "velmora-imagebuild: %s: %s\n", objectPath.c_str(), error.c_str());
    return 1;
  }
  const Machine expected = arch == "i686" ? Machine::I386 : Machine::Amd64;
  if (input.object.machine != expected) {
    std::fprintf(stderr, "velmora-imagebuild: %s is not an %s object\n", objectPath.c_str(), arch.c_str());
    return 1;
  }

  std::vector<std::filesystem::path> formFiles;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(formsDir, ec)) {
    if (entry.path().extension() == ".form") formFiles.push_back(entry.path());
  }
  std::sort(formFiles.begin(), formFiles.end());
  for (const auto& path : formFiles) {
    std::vector<uint8_t> text;
    ReadFile(path.string(), text);
    input.forms.push_back({path.string(), std::string(text.begin(), text.end())});
  }

  velmora::image::Image image;
  std::vector<MappedSymbol> symbols;
  if (!BuildImage(input, image, error, &symbols)) {
    std::fprintf(stderr, "velmora-imagebuild: %s\n", error.c_str());
    return 1;
  }
  const std::vector<uint8_t> bytes = velmora::image::Write(image);
  std::ofstream out(outPath, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!out) {
    std::fprintf(stderr, "velmora-imagebuild: cannot write %s\n", outPath.c_str());
    return 1;
  }
  if (!mapPath.empty()) {
    const std::string map = FormatSymbolMap(symbols);
    std::ofstream mapOut(mapPath, std::ios::binary | std::ios::trunc);
    mapOut.write(map.data(), static_cast<std::streamsize>(map.size()));
    if (!mapOut) {
      std::fprintf(stderr, "velmora-imagebuild: cannot write %s\n", mapPath.c_str());
      return 1;
    }
  }
  return 0;
}

// velmora-imagebuild: links the merged application object into the
// application image.
//   velmora-imagebuild --arch i686|x86_64 --object app.o --forms DIR
//                      [--assets DIR] [--entry ROUTINE] --out FILE [--map FILE]
// --map writes the symbol map (tools/builder/symbol_map.h) for the tests.
// or writes the application's identifier header from the window descriptions:
//   velmora-imagebuild --forms DIR --ids-header FILE
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "tools/builder/build_image.h"
#include "tools/builder/ids_header.h"
#include "tools/builder/symbol_map.h"

namespace {

// Reads the whole file as raw bytes; returns false only when the file cannot be opened.
bool ReadFile(const std::string& path, std::vector<uint8_t>& bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return true;
}

bool WriteFile(const std::string& path, const void* data, size_t size) {
  // trunc replaces any earlier contents; the stream state afterwards reports a failed open or
  // write.
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
  return static_cast<bool>(out);
}

int Usage() {
  std::fprintf(stderr,
               "usage: velmora-imagebuild --arch i686|x86_64 --object FILE --forms DIR [--assets DIR] "
               "[--entry ROUTINE] --out FILE [--map FILE]\n"
               "       velmora-imagebuild --forms DIR --ids-header FILE\n");
  // Exit status 2 means bad arguments, while Fail returns 1 for a failed build.
  return 2;
}

int Fail(const std::string& message) {
  std::fprintf(stderr, "velmora-imagebuild: %s\n", message.c_str());
  return 1;
}

// Every .form file of `folder`, in name order.
velmora::base::Result<std::vector<velmora::builder::FormSource>> ReadForms(const std::string& folder) {
  using R = velmora::base::Result<std::vector<velmora::builder::FormSource>>;
  std::vector<std::filesystem::path> paths;
  std::error_code ec;
  // Lists only the folder itself, without subfolders; the error_code overloads end the loop at the
  // first error, which is then reported instead of thrown.
  for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    if (it->path().extension() == ".form") paths.push_back(it->path());
  }
  if (ec) return R::Fail("cannot read the forms folder " + folder + ": " + ec.message(), 0);
  if (paths.empty()) return R::Fail("no .form files in " + folder, 0);
  // Sorting fixes the order of sources, so windows and `set` values are read the same way whatever
  // order the directory returns.
  std::sort(paths.begin(), paths.end());
  std::vector<velmora::builder::FormSource> forms;
  for (const auto& path : paths) {
    std::vector<uint8_t> text;
    if (!ReadFile(path.string(), text)) return R::Fail("cannot read " + path.string(), 0);
    forms.push_back({path.string(), std::string(text.begin(), text.end())});
  }
  return R::Ok(std::move(forms));
}

int WriteIds(const std::string& formsDir, const std::string& headerPath) {
  using namespace velmora::builder;
  const auto forms = ReadForms(formsDir);
  if (!forms) return Fail(forms.error.what);
  const auto symbols = ReadFormSymbols(*forms);
  if (!symbols) return Fail(symbols.error.what);
  const auto written = WriteIdsHeader(*symbols);
  if (!written) return Fail(written.error.what);
  const std::string& header = *written;
  // Unchanged text keeps the file's time, so nothing that includes it rebuilds.
  std::vector<uint8_t> old;
  // Also skips the write when the old file matches byte for byte.
  if (ReadFile(headerPath, old) && std::string(old.begin(), old.end()) == header) return 0;
  if (!WriteFile(headerPath, header.data(), header.size())) return Fail("cannot write " + headerPath);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace velmora::builder;
  std::string arch, objectPath, formsDir, outPath, idsHeaderPath, mapPath;
  BuildInput input;
  // Arguments come in key and value pairs, and --assets may repeat. A trailing key with no value
  // ends the loop unread, so a lone final "--out" leaves outPath empty and leads to Usage.
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string key = argv[i], value = argv[i + 1];
    if (key == "--arch") arch = value;
    else if (key == "--object") objectPath = value;
    else if (key == "--forms") formsDir = value;
    else if (key == "--assets") input.assetFolders.push_back(value);
    else if (key == "--entry") input.entryRoutine = value;
    else if (key == "--out") outPath = value;
    else if (key == "--ids-header") idsHeaderPath = value;
    else if (key == "--map") mapPath = value;
    else return Usage();
  }
  // --ids-header selects the header mode, which needs only --forms; any build options given with
  // it are ignored.
  if (!idsHeaderPath.empty()) return formsDir.empty() ? Usage() : WriteIds(formsDir, idsHeaderPath);
  if ((arch != "i686" && arch != "x86_64") || objectPath.empty() || formsDir.empty() || outPath.empty()) return Usage();

  std::vector<uint8_t> objectBytes;
  if (!ReadFile(objectPath, objectBytes)) return Fail("cannot read " + objectPath);
  auto object = ReadCoff(objectBytes);
  // error.where is the byte offset in the object where reading failed.
  if (!object) return Fail(objectPath + ": " + object.error.what + " (at offset " + std::to_string(object.error.where) + ")");
  input.object = std::move(*object);
  const Machine expected = arch == "i686" ? Machine::I386 : Machine::Amd64;
  // --arch must agree with the machine recorded in the object itself.
  if (input.object.machine != expected) return Fail(objectPath + " is not an " + arch + " object");
  auto forms = ReadForms(formsDir);
  if (!forms) return Fail(forms.error.what);
  input.forms = std::move(*forms);

  const auto built = BuildImage(input);
  if (!built) return Fail(built.error.what);
  const std::vector<uint8_t> bytes = velmora::app_image::Write(built->image);
  if (!WriteFile(outPath, bytes.data(), bytes.size())) return Fail("cannot write " + outPath);
  // The map is written only after the image, so a failed image write produces no map.
  if (!mapPath.empty()) {
    const std::string map = FormatSymbolMap(built->symbols);
    if (!WriteFile(mapPath, map.data(), map.size())) return Fail("cannot write " + mapPath);
  }
  return 0;
}

// libFuzzer target: the PE header and section reader. A section it finds lies
// inside the input and is the entry of the table it names; a file whose
// headers are refused yields no section, for the same reason.
#include <cstdint>
#include <span>

#include "app_image/pe_file.h"
#include "tests/fuzz/require.h"

using namespace velmora::app_image;
using velmora::fuzz::Require;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::span<const uint8_t> bytes(data, size);
  const auto headers = ReadPeHeaders(bytes);
  const auto section = FindPeSection(bytes, ".data");
  if (!headers) {
    Require(!section && section.error.what == headers.error.what && section.error.where == headers.error.where);
    return 0;
  }
  Require(headers->sectionTable <= size);
  if (!section) return 0;
  Require(section->index >= 1 && static_cast<size_t>(section->index) <= headers->sections.size());
  const PeSectionHeader& entry = headers->sections[section->index - 1];
  Require(entry.name == ".data" && entry.characteristics == section->characteristics);
  Require(section->data.size() == entry.rawSize);
  Require(section->data.empty() || (section->data.data() >= data && section->data.data() + section->data.size() <= data + size));
  return 0;
}

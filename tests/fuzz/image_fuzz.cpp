// libFuzzer target: the image reader, the group reader and the DLL-command
// names. Whatever the reader accepts must survive being written and read
// again, and must come back byte for byte when it was laid out back to back.
#include <cstdint>
#include <span>
#include <vector>

#include "base/bytes.h"
#include "app_image/image.h"
#include "tests/fuzz/require.h"

using namespace velmora::app_image;
using velmora::fuzz::Require;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::span<const uint8_t> bytes(data, size);
  auto image = Read(bytes);
  auto groups = RelocGroups(bytes);
  if (!image) {
    Require(!groups);  // the group reader reads the image first
    return 0;
  }
  (void)DllCommands(*image);

  // Where the accepted image put its segments (Read checked these fields),
  // against where Write would put them.
  std::vector<Placement> layout = Layout(*image);
  bool backToBack = true;
  uint32_t at = velmora::base::U32At(bytes, 0x24);
  for (size_t i = 0; i < image->segments.size(); ++i) {
    backToBack = backToBack && layout[i].header == at && layout[i].data == velmora::base::U32At(bytes, at + 0x2C);
    if (i == image->headerSegments[3]) {
      // Keep the entry at the same place within the code when rewriting.
      image->entryOffset = image->entryOffset - velmora::base::U32At(bytes, at + 0x2C) + layout[i].data;
    }
    at = velmora::base::U32At(bytes, at + 4);
  }

  std::vector<uint8_t> written = Write(*image);
  if (backToBack) Require(std::span<const uint8_t>(written).size() == size && std::equal(written.begin(), written.end(), data));
  auto again = Read(written);
  Require(again && *again == *image);
  return 0;
}

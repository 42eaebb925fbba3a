// The "@reloc1" group list: (count, offsets...) runs.
#include "base/bytes.h"
#include "app_image/image.h"

namespace velmora::app_image {

using base::AppendU32;
using base::ByteCursor;
using base::Result;


// Groups are read until the cursor reaches `statedSize`, and offsets in errors count from the
// start of `following`. A stated size of 0 gives an empty list; 12 bytes holding a count of 2 and
// two offsets give one group of two.
Result<RelocGroupList> RelocGroups(std::span<const uint8_t> following, uint32_t statedSize) {
  using R = Result<RelocGroupList>;
  if (statedSize > following.size()) return R::Fail("group list's stated size runs past the end of the image", 0);
  RelocGroupList groups;
  ByteCursor cursor(following);
  while (cursor.Offset() < statedSize) {
    const uint64_t start = cursor.Offset();
    uint32_t count;
    if (!cursor.U32(count)) return R::Fail("group count runs past the end of the image", start);
    // Checked before allocating: a lying count must not reserve memory.
    if (count > cursor.Remaining() / 4) return R::Fail("group runs past the end of the image", start);
    std::vector<uint32_t> offsets(count);
    // These reads cannot fail, because the check above left at least 4 × count bytes.
    for (uint32_t& offset : offsets) cursor.U32(offset);
    groups.push_back(std::move(offsets));
  }
  return R::Ok(std::move(groups));
}

std::vector<uint8_t> EncodeRelocGroups(const RelocGroupList& groups) {
  // Writes each group as its count then its offsets, the layout RelocGroups reads, so each group
  // takes 4 × (1 + size) bytes.
  std::vector<uint8_t> out;
  for (const std::vector<uint32_t>& group : groups) {
    AppendU32(out, static_cast<uint32_t>(group.size()));
    for (uint32_t offset : group) AppendU32(out, offset);
  }
  return out;
}

}  // namespace velmora::app_image

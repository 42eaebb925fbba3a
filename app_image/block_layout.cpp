/*
 * Places the segments back to back in one block, each at the previous end rounded up to
 * kBlockAlignment; the last rounded end gives the block's size.
 */
#include "app_image/image.h"

namespace velmora::app_image {

BlockLayout LayOutBlock(const std::vector<Segment>& segments) {
  BlockLayout layout;
  uint64_t next = 0;
  for (const Segment& segment : segments) {
    layout.segmentOffsets.push_back(next);
    const uint64_t end = next + segment.memorySize;
    next = (end + kBlockAlignment - 1) / kBlockAlignment * kBlockAlignment;
  }
  layout.size = next;
  return layout;
}

}  // namespace velmora::app_image

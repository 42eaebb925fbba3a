// What the 32-bit host does with a bad image, a name the map lacks and a
// routine that leaves the stack unbalanced: a failure that names the fault.
#include <gtest/gtest.h>

#include "tests/i686/image_host.h"

namespace velmora::i686 {
namespace {

TEST(ImageFaults, AFixupOutsideTheCodeIsRefusedBeforeAnythingRuns) {
  auto image = app_image::Read(LoadedImage().image);
  ASSERT_TRUE(image) << image.error.what;
  app_image::Segment& code = image->segments[image->headerSegments[3]];
  ASSERT_FALSE(code.fixups.empty());
  const uint32_t outside = static_cast<uint32_t>(code.data.size()) - 2;
  code.fixups.push_back({outside, app_image::FixupKind::Constants});
  ImageFile planned;
  std::string error;
  EXPECT_FALSE(PlanImageBytes(app_image::Write(*image), planned, error));
  EXPECT_NE(error.find("fixup offset lies outside the segment's data"), std::string::npos) << error;
}

TEST(ImageFaults, ARoutineMissingFromTheMapIsNamed) {
  std::string error;
  EXPECT_EQ(FindRoutine("NoSuchRoutine", error), nullptr);
  EXPECT_NE(error.find("routine NoSuchRoutine is not in the image's symbol map"), std::string::npos) << error;
  EXPECT_NE(FindRoutine("VelmoraMain", error), nullptr) << error;
}

// Takes one argument it was not given: pops four bytes too many.
__attribute__((stdcall)) void PopsOneWordTooMany(int32_t) {}

TEST(ImageFaults, ARoutineThatUnbalancesTheStackIsMeasured) {
  const RoutineOutcome outcome = RunRoutine(reinterpret_cast<const void*>(&PopsOneWordTooMany));
  EXPECT_FALSE(outcome.ended);
  EXPECT_EQ(outcome.stackDelta, 4);
}

}  // namespace
}  // namespace velmora::i686

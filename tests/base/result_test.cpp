// A Status says success or carries the error, like a Result with a value.
#include "base/result.h"

#include <gtest/gtest.h>

namespace velmora::base {
namespace {

TEST(ResultTest, StatusCarriesTheErrorOfAFailureOnly) {
  const Status done = Status::Ok();
  EXPECT_TRUE(done);
  EXPECT_EQ("", done.error.what);

  const Status failed = Status::Fail("count exceeds the record", 12);
  EXPECT_FALSE(failed);
  EXPECT_EQ("count exceeds the record", failed.error.what);
  EXPECT_EQ(12u, failed.error.where);

  // A failed Result passes its error on as a Status and back.
  const Result<int> read = Result<int>::Fail("short", 3);
  const Status passed = Status::Fail(read.error);
  EXPECT_FALSE(passed);
  EXPECT_EQ("short", passed.error.what);
  EXPECT_EQ(3u, passed.error.where);
  EXPECT_EQ(7, *Result<int>::Ok(7));
}

}  // namespace
}  // namespace velmora::base

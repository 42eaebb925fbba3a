// The embedded pictures and their files, through the fake file store.
#include <gtest/gtest.h>

#include <cstring>

#include "tests/fake/fake_files.h"
#include "tools/pictures/pictures.h"
#include "workers/pictures.h"

namespace velmora {
namespace {

// Each block starts with two 32-bit words: the first is 1 and the second is the byte count of the
// picture that starts at offset 8. Number 7 and anything outside 1 to 8 have no block and give
// null.
TEST(EmbeddedPicturesTest, BlocksHoldTheGeneratedFilesByteForByte) {
  for (int number : {1, 2, 3, 4, 5, 6, 8}) {
    const uint8_t* block = PictureBlock(number);
    ASSERT_NE(block, nullptr) << number;
    uint32_t header[2];
    // Copying the header out avoids reading 32-bit words through a block pointer that may not be
    // aligned for them.
    std::memcpy(header, block, sizeof header);
    EXPECT_EQ(header[0], 1u);
    EXPECT_EQ(std::vector<uint8_t>(block + 8, block + 8 + header[1]), pictures::ReferenceBmp(number)) << number;
  }
  for (int number : {0, 7, 9, -1}) EXPECT_EQ(PictureBlock(number), nullptr) << number;
}

// One batch run against a fresh fake store whose folder is "F", with the store's operations
// expected in exactly this order.
struct FileCase {
  const char* name;
  void (*action)();
  std::vector<std::string> operations;
};

// The writers return bool (see the cases below), so they are wrapped in lambdas to fit the void
// action pointer; the deleters fit as they are.
const FileCase kFileCases[] = {
    {"arrows written", [] { WriteArrowPictures(); }, {"write F\\1.bmp", "write F\\2.bmp", "write F\\3.bmp", "write F\\4.bmp"}},
    {"arrows deleted", DeleteArrowPictures, {"delete F\\1.bmp", "delete F\\2.bmp", "delete F\\3.bmp", "delete F\\4.bmp"}},
    {"lobby written", [] { WriteLobbyPictures(); }, {"write F\\5.bmp", "write F\\6.bmp", "write F\\8.bmp"}},
    {"lobby deleted, never 7.bmp", DeleteLobbyPictures, {"delete F\\5.bmp", "delete F\\6.bmp", "delete F\\8.bmp"}},
};

TEST(PictureFilesTest, FullPathsInTheFolderInOrder) {
  for (const FileCase& c : kFileCases) {
    fake::Runtime runtime;
    fake::Files files(runtime, "F");
    // The store built just above is the one the batch reaches, so each case's operations and live
    // blocks start from nothing.
    c.action();
    EXPECT_EQ(files.Operations(), c.operations) << c.name;
    EXPECT_EQ(runtime.LiveBlocks(), 0u) << c.name;
  }
}

// A stale 1.bmp is overwritten with the reference bytes, while 7.bmp, which belongs to neither
// batch, survives both deletes.
TEST(PictureFilesTest, WritesReplaceWhatIsThereAndLeaveOtherFilesAlone) {
  fake::Runtime runtime;
  fake::Files files(runtime, "C:\\Temp\\Velmora");
  files.Put("C:\\Temp\\Velmora\\1.bmp", {1, 2, 3});
  files.Put("C:\\Temp\\Velmora\\7.bmp", {7});
  WriteArrowPictures();
  WriteLobbyPictures();
  for (int number : {1, 2, 3, 4, 5, 6, 8}) {
    EXPECT_EQ(files.Contents()["C:\\Temp\\Velmora\\" + std::to_string(number) + ".bmp"], pictures::ReferenceBmp(number));
  }
  DeleteArrowPictures();
  DeleteLobbyPictures();
  EXPECT_EQ(files.Names(), std::vector<std::string>{"C:\\Temp\\Velmora\\7.bmp"});
}

// Each batch asks for the folder first, so one a cleaner removed is made
// again; a batch that could not put every picture in place says so.
TEST(PictureFilesTest, EachBatchOfWritesHasItsFolderMadeAgainAndSaysWhetherAllWereWritten) {
  struct Case {
    const char* name;
    std::string folder;
    bool removed, makable, writable;
    bool written;
  } cases[] = {
      {"the folder there", "F", false, true, true, true},
      {"the folder removed since: made again", "F", true, true, true, true},
      {"the folder removed and no longer makable", "F", true, false, true, false},
      {"a disk that refuses the writes", "F", false, true, false, false},
      {"no folder at all", "", false, true, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Both writers see the same store conditions, each with a fresh runtime and store.
    for (bool (*write)() : {&WriteArrowPictures, &WriteLobbyPictures}) {
      fake::Runtime runtime;
      fake::Files files(runtime, c.folder);
      if (c.removed) files.RemoveFolder();
      files.folderMakable = c.makable;
      files.writable = c.writable;
      EXPECT_EQ(write(), c.written);
      // On success the store holds the 4 arrow or 3 lobby files; any failure leaves it empty.
      EXPECT_EQ(files.Names().size(), c.written ? (write == &WriteArrowPictures ? 4u : 3u) : 0u);
      EXPECT_EQ(runtime.LiveBlocks(), 0u);
    }
  }
}

// With an empty folder name, neither a write nor a delete issues any operation.
TEST(PictureFilesTest, WithoutAFolderNothingIsTouchedAnywhere) {
  fake::Runtime runtime;
  fake::Files files(runtime, "");
  WriteArrowPictures();
  DeleteLobbyPictures();
  EXPECT_TRUE(files.Operations().empty());
  EXPECT_EQ(runtime.LiveBlocks(), 0u);
}

}  // namespace
}  // namespace velmora

// The plug-in's picture search through its whole path on a simulated screen
// and simulated files: pictures found at their screen places with their list
// positions, pictures rewritten between looks found as rewritten, paths that
// depend on the current folder resolved again, refused captures, and two
// threads searching at once through one object or two.
#include <gtest/gtest.h>

#include <functional>
#include <latch>
#include <string>
#include <thread>
#include <vector>

#include "plugin/look_pool.h"
#include "plugin/picture_search.h"
#include "tests/plugin/sim_files.h"
#include "tests/plugin/sim_screen.h"

namespace velmora::plugin::testing {
namespace {

struct Rect {
  long left, top, right, bottom;
};

constexpr Rect kStrip{100, 50, 550, 100};

// A picture of colours from the seed, none of them magenta.
vision::Picture Pattern(uint32_t seed, int width, int height) {
  vision::Picture picture{width, height, std::vector<uint8_t>(size_t(width) * height * 3)};
  uint32_t state = seed * 2246822519u + 3;
  for (uint8_t& byte : picture.bgr) {
    state = state * 1664525u + 1013904223u;
    byte = static_cast<uint8_t>(state >> 24) | 1;  // never 0, so never magenta's green
  }
  return picture;
}

// The picture as a 24-bit BMP file (bottom-up rows padded to 4 bytes).
std::vector<uint8_t> Bmp(const vision::Picture& picture) {
  const size_t stride = (size_t(picture.width) * 3 + 3) & ~size_t(3);
  std::vector<uint8_t> file(54 + stride * picture.height, 0);
  auto put = [&](size_t at, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) file[at + i] = static_cast<uint8_t>(value >> (8 * i));
  };
  file[0] = 'B';
  file[1] = 'M';
  put(2, uint32_t(file.size()), 4);
  put(10, 54, 4);
  put(14, 40, 4);
  put(18, uint32_t(picture.width), 4);
  put(22, uint32_t(picture.height), 4);
  put(26, 1, 2);
  put(28, 24, 2);
  put(34, uint32_t(stride * picture.height), 4);
  for (int y = 0; y < picture.height; ++y) {
    const uint8_t* row = &picture.bgr[size_t(y) * picture.width * 3];
    std::copy(row, row + size_t(picture.width) * 3, &file[54 + stride * (picture.height - 1 - y)]);
  }
  return file;
}

// What one automation object holds for its searches, over the simulations.
struct Object {
  Object(SimScreen& screen, SimFiles& files) : files(files), looks([&screen] { return screen.MakePort(); }) {}

  std::wstring Find(std::wstring_view folder, std::wstring_view list, Rect r = kStrip) {
    const PictureSearch search{r.left, r.top, r.right, r.bottom, list, L"000000", 1.0, 0};
    const LookPool::Lease look = looks.Take(int64_t{r.right} - r.left, int64_t{r.bottom} - r.top);
    return FindPictures(folder, search, {files, cache, memo}, *look);
  }

  SimFiles& files;
  PictureCache cache;
  SearchMemo memo;
  LookPool looks;
};

// Three pictures on the screen: a and b of one size, c of another.
class PictureSearchTest : public ::testing::Test {
 protected:
  PictureSearchTest() {
    screen_.Draw(a_, 120, 60);
    screen_.Draw(b_, 300, 60);
    screen_.Draw(c_, 450, 70);
    files_.Write(L"C:\\pics\\a.bmp", Bmp(a_), 100);
    files_.Write(L"C:\\pics\\b.bmp", Bmp(b_), 100);
    files_.Write(L"C:\\pics\\c.bmp", Bmp(c_), 100);
  }

  void ExpectNothingHeld() {
    EXPECT_EQ(screen_.ScreensOpen(), 0) << "a screen left open";
    EXPECT_EQ(screen_.BuffersLive(), 0) << "a buffer left behind";
  }

  const vision::Picture a_ = Pattern(1, 20, 16);
  const vision::Picture b_ = Pattern(2, 20, 16);
  const vision::Picture c_ = Pattern(3, 24, 12);
  SimScreen screen_{{0, 0, 800, 600}, 32};
  SimFiles files_;
};

TEST_F(PictureSearchTest, FindsEveryPictureAtItsScreenPlaceWithItsListPosition) {
  {
    Object object(screen_, files_);
    struct Case {
      const wchar_t* list;
      Rect rect;
      const wchar_t* found;
    } cases[] = {
        {L"a.bmp|b.bmp|c.bmp", kStrip, L"0,120,60|1,300,60|2,450,70"},
        {L"c.bmp|missing.bmp|a.bmp||b.bmp", kStrip, L"0,450,70|2,120,60|4,300,60"},
        {L"C:\\pics\\b.bmp", kStrip, L"0,300,60"},
        {L"a.bmp|b.bmp", {130, 50, 550, 100}, L"1,300,60"},  // a only partly inside
        {L"a.bmp|b.bmp|c.bmp", {120, 60, 140, 76}, L"0,120,60"},  // exactly a
        {L"missing.bmp|", kStrip, L""},
        {L"a.bmp", {120, 60, 120, 76}, L""},  // empty rectangle
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(::testing::PrintToString(std::wstring(c.list)));
      EXPECT_EQ(object.Find(L"C:\\pics", c.list, c.rect), c.found);
      EXPECT_EQ(object.Find(L"C:\\pics", c.list, c.rect), c.found) << "asked again (from the memo)";
    }
    EXPECT_EQ(screen_.ScreensOpened(), 3) << "one kept look for each size of rectangle captured";
  }
  ExpectNothingHeld();
}

// The automatic start searches three prompt rectangles of three sizes in
// turn, through the object the arrow play searches its strip with: each size
// keeps a look of its own, so no buffer is made again pass after pass. More
// sizes than the pool keeps share its looks and hold no more than it keeps.
TEST_F(PictureSearchTest, SearchesOfAFewSizesInTurnKeepABufferEach) {
  {
    Object object(screen_, files_);
    const Rect sizes[] = {kStrip, {560, 185, 590, 230}, {20, 60, 120, 100}, {10, 60, 120, 100}};
    for (int pass = 0; pass < 20; ++pass) {
      for (const Rect& rect : sizes) object.Find(L"C:\\pics", L"a.bmp", rect);
    }
    EXPECT_EQ(screen_.BuffersMade(), 4);
    EXPECT_EQ(screen_.ScreensOpened(), 4);
    for (int pass = 0; pass < 5; ++pass) {
      for (int size = 1; size <= 6; ++size) object.Find(L"C:\\pics", L"a.bmp", {0, 0, 10 * size, 10});
      EXPECT_LE(screen_.ScreensOpen(), 4) << "no more looks kept than the pool keeps";
    }
  }
  ExpectNothingHeld();
}

TEST_F(PictureSearchTest, APictureRewrittenBetweenLooksIsFoundAsRewritten) {
  const std::wstring path = L"C:\\pics\\x.bmp";
  struct Case {
    const char* name;
    std::function<void(SimFiles&)> rewrite;
    const wchar_t* found;
  } cases[] = {
      {"another picture of the same size, written later",
       [&](SimFiles& f) { f.Write(path, Bmp(b_), 200); }, L"0,300,60"},
      {"another picture of another size, same time stamp",
       [&](SimFiles& f) { f.Write(path, Bmp(c_), 100); }, L"0,450,70"},
      {"removed", [&](SimFiles& f) { f.Remove(path); }, L""},
      {"no longer a picture", [&](SimFiles& f) { f.Write(path, {'h', 'e', 'l', 'l', 'o'}, 200); }, L""},
      {"cut short", [&](SimFiles& f) {
         std::vector<uint8_t> half = Bmp(a_);
         half.resize(half.size() / 2);
         f.Write(path, half, 200);
       }, L""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Object object(screen_, files_);
    files_.Write(path, Bmp(a_), 100);
    EXPECT_EQ(object.Find(L"C:\\pics", L"x.bmp"), L"0,120,60");
    // The screen stays the same: only the picture tells the looks apart.
    c.rewrite(files_);
    EXPECT_EQ(object.Find(L"C:\\pics", L"x.bmp"), c.found);
    EXPECT_EQ(object.Find(L"C:\\pics", L"x.bmp"), c.found) << "the next look too";
    files_.Write(path, Bmp(a_), 300);
    EXPECT_EQ(object.Find(L"C:\\pics", L"x.bmp"), L"0,120,60") << "written back";
  }
}

TEST_F(PictureSearchTest, PathsThatDependOnTheCurrentFolderAreResolvedOnEveryLook) {
  Object object(screen_, files_);
  // Fully qualified: resolved once while the folder and list stay the same.
  for (int look = 0; look < 3; ++look) EXPECT_EQ(object.Find(L"C:\\pics", L"a.bmp|b.bmp"), L"0,120,60|1,300,60");
  EXPECT_EQ(files_.FullPathCalls(), 2);
  EXPECT_EQ(object.Find(L"C:\\pics", L"b.bmp"), L"0,300,60") << "another list";
  EXPECT_EQ(object.Find(L"D:\\", L"C:\\pics\\b.bmp"), L"0,300,60") << "another folder";
  EXPECT_EQ(files_.FullPathCalls(), 4);

  // Relative: the same folder and list name other files once the current folder moves.
  files_.Write(L"C:\\one\\pics\\x.bmp", Bmp(a_), 100);
  files_.Write(L"C:\\two\\pics\\x.bmp", Bmp(b_), 100);
  files_.SetCurrentFolder(L"C:\\one");
  EXPECT_EQ(object.Find(L"pics", L"x.bmp"), L"0,120,60");
  files_.SetCurrentFolder(L"C:\\two");
  EXPECT_EQ(object.Find(L"pics", L"x.bmp"), L"0,300,60");
}

TEST_F(PictureSearchTest, ARefusedCaptureFindsNothingAndTheNextLookFindsAgain) {
  using Step = SimScreen::Step;
  auto newDisplayAndRefuse = [this](ScreenArea area, Step step) {
    return [this, area, step] {
      screen_.SetMode(area, 32);
      screen_.Draw(a_, 120, 60);
      screen_.Refuse(step, 1);
    };
  };
  struct Case {
    const char* name;
    std::function<void()> refuse;
  } cases[] = {
      {"a copy refused (a locked screen)", [this] { screen_.Refuse(Step::kCopy, 1); }},
      {"a new display that cannot be opened", newDisplayAndRefuse({0, 0, 1024, 768}, Step::kOpen)},
      {"a new display whose buffer is refused", newDisplayAndRefuse({0, 0, 1280, 1024}, Step::kBuffer)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    {
      Object object(screen_, files_);
      EXPECT_EQ(object.Find(L"C:\\pics", L"a.bmp"), L"0,120,60");
      c.refuse();
      EXPECT_EQ(object.Find(L"C:\\pics", L"a.bmp"), L"") << "not the kept result of the same search";
      ExpectNothingHeld();
      EXPECT_EQ(object.Find(L"C:\\pics", L"a.bmp"), L"0,120,60");
    }
    ExpectNothingHeld();
  }
}

TEST_F(PictureSearchTest, TwoThreadsSearchingAtOnceGetTheirOwnRightResults) {
  struct Search {
    std::wstring_view list;
    Rect rect;
    std::wstring_view found;
  };
  const Search searches[2] = {{L"a.bmp|b.bmp", kStrip, L"0,120,60|1,300,60"},
                              {L"c.bmp|a.bmp", {400, 50, 800, 120}, L"0,450,70"}};
  for (const bool oneObject : {true, false}) {
    SCOPED_TRACE(oneObject ? "through one object" : "through two objects");
    const int openedBefore = screen_.ScreensOpened();
    {
      Object first(screen_, files_);
      Object second(screen_, files_);
      Object* objects[2] = {&first, oneObject ? &first : &second};
      constexpr int kLooks = 300;
      std::vector<std::wstring> results[2];
      std::latch start(2);
      auto search = [&](int thread) {
        start.arrive_and_wait();
        for (int look = 0; look < kLooks; ++look) {
          results[thread].push_back(objects[thread]->Find(L"C:\\pics", searches[thread].list, searches[thread].rect));
        }
      };
      std::thread one(search, 0);
      std::thread two(search, 1);
      one.join();
      two.join();
      for (int thread = 0; thread < 2; ++thread) {
        ASSERT_EQ(results[thread].size(), size_t(kLooks));
        for (const std::wstring& found : results[thread]) EXPECT_EQ(found, searches[thread].found) << thread;
      }
      EXPECT_LE(screen_.ScreensOpened() - openedBefore, 2) << "a screen made again although a kept one was free";
    }
    ExpectNothingHeld();
  }
}

}  // namespace
}  // namespace velmora::plugin::testing

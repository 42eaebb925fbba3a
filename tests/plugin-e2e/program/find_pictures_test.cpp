// FindPictures against arrows that a test window draws at known screen places:
// coordinates and indices, the rectangle's bounds, bad picture files, bad
// tolerance and similarity texts, wrong argument types, reloading of changed
// files, and calls from two threads at once.
#include <windows.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <thread>

#include "contract/plugin_identity.h"
#include "tests/plugin-e2e/program/arrow_scene.h"
#include "runtime/automation/dispatch_call.h"
#include "tools/pictures/pictures.h"

namespace velmora::plugin::testing {
namespace {

constexpr int kSceneLeft = 160;
// The scene at (160, 120) puts arrows 3, 1, 4, 2 at screen x 180, 290, 400 and 510, all at y 160.
constexpr int kSceneTop = 120;
// Index i in this list names arrow i + 1.
const std::wstring kAllArrows = L"1.bmp|2.bmp|3.bmp|4.bmp";

class FindPicturesTest : public ::testing::Test {
 protected:
  // Created once per suite, so all tests share one window and one picture folder.
  static void SetUpTestSuite() { scene_ = new ArrowScene(kSceneLeft, kSceneTop, ArrowRow()); }
  static void TearDownTestSuite() {
    delete scene_;
    scene_ = nullptr;
  }

  void SetUp() override {
    ASSERT_TRUE(scene_->Ready()) << "the test window never appeared on the screen";
    ASSERT_TRUE(plugin_.Loaded());
    object_ = plugin_.CreateObject();
    ASSERT_TRUE(object_);
    // Each test gets a fresh object pointed at the scene's folder, so plain names like 1.bmp are
    // read from there.
    SetPictureFolder(object_.Get(), scene_->Folder().Path());
  }

  void TearDown() override {
    // The test's own reference goes first, or CanUnloadNow would count it as a leak.
    object_.Reset();
    EXPECT_EQ(S_OK, plugin_.CanUnloadNow()) << "an object of the plug-in was not released";
  }

  // Searches the whole scene window; the defaults are exact colours and full similarity.
  std::wstring FindInWindow(const std::wstring& list, const std::wstring& tolerance = L"000000",
                            double similarity = 1.0) {
    const RECT r = scene_->WindowRect();
    return FindPictures(object_.Get(), r.left, r.top, r.right, r.bottom, list, tolerance,
                        similarity, 0);
  }

  static ArrowScene* scene_;
  LoadedPlugin plugin_;
  ComPtr<IDispatch> object_;
};

ArrowScene* FindPicturesTest::scene_ = nullptr;

TEST_F(FindPicturesTest, ReportsEveryArrowAtItsScreenPositionWithItsListIndex) {
  EXPECT_EQ(scene_->Expected({1, 2, 3, 4}), FindInWindow(kAllArrows));
  // Records come in list order: "0,400,160|1,510,160" for arrow 4, then arrow 2.
  EXPECT_EQ(scene_->Expected({4, 2}), FindInWindow(L"4.bmp|2.bmp"));
  // The helper's own similarity still tells the four arrows apart.
  EXPECT_EQ(scene_->Expected({3, 1, 4, 2}), FindInWindow(L"3.bmp|1.bmp|4.bmp|2.bmp", L"000000", 0.5));
  const POINT up = scene_->ScreenPosition(1);
  EXPECT_EQ(L"0," + std::to_wstring(up.x) + L"," + std::to_wstring(up.y),
            FindInWindow(scene_->Folder().FilePath(L"1.bmp")))  // an absolute name
      << "absolute names are used as they are";
}

TEST_F(FindPicturesTest, RightAndBottomAreExclusive) {
  const POINT at = scene_->ScreenPosition(4);
  const SIZE size = scene_->PictureSize(4);
  const std::wstring found = L"0," + std::to_wstring(at.x) + L"," + std::to_wstring(at.y);
  // A rectangle exactly the picture's size finds it, and losing one column or row on any side does
  // not, so right and bottom lie outside the searched area.
  struct Case {
    const char* name;
    long left, top, right, bottom;
    bool found;
  } cases[] = {
      {"exactly the picture", at.x, at.y, at.x + size.cx, at.y + size.cy, true},
      {"one column short", at.x, at.y, at.x + size.cx - 1, at.y + size.cy, false},
      {"one row short", at.x, at.y, at.x + size.cx, at.y + size.cy - 1, false},
      {"starts one column in", at.x + 1, at.y, at.x + size.cx, at.y + size.cy, false},
      {"empty", at.x, at.y, at.x, at.y + size.cy, false},
      {"inverted", at.x + size.cx, at.y + size.cy, at.x, at.y, false},
  };
  for (const Case& c : cases) {
    // Each miss must give an empty text, not a failure mark.
    EXPECT_EQ(c.found ? found : L"",
              FindPictures(object_.Get(), c.left, c.top, c.right, c.bottom, L"4.bmp", L"000000",
                           1.0, 0))
        << c.name;
  }
}

TEST_F(FindPicturesTest, BadPictureFilesFindNothingWhileTheOthersStillDo) {
  const std::vector<uint8_t> up = pictures::ReferenceBmp(1);
  std::vector<uint8_t> bits32 = up;
  bits32[28] = 32;  // claims 32 bits per pixel: no longer a 24-bit picture
  ASSERT_TRUE(scene_->Folder().Write(L"truncated.bmp", {up.begin(), up.begin() + up.size() / 2}));
  // 54 bytes are the 14-byte file header plus the 40-byte info header, with no pixels after them.
  ASSERT_TRUE(scene_->Folder().Write(L"header-only.bmp", {up.begin(), up.begin() + 54}));
  ASSERT_TRUE(scene_->Folder().Write(L"bits32.bmp", bits32));
  ASSERT_TRUE(scene_->Folder().Write(L"empty.bmp", {}));
  ASSERT_TRUE(scene_->Folder().Write(L"text.bmp", {'h', 'e', 'l', 'l', 'o'}));

  const std::wstring list =
      L"missing.bmp|1.bmp|truncated.bmp|2.bmp|bits32.bmp|empty.bmp|text.bmp|header-only.bmp||"
      L"no-folder\\x.bmp";
  const POINT a = scene_->ScreenPosition(1);
  const POINT b = scene_->ScreenPosition(2);
  // Indices count every name, good or bad: missing is 0, 1.bmp is 1, truncated is 2, 2.bmp is 3,
  // and the empty name between the two bars is 8.
  EXPECT_EQ(Records({{1, a}, {3, b}}), FindInWindow(list));
  EXPECT_EQ(L"", FindInWindow(L"missing.bmp|truncated.bmp|bits32.bmp"));
  // An empty list gives an empty text, not a failure status.
  EXPECT_EQ(L"", FindInWindow(L""));
}

TEST_F(FindPicturesTest, TenThousandNamesKeepTheirPositions) {
  // Empty names, "..", a folder and missing files find nothing; the one
  // picture at the end still reports its place in the list.
  const wchar_t* const fillers[] = {L"", L"..", L".", L"missing.bmp"};
  std::wstring list;
  // 9999 fillers, cycling through the four and each followed by a bar, put 1.bmp at index 9999 as
  // the ten-thousandth name.
  for (int i = 0; i < 9999; ++i) list += std::wstring(fillers[i % 4]) + L"|";
  list += L"1.bmp";
  EXPECT_EQ(Records({{9999, scene_->ScreenPosition(1)}}), FindInWindow(list));
}

TEST_F(FindPicturesTest, ToleranceThatIsNotSixHexDigitsCountsAsExact) {
  const std::wstring exact = FindInWindow(kAllArrows, L"000000");
  ASSERT_EQ(scene_->Expected({1, 2, 3, 4}), exact);
  // A loose tolerance matches far more: the tolerance is really applied.
  ASSERT_NE(exact, FindInWindow(kAllArrows, L"FFFFFF"));
  // Empty text, five and seven digits, non-hex letters, a prefix, a leading space and six
  // non-ASCII characters each fall back to 000000.
  for (const wchar_t* bad : {L"", L"FFFFF", L"FFFFFFF", L"GGGGGG", L"0xFFFF", L" FFFFF",
                             L"\u5168\u5168\u5168\u5168\u5168\u5168"}) {
    EXPECT_EQ(exact, FindInWindow(kAllArrows, bad)) << "tolerance \"" << bad << '"';
  }
}

TEST_F(FindPicturesTest, SimilarityOutsideZeroToOneIsClamped) {
  const std::wstring atOne = FindInWindow(kAllArrows, L"000000", 1.0);
  const std::wstring atZero = FindInWindow(kAllArrows, L"000000", 0.0);
  ASSERT_EQ(scene_->Expected({1, 2, 3, 4}), atOne);
  // Zero must differ from one, or the clamping below would prove nothing.
  ASSERT_NE(atOne, atZero);
  const double infinity = std::numeric_limits<double>::infinity();
  for (double above : {1.0000001, 1.5, 100.0, infinity}) {
    EXPECT_EQ(atOne, FindInWindow(kAllArrows, L"000000", above)) << above;
  }
  for (double below : {-0.0001, -1.0, -infinity}) {
    EXPECT_EQ(atZero, FindInWindow(kAllArrows, L"000000", below)) << below;
  }
  // NaN is not clamped to either end: it finds nothing.
  EXPECT_EQ(L"", FindInWindow(kAllArrows, L"000000", std::nan("")));
}

TEST_F(FindPicturesTest, ChangedPictureFileIsReadAgain) {
  ASSERT_TRUE(scene_->Folder().Write(L"changing.bmp", pictures::ReferenceBmp(1)));
  // The file holds arrow 1 at first, so index 0 is reported at (290, 160).
  EXPECT_EQ(Records({{0, scene_->ScreenPosition(1)}}), FindInWindow(L"changing.bmp"));

  ASSERT_TRUE(scene_->Folder().Write(L"changing.bmp", pictures::ReferenceBmp(2)));
  // Same size and perhaps the same time stamp within the file system's
  // resolution: move the time on so the change is certain to show.
  HANDLE file = CreateFileW(scene_->Folder().FilePath(L"changing.bmp").c_str(),
                            FILE_WRITE_ATTRIBUTES, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(INVALID_HANDLE_VALUE, file);
  FILETIME later;
  GetSystemTimeAsFileTime(&later);
  // Adding one to the high 32 bits moves the write time on by 2^32 × 100 ns, about 7 minutes.
  later.dwHighDateTime += 1;
  SetFileTime(file, nullptr, nullptr, &later);
  CloseHandle(file);
  // Now the same name must report arrow 2's place, (510, 160).
  EXPECT_EQ(Records({{0, scene_->ScreenPosition(2)}}), FindInWindow(L"changing.bmp"));

  DeleteFileW(scene_->Folder().FilePath(L"changing.bmp").c_str());
  // After the file is deleted, nothing read from it earlier may be reported.
  EXPECT_EQ(L"", FindInWindow(L"changing.bmp"));
}

TEST_F(FindPicturesTest, TwoThreadsSearchingAtOnceBothGetTheFullResult) {
  const std::wstring expected = scene_->Expected({1, 2, 3, 4});
  std::wstring results[2][10];
  // Both threads call the one object through this raw pointer; object_ keeps it alive until
  // TearDown, which runs after the joins.
  IDispatch* object = object_.Get();
  const RECT r = scene_->WindowRect();
  auto search = [&](std::wstring* out) {
    for (int i = 0; i < 10; ++i) {
      out[i] = FindPictures(object, r.left, r.top, r.right, r.bottom, kAllArrows, L"000000", 1.0, 0);
    }
  };
  // Each thread gets one row of results, ten slots that it alone writes.
  std::thread first(search, results[0]);
  std::thread second(search, results[1]);
  first.join();
  second.join();
  // All twenty results must equal the full expected text.
  for (const auto& thread : results) {
    for (const std::wstring& result : thread) EXPECT_EQ(expected, result);
  }
}

// Arguments go through IDispatch::Invoke: coercible types are accepted,
// others make the call find nothing without failing.
class InvokeArgumentsTest : public FindPicturesTest {
 protected:
  // Holds Invoke's status, plus the result text when it is a non-null BSTR.
  struct Call {
    HRESULT status;
    std::wstring text;
  };

  // FindPictures over the window, with argument `position` replaced by `value`.
  Call FindWith(UINT position, const VARIANT& value, UINT count = 8, DISPID id = kDispFindPictures) {
    // Arguments 0 to 7 are left, top, right, bottom, pictures, tolerance, similarity and
    // direction; a position of 8 or more changes none of them, and a count under 8 drops the last
    // ones.
    const RECT r = scene_->WindowRect();
    win32::OwnedVariant arguments[8];
    const long longs[] = {r.left, r.top, r.right, r.bottom};
    for (int i = 0; i < 4; ++i) {
      arguments[i].value.vt = VT_I4;
      arguments[i].value.lVal = longs[i];
    }
    arguments[4].value.vt = VT_BSTR;
    arguments[4].value.bstrVal = SysAllocString(kAllArrows.c_str());
    arguments[5].value.vt = VT_BSTR;
    arguments[5].value.bstrVal = SysAllocString(L"000000");
    arguments[6].value.vt = VT_R8;
    arguments[6].value.dblVal = 1.0;
    arguments[7].value.vt = VT_I4;
    arguments[7].value.lVal = 0;
    // VariantCopy frees the default in that slot before copying, so a replaced BSTR is not leaked.
    if (position < 8) VariantCopy(&arguments[position].value, const_cast<VARIANT*>(&value));

    VARIANT reversed[8];
    // Invoke takes arguments last first: with count 8, argument 0 goes to reversed[7]; with count
    // 7, direction is left out. The copies are shallow, so arguments still own every BSTR and
    // reversed is never cleared.
    for (UINT i = 0; i < count; ++i) reversed[count - 1 - i] = arguments[i].value;
    DISPPARAMS params{reversed, nullptr, count, 0};
    win32::OwnedVariant result;
    // A plain method call with no named arguments, exception info or argument-error index.
    Call call{object_->Invoke(id, IID_NULL, 0, DISPATCH_METHOD, &params, &result.value, nullptr,
                              nullptr),
              L""};
    if (result.value.vt == VT_BSTR && result.value.bstrVal) call.text = result.value.bstrVal;
    return call;
  }
};

TEST_F(InvokeArgumentsTest, CoercibleArgumentsAreAccepted) {
  const std::wstring expected = scene_->Expected({1, 2, 3, 4});
  // For this scene r is (160, 120, 640, 260), so left goes in as the text "160".
  const RECT r = scene_->WindowRect();
  win32::OwnedVariant leftText, similarityText;
  leftText.value.vt = VT_BSTR;
  leftText.value.bstrVal = SysAllocString(std::to_wstring(r.left).c_str());
  similarityText.value.vt = VT_BSTR;
  similarityText.value.bstrVal = SysAllocString(L"1");
  LONG top = r.top;
  VARIANT topByReference;
  topByReference.vt = VT_I4 | VT_BYREF;
  topByReference.plVal = &top;
  VARIANT rightAsShort;
  rightAsShort.vt = VT_I2;
  // 640 fits in 16 bits, so the cast keeps the value.
  rightAsShort.iVal = static_cast<SHORT>(r.right);
  VARIANT directionAsDouble;
  directionAsDouble.vt = VT_R8;
  directionAsDouble.dblVal = 0.0;

  struct Case {
    const char* name;
    UINT position;
    const VARIANT* value;
  } cases[] = {{"left as text", 0, &leftText.value},
               {"top by reference", 1, &topByReference},
               {"right as 16-bit", 2, &rightAsShort},
               {"similarity as text", 6, &similarityText.value},
               {"direction as double", 7, &directionAsDouble}};
  for (const Case& c : cases) {
    const Call call = FindWith(c.position, *c.value);
    EXPECT_EQ(S_OK, call.status) << c.name;
    EXPECT_EQ(expected, call.text) << c.name;
  }
}

TEST_F(InvokeArgumentsTest, WrongArgumentTypesFindNothing) {
  win32::OwnedVariant word, notANumber;
  word.value.vt = VT_BSTR;
  word.value.bstrVal = SysAllocString(L"left");
  notANumber.value.vt = VT_BSTR;
  notANumber.value.bstrVal = SysAllocString(L"half");
  VARIANT missing;
  missing.vt = VT_ERROR;
  // VT_ERROR with DISP_E_PARAMNOTFOUND is how COM marks an omitted optional argument.
  missing.scode = DISP_E_PARAMNOTFOUND;
  VARIANT noObject;
  noObject.vt = VT_DISPATCH;
  noObject.pdispVal = nullptr;
  VARIANT nothing;
  nothing.vt = VT_NULL;
  VARIANT tooLarge;
  tooLarge.vt = VT_R8;
  tooLarge.dblVal = 1e20;  // does not fit a 32-bit coordinate

  struct Case {
    const char* name;
    UINT position;
    const VARIANT* value;
  } cases[] = {{"left is a word", 0, &word.value},      {"top is missing", 1, &missing},
               {"bottom does not fit", 3, &tooLarge},   {"pictures is no object", 4, &noObject},
               {"tolerance is null", 5, &nothing},      {"similarity is a word", 6, &notANumber.value},
               {"direction is null", 7, &nothing}};
  for (const Case& c : cases) {
    const Call call = FindWith(c.position, *c.value);
    // Bad values still give S_OK: the call succeeds with an empty result.
    EXPECT_EQ(S_OK, call.status) << c.name;
    EXPECT_EQ(L"", call.text) << c.name;
  }
}

TEST_F(InvokeArgumentsTest, WrongCallsAreRefusedWithTheirDispatchErrors) {
  VARIANT unused;
  unused.vt = VT_EMPTY;
  // Seven arguments, with direction dropped, is one too few for FindPictures.
  EXPECT_EQ(DISP_E_BADPARAMCOUNT, FindWith(8, unused, 7).status);
  EXPECT_EQ(DISP_E_BADPARAMCOUNT, FindWith(8, unused, 8, kDispSetPictureFolder).status)
      << "SetPictureFolder takes one argument";
  // An id the object has no member for.
  EXPECT_EQ(DISP_E_MEMBERNOTFOUND, FindWith(8, unused, 8, 99).status);

  // Only ids[0] is read, since one name is asked each time.
  DISPID ids[2];
  struct NameCase {
    const wchar_t* name;
    HRESULT status;
    DISPID id;
  } names[] = {{L"findpictures", S_OK, kDispFindPictures},
               {L"PRESSKEY", S_OK, kDispPressKey},
               {L"SetPictureFolder", S_OK, kDispSetPictureFolder},
               {L"FindPic", DISP_E_UNKNOWNNAME, DISPID_UNKNOWN}};
  // Names match whatever their letter case; an unknown name leaves DISPID_UNKNOWN in the slot.
  for (const NameCase& c : names) {
    LPOLESTR name = const_cast<LPOLESTR>(c.name);
    EXPECT_EQ(c.status, object_->GetIDsOfNames(IID_NULL, &name, 1, 0, ids)) << c.name;
    EXPECT_EQ(c.id, ids[0]) << c.name;
  }
}

// Monitors left of the primary one have negative coordinates; here the test
// window hangs off the screen's left edge and the rectangle starts left of it.
TEST(FindPicturesOffScreen, RectangleReachingPastTheScreenEdgeStillReportsScreenPositions) {
  // The window spans x -200 to 280: arrows 3 and 1 sit at x -180 and -70, arrow 4 at 40 and arrow
  // 2 at 150, all at y 340.
  ArrowScene scene(-200, 300, ArrowRow());  // arrows 3 and 1 off the screen, 4 and 2 on it
  ASSERT_TRUE(scene.Ready());
  LoadedPlugin plugin;
  ComPtr<IDispatch> object = plugin.CreateObject();
  ASSERT_TRUE(object);
  SetPictureFolder(object.Get(), scene.Folder().Path());
  const RECT r = scene.WindowRect();
  // Expected drops the negative places, leaving "1,150,340|3,40,340" for arrows 2 and 4.
  EXPECT_EQ(scene.Expected({1, 2, 3, 4}),
            FindPictures(object.Get(), -5000, r.top - 50, r.right + 50, r.bottom + 50, kAllArrows,
                         L"000000", 1.0, 0));
  // A rectangle wholly left of the screen, from x -5000 to -1000, finds nothing.
  EXPECT_EQ(L"", FindPictures(object.Get(), -5000, r.top, -1000, r.bottom, kAllArrows, L"000000",
                              1.0, 0));
}

}  // namespace
}  // namespace velmora::plugin::testing

// The runtime's client of the automation object: creation on the first use of
// an empty holder (always from dm.dll beside the program, registered or not,
// whatever file the registry names for the class), GBK texts, one object per
// holder under a race, release.
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "contract/plugin_identity.h"
#include "tests/plugin-e2e/program/arrow_scene.h"
#include "runtime/automation/automation_client.h"
#include "runtime/text_and_folders/gbk_text.h"
#include "tools/pictures/pictures.h"

namespace velmora::plugin::testing {
namespace {

using namespace velmora::runtime;

struct Holder {
  // Two 32-bit words, kept pointer-aligned and handed to every Automation call; all-zero means no
  // object yet, as Empty checks.
  alignas(void*) uint32_t words[2] = {0, 0};
  bool Empty() const { return words[0] == 0 && words[1] == 0; }
};

// Each UTF-16 unit is cut to one byte, so only ASCII paths pass through unchanged.
std::string Narrow(const std::wstring& ascii) { return std::string(ascii.begin(), ascii.end()); }

class AutomationClientTest : public ::testing::Test {
 protected:
  // One scene serves the whole suite at (200, 320), so its window and picture folder outlive every
  // test.
  static void SetUpTestSuite() { scene_ = new ArrowScene(200, 320, ArrowRow()); }
  static void TearDownTestSuite() {
    delete scene_;
    scene_ = nullptr;
  }
  void SetUp() override {
    ASSERT_TRUE(scene_->Ready());
    ASSERT_TRUE(plugin_.Loaded());
    // Nothing registered: creation must go past COM to dm.dll beside the program.
    ASSERT_HRESULT_SUCCEEDED(plugin_.Unregister());
    IDispatch* object = nullptr;
    // Proves the unregistering took effect, so any object a test gets cannot have come through
    // COM.
    ASSERT_EQ(REGDB_E_CLASSNOTREG, CoCreateInstance(kDmsoftClsid, nullptr, CLSCTX_INPROC_SERVER,
                                                    IID_IDispatch, reinterpret_cast<void**>(&object)));
  }
  void TearDown() override {
    // Each test gets its own LoadedPlugin, so this checks only the objects that test made.
    EXPECT_EQ(S_OK, plugin_.CanUnloadNow()) << "an object of the plug-in was not released";
  }

  std::string FindArrows(Holder& holder) {
    const RECT r = scene_->WindowRect();
    // The list order makes index 0 to 3 stand for arrows 1 to 4; the call uses exact tolerance,
    // full similarity and direction 0.
    return AutomationFindPictures(holder.words, r.left, r.top, r.right, r.bottom,
                                  "1.bmp|2.bmp|3.bmp|4.bmp", "000000", 1.0, 0);
  }

  static ArrowScene* scene_;
  LoadedPlugin plugin_;
};

ArrowScene* AutomationClientTest::scene_ = nullptr;

TEST_F(AutomationClientTest, FirstUseOfAnEmptyHolderCreatesTheObjectWithoutRegistration) {
  Holder holder;
  // The first call on the empty holder creates the object and fills the words.
  AutomationSetPictureFolder(holder.words, Narrow(scene_->Folder().Path()));
  ASSERT_FALSE(holder.Empty());
  EXPECT_EQ(Narrow(scene_->Expected({1, 2, 3, 4})), FindArrows(holder));

  // Release empties the holder as well as freeing the object.
  AutomationRelease(holder.words);
  EXPECT_TRUE(holder.Empty());
  AutomationRelease(holder.words);  // an empty holder: nothing to do
  EXPECT_TRUE(holder.Empty());
}

// Another program's dm.dll (a copy of ours in a folder of its own),
// registered machine-wide, where COM would look; removed at the end.
class OtherProgramsPlugin {
 public:
  OtherProgramsPlugin() : folder_(L"velmora-other-plugin"), path_(folder_.FilePath(L"dm.dll")) {
    // Registration happens only when the copy succeeded; neither helper reports failure, so the
    // test asserts Registered instead.
    if (CopyFileW(PluginPath().c_str(), path_.c_str(), FALSE)) SetClassesValue(HKEY_LOCAL_MACHINE, Server(), path_);
  }
  ~OtherProgramsPlugin() {
    // Deletes the class's whole key under HKLM Software\Classes, then the copied file.
    DeleteClassesTree(HKEY_LOCAL_MACHINE, std::wstring(L"CLSID\\") + kPluginClassIdWide);
    DeleteFileW(path_.c_str());
  }
  bool Registered() const { return ClassesValue(HKEY_LOCAL_MACHINE, Server()) == path_; }
  const std::wstring& Path() const { return path_; }

 private:
  // The key COM reads to find the in-process server file for the class.
  static std::wstring Server() { return std::wstring(L"CLSID\\") + kPluginClassIdWide + L"\\InprocServer32"; }
  TemporaryFolder folder_;
  std::wstring path_;
};

TEST_F(AutomationClientTest, TheObjectComesFromThePluginBesideTheProgramWhateverIsRegistered) {
  OtherProgramsPlugin other;
  ASSERT_TRUE(other.Registered());

  Holder holder;
  AutomationSetPictureFolder(holder.words, Narrow(scene_->Folder().Path()));
  EXPECT_EQ(Narrow(scene_->Expected({1, 2, 3, 4})), FindArrows(holder));
  // GetModuleHandleW with the copy's full path returns null unless that very file is loaded in
  // this process.
  EXPECT_EQ(nullptr, GetModuleHandleW(other.Path().c_str())) << "the registered file was loaded";
  AutomationRelease(holder.words);
}

TEST_F(AutomationClientTest, FindOnAnEmptyHolderAlsoCreatesTheObject) {
  Holder holder;
  const RECT r = scene_->WindowRect();
  const std::string absolute = Narrow(scene_->Folder().FilePath(L"3.bmp"));
  const POINT left = scene_->ScreenPosition(3);
  // With the scene at (200, 320), arrow 3 sits at (220, 360), so the text is "0,220,360"; the name
  // is absolute and the similarity is 0.5.
  EXPECT_EQ("0," + std::to_string(left.x) + "," + std::to_string(left.y),
            AutomationFindPictures(holder.words, r.left, r.top, r.right, r.bottom, absolute,
                                   "000000", 0.5, 0));
  AutomationRelease(holder.words);
}

TEST_F(AutomationClientTest, PictureFolderAndNamesAreGbkTexts) {
  // "图片" (pictures) as folder and "箭头" (arrow) as file name.
  const std::wstring folderName = L"\u56fe\u7247";
  const std::string folderGbk = "\xCD\xBC\xC6\xAC";
  const std::string arrowGbk = "\xBC\xFD\xCD\xB7.bmp";
  // Both directions are checked before the texts are used as a path.
  ASSERT_EQ(folderName, GbkToUtf16(folderGbk));
  ASSERT_EQ(folderGbk, Utf16ToGbk(folderName));

  const std::wstring folder = scene_->Folder().FilePath(folderName);
  ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
  // The file is written with CreateFileW, not through the folder, so it is removed by hand at the
  // end; the folder deletes only its own files and then an empty directory.
  const std::wstring arrowFile = folder + L"\\\u7bad\u5934.bmp";
  {
    HANDLE file = CreateFileW(arrowFile.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, file);
    const std::vector<uint8_t> bytes = pictures::ReferenceBmp(4);
    DWORD written = 0;
    WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(file);
  }

  Holder holder;
  // The folder is given as the temporary path plus the GBK folder name.
  AutomationSetPictureFolder(holder.words, Narrow(scene_->Folder().Path()) + "\\" + folderGbk);
  const RECT r = scene_->WindowRect();
  const POINT right = scene_->ScreenPosition(4);
  // 1.bmp is not in the subfolder and finds nothing, so the only record is index 1, for the
  // GBK-named copy of arrow 4.
  EXPECT_EQ("1," + std::to_string(right.x) + "," + std::to_string(right.y),
            AutomationFindPictures(holder.words, r.left, r.top, r.right, r.bottom,
                                   "1.bmp|" + arrowGbk, "000000", 1.0, 0));
  AutomationRelease(holder.words);
  DeleteFileW(arrowFile.c_str());
  RemoveDirectoryW(folder.c_str());
}

TEST_F(AutomationClientTest, ThreadsMeetingAnEmptyHolderShareOneObject) {
  // Twenty rounds give the race many chances to show.
  for (int round = 0; round < 20; ++round) {
    Holder holder;
    std::atomic<int> waiting{4};
    std::vector<std::thread> threads;
    for (int i = 0; i < 4; ++i) {
      threads.emplace_back([&] {
        // Each thread counts itself in and spins until all four have, so the four calls start as
        // nearly together as possible.
        --waiting;
        while (waiting.load() > 0) {
        }
        AutomationSetPictureFolder(holder.words, "C:\\");
      });
    }
    // Every thread is joined before the holder is checked and released.
    for (std::thread& thread : threads) thread.join();
    ASSERT_FALSE(holder.Empty());
    AutomationRelease(holder.words);
    // Every object a losing thread created was released, and the kept one
    // once: nothing of the plug-in is alive any more.
    ASSERT_EQ(S_OK, plugin_.CanUnloadNow()) << "round " << round;
  }
}

TEST_F(AutomationClientTest, EachHolderHasItsOwnObject) {
  Holder home, cafe;
  AutomationSetPictureFolder(home.words, Narrow(scene_->Folder().Path()));
  AutomationSetPictureFolder(cafe.words, "C:\\nowhere");
  ASSERT_FALSE(home.Empty());
  ASSERT_FALSE(cafe.Empty());
  // Different words mean the two holders hold different objects.
  EXPECT_NE(0, memcmp(home.words, cafe.words, sizeof(home.words)));
  EXPECT_EQ(Narrow(scene_->Expected({1, 2, 3, 4})), FindArrows(home));
  // A folder that does not exist gives no matches rather than a failure.
  EXPECT_EQ("", FindArrows(cafe));
  AutomationRelease(home.words);
  AutomationRelease(cafe.words);
}

// Folder paths the application must hold as GBK: either every character
// comes back unchanged or there is no text at all (no '?', no look-alike).
TEST(GbkText, LosslessConversionRefusesCharactersWithoutAGbkForm) {
  struct Case {
    const char* name;
    const wchar_t* text;
    bool converts;
  } cases[] = {
      {"ASCII", L"C:\\Users\\ann\\AppData\\Local\\Temp\\Velmora", true},
      {"Chinese", L"C:\\\u56fe\u7247\\Velmora", true},
      {"e acute, one of GBK's pinyin letters", L"C:\\Users\\Jos\u00e9", true},
      {"Hangul", L"C:\\Users\\\uD55C\uAE00\\Temp", false},
      {"Vietnamese e with circumflex and dot", L"C:\\Users\\Vi\u1EC7t", false},
      {"n tilde, which a best fit would turn into n", L"C:\\Users\\Nu\u00f1ez", false},
  };
  for (const Case& c : cases) {
    const std::optional<std::string> gbk = Utf16ToGbkLossless(c.text);
    EXPECT_EQ(gbk.has_value(), c.converts) << c.name;
    // When a value comes back, it must turn into exactly the original text.
    if (gbk) EXPECT_EQ(GbkToUtf16(*gbk), c.text);
  }
}

}  // namespace
}  // namespace velmora::plugin::testing

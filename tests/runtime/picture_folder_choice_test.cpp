// The choice of the picture folder over a small simulated file system: which
// folders exist or can be made, and which paths have a GBK form and a short
// form.
#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "runtime/picture_folder/picture_folder_choice.h"

namespace velmora::runtime {
namespace {

// A base without a trailing backslash gets "\\Velmora" appended, as the expected folders show.
const std::wstring kFixed = L"C:\\Documents and Settings\\Administrator\\Local Settings\\Temp";
// It ends in a backslash, so the folder made from it is this string plus "Velmora" with no second
// separator.
const std::wstring kHangulTemp = L"C:\\Users\\\uD55C\uAE00\\AppData\\Local\\Temp\\";  // as GetTempPath gives it
const std::wstring kPlainTemp = L"C:\\Users\\ann\\AppData\\Local\\Temp\\";
const std::wstring kSystemTemp = L"C:\\Windows\\Temp";

// A simulated disk: creation fails for any folder in unmakable, shortForms maps a long path to its
// short form, and made records each successful creation in order.
struct Disk {
  std::set<std::wstring> unmakable;              // creation fails (no rights, full disk)
  std::map<std::wstring, std::wstring> shortForms;
  std::vector<std::wstring> made;

  // The callbacks capture this, so the Disk must outlive every use of the returned operations.
  FolderOperations Operations() {
    return {[this](const std::wstring& folder) {
              // A refused folder is not added to made.
              if (unmakable.count(folder)) return false;
              made.push_back(folder);
              return true;
            },
            // Stands in for GBK: ASCII converts, nothing else does.
            [](const std::wstring& path) -> std::optional<std::string> {
              std::string text;
              for (const wchar_t c : path) {
                if (c >= 0x80) return std::nullopt;
                text += static_cast<char>(c);
              }
              return text;
            },
            [this](const std::wstring& path) {
              const auto found = shortForms.find(path);
              // An empty string stands for no short form.
              return found == shortForms.end() ? std::wstring() : found->second;
            }};
  }
};

TEST(PictureFolderChoice, TakesTheFirstBaseWhoseFolderCanBeMadeAndNamedInGbk) {
  // The cases pin down the rule. Empty bases are skipped, and a base is used when its Velmora
  // folder can be made and its full path converts to GBK. Otherwise its short form is tried, and
  // when nothing works folderGbk is empty.
  struct Case {
    const char* name;
    std::vector<std::wstring> bases;
    std::set<std::wstring> unmakable;
    std::map<std::wstring, std::wstring> shortForms;
    std::string folder;
  } cases[] = {
      {"the fixed folder", {kFixed, kPlainTemp, kSystemTemp}, {}, {}, "C:\\Documents and Settings\\Administrator\\Local Settings\\Temp\\Velmora"},
      {"no fixed folder: the user's temporary folder", {L"", kPlainTemp, kSystemTemp}, {}, {},
       "C:\\Users\\ann\\AppData\\Local\\Temp\\Velmora"},
      {"the fixed folder's subfolder cannot be made", {kFixed, kPlainTemp, kSystemTemp}, {kFixed + L"\\Velmora"}, {},
       "C:\\Users\\ann\\AppData\\Local\\Temp\\Velmora"},
      {"a Hangul temporary folder: its short form",
       {L"", kHangulTemp, kSystemTemp},
       {},
       {{kHangulTemp + L"Velmora", L"C:\\Users\\7E2A~1\\AppData\\Local\\Temp\\Velmora"}},
       "C:\\Users\\7E2A~1\\AppData\\Local\\Temp\\Velmora"},
      {"a short form outside GBK too: the system's temporary folder",
       {L"", kHangulTemp, kSystemTemp},
       {},
       {{kHangulTemp + L"Velmora", L"C:\\Users\\\uD55C\uAE00\\AppData\\Local\\Temp\\Velmora"}},
       "C:\\Windows\\Temp\\Velmora"},
      {"no short form: the system's temporary folder", {L"", kHangulTemp, kSystemTemp}, {}, {},
       "C:\\Windows\\Temp\\Velmora"},
      {"nothing usable", {kFixed, kHangulTemp, kSystemTemp}, {kFixed + L"\\Velmora", kSystemTemp + L"\\Velmora"}, {}, ""},
      {"no bases", {L"", L"", L""}, {}, {}, ""},
  };
  // Each case gets a fresh Disk, so folders made in one case cannot affect the next.
  for (const Case& c : cases) {
    // The aggregate order is unmakable, shortForms, made.
    Disk disk{c.unmakable, c.shortForms, {}};
    const PictureFolderChoice choice = ChoosePictureFolder(c.bases, disk.Operations());
    EXPECT_EQ(choice.folderGbk, c.folder) << c.name;
  }
}

// firstTried holds the first folder attempted, past the empty base, in wide form, even though no
// folder could be made.
TEST(PictureFolderChoice, WithoutAUsableFolderNamesTheFirstOneTried) {
  Disk disk{{kHangulTemp + L"Velmora"}, {}, {}};
  const std::vector<std::wstring> bases{L"", kHangulTemp};
  const PictureFolderChoice choice = ChoosePictureFolder(bases, disk.Operations());
  EXPECT_EQ(choice.folderGbk, "");
  EXPECT_EQ(choice.firstTried, kHangulTemp + L"Velmora");
}

TEST(PictureFolderChoice, MakesOnlyTheFoldersItTriesInOrder) {
  Disk disk{{kFixed + L"\\Velmora"}, {}, {}};
  const std::vector<std::wstring> bases{kFixed, kPlainTemp, kSystemTemp};
  ChoosePictureFolder(bases, disk.Operations());
  // Creating the fixed folder fails and is not recorded, the plain temporary folder is made and
  // chosen, and the system folder is never tried.
  EXPECT_EQ(disk.made, std::vector<std::wstring>{kPlainTemp + L"Velmora"}) << "nothing made after the one chosen";
}

}  // namespace
}  // namespace velmora::runtime

namespace velmora::runtime {
namespace {

// The folder is chosen at the first request and kept: a later choice that
// would come out otherwise (TEMP changed, the folder gone for a moment)
// never replaces it, an empty first choice included, and the choice runs
// once even when the first requests come from several threads at once.
TEST(KeptPictureFolder, TheFirstChoiceIsKeptForTheWholeProgram) {
  struct Case {
    const char* name;
    std::vector<std::string> choices;  // what a choice would give at each request
  } cases[] = {
      {"TEMP changed after the first choice", {"C:\\Temp\\Velmora", "D:\\Other\\Velmora", "E:\\Velmora"}},
      {"no usable folder at first, one later", {"", "C:\\Temp\\Velmora"}},
      {"a usable folder at first, none later", {"C:\\Temp\\Velmora", ""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    KeptPictureFolder kept;
    size_t choices = 0;
    for (size_t request = 0; request < c.choices.size(); ++request) {
      // The chooser indexes the case's list by how often it has run, so a second run would hand
      // back a later entry and fail the check below.
      const KeptPictureFolder::Kept got = kept.Get([&] {
        PictureFolderChoice choice;
        choice.folderGbk = c.choices[choices];
        choice.firstTried = L"tried";
        ++choices;
        return choice;
      });
      EXPECT_EQ(got.choice.folderGbk, c.choices[0]) << request;
      EXPECT_EQ(got.choice.firstTried, L"tried");
      // chosenNow is true only for the request that ran the chooser.
      EXPECT_EQ(got.chosenNow, request == 0) << request;
    }
    EXPECT_EQ(choices, 1u);
  }
}

TEST(KeptPictureFolder, FirstRequestsFromSeveralThreadsChooseOnce) {
  KeptPictureFolder kept;
  std::atomic<int> choices{0};
  std::atomic<int> chosenNow{0};
  std::vector<std::thread> threads;
  std::vector<std::string> seen(4);
  for (size_t i = 0; i < seen.size(); ++i) {
    // i is captured by value, so each thread writes its own element of seen.
    threads.emplace_back([&, i] {
      const KeptPictureFolder::Kept got = kept.Get([&] {
        // Whichever chooser runs first takes 0, so a single run means every thread sees
        // "C:\\Temp0".
        const int n = choices.fetch_add(1);
        PictureFolderChoice choice;
        choice.folderGbk = "C:\\Temp" + std::to_string(n);
        return choice;
      });
      seen[i] = got.choice.folderGbk;
      if (got.chosenNow) chosenNow.fetch_add(1);
    });
  }
  // Joining before the checks makes each thread's write to seen visible here.
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(choices.load(), 1);
  EXPECT_EQ(chosenNow.load(), 1);
  for (const std::string& folder : seen) EXPECT_EQ(folder, "C:\\Temp0");
}

}  // namespace
}  // namespace velmora::runtime

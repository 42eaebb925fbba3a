// The application image as shipped: read back out of each Velmora.exe's
// .data section and checked as the runtime will see it.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>
#include <string>

#include "app_image/form_segment.h"
#include "app_image/image.h"
#include "app_image/pe_file.h"

namespace velmora {
namespace {

std::vector<uint8_t> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class ShippedImage : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    exe_ = ReadFile(std::string(VELMORA_DIST_DIR) + "/" + GetParam() + "/Velmora.exe");
    // make test builds both architectures first: a missing one is a broken build.
    ASSERT_FALSE(exe_.empty()) << GetParam() << "/Velmora.exe not found in " << VELMORA_DIST_DIR;
    const auto found = app_image::FindPeSection(exe_, ".data");
    ASSERT_TRUE(found) << found.error.what << " at " << found.error.where;
    section_ = *found;
  }
  std::vector<uint8_t> exe_;
  app_image::PeSection section_;
};

TEST_P(ShippedImage, DataSectionHoldsAValidImage) {
  EXPECT_EQ(section_.index, 3);
  EXPECT_EQ(section_.characteristics, 0xE0000040u);
  const auto image = app_image::Read(section_.data);
  ASSERT_TRUE(image) << image.error.what << " at " << image.error.where;

  std::vector<std::string> chain;
  for (const auto& s : image->segments) chain.push_back(s.name);
  EXPECT_EQ(chain, (std::vector<std::string>{"const", "form", "help", "code", "var", "@reloc1"}));
  EXPECT_EQ(image->headerSegments, (std::array<uint32_t, 6>{0, 1, 2, 3, 4, 0}));
  EXPECT_EQ(image->runtimeValues, (std::array<uint32_t, 4>{1, 3, 0, 0x4BF29}));
  EXPECT_EQ(image->libraries, app_image::StandardLibraries());

  const auto dll = app_image::DllCommands(*image);
  ASSERT_TRUE(dll);
  ASSERT_EQ(dll->size(), 33u);
  EXPECT_EQ((*dll)[16].library, "user32");
  EXPECT_EQ((*dll)[16].function, "GetWindowRect");

  const auto groups = app_image::RelocGroups(section_.data);
  ASSERT_TRUE(groups) << groups.error.what;
  EXPECT_EQ(groups->size(), 4u);

  const auto form = form::Read(image->Find("form")->data);
  ASSERT_TRUE(form) << form.error.what;
  std::vector<uint32_t> windows;
  for (const auto& w : form->windows) windows.push_back(w.id);
  EXPECT_EQ(windows, (std::vector<uint32_t>{0x52010030, 0x5203468C, 0x5203984C}));
}

TEST_P(ShippedImage, CodeCarriesTheFixupsOfItsArchitecture) {
  const auto image = app_image::Read(section_.data);
  ASSERT_TRUE(image);
  std::map<app_image::FixupKind, int> kinds;
  for (const app_image::Fixup& f : image->Find("code")->fixups) ++kinds[f.kind];
  if (std::string(GetParam()) == "i686") {
    EXPECT_EQ(kinds[app_image::FixupKind::EntryTable], 13);
    EXPECT_GT(kinds[app_image::FixupKind::Constants], 0);
    EXPECT_GT(kinds[app_image::FixupKind::Variables], 0);
    EXPECT_GT(kinds[app_image::FixupKind::Code], 0);
  } else {
    EXPECT_TRUE(kinds.empty());
  }
}

INSTANTIATE_TEST_SUITE_P(Architectures, ShippedImage, ::testing::Values("i686", "x86_64"));

}  // namespace
}  // namespace velmora

/*
 * Builds small application images in memory and checks how PlanImage judges them, how CopySegments
 * lays their segments into one block and how ApplyFixups patches code. TestImage describes one
 * window, one DLL command, 32 code bytes numbered 0 to 31, its fixups and a zero-filled variable
 * segment. Build assembles the segments in a fixed order and Bytes serializes them with
 * app_image::Write. The tests feed those bytes, or damaged copies of them, to PlanImage for each
 * architecture.
 */
#include "runtime/host/image_plan.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/bytes.h"

namespace velmora::runtime {
namespace {

app_image::Segment MakeSegment(std::string name, uint32_t flags, std::vector<uint8_t> data, uint32_t memorySize = 0) {
  app_image::Segment s;
  s.name = std::move(name);
  s.flags = flags;
  // Reads data.size() before the next line moves data away; a zero memorySize means the segment
  // occupies exactly its data.
  s.memorySize = memorySize != 0 ? memorySize : static_cast<uint32_t>(data.size());
  s.data = std::move(data);
  return s;
}

// A small image: one DLL command (user32 GetWindowRect), one window whose
// created event runs code offset `handler`, 32 bytes of code with the given
// fixups, and `varSize` bytes of globals.
struct TestImage {
  // Code offset of the created-event handler; it must lie inside the 32 code bytes.
  int32_t handler = 4;
  // The entry point as an offset within the code segment; Build turns it into an image offset.
  uint32_t entryInCode = 8;
  uint32_t varSize = 0x100;
  std::vector<app_image::Fixup> fixups;

  app_image::Image Build() const {
    form::Form forms;
    form::Window window;
    window.id = 0x52000001;
    form::Unit unit;
    unit.id = 0x06000001;
    unit.bindings.push_back({form::kCreatedOrClicked, handler});
    window.units.push_back(unit);
    forms.windows.push_back(window);

    // The leading zero byte shifts the names, so library is offset 1 and function is offset 8,
    // after the seven bytes of "user32" and its terminator.
    std::vector<uint8_t> constants{0};
    const uint32_t library = static_cast<uint32_t>(constants.size());
    base::AppendText(constants, std::string("user32") + '\0');
    const uint32_t function = static_cast<uint32_t>(constants.size());
    base::AppendText(constants, std::string("GetWindowRect") + '\0');

    std::vector<uint8_t> code(32);
    // Each byte holds its own index, so the 32-bit field at offset k reads as four consecutive
    // byte values, e.g. 0x03020100 at 0.
    for (size_t i = 0; i < code.size(); ++i) code[i] = static_cast<uint8_t>(i);
    app_image::Image img;
    img.dllLibraryOffsets = {library};
    img.dllFunctionOffsets = {function};
    img.libraries = app_image::StandardLibraries();
    // The segment order is fixed: const 0, form 1, help 2, code 3, var 4, @reloc1 5. The plan's
    // code and variables indices and Layout(img)[3] below depend on it.
    img.segments.push_back(MakeSegment("const", app_image::kReadOnlyData, constants));
    img.segments.push_back(MakeSegment("form", app_image::kReadOnlyData, form::Write(forms)));
    img.segments.push_back(MakeSegment("help", app_image::kReadOnlyData, std::vector<uint8_t>(0x34)));
    img.segments.push_back(MakeSegment("code", app_image::kCode, code));
    img.segments.back().fixups = fixups;
    img.segments.push_back(MakeSegment("var", app_image::kZeroFilled, {}, varSize));
    img.segments.push_back(MakeSegment("@reloc1", app_image::kReadOnlyData, app_image::EncodeRelocGroups({{}, {}, {}, {}})));
    // Layout gives each segment's position in the written image, so the entry is stored as the
    // code's start plus entryInCode; the plan reports it back relative to the code, as 8.
    img.entryOffset = app_image::Layout(img)[3].data + entryInCode;
    return img;
  }
  std::vector<uint8_t> Bytes() const { return app_image::Write(Build()); }
};

TEST(PlanImage, AcceptsAWellFormedImageOfEachArchitecture) {
  TestImage i686;
  i686.fixups = {{0, app_image::FixupKind::Constants}, {28, app_image::FixupKind::EntryTable}};
  const auto bytes = i686.Bytes();
  const auto plan = PlanImage(bytes, Arch::I686);
  ASSERT_TRUE(plan) << plan.error.what;
  EXPECT_EQ(plan->entryOffset, 8u);
  EXPECT_EQ(plan->code, 3u);
  EXPECT_EQ(plan->variables, 4u);
  ASSERT_EQ(plan->dllCommands.size(), 1u);
  EXPECT_EQ(plan->dllCommands[0].library, "user32");
  EXPECT_EQ(plan->dllCommands[0].function, "GetWindowRect");
  ASSERT_EQ(plan->form.windows.size(), 1u);

  // An x86_64 image is planned with no fixups, which is the default.
  const auto x64 = TestImage{}.Bytes();
  EXPECT_TRUE(PlanImage(x64, Arch::X86_64));
}

TEST(PlanImage, RejectsWhatTheRuntimeCannotRun) {
  // The aggregates follow the field order handler, entryInCode, varSize, fixups, so reordering
  // TestImage's fields would silently change these cases. A field at 29 ends at 33, past the 32
  // code bytes, while one at 28 ends exactly at 32. An entry or handler at 32 equals the code
  // size. A varSize of 13 * 8 - 1 is one byte short of thirteen 8-byte slots.
  const struct {
    const char* what;
    TestImage image;
    Arch arch;
  } cases[] = {
      {"fixups in an x86_64 image", {4, 8, 0x100, {{0, app_image::FixupKind::Code}}}, Arch::X86_64},
      {"fixup field past the code", {4, 8, 0x100, {{29, app_image::FixupKind::Variables}}}, Arch::I686},
      {"unknown fixup kind", {4, 8, 0x100, {{0, static_cast<app_image::FixupKind>(5)}}}, Arch::I686},
      {"entry past the code", {4, 32, 0x100, {}}, Arch::I686},
      {"handler past the code", {32, 8, 0x100, {}}, Arch::X86_64},
      {"negative handler", {-1, 8, 0x100, {}}, Arch::I686},
      {"no room for the entry table", {4, 8, 13 * 8 - 1, {}}, Arch::X86_64},
  };
  for (const auto& c : cases) EXPECT_FALSE(PlanImage(c.image.Bytes(), c.arch)) << c.what;
}

TEST(PlanImage, RejectsCorruptedBytes) {
  const auto good = TestImage{}.Bytes();
  ASSERT_TRUE(PlanImage(good, Arch::X86_64));
  auto magic = good;
  magic[0] = 'X';
  EXPECT_FALSE(PlanImage(magic, Arch::X86_64));
  auto chain = good;
  // A value near 2^31 stored at header offset 0x24 must make planning fail.
  base::StoreU32(&chain[0x24], 0x7FFFFFF0);
  EXPECT_FALSE(PlanImage(chain, Arch::X86_64));
  auto entry = good;
  base::StoreU32(&entry[0x3C], 0x10);  // inside the header, before the code
  EXPECT_FALSE(PlanImage(entry, Arch::X86_64));
  // Truncations to nothing, to 0x40 bytes, to half and to one byte short must all fail.
  for (size_t cut : {size_t{0}, size_t{0x40}, good.size() / 2, good.size() - 1}) {
    EXPECT_FALSE(PlanImage(std::span<const uint8_t>(good.data(), cut), Arch::X86_64)) << cut;
  }
}

TEST(LayOut, CopiesSegmentsToTheirBlockOffsetsAndPatchesFixups) {
  TestImage i686;
  i686.fixups = {{0, app_image::FixupKind::Constants}, {4, app_image::FixupKind::Variables},
                 {12, app_image::FixupKind::Code},     {28, app_image::FixupKind::EntryTable}};
  const auto bytes = i686.Bytes();
  const auto plan = PlanImage(bytes, Arch::I686);
  ASSERT_TRUE(plan) << plan.error.what;
  // The vector starts zeroed, so the var check below shows that CopySegments put nothing nonzero
  // there.
  std::vector<uint8_t> block(plan->block.size);
  CopySegments(*plan, block);
  const auto& offsets = plan->block.segmentOffsets;
  for (size_t i = 0; i < plan->image.segments.size(); ++i) {
    const auto& data = plan->image.segments[i].data;
    EXPECT_TRUE(std::equal(data.begin(), data.end(), block.begin() + offsets[i])) << i;
  }
  EXPECT_EQ(block[offsets[4]], 0);  // "var" starts zeroed

  std::span<uint8_t> code(block.data() + offsets[3], 32);
  // As the expectations show, the bases are ordered entry table, constants, variables, code. Each
  // fixup adds its kind's base to the little-endian 32-bit field at its offset, e.g. 0x03020100 +
  // 0x20000 at offset 0 for Constants.
  ApplyFixups(code, plan->image.segments[3].fixups, {0x1000, 0x20000, 0x300000, 0x4000000});
  EXPECT_EQ(base::LoadU32(&code[0]), 0x03020100u + 0x20000);
  EXPECT_EQ(base::LoadU32(&code[4]), 0x07060504u + 0x300000);
  EXPECT_EQ(base::LoadU32(&code[8]), 0x0B0A0908u);  // no fixup here
  EXPECT_EQ(base::LoadU32(&code[12]), 0x0F0E0D0Cu + 0x4000000);
  EXPECT_EQ(base::LoadU32(&code[28]), 0x1F1E1D1Cu + 0x1000);
}

}  // namespace
}  // namespace velmora::runtime

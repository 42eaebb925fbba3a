/*
 * Checks a parsed application image before any of it is placed in memory, and records where its
 * parts go. PlanImage reads the image, selects the constant, form, code and variable segments by
 * their header roles, and finds the entry routine as an offset into the code. It checks sizes,
 * fixups, form event handlers and DLL command names, then lays out the block. CopySegments and
 * ApplyFixups write without bounds checks. They stay in range only because PlanImage has accepted
 * the same plan and fixups first, and the block is at least as large as that plan's layout.
 */
#include "runtime/image_plan.h"

#include <cstring>
#include <string>

#include "base/bytes.h"

namespace velmora::runtime {
namespace {

using Fail = base::Result<ImagePlan>;

constexpr uint32_t kCodeHeaderField = 0x4C;     // header: code segment-header offset
constexpr uint32_t kDataOffsetField = 0x2C;     // segment header: image offset of its data
constexpr uint32_t kEntryOffsetField = 0x3C;    // header: image offset of the entry routine

bool WordAt(std::span<const uint8_t> bytes, uint64_t at, uint32_t& value) {
  // Because `at` is 64-bit, a header offset near 2^32 plus 4 cannot wrap around and pass this
  // check.
  if (at + 4 > bytes.size()) return false;
  value = base::LoadU32(bytes.data() + at);
  return true;
}

}  // namespace

base::Result<ImagePlan> PlanImage(std::span<const uint8_t> bytes, Arch arch) {
  auto read = app_image::Read(bytes);
  if (!read) return Fail::Fail("image: " + read.error.what, read.error.where);
  ImagePlan plan;
  plan.image = std::move(*read);
  const auto& segments = plan.image.segments;
  for (uint32_t index : plan.image.headerSegments) {
    // Every header role index must name an existing segment before the four roles below are used
    // to index `segments`.
    if (index >= segments.size()) return Fail::Fail("header names a missing segment", 0x40);
  }
  plan.constants = plan.image.headerSegments[app_image::kConstRole];
  plan.forms = plan.image.headerSegments[app_image::kFormRole];
  plan.code = plan.image.headerSegments[app_image::kCodeRole];
  plan.variables = plan.image.headerSegments[app_image::kVarRole];
  const app_image::Segment& code = segments[plan.code];
  // The entry and fixup checks below are made against the stored code bytes. So the code must be
  // stored in full (no zero-filled tail) and must not be empty.
  if (code.data.size() != code.memorySize || code.data.empty()) return Fail::Fail("code not stored", kCodeHeaderField);

  // The entry offset is an image offset; the code's data offset comes from
  // the stored code segment header.
  uint32_t codeHeader = 0, codeData = 0, entry = 0;
  // This is a two-step read. The header gives the code segment header's offset, and that segment
  // header gives the code data's image offset. The sum is taken in 64 bits, so it cannot wrap.
  if (!WordAt(bytes, kCodeHeaderField, codeHeader) || !WordAt(bytes, uint64_t{codeHeader} + kDataOffsetField, codeData) ||
      !WordAt(bytes, kEntryOffsetField, entry)) {
    return Fail::Fail("code header out of bounds", kCodeHeaderField);
  }
  // Checking entry < codeData first keeps the subtraction from wrapping. For example, codeData
  // 0x400, entry 0x410 and 0x100 code bytes give entryOffset 0x10, while entry 0x500 is rejected.
  if (entry < codeData || entry - codeData >= code.data.size()) return Fail::Fail("entry outside the code", kEntryOffsetField);
  plan.entryOffset = entry - codeData;

  for (const app_image::Segment& segment : segments) {
    // CopySegments copies data.size() bytes to each segment's offset, so the data must never
    // exceed the segment's memory size.
    if (segment.data.size() > segment.memorySize) return Fail::Fail("segment " + segment.name + " larger than its size", 0);
    // On x86_64, fixups are refused in every segment, not just the code.
    if (arch == Arch::X86_64 && !segment.fixups.empty()) return Fail::Fail("fixups in an x86_64 image", 0);
  }
  if (arch == Arch::I686) {
    for (const app_image::Fixup& fixup : code.fixups) {
      // The kind indexes the four-entry bases array in ApplyFixups, so only kinds 0 to 3 are
      // accepted.
      if (static_cast<uint32_t>(fixup.kind) > 3) return Fail::Fail("unknown fixup kind", fixup.offset);
      // Each fixup patches a 4-byte word, so all four bytes must lie inside the stored code.
      if (uint64_t{fixup.offset} + 4 > code.data.size()) return Fail::Fail("fixup outside the code", fixup.offset);
    }
  } else if (segments[plan.variables].memorySize < app_image::kEntrySlotCount * 8) {
    return Fail::Fail("no room for the entry table", 0);
  }

  auto form = form::Read(segments[plan.forms].data);
  if (!form) return Fail::Fail("form: " + form.error.what, form.error.where);
  plan.form = std::move(*form);
  for (const form::Window& window : plan.form.windows) {
    for (const form::Unit& unit : window.units) {
      for (const form::Binding& binding : unit.bindings) {
        // codeOffset is signed. Negative values are rejected before the cast, which would
        // otherwise turn them into huge offsets. The window id is reported as the failure's
        // location.
        if (binding.codeOffset < 0 || static_cast<uint64_t>(binding.codeOffset) >= code.data.size()) {
          return Fail::Fail("event handler outside the code", window.id);
        }
      }
    }
  }

  auto commands = app_image::DllCommands(plan.image);
  if (!commands) return Fail::Fail("DLL commands: " + commands.error.what, commands.error.where);
  for (const app_image::DllCommand& command : *commands) {
    if (command.function.empty()) return Fail::Fail("DLL command without a function name", 0x58);
  }
  plan.dllCommands = std::move(*commands);
  // The layout is made only after every check has passed, so a failed plan never carries offsets.
  plan.block = app_image::LayOutBlock(segments);
  return base::Result<ImagePlan>::Ok(std::move(plan));
}

void CopySegments(const ImagePlan& plan, std::span<uint8_t> block) {
  const auto& segments = plan.image.segments;
  for (size_t i = 0; i < segments.size(); ++i) {
    const auto& data = segments[i].data;
    // Empty segments are skipped. Block bytes past each segment's data are left as the caller
    // provided them.
    if (!data.empty()) std::memcpy(block.data() + plan.block.segmentOffsets[i], data.data(), data.size());
  }
}

void ApplyFixups(std::span<uint8_t> code, const std::vector<app_image::Fixup>& fixups,
                 const std::array<uint32_t, 4>& bases) {
  for (const app_image::Fixup& fixup : fixups) {
    uint8_t* field = code.data() + fixup.offset;
    // The base for the fixup's kind is added to the stored word modulo 2^32. For example, 0x10
    // plus a base of 0x00400000 stores 0x00400010.
    base::StoreU32(field, base::LoadU32(field) + bases[static_cast<uint32_t>(fixup.kind)]);
  }
}

}  // namespace velmora::runtime

/*
 * Turns raw image bytes into an ImagePlan: the container is read, then checked further for what
 * the runtime needs, and the segments are given one layout. CopySegments and ApplyFixups then fill
 * the caller's memory from the plan, copying first, since fixups add to the copied fields.
 */
#include "runtime/host/image_plan.h"

#include <cstring>
#include <string>

#include "base/bytes.h"

namespace velmora::runtime {
namespace {

using Fail = base::Result<ImagePlan>;

}  // namespace

// The container reader has checked the header's segments, that the code is
// stored and that it holds the entry; what follows is what the runtime needs
// beyond a well-formed container.
base::Result<ImagePlan> PlanImage(std::span<const uint8_t> bytes, Arch arch) {
  auto read = app_image::ReadLocated(bytes);
  if (!read) return Fail::Fail("image: " + read.error.what, read.error.where);
  ImagePlan plan;
  plan.image = std::move(read->image);
  plan.entryOffset = read->entryInCode;
  const auto& segments = plan.image.segments;
  // The header's role slots give each kind's segment index; later code indexes `segments` with
  // them.
  plan.constants = plan.image.headerSegments[app_image::kConstRole];
  plan.forms = plan.image.headerSegments[app_image::kFormRole];
  plan.code = plan.image.headerSegments[app_image::kCodeRole];
  plan.variables = plan.image.headerSegments[app_image::kVarRole];
  const app_image::Segment& code = segments[plan.code];

  for (const app_image::Segment& segment : segments) {
    // An x86_64 image must carry no fixups in any segment, code or not.
    if (arch == Arch::X86_64 && !segment.fixups.empty()) return Fail::Fail("fixups in an x86_64 image", 0);
  }
  if (arch == Arch::I686) {
    for (const app_image::Fixup& fixup : code.fixups) {
      // Only kinds 0 to 3 pass, since ApplyFixups uses the kind to index four bases.
      if (static_cast<uint32_t>(fixup.kind) > 3) return Fail::Fail("unknown fixup kind", fixup.offset);
      // Widening keeps offset + 4 from wrapping: an offset of 0xFFFFFFFE would wrap to 2 in 32
      // bits and pass.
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
        // Every event binding of every unit in every window must start inside the stored code
        // data.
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
  plan.block = app_image::LayOutBlock(segments);
  return base::Result<ImagePlan>::Ok(std::move(plan));
}

void CopySegments(const ImagePlan& plan, std::span<uint8_t> block) {
  const auto& segments = plan.image.segments;
  for (size_t i = 0; i < segments.size(); ++i) {
    const auto& data = segments[i].data;
    // Segments with no stored data are skipped, keeping the zeros already in the block.
    if (!data.empty()) std::memcpy(block.data() + plan.block.segmentOffsets[i], data.data(), data.size());
  }
}

void ApplyFixups(std::span<uint8_t> code, const std::vector<app_image::Fixup>& fixups,
                 const std::array<uint32_t, 4>& bases) {
  for (const app_image::Fixup& fixup : fixups) {
    uint8_t* field = code.data() + fixup.offset;
    // The stored value plus its kind's base, wrapping at 32 bits: a field holding 0x10 with base
    // 0x400000 becomes 0x400010.
    base::StoreU32(field, base::LoadU32(field) + bases[static_cast<uint32_t>(fixup.kind)]);
  }
}

}  // namespace velmora::runtime

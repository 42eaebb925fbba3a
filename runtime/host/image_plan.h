// Checks an application image for everything the runtime relies on before it
// runs a single instruction of it, and lays its segments out into one block.
// No Windows call here: the runtime's start-up supplies the memory.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "app_image/form_segment.h"
#include "app_image/image.h"

namespace velmora::runtime {

enum class Arch { I686, X86_64 };

#if defined(_WIN64)
inline constexpr Arch kOwnArch = Arch::X86_64;
#else
inline constexpr Arch kOwnArch = Arch::I686;
#endif

struct ImagePlan {
  app_image::Image image;
  form::Form form;
  std::vector<app_image::DllCommand> dllCommands;
  app_image::BlockLayout block;
  // Indices into image.segments.
  uint32_t constants = 0, forms = 0, code = 0, variables = 0;
  uint32_t entryOffset = 0;  // of the entry routine, within the code segment's data
};

// Reads `bytes` as an image for `arch` and checks: the segments the header
// names exist, the code is stored and holds the entry routine and every event
// handler, the form data reads, the DLL commands resolve, and the fixups suit
// the architecture (i686: kinds 0..3, each field inside the code; x86_64:
// none at all, and room for the entry table at the start of "var").
base::Result<ImagePlan> PlanImage(std::span<const uint8_t> bytes, Arch arch);

// Copies each stored segment to its offset in `block` (block.size() ==
// plan.block.size, already zero-filled).
void CopySegments(const ImagePlan& plan, std::span<uint8_t> block);

// i686: adds the base of each fixup's target to its 32-bit field in `code`.
// Bases are indexed by fixup kind. The fixups were checked by PlanImage.
void ApplyFixups(std::span<uint8_t> code, const std::vector<app_image::Fixup>& fixups,
                 const std::array<uint32_t, 4>& bases);

}  // namespace velmora::runtime

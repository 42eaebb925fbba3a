/*
 * Links the merged object, turns the window descriptions into form data, and assembles the
 * application image with its six segments in chain order. The linker is used in a fixed order:
 * LayOut first, then routine lookups for the forms, then the DLL name texts added as constants,
 * then Resolve with the form and help sizes, and only then the finished program and the entry
 * routine's offset. Any failing step returns its error at once.
 */
#include "tools/builder/build_image.h"

#include "contract/dll_commands.h"
#include "tools/builder/linker.h"

namespace velmora::builder {
namespace {

// The "help" segment: 52 zero bytes. The image format has the segment, the
// header names it and the runtime lays it out; the application keeps no help
// text, and 52 is the size the helper's image always carried
// (tests/builder checks it).
constexpr uint32_t kHelpSize = 52;
// The relocation segment holds this many groups, each encoded empty.
constexpr int kRelocGroupCount = 4;

// One entry per DLL command, expanded from the command list macro in its own order, so the offset
// vectors filled below line up with the command numbers.
struct DllName {
  const char* function;
  const char* library;
};
constexpr DllName kDllNames[] = {
#define VELMORA_DLL_NAME(number, function, library) {#function, library},
    VELMORA_DLL_COMMANDS(VELMORA_DLL_NAME)
#undef VELMORA_DLL_NAME
};

// The memory size starts as the data size; the caller overrides it for the zero-filled variables
// segment, which has no data.
app_image::Segment MakeSegment(app_image::ChainSegment index, uint32_t flags, std::vector<uint8_t> data) {
  app_image::Segment s;
  s.name = app_image::kChainNames[index];
  s.flags = flags;
  s.memorySize = static_cast<uint32_t>(data.size());
  s.data = std::move(data);
  return s;
}

}  // namespace

base::Result<BuiltImage> BuildImage(const BuildInput& input) {
  using R = base::Result<BuiltImage>;
  Linker linker(input.object);
  if (auto laidOut = linker.LayOut(); !laidOut) return R::Fail(laidOut.error);

  // Lets a form name a routine of the application code and get its offset in the laid-out code.
  const RoutineLookup routines = [&](const std::string& name) { return linker.RoutineOffset(name); };
  const auto forms = ParseForms(input.forms, input.assetFolders, routines);
  if (!forms) return R::Fail(forms.error);
  // The form bytes are written before Resolve because their size is passed to it.
  std::vector<uint8_t> formData = form::Write(*forms);

  app_image::Image result;
  // Each DLL contributes its library and function names as constant text, one offset of each per
  // command, pushed in the same order.
  for (const DllName& dll : kDllNames) {
    result.dllLibraryOffsets.push_back(linker.AddConstantText(dll.library));
    result.dllFunctionOffsets.push_back(linker.AddConstantText(dll.function));
  }
  if (auto resolved = linker.Resolve(static_cast<uint32_t>(formData.size()), kHelpSize); !resolved) {
    return R::Fail(resolved.error);
  }
  const LinkedProgram& program = linker.Program();

  // Looked up after Resolve, so the offset is the routine's final place within the code segment.
  const auto entry = linker.RoutineOffset(input.entryRoutine);
  if (!entry) return R::Fail("entry routine " + input.entryRoutine + " is not defined in the application code", 0);

  result.libraries = app_image::StandardLibraries();
  // In chain order (app_image::ChainSegment).
  result.segments.push_back(MakeSegment(app_image::kConstSegment, app_image::kReadOnlyData, program.constants));
  result.segments.push_back(MakeSegment(app_image::kFormSegment, app_image::kReadOnlyData, std::move(formData)));
  result.segments.push_back(MakeSegment(app_image::kHelpSegment, app_image::kReadOnlyData, std::vector<uint8_t>(kHelpSize, 0)));
  app_image::Segment code = MakeSegment(app_image::kCodeSegment, app_image::kCode, program.code);
  code.fixups = program.fixups;
  result.segments.push_back(std::move(code));
  // No data, only the variables' size, so the segment takes memory but no bytes in the image.
  app_image::Segment var = MakeSegment(app_image::kVarSegment, app_image::kZeroFilled, {});
  var.memorySize = program.variablesSize;
  result.segments.push_back(std::move(var));
  result.segments.push_back(MakeSegment(app_image::kRelocSegment, app_image::kReadOnlyData,
                                        app_image::EncodeRelocGroups(std::vector<std::vector<uint32_t>>(kRelocGroupCount))));
  result.headerSegments = app_image::kChainHeaderSegments;
  const std::vector<app_image::Placement> placement = app_image::Layout(result);
  // The entry is the code segment's placed start plus the routine's offset within the code: code
  // placed at 0x1000 with the routine at 0x40 gives 0x1040.
  result.entryOffset = placement[app_image::kCodeSegment].data + *entry;
  return R::Ok({std::move(result), linker.Symbols()});
}

}  // namespace velmora::builder

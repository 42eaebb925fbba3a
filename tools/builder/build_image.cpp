#include "tools/builder/build_image.h"

#include "platform/dll_commands.h"
#include "tools/builder/link.h"

namespace velmora::builder {
namespace {

constexpr uint32_t kHelpSize = 52;
constexpr int kRelocGroupCount = 4;

struct DllName {
  const char* function;
  const char* library;
};
constexpr DllName kDllNames[] = {
#define VELMORA_DLL_NAME(number, function, library) {#function, library},
    VELMORA_DLL_COMMANDS(VELMORA_DLL_NAME)
#undef VELMORA_DLL_NAME
};

image::Segment MakeSegment(image::ChainSegment index, uint32_t flags, std::vector<uint8_t> data) {
  image::Segment s;
  s.name = image::kChainNames[index];
  s.flags = flags;
  s.memorySize = static_cast<uint32_t>(data.size());
  s.data = std::move(data);
  return s;
}

}  // namespace

image::Result<BuiltImage> BuildImage(const BuildInput& input) {
  using R = image::Result<BuiltImage>;
  Linker linker(input.object);
  if (auto laidOut = linker.LayOut(); !laidOut) return R::Fail(laidOut.error);

  const RoutineLookup routines = [&](const std::string& name) { return linker.RoutineOffset(name); };
  const auto forms = ParseForms(input.forms, input.assetFolders, routines);
  if (!forms) return R::Fail(forms.error);
  std::vector<uint8_t> formData = form::Write(*forms);

  image::Image result;
  for (const DllName& dll : kDllNames) {
    result.dllLibraryOffsets.push_back(linker.AddConstantText(dll.library));
    result.dllFunctionOffsets.push_back(linker.AddConstantText(dll.function));
  }
  if (auto resolved = linker.Resolve(static_cast<uint32_t>(formData.size()), kHelpSize); !resolved) {
    return R::Fail(resolved.error);
  }
  const LinkedProgram& program = linker.Program();

  const auto entry = linker.RoutineOffset(input.entryRoutine);
  if (!entry) return R::Fail("entry routine " + input.entryRoutine + " is not defined in the application code", 0);

  result.libraries = image::StandardLibraries();
  // In chain order (image::ChainSegment).
  result.segments.push_back(MakeSegment(image::kConstSegment, image::kReadOnlyData, program.constants));
  result.segments.push_back(MakeSegment(image::kFormSegment, image::kReadOnlyData, std::move(formData)));
  result.segments.push_back(MakeSegment(image::kHelpSegment, image::kReadOnlyData, std::vector<uint8_t>(kHelpSize, 0)));
  image::Segment code = MakeSegment(image::kCodeSegment, image::kCode, program.code);
  code.fixups = program.fixups;
  result.segments.push_back(std::move(code));
  image::Segment var = MakeSegment(image::kVarSegment, image::kZeroFilled, {});
  var.memorySize = program.variablesSize;
  result.segments.push_back(std::move(var));
  result.segments.push_back(MakeSegment(image::kRelocSegment, image::kReadOnlyData,
                                        image::EncodeRelocGroups(std::vector<std::vector<uint32_t>>(kRelocGroupCount))));
  result.headerSegments = image::kChainHeaderSegments;
  const std::vector<image::Placement> placement = image::Layout(result);
  result.entryOffset = placement[image::kCodeSegment].data + *entry;
  return R::Ok({std::move(result), linker.Symbols()});
}

}  // namespace velmora::builder

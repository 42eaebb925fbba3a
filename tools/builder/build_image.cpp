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

bool BuildImage(const BuildInput& input, image::Image& out, std::string& error, std::vector<MappedSymbol>* symbols) {
  Linker linker(input.object);
  if (!linker.LayOut(error)) return false;

  form::Form form;
  const RoutineLookup routines = [&](const std::string& name) { return linker.RoutineOffset(name); };
  if (!ParseForms(input.forms, input.assetFolders, routines, form, error)) return false;
  std::vector<uint8_t> formData = form::Write(form);

  image::Image result;
  for (const DllName& dll : kDllNames) {
    result.dllLibraryOffsets.push_back(linker.AddConstantText(dll.library));
    result.dllFunctionOffsets.push_back(linker.AddConstantText(dll.function));
  }
  if (!linker.Resolve(static_cast<uint32_t>(formData.size()), kHelpSize, error)) return false;
  const LinkedProgram& program = linker.Program();

  const auto entry = linker.RoutineOffset(input.entryRoutine);
  if (!entry) {
    error = "entry routine " + input.entryRoutine + " is not defined in the application code";
    return false;
  }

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
  out = std::move(result);
  if (symbols) *symbols = linker.Symbols();
  return true;
}

}  // namespace velmora::builder

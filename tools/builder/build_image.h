// Turns the merged application object and the window descriptions into the
// application image.
#pragma once

#include <string>
#include <vector>

#include "app_image/image.h"
#include "tools/builder/coff.h"
#include "tools/builder/forms.h"
#include "tools/builder/linker.h"

namespace velmora::builder {

struct BuildInput {
  CoffObject object;
  std::vector<FormSource> forms;
  std::vector<std::string> assetFolders;
  std::string entryRoutine = "VelmoraMain";
};

struct BuiltImage {
  app_image::Image image;
  std::vector<MappedSymbol> symbols;  // where each symbol of the image lies
};

// Fails naming the symbol, section or source line at fault.
base::Result<BuiltImage> BuildImage(const BuildInput& input);

}  // namespace velmora::builder

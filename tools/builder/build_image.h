// Turns the merged application object and the window descriptions into the
// application image.
#pragma once

#include <string>
#include <vector>

#include "image/image.h"
#include "tools/builder/coff.h"
#include "tools/builder/forms.h"
#include "tools/builder/link.h"

namespace velmora::builder {

struct BuildInput {
  CoffObject object;
  std::vector<FormSource> forms;
  std::vector<std::string> assetFolders;
  std::string entryRoutine = "VelmoraMain";
};

// `symbols`, when given, receives where each symbol of the image lies.
bool BuildImage(const BuildInput& input, image::Image& out, std::string& error,
                std::vector<MappedSymbol>* symbols = nullptr);

}  // namespace velmora::builder

// Turns the merged application object and the window descriptions into the
// application image.
#pragma once

#include <string>
#include <vector>

#include "image/image.h"
#include "tools/builder/coff.h"
#include "tools/builder/forms.h"

namespace velmora::builder {

struct BuildInput {
  CoffObject object;
  std::vector<FormSource> forms;
  std::vector<std::string> assetFolders;
  std::string entryRoutine = "VelmoraMain";
};

bool BuildImage(const BuildInput& input, image::Image& out, std::string& error);

}  // namespace velmora::builder

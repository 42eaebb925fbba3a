// libFuzzer target: the window-description reader and the typed
// property-block readers. An accepted form must be written back byte for
// byte; a property block a reader accepts must survive Encode and Read.
#include <cstdint>
#include <span>
#include <vector>

#include "app_image/form_segment.h"
#include "tests/fuzz/require.h"

namespace {

using namespace velmora::form;
using velmora::fuzz::Require;

template <class Reader>
void CheckBlock(std::span<const uint8_t> block, Reader read) {
  auto properties = read(block);
  if (!properties) return;
  std::vector<uint8_t> encoded = Encode(*properties);
  auto again = read(encoded);
  Require(again && *again == *properties);
}

void CheckAllReaders(std::span<const uint8_t> block) {
  CheckBlock(block, ReadWindow);
  CheckBlock(block, ReadTransparentLabel);
  CheckBlock(block, ReadPushButton);
  CheckBlock(block, ReadRadioBox);
  CheckBlock(block, ReadEditBox);
  CheckBlock(block, ReadPictureBox);
  CheckBlock(block, ReadPictureButton);
  CheckBlock(block, ReadHyperlink);
  CheckBlock(block, ReadWebPageView);
  CheckBlock(block, ReadTimer);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::span<const uint8_t> bytes(data, size);
  CheckAllReaders(bytes);
  auto form = Read(bytes);
  if (!form) return 0;
  std::vector<uint8_t> written = Write(*form);
  Require(written.size() == size && std::equal(written.begin(), written.end(), data));
  for (const Window& window : form->windows)
    for (const Unit& unit : window.units) CheckAllReaders(unit.properties);
  return 0;
}

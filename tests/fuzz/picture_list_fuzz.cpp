// libFuzzer target: the texts the plug-in's FindPictures is given. The input
// is read as UTF-16 (two bytes a character): the picture list, the path each
// name resolves to, and the same characters as a tolerance text.
#include <cstdint>
#include <string>
#include <vector>

#include "plugin/picture_list.h"
#include "tests/fuzz/require.h"

namespace {

using namespace velmora;
using velmora::fuzz::Require;

int HexValue(wchar_t c) {
  if (c >= L'0' && c <= L'9') return c - L'0';
  if (c >= L'a' && c <= L'f') return c - L'a' + 10;
  if (c >= L'A' && c <= L'F') return c - L'A' + 10;
  return -1;
}

// The names must give the list back when joined, and none may hold a "|".
void CheckList(const std::wstring& list) {
  const std::vector<std::wstring> names = plugin::SplitPictureList(list);
  std::wstring joined;
  for (size_t i = 0; i < names.size(); ++i) {
    Require(names[i].find(L'|') == std::wstring::npos);
    if (i > 0) joined += L'|';
    joined += names[i];
  }
  Require(joined == list);

  const std::wstring folder = L"C:\\Temp\\Velmora";
  for (const std::wstring& name : names) {
    const std::wstring path = plugin::ResolvePicturePath(folder, name);
    if (name.empty()) {
      Require(path.empty());
    } else if (path == name) {
      Require(name[0] == L'\\' || name[0] == L'/' || (name.size() >= 2 && name[1] == L':'));
    } else {
      Require(path == folder + L"\\" + name);
    }
    Require(plugin::ResolvePicturePath(L"", name) == name);
  }
}

// Six hexadecimal digits give their value; anything else "000000".
void CheckTolerance(const std::wstring& text) {
  int channel[3] = {0, 0, 0};
  bool valid = text.size() == 6;
  for (size_t i = 0; valid && i < 6; ++i) {
    const int digit = HexValue(text[i]);
    valid = digit >= 0;
    channel[i / 2] = channel[i / 2] * 16 + digit;
  }
  const vision::Tolerance tolerance = plugin::ToleranceOfText(text);
  if (!valid) channel[0] = channel[1] = channel[2] = 0;
  Require(tolerance.r == channel[0] && tolerance.g == channel[1] && tolerance.b == channel[2]);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::wstring text;
  for (size_t i = 0; i + 1 < size; i += 2) text += static_cast<wchar_t>(data[i] | data[i + 1] << 8);
  CheckList(text);
  CheckTolerance(text);
  return 0;
}

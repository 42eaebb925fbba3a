#include "plugin/picture_search.h"

#include <windows.h>

#include <memory>
#include <span>
#include <vector>

#include "plugin/screen_capture.h"

namespace velmora::plugin {
namespace {

bool IsAbsolute(const std::wstring& name) {
  if (name.empty()) return false;
  if (name[0] == L'\\' || name[0] == L'/') return true;  // rooted or UNC
  return name.size() >= 2 && name[1] == L':';           // drive letter
}

std::wstring FullPath(const std::wstring& path) {
  DWORD needed = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
  if (needed == 0) return path;
  std::wstring full(needed, L'\0');
  DWORD written = GetFullPathNameW(path.c_str(), needed, full.data(), nullptr);
  if (written == 0 || written >= needed) return path;
  full.resize(written);
  return full;
}

// The tolerance is hexadecimal digits; anything outside ASCII makes it
// invalid, which the parser treats as "000000".
std::string Narrow(const std::wstring& text) {
  std::string narrow(text.size(), '?');
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] < 0x80) narrow[i] = static_cast<char>(text[i]);
  }
  return narrow;
}

std::wstring Widen(const std::string& ascii) { return std::wstring(ascii.begin(), ascii.end()); }

}  // namespace

std::wstring ResolvePicturePath(const std::wstring& folder, const std::wstring& name) {
  if (IsAbsolute(name) || folder.empty()) return name;
  const wchar_t last = folder.back();
  if (last == L'\\' || last == L'/') return folder + name;
  return folder + L'\\' + name;
}

std::wstring FindPictures(const std::wstring& folder, const PictureSearch& search, PictureCache& cache,
                          SearchMemo& memo) {
  if (search.right <= search.left || search.bottom <= search.top) return {};

  // Load first: without any picture there is nothing to capture for.
  std::vector<std::shared_ptr<const vision::Picture>> pictures;
  bool anyPicture = false;
  size_t start = 0;
  while (start <= search.pictures.size()) {
    size_t end = search.pictures.find(L'|', start);
    if (end == std::wstring::npos) end = search.pictures.size();
    const std::wstring name = search.pictures.substr(start, end - start);
    std::shared_ptr<const vision::Picture> picture;
    if (!name.empty()) picture = cache.Get(FullPath(ResolvePicturePath(folder, name)));
    anyPicture = anyPicture || picture != nullptr;
    pictures.push_back(std::move(picture));
    start = end + 1;
  }
  if (!anyPicture) return {};

  ScreenCapture capture;
  if (!capture.Capture(search.left, search.top, search.right, search.bottom)) return {};
  const vision::Region region = capture.Pixels();

  SearchInput input{std::move(pictures), vision::ParseTolerance(Narrow(search.tolerance)), search.similarity,
                    search.direction >= 0 && search.direction <= 3 ? static_cast<int>(search.direction) : 0};
  if (std::optional<std::wstring> kept = memo.Recall(input, region)) return *kept;
  std::vector<vision::Match> matches;
  for (size_t index = 0; index < input.pictures.size(); ++index) {
    if (!input.pictures[index]) continue;  // missing or unreadable: that picture finds nothing
    // One picture at a time keeps each match's index its position in the list.
    for (vision::Match match : vision::Find(region, std::span(input.pictures[index].get(), 1), input.tolerance,
                                            input.similarity, input.direction)) {
      match.index = static_cast<int>(index);
      matches.push_back(match);
    }
  }
  std::wstring found = Widen(vision::FormatMatches(matches));
  memo.Keep(std::move(input), region, found);
  return found;
}

}  // namespace velmora::plugin

#include "plugin/picture_search.h"

#include <windows.h>

#include <memory>
#include <span>
#include <vector>

#include "plugin/kept_capture.h"
#include "plugin/picture_list.h"
#include "plugin/screen_capture.h"

namespace velmora::plugin {
namespace {

std::wstring FullPath(const std::wstring& path) {
  DWORD needed = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
  if (needed == 0) return path;
  std::wstring full(needed, L'\0');
  DWORD written = GetFullPathNameW(path.c_str(), needed, full.data(), nullptr);
  if (written == 0 || written >= needed) return path;
  full.resize(written);
  return full;
}

std::wstring Widen(const std::string& ascii) { return std::wstring(ascii.begin(), ascii.end()); }

}  // namespace

std::wstring FindPictures(const std::wstring& folder, const PictureSearch& search, PictureCache& cache,
                          SearchMemo& memo) {
  if (search.right <= search.left || search.bottom <= search.top) return {};

  // Load first: without any picture there is nothing to capture for.
  std::vector<std::shared_ptr<const vision::Picture>> pictures;
  bool anyPicture = false;
  for (const std::wstring& name : SplitPictureList(search.pictures)) {
    std::shared_ptr<const vision::Picture> picture;
    if (!name.empty()) picture = cache.Get(FullPath(ResolvePicturePath(folder, name)));
    anyPicture = anyPicture || picture != nullptr;
    pictures.push_back(std::move(picture));
  }
  if (!anyPicture) return {};

  KeptCapture capture(std::make_unique<GdiScreenCapture>());
  const std::optional<vision::Region> captured = capture.Capture(search.left, search.top, search.right, search.bottom);
  if (!captured) return {};
  const vision::Region& region = *captured;

  SearchInput input{std::move(pictures), ToleranceOfText(search.tolerance), search.similarity,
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

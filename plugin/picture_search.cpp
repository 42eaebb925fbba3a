#include "plugin/picture_search.h"

#include <span>

#include "plugin/picture_list.h"

namespace velmora::plugin {

const std::wstring& FindPictures(std::wstring_view folder, const PictureSearch& search, const SharedSearch& shared,
                                 Look& look) {
  look.found.clear();
  if (search.right <= search.left || search.bottom <= search.top) return look.found;

  // Load first: without any picture there is nothing to capture for.
  SearchInput& input = look.input;
  input.pictures.clear();
  bool anyPicture = false;
  for (const std::wstring& path : look.paths.Resolve(shared.files, folder, search.pictures)) {
    std::shared_ptr<const vision::Picture> picture;
    if (!path.empty()) picture = shared.cache.Get(shared.files, path);
    anyPicture = anyPicture || picture != nullptr;
    input.pictures.push_back(std::move(picture));
  }
  if (!anyPicture) return look.found;

  const std::optional<vision::Region> region =
      look.capture.Capture(search.left, search.top, search.right, search.bottom);
  if (!region) return look.found;

  input.tolerance = ToleranceOfText(search.tolerance);
  input.similarity = search.similarity;
  input.direction = search.direction >= 0 && search.direction <= 3 ? static_cast<int>(search.direction) : 0;
  if (shared.memo.Recall(input, *region, look.found)) return look.found;
  look.matches.clear();
  for (size_t index = 0; index < input.pictures.size(); ++index) {
    if (!input.pictures[index]) continue;  // missing or unreadable: that picture finds nothing
    // One picture at a time keeps each match's index its position in the list.
    for (vision::Match match : vision::Find(*region, std::span(input.pictures[index].get(), 1), input.tolerance,
                                            input.similarity, input.direction)) {
      match.index = static_cast<int>(index);
      look.matches.push_back(match);
    }
  }
  const std::string text = vision::FormatMatches(look.matches);
  look.found.assign(text.begin(), text.end());  // ASCII digits, commas and bars
  shared.memo.Keep(input, *region, look.found);
  return look.found;
}

}  // namespace velmora::plugin

// The support-library list of the image header and the records this
// program's image carries.
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "base/bytes.h"
#include "app_image/image.h"
#include "contract/plugin_identity.h"

namespace velmora::app_image {

using base::AppendText;
using base::Result;

namespace {

// Encodes and decodes the support-library list that the image header carries, and supplies the
// records this program's image uses. EncodeLibraries writes each library through AppendRecord as
// CR-separated fields closed by a NUL, then adds one more NUL as the empty record that ends the
// list. ReadLibraries walks the NUL-terminated records, splits each with SplitFields and rebuilds
// the SupportLibrary values, so decoding an encoded list gives the same libraries as long as no
// field contains a CR or a NUL. Type-library records, whose name starts with "@@", carry groups of
// six class fields after the five library fields.
constexpr char kFieldSeparator = '\r';
constexpr std::string_view kTypeLibraryMark = "@@";
constexpr size_t kLibraryFieldCount = 5;
constexpr size_t kClassFieldCount = 6;

// Always yields one more field than there are separators, so an empty record gives one empty
// string and a trailing separator gives a trailing empty field: "a\rb\r" splits into "a", "b" and
// "".
std::vector<std::string> SplitFields(std::string_view record) {
  std::vector<std::string> fields;
  size_t start = 0;
  while (true) {
    const size_t separator = record.find(kFieldSeparator, start);
    if (separator == std::string_view::npos) {
      fields.emplace_back(record.substr(start));
      return fields;
    }
    fields.emplace_back(record.substr(start, separator - start));
    start = separator + 1;
  }
}

// The `first` flag puts a separator between fields but none before the first or after the last, so
// a record holds 5 + 6k fields for k classes, exactly the counts ReadLibraries accepts.
void AppendRecord(std::vector<uint8_t>& out, const SupportLibrary& library) {
  const std::string_view fields[] = {library.name, library.identifier, library.majorVersion,
                                     library.minorVersion, library.description};
  bool first = true;
  auto field = [&](std::string_view text) {
    if (!first) out.push_back(kFieldSeparator);
    first = false;
    AppendText(out, text);
  };
  for (std::string_view text : fields) field(text);
  for (const ClassRecord& c : library.classes) {
    field(c.index);
    field(c.clsid);
    field(c.name);
    field(c.members);
    field(c.list2);
    field(c.list3);
  }
  out.push_back(0);
}

// Every member is followed by a comma, the closing one included: MemberList(1, 3) gives
// "{1,2,3,}", and first > last gives "{}".
std::string MemberList(int first, int last) {
  std::string list = "{";
  for (int member = first; member <= last; ++member) list += std::to_string(member) + ",";
  return list + "}";
}

}  // namespace

std::vector<uint8_t> EncodeLibraries(const std::vector<SupportLibrary>& libraries) {
  std::vector<uint8_t> out;
  for (const SupportLibrary& library : libraries) AppendRecord(out, library);
  out.push_back(0);  // the empty record that ends the list
  return out;
}

Result<LibraryList> ReadLibraries(std::span<const uint8_t> area) {
  LibraryList list;
  size_t pos = 0;
  while (true) {
    // The search only covers the bytes from pos to the end of area, so a list with no terminator
    // fails here instead of reading past the span; the error offset is the start of the
    // unterminated record.
    const void* nul = std::memchr(area.data() + pos, 0, area.size() - pos);
    if (nul == nullptr) {
      return Result<LibraryList>::Fail("support-library list is not terminated before the first segment header",
                                       pos);
    }
    const size_t end = static_cast<const uint8_t*>(nul) - area.data();
    const std::string_view record(reinterpret_cast<const char*>(area.data()) + pos, end - pos);
    // A NUL right at pos is the empty record that ends the list, and size counts that NUL. For
    // example, "a\rb\rc\rd\re\0\0" has its record NUL at 9 and the terminator at 10, giving a size
    // of 11.
    if (record.empty()) {
      list.size = static_cast<uint32_t>(end + 1);
      return Result<LibraryList>::Ok(std::move(list));
    }
    std::vector<std::string> fields = SplitFields(record);
    if (fields.size() < kLibraryFieldCount) {
      return Result<LibraryList>::Fail("support-library record has fewer than five fields", pos);
    }
    const bool typeLibrary = fields[0].starts_with(kTypeLibraryMark);
    const size_t extra = fields.size() - kLibraryFieldCount;
    // An ordinary record must have exactly five fields, while a type-library record may have 5 +
    // 6k. With 11 fields it holds one class; with 13 fields it fails the next check, because 8 % 6
    // != 0.
    if (!typeLibrary && extra != 0) {
      return Result<LibraryList>::Fail("support-library record has more than five fields", pos);
    }
    if (extra % kClassFieldCount != 0) {
      return Result<LibraryList>::Fail("class record of a type-library import does not have six fields", pos);
    }
    SupportLibrary library{fields[0], fields[1], fields[2], fields[3], fields[4], {}};
    for (size_t i = kLibraryFieldCount; i < fields.size(); i += kClassFieldCount) {
      library.classes.push_back(
          {fields[i], fields[i + 1], fields[i + 2], fields[i + 3], fields[i + 4], fields[i + 5]});
    }
    list.libraries.push_back(std::move(library));
    pos = end + 1;
  }
}

// Returns the ten records in a fixed order. The second record is the type-library import built
// from the contract/plugin_identity.h constants, and it has one class whose member list runs from
// 1 to 284.
std::vector<SupportLibrary> StandardLibraries() {
  // Descriptions are GBK bytes.
  return {
      {"krnln", "d09f2340818511d396f6aaf844c7e325", "5", "0",
       "\xcf\xb5\xcd\xb3\xba\xcb\xd0\xc4\xd6\xa7\xb3\xd6\xbf\xe2", {}},  // 系统核心支持库
      {std::string("@@") + kPluginFile,
       std::string(kPluginTypeLibraryId) + "#" + kPluginTypeLibraryVersion + "#0",
       "1",
       "0",
       "Dm1.0\xb0\xe6",  // Dm1.0版
       {{"0", kPluginClassId, kPluginClassName, MemberList(1, 284), "{}", "{}"}}},
      {"iext", "27bb20fdd3e145e4bee3db39ddd6e64c", "2", "0",
       "\xc0\xa9\xd5\xb9\xbd\xe7\xc3\xe6\xd6\xa7\xb3\xd6\xbf\xe2\xd2\xbb", {}},  // 扩展界面支持库一
      {"EThread", "5F99C1642A2F4e03850721B4F5D7C3F8", "2", "0",
       "\xb6\xe0\xcf\xdf\xb3\xcc\xd6\xa7\xb3\xd6\xbf\xe2", {}},  // 多线程支持库
      {"spec", "A512548E76954B6E92C21055517615B0", "3", "0",
       "\xcc\xd8\xca\xe2\xb9\xa6\xc4\xdc\xd6\xa7\xb3\xd6\xbf\xe2", {}},  // 特殊功能支持库
      {"internet", "707ca37322474f6ca841f0e224f4b620", "2", "0",
       "\xbb\xa5\xc1\xaa\xcd\xf8\xd6\xa7\xb3\xd6\xbf\xe2", {}},  // 互联网支持库
      {"dp1", "4BB4003860154917BC7D8230BF4FA58A", "2", "0",
       "\xca\xfd\xbe\xdd\xb2\xd9\xd7\xf7\xd6\xa7\xb3\xd6\xbf\xe2\xd2\xbb", {}},  // 数据操作支持库一
      {"eAPI", "F7FC1AE45C5C4758AF03EF19F18A395D", "3", "0",
       "\xd3\xa6\xd3\xc3\xbd\xd3\xbf\xda\xd6\xa7\xb3\xd6\xbf\xe2", {}},  // 应用接口支持库
      {"WebBrowser2", "F600363078DE49c5B10AF62C7A13B37E", "2", "0",
       "WEB\xe4\xaf\xc0\xc0\xc6\xf7", {}},  // WEB浏览器
      {"HtmlView", "5014D8FA6DCA40b68FA626D8183666EB", "2", "0",
       "\xb3\xac\xce\xc4\xb1\xbe\xe4\xaf\xc0\xc0\xbf\xf2\xd6\xa7\xb3\xd6\xbf\xe2", {}},  // 超文本浏览框支持库
  };
}

}  // namespace velmora::app_image

// Reader and writer of the application image container.
#include "app_image/image.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <map>
#include <string>

#include "base/bytes.h"

namespace velmora::app_image {

using base::AppendBytes;
using base::AppendU32;
using base::ByteCursor;
using base::LoadU32;
using base::Result;
using base::Status;
using base::StoreU32;

namespace {

// Compared against the first four bytes by ReadFixedHeader and written there by Write.
constexpr uint8_t kMagic[4] = {'W', 'J', 0, 0};
// Bytes 0x04 up to 0x24 must be zero; Write leaves them zero because its header buffer starts
// zero-filled.
constexpr uint32_t kReservedStart = 0x04;
constexpr uint32_t kReservedEnd = 0x24;
// Offset of the first segment header; Write stores the first placement's header offset here.
constexpr uint32_t kChainStartField = 0x24;
constexpr uint32_t kRuntimeValuesField = 0x28;
constexpr uint32_t kDllCountField = 0x38;
constexpr uint32_t kEntryField = 0x3C;
constexpr uint32_t kHeaderOffsetsField = 0x40;
// A segment name plus its NUL must fit in these 24 bytes, with every byte after the NUL zero.
constexpr size_t kNameFieldSize = 24;
// The segments at header offsets 0x40..0x50 must carry the chain's names
// (kChainNames); the sixth (the DLL-name base) may be any segment of the chain.
constexpr const char* kHeaderSegmentRoles[kHeaderRoleCount] = {"constant", "form", "help", "code", "variable", "DLL-name base"};

// Segment header fields, relative to the header.
enum : uint32_t {
  // The fixed part ends at kSegmentHeaderSize and one 4-byte word per fixup follows it; the length
  // field holds the total of both.
  kLengthField = 0x00,
  kNextField = 0x04,
  kFlagsField = 0x08,
  kNameField = 0x0C,
  kMemorySizeField = 0x24,
  kStoredSizeField = 0x28,
  kDataOffsetField = 0x2C,
  kFixupCountField = 0x30,
  kSegmentReservedField = 0x34,
};

// The decoded image together with where each segment's header and data lay in the input, indexed
// like image.segments.
struct Walked {
  Image image;
  std::vector<Placement> placements;
};

// Segment headers read so far: first byte -> one past the last.
using HeaderRanges = std::map<uint64_t, uint64_t>;

// Example: with headers [0x100, 0x140) and [0x200, 0x238), the range [0x130, 0x150) finds 0x200 by
// lower_bound, steps back to 0x100 and overlaps because 0x140 > 0x130.
bool OverlapsHeader(const HeaderRanges& headers, uint64_t begin, uint64_t end) {
  // Header ranges are disjoint: only the last one starting before `end` can
  // reach into [begin, end).
  auto after = headers.lower_bound(end);
  return after != headers.begin() && std::prev(after)->second > begin;
}

// Fixed header bytes plus one word per fixup, the value ReadSegment demands in the length field.
uint64_t HeaderLength(const Segment& segment) {
  return kSegmentHeaderSize + 4 * uint64_t{segment.fixups.size()};
}

// The two DLL-command tables, one word per command each, follow the fixed header; 64-bit
// arithmetic keeps a huge count from wrapping.
uint64_t TablesEnd(uint64_t dllCount) { return kFixedHeaderSize + 8 * dllCount; }

// Reads one segment header and checks where its data lies, without copying
// the data yet; `pos` is known to leave room for the fixed 0x38 bytes. The
// header must not overlap the ones read before, so the fixups of all
// headers together are never more than the image.
Result<Segment> ReadSegment(std::span<const uint8_t> bytes, uint32_t pos, uint32_t chainStart, HeaderRanges& headers,
                            Placement& placement) {
  using R = Result<Segment>;
  const uint8_t* h = bytes.data() + pos;
  Segment segment;
  const uint32_t headerLength = LoadU32(h + kLengthField);
  segment.flags = LoadU32(h + kFlagsField);
  segment.memorySize = LoadU32(h + kMemorySizeField);
  const uint32_t storedSize = LoadU32(h + kStoredSizeField);
  const uint32_t dataOffset = LoadU32(h + kDataOffsetField);
  const uint32_t fixupCount = LoadU32(h + kFixupCountField);
  segment.reserved = LoadU32(h + kSegmentReservedField);

  const char* name = reinterpret_cast<const char*>(h + kNameField);
  const void* nul = std::memchr(name, 0, kNameFieldSize);
  const size_t nameLength = nul == nullptr ? kNameFieldSize : static_cast<const char*>(nul) - name;
  // A name filling all 24 bytes leaves no room for its NUL and is rejected.
  if (nameLength == kNameFieldSize) return R::Fail("segment name is not NUL-terminated within 24 bytes", pos + kNameField);
  // Padding must be zero so Write, which copies only the name into a zeroed field, reproduces
  // these bytes.
  for (size_t i = nameLength; i < kNameFieldSize; ++i) {
    if (name[i] != 0) return R::Fail("segment name is not padded with zero bytes", pos + kNameField + i);
  }
  segment.name.assign(name, nameLength);

  // 64-bit arithmetic, so a huge fixup count cannot wrap into a matching small length.
  if (headerLength != kSegmentHeaderSize + 4 * uint64_t{fixupCount}) {
    return R::Fail("segment header length does not match its fixup count", pos + kLengthField);
  }
  // The caller only checked room for the fixed part; the fixups are checked here before any is
  // read.
  if (uint64_t{pos} + headerLength > bytes.size()) {
    return R::Fail("segment fixups run past the end of the image", pos + kFixupCountField);
  }
  // Any overlap with an earlier header is rejected, and the range is recorded for later headers
  // and for the data-range checks.
  if (OverlapsHeader(headers, pos, uint64_t{pos} + headerLength)) return R::Fail("segment headers overlap", pos);
  headers.emplace(pos, uint64_t{pos} + headerLength);

  placement.header = pos;
  // kNothingStored is allowed only for a zero-filled segment storing no bytes; such a segment has
  // a size in memory but no data in the file.
  if (dataOffset == kNothingStored) {
    if (storedSize != 0) return R::Fail("segment stores bytes but has no data offset", pos + kStoredSizeField);
    if (segment.flags != kZeroFilled) {
      return R::Fail("segment that is not zero-filled has no stored data", pos + kDataOffsetField);
    }
    placement.data = kNothingStored;
  } else {
    // Stored data must cover the whole memory size, so the later copy takes exactly memorySize
    // bytes.
    if (storedSize != segment.memorySize) {
      return R::Fail("segment's stored size differs from its size in memory", pos + kStoredSizeField);
    }
    // An empty zero-filled segment must use kNothingStored, so such a segment has only one
    // encoding.
    if (segment.flags == kZeroFilled && storedSize == 0) {
      return R::Fail("empty zero-filled segment has a data offset", pos + kDataOffsetField);
    }
    // Data before the chain start would lie in the fixed header, the tables or the library list.
    if (dataOffset < chainStart) return R::Fail("segment data lies inside the image header", pos + kDataOffsetField);
    if (uint64_t{dataOffset} + storedSize > bytes.size()) {
      return R::Fail("segment data runs past the end of the image", pos + kDataOffsetField);
    }
    placement.data = dataOffset;
  }

  // Without stored data the size is 0, so any fixup of such a segment fails the offset check.
  const uint64_t dataSize = placement.data == kNothingStored ? 0 : storedSize;
  segment.fixups.reserve(fixupCount);
  for (uint32_t i = 0; i < fixupCount; ++i) {
    const uint64_t at = uint64_t{pos} + kSegmentHeaderSize + 4 * uint64_t{i};
    const uint32_t word = LoadU32(bytes.data() + at);
    const Fixup fixup = Fixup::Decode(word);
    // The kind is the low three bits; only kinds 0 to 3 are accepted.
    if ((word & 7u) > static_cast<uint32_t>(FixupKind::Code)) return R::Fail("fixup kind is not 0 to 3", at);
    // A fixup names a whole 4-byte field: with 16 data bytes, offsets 0 to 12 pass and 13 fails.
    if (uint64_t{fixup.offset} + 4 > dataSize) return R::Fail("fixup offset lies outside the segment's data", at);
    segment.fixups.push_back(fixup);
  }
  return R::Ok(std::move(segment));
}

// No data range may overlap a segment header or another segment's data.
Status CheckDataRanges(const std::vector<Segment>& segments, const std::vector<Placement>& placements,
                             const HeaderRanges& headers) {
  using R = Status;
  // A data range and the offset of the data-offset field that gave it, for the error report.
  struct Range {
    uint64_t begin, end, field;
  };
  std::vector<Range> ranges;
  for (size_t i = 0; i < segments.size(); ++i) {
    // Segments without stored bytes or of size 0 occupy no range.
    if (placements[i].data == kNothingStored || segments[i].memorySize == 0) continue;
    const Range range{placements[i].data, uint64_t{placements[i].data} + segments[i].memorySize,
                      uint64_t{placements[i].header} + kDataOffsetField};
    if (OverlapsHeader(headers, range.begin, range.end)) return R::Fail("segment data overlaps a segment header", range.field);
    ranges.push_back(range);
  }
  // Once sorted by start, any overlap shows between neighbours: [0x300, 0x340) followed by [0x320,
  // 0x360) fails because 0x320 < 0x340.
  std::sort(ranges.begin(), ranges.end(), [](const Range& a, const Range& b) { return a.begin < b.begin; });
  for (size_t i = 1; i < ranges.size(); ++i) {
    if (ranges[i].begin < ranges[i - 1].end) return R::Fail("segment data overlaps another segment's data", ranges[i].field);
  }
  return R::Ok();
}

// The fields of the fixed header that steer the rest of the reading.
struct FixedHeader {
  uint32_t chainStart = 0;
  uint32_t dllCount = 0;
  std::array<uint32_t, kHeaderRoleCount> headerOffsets{};
};

// Magic, reserved bytes and the fixed fields; the runtime values and the entry
// offset go straight into `image`.
Result<FixedHeader> ReadFixedHeader(std::span<const uint8_t> bytes, Image& image) {
  using R = Result<FixedHeader>;
  // Checked first, because every fixed field below is read without its own bound check.
  if (bytes.size() < kFixedHeaderSize) return R::Fail("image is shorter than its fixed header", bytes.size());
  if (std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0) return R::Fail("bad magic: not an application image", 0);
  for (uint32_t i = kReservedStart; i < kReservedEnd; ++i) {
    if (bytes[i] != 0) return R::Fail("reserved header bytes are not zero", i);
  }
  const uint8_t* h = bytes.data();
  FixedHeader header;
  header.chainStart = LoadU32(h + kChainStartField);
  // The runtime values are copied as raw words, one per element of image.runtimeValues.
  for (size_t i = 0; i < image.runtimeValues.size(); ++i) image.runtimeValues[i] = LoadU32(h + kRuntimeValuesField + 4 * i);
  header.dllCount = LoadU32(h + kDllCountField);
  image.entryOffset = LoadU32(h + kEntryField);
  for (size_t i = 0; i < header.headerOffsets.size(); ++i) header.headerOffsets[i] = LoadU32(h + kHeaderOffsetsField + 4 * i);
  // The first header must have room for its fixed part; ReadChain repeats this check for every
  // header.
  if (uint64_t{header.chainStart} + kSegmentHeaderSize > bytes.size()) {
    return R::Fail("chain start points outside the image", kChainStartField);
  }
  // The tables must end before the first header; together with the previous check this keeps
  // dllCount small enough that the tables lie inside the image.
  if (TablesEnd(header.dllCount) > header.chainStart) {
    return R::Fail("DLL-command tables run past the first segment header", kDllCountField);
  }
  return R::Ok(header);
}

// The DLL-command tables and the support-library list between them and the
// first segment header, which only zero bytes may follow.
Status ReadTablesAndLibraries(std::span<const uint8_t> bytes, const FixedHeader& header, Image& image) {
  using R = Status;
  const uint8_t* h = bytes.data();
  image.dllLibraryOffsets.resize(header.dllCount);
  image.dllFunctionOffsets.resize(header.dllCount);
  for (uint32_t i = 0; i < header.dllCount; ++i) {
    image.dllLibraryOffsets[i] = LoadU32(h + kFixedHeaderSize + 4 * i);
    image.dllFunctionOffsets[i] = LoadU32(h + kFixedHeaderSize + 4 * (uint64_t{header.dllCount} + i));
  }
  const uint64_t tablesEnd = TablesEnd(header.dllCount);
  // The library list is read from the gap between the tables and the first header; its error
  // offsets are relative to that gap and shifted back.
  auto list = ReadLibraries(bytes.subspan(tablesEnd, header.chainStart - tablesEnd));
  if (!list) return R::Fail(list.error.what, tablesEnd + list.error.where);
  image.libraries = std::move(list->libraries);
  const uint64_t listEnd = tablesEnd + list->size;
  // Any room left before the first header must be zero padding.
  for (uint64_t i = listEnd; i < header.chainStart; ++i) {
    if (bytes[i] != 0) return R::Fail("non-zero byte between the support-library list and the first segment header", i);
  }
  // 0 means the list ends right at the first header; otherwise the padded start is kept so Layout
  // places the first header at the same offset.
  image.chainStart = listEnd == header.chainStart ? 0 : header.chainStart;
  return R::Ok();
}

// Follows the chain of segment headers from `chainStart` to its end.
Status ReadChain(std::span<const uint8_t> bytes, uint32_t chainStart, Walked& walked, HeaderRanges& headers) {
  using R = Status;
  // A header start seen before means the chain loops; partial overlaps are caught by ReadSegment.
  uint32_t pos = chainStart;
  while (true) {
    if (headers.contains(pos)) return R::Fail("chain loops back to segment header", pos);
    // No header may sit before the chain start, inside the fixed header, tables or library list.
    if (pos < chainStart) return R::Fail("segment header lies inside the image header", pos);
    if (uint64_t{pos} + kSegmentHeaderSize > bytes.size()) {
      return R::Fail("segment header runs past the end of the image", pos);
    }
    Placement placement;
    auto segment = ReadSegment(bytes, pos, chainStart, headers, placement);
    if (!segment) return R::Fail(segment.error);
    walked.image.segments.push_back(std::move(*segment));
    walked.placements.push_back(placement);
    // The next field is read only after ReadSegment has checked that the header lies in the image.
    const uint32_t next = LoadU32(bytes.data() + pos + kNextField);
    if (next == kEndOfChain) return R::Ok();
    pos = next;
  }
}

// Copies every segment's stored bytes; called only once every range is known
// to lie inside the image and none is shared, so at most the image's size.
void CopySegmentData(std::span<const uint8_t> bytes, Walked& walked) {
  // Uses memorySize, which ReadSegment made equal to the stored size.
  for (size_t i = 0; i < walked.image.segments.size(); ++i) {
    if (walked.placements[i].data == kNothingStored) continue;
    const auto data = bytes.subspan(walked.placements[i].data, walked.image.segments[i].memorySize);
    walked.image.segments[i].data.assign(data.begin(), data.end());
  }
}

// Each header offset must point at a segment header of the chain, the first
// five at the segments of the chain's names.
Status MatchHeaderSegments(const FixedHeader& header, Walked& walked) {
  using R = Status;
  // Each header-offset field must hold the offset of some header of the chain.
  for (size_t role = 0; role < header.headerOffsets.size(); ++role) {
    const uint32_t field = kHeaderOffsetsField + 4 * static_cast<uint32_t>(role);
    auto found = std::find_if(walked.placements.begin(), walked.placements.end(),
                              [&](const Placement& p) { return p.header == header.headerOffsets[role]; });
    if (found == walked.placements.end()) {
      return R::Fail(std::string("header offset of the ") + kHeaderSegmentRoles[role] +
                         " segment is not a segment header of the chain",
                     field);
    }
    const size_t index = found - walked.placements.begin();
    // Only the roles before kDllNameBaseRole are tied to a segment name.
    if (role < kDllNameBaseRole && walked.image.segments[index].name != kChainNames[role]) {
      return R::Fail(std::string("header offset of the ") + kHeaderSegmentRoles[role] +
                         " segment names a segment not called \"" + kChainNames[role] + "\"",
                     field);
    }
    // The role is kept as a segment index, which Write turns back into that header's new offset.
    walked.image.headerSegments[role] = static_cast<uint32_t>(index);
  }
  return R::Ok();
}

// The entry offset is an image offset, not a code offset: with code data at 0x400 holding 0x100
// bytes, entries 0x400 to 0x4FF pass.
Status CheckEntry(const Walked& walked) {
  const Image& image = walked.image;
  const size_t code = image.headerSegments[kCodeRole];
  const uint64_t codeData = walked.placements[code].data;
  if (codeData == kNothingStored || image.entryOffset < codeData ||
      image.entryOffset >= codeData + image.segments[code].data.size()) {
    return Status::Fail("entry offset lies outside the code segment's data", kEntryField);
  }
  return Status::Ok();
}

// The bytes after the last segment header or data, kept as they are.
std::vector<uint8_t> Tail(std::span<const uint8_t> bytes, uint32_t chainStart, const Walked& walked) {
  // The end is the furthest byte any header or data reaches, at least the chain start; all bytes
  // after it are kept for Write to append.
  uint64_t end = chainStart;
  for (size_t i = 0; i < walked.image.segments.size(); ++i) {
    const Segment& segment = walked.image.segments[i];
    end = std::max(end, walked.placements[i].header + HeaderLength(segment));
    if (walked.placements[i].data != kNothingStored) end = std::max(end, uint64_t{walked.placements[i].data} + segment.data.size());
  }
  return {bytes.begin() + end, bytes.end()};
}

// The order matters: the chain is read before data ranges are checked, ranges are checked before
// data is copied, and roles are matched before the entry check, which uses the code role.
Result<Walked> ReadWalked(std::span<const uint8_t> bytes) {
  using R = Result<Walked>;
  Walked walked;
  const auto header = ReadFixedHeader(bytes, walked.image);
  if (!header) return R::Fail(header.error);
  if (auto tables = ReadTablesAndLibraries(bytes, *header, walked.image); !tables) return R::Fail(tables.error);
  HeaderRanges headers;
  if (auto chain = ReadChain(bytes, header->chainStart, walked, headers); !chain) return R::Fail(chain.error);
  if (auto ranges = CheckDataRanges(walked.image.segments, walked.placements, headers); !ranges) {
    return R::Fail(ranges.error);
  }
  CopySegmentData(bytes, walked);
  if (auto roles = MatchHeaderSegments(*header, walked); !roles) return R::Fail(roles.error);
  if (auto entry = CheckEntry(walked); !entry) return R::Fail(entry.error);
  walked.image.tail = Tail(bytes, header->chainStart, walked);
  return R::Ok(std::move(walked));
}

// A NUL-terminated name at `offset` within `data`.
bool NameAt(const std::vector<uint8_t>& data, uint32_t offset, std::string& name) {
  // An offset at or past the end gives no name; the check also keeps subspan within its
  // precondition.
  if (offset >= data.size()) return false;
  ByteCursor cursor(std::span<const uint8_t>(data).subspan(offset));
  return cursor.CText(name);
}

}  // namespace

// Returns the first segment with the name, or null.
const Segment* Image::Find(std::string_view name) const {
  for (const Segment& segment : segments) {
    if (segment.name == name) return &segment;
  }
  return nullptr;
}

// Shares the const lookup and drops const from its result, which is sound because this object is
// non-const.
Segment* Image::Find(std::string_view name) {
  return const_cast<Segment*>(static_cast<const Image&>(*this).Find(name));
}

Result<Image> Read(std::span<const uint8_t> bytes) {
  auto walked = ReadWalked(bytes);
  if (!walked) return Result<Image>::Fail(walked.error);
  return Result<Image>::Ok(std::move(walked->image));
}

// entryInCode is the entry's offset within the code data; CheckEntry guarantees it is in range, so
// 0x480 with code data at 0x400 gives 0x80.
Result<LocatedImage> ReadLocated(std::span<const uint8_t> bytes) {
  auto walked = ReadWalked(bytes);
  if (!walked) return Result<LocatedImage>::Fail(walked.error);
  const uint32_t codeData = walked->placements[walked->image.headerSegments[kCodeRole]].data;
  const uint32_t entryInCode = walked->image.entryOffset - codeData;
  return Result<LocatedImage>::Ok(LocatedImage{std::move(walked->image), entryInCode});
}

// Each header is followed by its own data, back to back, starting after the tables and library
// list or at the kept chain start if that is further: with those ending at 0x60 and chainStart
// 0x80, the first header goes to 0x80.
std::vector<Placement> Layout(const Image& image) {
  const std::vector<uint8_t> libraries = EncodeLibraries(image.libraries);
  uint64_t pos = TablesEnd(image.dllLibraryOffsets.size()) + libraries.size();
  if (image.chainStart > pos) pos = image.chainStart;
  std::vector<Placement> placements;
  for (const Segment& segment : image.segments) {
    Placement placement;
    placement.header = static_cast<uint32_t>(pos);
    pos += HeaderLength(segment);
    placement.data = segment.Stored() ? static_cast<uint32_t>(pos) : kNothingStored;
    if (segment.Stored()) pos += segment.data.size();
    placements.push_back(placement);
  }
  return placements;
}

std::vector<uint8_t> Write(const Image& image) {
  const std::vector<Placement> placements = Layout(image);
  const size_t dllCount = image.dllLibraryOffsets.size();
  std::vector<uint8_t> out(kFixedHeaderSize, 0);
  std::memcpy(out.data(), kMagic, sizeof kMagic);
  // With no segments the chain start is 0.
  const uint32_t chainStart = placements.empty() ? 0 : placements.front().header;
  StoreU32(&out[kChainStartField], chainStart);
  for (size_t i = 0; i < image.runtimeValues.size(); ++i) StoreU32(&out[kRuntimeValuesField + 4 * i], image.runtimeValues[i]);
  StoreU32(&out[kDllCountField], static_cast<uint32_t>(dllCount));
  StoreU32(&out[kEntryField], image.entryOffset);
  for (size_t role = 0; role < image.headerSegments.size(); ++role) {
    const uint32_t index = image.headerSegments[role];
    // A role index without a segment is stored as kEndOfChain.
    StoreU32(&out[kHeaderOffsetsField + 4 * role], index < placements.size() ? placements[index].header : kEndOfChain);
  }
  for (uint32_t offset : image.dllLibraryOffsets) AppendU32(out, offset);
  // The function table is as long as the library table; missing entries are written as 0.
  for (size_t i = 0; i < dllCount; ++i) AppendU32(out, i < image.dllFunctionOffsets.size() ? image.dllFunctionOffsets[i] : 0);
  AppendBytes(out, EncodeLibraries(image.libraries));
  // Zero padding up to the chain start that Layout chose.
  out.resize(std::max<size_t>(out.size(), chainStart), 0);

  for (size_t i = 0; i < image.segments.size(); ++i) {
    const Segment& segment = image.segments[i];
    const size_t at = out.size();
    // The fixed part is zero-filled first, so unused name bytes become its padding.
    out.resize(at + kSegmentHeaderSize, 0);
    uint8_t* h = out.data() + at;
    StoreU32(h + kLengthField, static_cast<uint32_t>(HeaderLength(segment)));
    // Each header links to the next placement; the last gets kEndOfChain.
    StoreU32(h + kNextField, i + 1 < placements.size() ? placements[i + 1].header : kEndOfChain);
    StoreU32(h + kFlagsField, segment.flags);
    // At most 23 bytes are copied, so the NUL that Read requires stays in the field.
    std::memcpy(h + kNameField, segment.name.data(), std::min(segment.name.size(), kNameFieldSize - 1));
    StoreU32(h + kMemorySizeField, segment.memorySize);
    // A segment that is not stored declares 0 stored bytes, and its data-offset field below gets
    // kNothingStored from Layout.
    StoreU32(h + kStoredSizeField, segment.Stored() ? static_cast<uint32_t>(segment.data.size()) : 0);
    StoreU32(h + kDataOffsetField, placements[i].data);
    StoreU32(h + kFixupCountField, static_cast<uint32_t>(segment.fixups.size()));
    StoreU32(h + kSegmentReservedField, segment.reserved);
    for (const Fixup& fixup : segment.fixups) AppendU32(out, fixup.Encode());
    if (segment.Stored()) AppendBytes(out, segment.data);
  }
  AppendBytes(out, image.tail);
  return out;
}

Result<std::vector<DllCommand>> DllCommands(const Image& image) {
  using R = Result<std::vector<DllCommand>>;
  const size_t count = image.dllLibraryOffsets.size();
  // Both tables must have one entry per command.
  if (image.dllFunctionOffsets.size() != count) return R::Fail("DLL-command tables differ in length", kDllCountField);
  const uint32_t base = image.headerSegments[kDllNameBaseRole];
  // The error offset is the sixth header-offset field, the one for the DLL-name base role.
  if (base >= image.segments.size()) return R::Fail("DLL-name base is not a segment of the image", kHeaderOffsetsField + 20);
  const std::vector<uint8_t>& names = image.segments[base].data;
  std::vector<DllCommand> commands(count);
  for (size_t i = 0; i < count; ++i) {
    // Names are NUL-terminated texts at the tables' offsets within the base segment's data.
    if (!NameAt(names, image.dllLibraryOffsets[i], commands[i].library)) {
      return R::Fail("DLL library name is not a NUL-terminated text inside the constant data", kFixedHeaderSize + 4 * i);
    }
    if (!NameAt(names, image.dllFunctionOffsets[i], commands[i].function)) {
      return R::Fail("DLL function name is not a NUL-terminated text inside the constant data",
                     kFixedHeaderSize + 4 * (count + i));
    }
  }
  return R::Ok(std::move(commands));
}

// Reads the whole image again, takes the segment named "@reloc1", parses its groups and checks
// that each listed offset names a 4-byte field inside the code segment's data.
Result<RelocGroupList> RelocGroups(std::span<const uint8_t> imageBytes) {
  using R = Result<RelocGroupList>;
  auto walked = ReadWalked(imageBytes);
  if (!walked) return R::Fail(walked.error);
  const std::vector<Segment>& segments = walked->image.segments;
  auto reloc = std::find_if(segments.begin(), segments.end(), [](const Segment& s) { return s.name == "@reloc1"; });
  if (reloc == segments.end()) return R::Fail("image has no \"@reloc1\" segment", 0);
  const Placement& placement = walked->placements[reloc - segments.begin()];
  if (placement.data == kNothingStored) return R::Fail("\"@reloc1\" segment stores no data", placement.header);

  // The groups are parsed from the segment's data, bounded by its memory size; their error offsets
  // are relative to that data and shifted back.
  auto groups = RelocGroups(imageBytes.subspan(placement.data), reloc->memorySize);
  if (!groups) return R::Fail(groups.error.what, placement.data + groups.error.where);

  const uint64_t codeSize = segments[walked->image.headerSegments[kCodeRole]].data.size();
  uint64_t at = placement.data;
  // at follows the listed fields in the image for error reports, stepping over one word before
  // each group's entries and one word per entry.
  for (const std::vector<uint32_t>& group : *groups) {
    at += 4;
    for (uint32_t offset : group) {
      if (uint64_t{offset} + 4 > codeSize) return R::Fail("listed field lies outside the code segment's data", at);
      at += 4;
    }
  }
  return groups;
}

}  // namespace velmora::app_image

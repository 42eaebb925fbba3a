// Application image container: the bytes the loader hands to the runtime.
//
// Layout: a header (magic "WJ", chain start, four runtime-defined values,
// DLL-command count, entry offset, the segment-header offsets, the two
// DLL-command tables, the support-library list, zero bytes up to the chain
// start; 0x160 bytes before the list with 33 commands), then a chain of segments,
// each a header followed directly by its stored bytes. All integers are
// little-endian; all offsets are from the first byte of the image.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "base/result.h"
#include "contract/entries.h"

namespace velmora::app_image {

inline constexpr uint32_t kEndOfChain = 0xFFFFFFFFu;   // next offset of the last segment
inline constexpr uint32_t kNothingStored = 0xFFFFFFFFu; // data offset of a zero-filled segment
inline constexpr uint32_t kSegmentHeaderSize = 0x38;
inline constexpr uint32_t kFixedHeaderSize = 0x58;      // up to the DLL-name tables

enum SegmentFlags : uint32_t {
  kReadOnlyData = 1,
  kCode = 5,
  kZeroFilled = 0x13,
};

enum class FixupKind : uint8_t {
  EntryTable = 0,  // the runtime's table of thirteen entries
  Constants = 1,   // "const" segment data
  Variables = 2,   // "var" segment
  Code = 3,        // "code" segment data
};

// The segment chain the image builder writes, in chain order: the index of
// each segment in `Image::segments`.
enum ChainSegment : uint32_t {
  kConstSegment,
  kFormSegment,
  kHelpSegment,
  kCodeSegment,
  kVarSegment,
  kRelocSegment,
  kChainLength,
};
inline constexpr const char* kChainNames[kChainLength] = {"const", "form", "help", "code", "var", "@reloc1"};

// The six segment offsets of the header (0x40..0x54) by role; the first five
// roles name segments called like the chain's first five.
enum HeaderRole : size_t { kConstRole, kFormRole, kHelpRole, kCodeRole, kVarRole, kDllNameBaseRole, kHeaderRoleCount };
inline constexpr std::array<uint32_t, kHeaderRoleCount> kChainHeaderSegments{
    kConstSegment, kFormSegment, kHelpSegment, kCodeSegment, kVarSegment, kConstSegment};

struct Fixup {
  uint32_t offset = 0;  // byte offset of a 32-bit field in the code segment's data
  FixupKind kind = FixupKind::EntryTable;
  uint32_t Encode() const { return offset * 8u + static_cast<uint32_t>(kind); }
  static Fixup Decode(uint32_t word) { return {word >> 3, static_cast<FixupKind>(word & 7u)}; }
  bool operator==(const Fixup&) const = default;
};

struct Segment {
  std::string name;            // at most 23 bytes (24-byte NUL-padded field)
  uint32_t flags = kReadOnlyData;
  uint32_t memorySize = 0;     // size in memory
  std::vector<uint8_t> data;   // stored bytes; empty for a zero-filled segment
  std::vector<Fixup> fixups;   // only the code segment has any; kept in stored order
  uint32_t reserved = 0;       // header field 0x34
  bool Stored() const { return !data.empty() || flags != kZeroFilled; }
  bool operator==(const Segment&) const = default;
};

// One imported COM class of a type-library record.
struct ClassRecord {
  std::string index;           // decimal text
  std::string clsid;           // "{...}"
  std::string name;
  std::string members;         // "{1,2,...,}" kept as written
  std::string list2 = "{}";
  std::string list3 = "{}";
  bool operator==(const ClassRecord&) const = default;
};

// One support-library record. Field texts are GBK, kept as stored.
// An ordinary record has five fields; a name starting with "@@" marks a COM
// type-library import, which adds its class records after the five fields.
struct SupportLibrary {
  std::string name;
  std::string identifier;
  std::string majorVersion;
  std::string minorVersion;
  std::string description;
  std::vector<ClassRecord> classes;
  bool operator==(const SupportLibrary&) const = default;
};

struct Image {
  std::array<uint32_t, 4> runtimeValues{1, 3, 0, 0x4BF29};  // header 0x28..0x34
  uint32_t entryOffset = 0;                                  // image offset of the entry routine
  // DLL commands: offsets into the constant segment's data of the library and
  // function names (both NUL-terminated there). Same length.
  std::vector<uint32_t> dllLibraryOffsets;
  std::vector<uint32_t> dllFunctionOffsets;
  std::vector<SupportLibrary> libraries;
  // Segments in chain order. The writer lays them out back to back right after
  // the header, in this order.
  std::vector<Segment> segments;
  // Bytes after the end of the last segment's stored data (padding of the
  // section, or words a group list runs into). Written back as they are.
  std::vector<uint8_t> tail;
  // Image offset of the first segment header when it lies beyond the end of
  // the support-library list (zero bytes fill the gap); 0 when the chain
  // follows the list directly. Read gives 0 for the latter so that
  // Read(Write(x)) == x holds for both forms. The writer ignores a value that
  // would fall inside the list.
  uint32_t chainStart = 0;
  // Header offsets 0x40..0x54, as segment indices into `segments`, by HeaderRole.
  std::array<uint32_t, kHeaderRoleCount> headerSegments = kChainHeaderSegments;

  bool operator==(const Image&) const = default;

  const Segment* Find(std::string_view name) const;
  Segment* Find(std::string_view name);
};

// The DLL command as names resolved from the constant segment.
struct DllCommand {
  std::string library;   // empty: the runtime picks the system DLL that exports it
  std::string function;
  bool operator==(const DllCommand&) const = default;
};

// Reads and validates a whole image. Everything is bounds-checked: a malformed
// image gives an Error naming what is wrong and the offset, never a crash.
// Segments may lie anywhere after the chain start as long as no data range
// overlaps a header; the bytes after the furthest header or data end become
// `tail`. Gaps between segments are not kept.
base::Result<Image> Read(std::span<const uint8_t> bytes);

// An image as Read gives it, with where its entry routine lies within the
// code: the offset in the data of segments[headerSegments[kCodeRole]]. Read
// has checked that every header offset names a segment of the chain, that
// the code is stored and that it holds the entry, so whoever runs the code
// needs no offsets of the header's own.
struct LocatedImage {
  Image image;
  uint32_t entryInCode = 0;
};
base::Result<LocatedImage> ReadLocated(std::span<const uint8_t> bytes);

// Writes the image; Read(Write(x)) == x and Write(Read(b)) == b for images laid
// out back to back (every image this writer produced). The model must be one
// Read accepts (names of at most 23 bytes, stored data as long as the memory
// size, fixups inside the code, an entry offset inside the code data as laid
// out by Layout); Write does not check it, so a builder can confirm its model
// with Read(Write(x)).
std::vector<uint8_t> Write(const Image& image);

// Image offset of each segment's header and data as Write lays them out.
struct Placement {
  uint32_t header = 0;
  uint32_t data = 0;  // kNothingStored for a zero-filled segment
};
std::vector<Placement> Layout(const Image& image);

// x86_64 images are laid out as one block: each segment, in chain order,
// starts at the next 4 KiB boundary after the previous one's memory size
// (the first at 0). The code refers to the others relative to the
// instruction pointer, so the builder and the runtime must agree on this.
// The first pointer slots of "var", one per runtime entry
// (contract/entries.h), are the runtime's entry table there.
inline constexpr uint32_t kBlockAlignment = 0x1000;
inline constexpr uint32_t kEntrySlotCount = kEntryCount;
struct BlockLayout {
  std::vector<uint64_t> segmentOffsets;  // per segment, in chain order
  uint64_t size = 0;                     // whole block
};
BlockLayout LayOutBlock(const std::vector<Segment>& segments);

// Resolves the DLL-command names from the constant segment.
base::Result<std::vector<DllCommand>> DllCommands(const Image& image);

// The "@reloc1" groups: consecutive (count, offsets...) runs. A group starts
// at every position before the segment's stated end; its count and offsets
// are read even where they run past the stated end, as long as the image
// bytes go on (the last group of this program's image ends four bytes past
// it). Reading stops at the first position at or after the stated end.
using RelocGroupList = std::vector<std::vector<uint32_t>>;
// `following`: the image bytes from the segment's data start to the end of
// the image. Error offsets are relative to the data start.
base::Result<RelocGroupList> RelocGroups(std::span<const uint8_t> following, uint32_t statedSize);
// The whole image: reads it, finds "@reloc1" and also checks that every
// listed field lies inside the code segment's data. Error offsets are image
// offsets.
base::Result<RelocGroupList> RelocGroups(std::span<const uint8_t> imageBytes);
std::vector<uint8_t> EncodeRelocGroups(const RelocGroupList& groups);

// Support-library list: NUL-terminated CR-separated records, ended by an
// empty record.
std::vector<uint8_t> EncodeLibraries(const std::vector<SupportLibrary>& libraries);
// Reads the list from the start of `area`, which must hold its terminating
// empty record. `size` is the byte length of the list, terminator included.
// Error offsets are relative to `area`.
struct LibraryList {
  std::vector<SupportLibrary> libraries;
  uint32_t size = 0;
};
base::Result<LibraryList> ReadLibraries(std::span<const uint8_t> area);

// The ten records of the library list this program's image carries.
std::vector<SupportLibrary> StandardLibraries();

}  // namespace velmora::app_image

/*
 * Parses the DOS and PE headers of an executable image held in memory and finds a section's raw
 * bytes by name. ReadPeHeaders uses three cursors in turn: one from the start to the PE offset
 * field, one from that offset through the file and optional headers, and one from the declared end
 * of the optional header through the section table. Any short read or wrong magic value gives
 * nullopt. FindPeSection builds on it and checks a section's raw range against the file before
 * slicing it.
 */
#include "image/pe_file.h"

#include "image/bytes.h"

namespace velmora::image {
namespace {

constexpr uint16_t kDosMagic = 0x5A4D;         // "MZ"
constexpr uint32_t kPeSignature = 0x00004550;  // "PE\0\0"
constexpr uint16_t kOptionalMagic32 = 0x10B;
constexpr uint16_t kOptionalMagic64 = 0x20B;
// The DOS header holds the 32-bit file offset of the PE signature here.
constexpr size_t kPeOffsetField = 0x3C;
constexpr size_t kSizeOfImageOffset = 56;  // inside the optional header, same for both kinds
constexpr size_t kSectionNameSize = 8;

// A cursor at `at`, or nullopt when `at` lies past the end.
std::optional<ByteCursor> CursorAt(std::span<const uint8_t> bytes, uint64_t at) {
  // `at` equal to the size is allowed and gives an empty cursor whose first read fails; the base
  // keeps reported offsets counted from the file start.
  if (at > bytes.size()) return std::nullopt;
  return ByteCursor(bytes.subspan(static_cast<size_t>(at)), at);
}

}  // namespace

std::optional<PeHeaders> ReadPeHeaders(std::span<const uint8_t> bytes) {
  ByteCursor dos(bytes);
  uint16_t mz = 0;
  uint32_t peOffset = 0;
  if (!dos.U16(mz) || mz != kDosMagic || !dos.Skip(kPeOffsetField - 2) || !dos.U32(peOffset)) return std::nullopt;

  auto pe = CursorAt(bytes, peOffset);
  uint32_t signature = 0;
  uint16_t machine = 0, sectionCount = 0, optionalSize = 0, magic = 0;
  // After the signature come machine and section count, then 12 skipped bytes (time stamp, symbol
  // table pointer and symbol count), the optional header's size, and 2 skipped bytes of
  // characteristics.
  if (!pe || !pe->U32(signature) || signature != kPeSignature || !pe->U16(machine) || !pe->U16(sectionCount) ||
      !pe->Skip(12) || !pe->U16(optionalSize) || !pe->Skip(2)) {
    return std::nullopt;
  }
  const uint64_t optional = pe->Offset();
  PeHeaders headers;
  // The declared size must cover the 4-byte field at offset 56, so at least 60; the magic has
  // already taken 2 bytes, hence the skip of 54.
  if (optionalSize < kSizeOfImageOffset + 4 || !pe->U16(magic) ||
      (magic != kOptionalMagic32 && magic != kOptionalMagic64) || !pe->Skip(kSizeOfImageOffset - 2) ||
      !pe->U32(headers.imageSize)) {
    return std::nullopt;
  }

  // The table starts where the declared optional header ends, not where reading stopped.
  auto table = CursorAt(bytes, optional + optionalSize);
  if (!table) return std::nullopt;
  for (uint32_t i = 0; i < sectionCount; ++i) {
    PeSectionHeader section;
    std::array<uint8_t, kSectionNameSize> name{};
    // Each 40-byte entry is an 8-byte name, four words, 12 skipped bytes (relocation and
    // line-number pointers and counts), then characteristics.
    if (!table->Fixed(name) || !table->U32(section.virtualSize) || !table->U32(section.virtualAddress) ||
        !table->U32(section.rawSize) || !table->U32(section.rawOffset) || !table->Skip(12) ||
        !table->U32(section.characteristics)) {
      return std::nullopt;
    }
    section.name.assign(reinterpret_cast<const char*>(name.data()), kSectionNameSize);
    // A name filling all 8 bytes has no zero byte and keeps all 8.
    section.name.resize(section.name.find('\0') == std::string::npos ? kSectionNameSize : section.name.find('\0'));
    headers.sections.push_back(std::move(section));
  }
  return headers;
}

std::optional<PeSection> FindPeSection(std::span<const uint8_t> file, std::string_view name) {
  const auto headers = ReadPeHeaders(file);
  if (!headers) return std::nullopt;
  for (size_t i = 0; i < headers->sections.size(); ++i) {
    const PeSectionHeader& section = headers->sections[i];
    if (section.name != name) continue;
    // The subtraction keeps offset plus size from overflowing. Only the first section with the
    // name is tried; if it is not wholly inside the file, the result is nullopt.
    if (section.rawOffset > file.size() || section.rawSize > file.size() - section.rawOffset) return std::nullopt;
    // The section number counts from 1 in table order.
    return PeSection{section.name, static_cast<int>(i) + 1, section.characteristics,
                     file.subspan(section.rawOffset, section.rawSize)};
  }
  return std::nullopt;
}

}  // namespace velmora::image

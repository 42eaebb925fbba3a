/*
 * Reads the headers of a PE file only as far as needed to locate its sections. ReadPeHeaders
 * checks the MZ and PE signatures, takes the section count, the optional-header size and
 * SizeOfImage, and then hands the section table to ReadSectionTable, which decodes each 40-byte
 * entry. FindPeSection calls ReadPeHeaders again on each call and returns the stored bytes of the
 * first section with the requested name, after checking that they lie inside the file. Each header
 * read goes through a ByteCursor, so a short or malformed file gives a Result error carrying the
 * offset.
 */
#include "app_image/pe_file.h"

#include <optional>

#include "base/bytes.h"

namespace velmora::app_image {

using base::ByteCursor;
using base::Result;

namespace {

constexpr uint16_t kDosMagic = 0x5A4D;         // "MZ"
constexpr uint32_t kPeSignature = 0x00004550;  // "PE\0\0"
constexpr uint16_t kOptionalMagic32 = 0x10B;
constexpr uint16_t kOptionalMagic64 = 0x20B;
constexpr size_t kPeOffsetField = 0x3C;
constexpr size_t kSizeOfImageOffset = 56;  // inside the optional header, same for both kinds
constexpr size_t kSectionNameSize = 8;
constexpr size_t kSectionEntrySize = 40;
constexpr size_t kRawOffsetInEntry = 20;

// A cursor at `at`, or none when `at` lies past the end.
std::optional<ByteCursor> CursorAt(std::span<const uint8_t> bytes, uint64_t at) {
  // An offset equal to the size is allowed and gives an empty cursor, so the caller's first read
  // fails and reports the caller's own message.
  if (at > bytes.size()) return std::nullopt;
  return ByteCursor(bytes.subspan(static_cast<size_t>(at)), at);
}

// The `count` entries of the section table at `tableOffset`.
Result<std::vector<PeSectionHeader>> ReadSectionTable(std::span<const uint8_t> bytes, uint64_t tableOffset,
                                                      uint32_t count) {
  using R = Result<std::vector<PeSectionHeader>>;
  auto table = CursorAt(bytes, tableOffset);
  if (!table) return R::Fail("section table lies past the end of the file", tableOffset);
  std::vector<PeSectionHeader> sections;
  for (uint32_t i = 0; i < count; ++i) {
    PeSectionHeader section;
    std::array<uint8_t, kSectionNameSize> name{};
    const uint64_t entry = table->Offset();
    // Skip(12) passes the relocation and line-number pointers and counts that sit between the raw
    // offset and the characteristics.
    if (!table->Fixed(name) || !table->U32(section.virtualSize) || !table->U32(section.virtualAddress) ||
        !table->U32(section.rawSize) || !table->U32(section.rawOffset) || !table->Skip(12) ||
        !table->U32(section.characteristics)) {
      return R::Fail("section table runs past the end of the file", entry);
    }
    section.name.assign(reinterpret_cast<const char*>(name.data()), kSectionNameSize);
    // Names are NUL-padded to eight bytes, so ".text\0\0\0" becomes ".text". A name that uses all
    // eight bytes has no NUL and is kept whole.
    section.name.resize(section.name.find('\0') == std::string::npos ? kSectionNameSize : section.name.find('\0'));
    sections.push_back(std::move(section));
  }
  return R::Ok(std::move(sections));
}

}  // namespace

Result<PeHeaders> ReadPeHeaders(std::span<const uint8_t> bytes) {
  using R = Result<PeHeaders>;
  ByteCursor dos(bytes);
  uint16_t mz = 0;
  uint32_t peOffset = 0;
  if (!dos.U16(mz) || mz != kDosMagic) return R::Fail("no MZ signature: not a PE file", 0);
  // After the two-byte magic, skipping 0x3A bytes reaches 0x3C, where the file offset of the PE
  // header is stored.
  if (!dos.Skip(kPeOffsetField - 2) || !dos.U32(peOffset)) return R::Fail("file ends inside the DOS header", kPeOffsetField);

  auto pe = CursorAt(bytes, peOffset);
  uint32_t signature = 0;
  if (!pe || !pe->U32(signature) || signature != kPeSignature) return R::Fail("no PE signature", peOffset);
  uint16_t machine = 0, sectionCount = 0, optionalSize = 0, magic = 0;
  // Skip(12) passes the timestamp, the symbol-table pointer and the symbol count; Skip(2) passes
  // the characteristics, which leaves the cursor at the optional header.
  if (!pe->U16(machine) || !pe->U16(sectionCount) || !pe->Skip(12) || !pe->U16(optionalSize) || !pe->Skip(2)) {
    return R::Fail("file ends inside the PE file header", pe->Offset());
  }
  const uint64_t optional = pe->Offset();
  // SizeOfImage sits at offset 56 in both optional-header kinds, so the declared size must cover
  // at least 60 bytes. A header declared shorter is rejected even when the file holds more bytes.
  if (optionalSize < kSizeOfImageOffset + 4) return R::Fail("optional header too short to hold SizeOfImage", optional - 4);
  if (!pe->U16(magic) || (magic != kOptionalMagic32 && magic != kOptionalMagic64)) {
    return R::Fail("optional header is neither 32- nor 64-bit", optional);
  }
  PeHeaders headers;
  // The magic has already consumed two bytes, so skipping 54 lands on SizeOfImage.
  if (!pe->Skip(kSizeOfImageOffset - 2) || !pe->U32(headers.imageSize)) {
    return R::Fail("file ends inside the optional header", optional + kSizeOfImageOffset);
  }
  // The table starts where the declared optional-header size ends, not where the reading stopped.
  headers.sectionTable = optional + optionalSize;
  auto sections = ReadSectionTable(bytes, headers.sectionTable, sectionCount);
  if (!sections) return R::Fail(sections.error);
  headers.sections = std::move(*sections);
  return R::Ok(std::move(headers));
}

Result<PeSection> FindPeSection(std::span<const uint8_t> file, std::string_view name) {
  using R = Result<PeSection>;
  const auto headers = ReadPeHeaders(file);
  if (!headers) return R::Fail(headers.error);
  for (size_t i = 0; i < headers->sections.size(); ++i) {
    const PeSectionHeader& section = headers->sections[i];
    if (section.name != name) continue;
    // Comparing rawSize with the bytes left after rawOffset avoids the overflow that rawOffset +
    // rawSize could cause. The error offset points at the raw-offset field of entry i, which is
    // table + 40·i + 20.
    if (section.rawOffset > file.size() || section.rawSize > file.size() - section.rawOffset) {
      return R::Fail("section " + section.name + " is stored past the end of the file",
                     headers->sectionTable + kSectionEntrySize * i + kRawOffsetInEntry);
    }
    // Section numbers are one-based positions in the table.
    return R::Ok(PeSection{section.name, static_cast<int>(i) + 1, section.characteristics,
                           file.subspan(section.rawOffset, section.rawSize)});
  }
  return R::Fail("no section named " + std::string(name), headers->sectionTable);
}

}  // namespace velmora::app_image

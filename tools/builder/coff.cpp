/*
 * Parses an i386 or AMD64 COFF object into its sections, relocations and symbols. Every read goes
 * through Reader, whose Has check comes before each access. Names come from the 8-byte field or
 * from the string table, which starts right after the symbol table, so section names are read
 * using offsets computed from the header. A failure returns a message and the file offset where
 * the fault lies.
 */
#include "tools/builder/coff.h"

#include <cstring>
#include <utility>

#include "base/bytes.h"

namespace velmora::builder {
namespace {

class Reader {
 public:
  explicit Reader(std::span<const uint8_t> bytes) : bytes_(bytes) {}
  // Compares offset with the size first and then the size with what is left, so offset plus size
  // never has to be computed and cannot overflow.
  bool Has(uint64_t offset, uint64_t size) const { return offset <= bytes_.size() && size <= bytes_.size() - offset; }
  // Callers check Has() first.
  uint16_t U16(uint64_t o) const { return base::LoadU16(bytes_.data() + o); }
  uint32_t U32(uint64_t o) const { return base::LoadU32(bytes_.data() + o); }
  std::span<const uint8_t> Slice(uint64_t o, uint64_t n) const { return bytes_.subspan(o, n); }
  size_t Size() const { return bytes_.size(); }

 private:
  std::span<const uint8_t> bytes_;
};

// An 8-byte short name, or "/N" / a zero-prefixed string-table offset.
bool ShortOrLongName(const Reader& r, uint64_t at, uint64_t stringTable, bool symbolForm, std::string& name) {
  uint64_t stringOffset = 0;
  // In a symbol, four zero bytes mean the next four hold a string table offset.
  if (symbolForm && r.U32(at) == 0) {
    stringOffset = r.U32(at + 4);
  } else {
    // One byte longer than the field, so a name filling all 8 bytes without a NUL still ends.
    char raw[9] = {};
    std::memcpy(raw, r.Slice(at, 8).data(), 8);
    if (!symbolForm && raw[0] == '/') {
      uint64_t n = 0;
      // Decimal digits after the slash, stopping at the first non-digit: "/123" gives offset 123.
      for (int i = 1; i < 8 && raw[i] >= '0' && raw[i] <= '9'; ++i) n = n * 10 + static_cast<uint64_t>(raw[i] - '0');
      stringOffset = n;
    } else {
      name = raw;
      return true;
    }
  }
  // The table's first four bytes hold its size including themselves, which is why offsets below 4
  // are refused.
  if (!r.Has(stringTable, 4)) return false;
  const uint64_t tableSize = r.U32(stringTable);
  if (stringOffset < 4 || stringOffset >= tableSize || !r.Has(stringTable, tableSize)) return false;
  const auto table = r.Slice(stringTable + stringOffset, tableSize - stringOffset);
  const auto* begin = reinterpret_cast<const char*>(table.data());
  // The bounded length fails the name when no NUL is found before the table's end.
  const size_t length = strnlen(begin, table.size());
  if (length == table.size()) return false;
  name.assign(begin, length);
  return true;
}

}  // namespace

base::Result<CoffObject> ReadCoff(std::span<const uint8_t> bytes) {
  const auto fail = [](std::string what, uint64_t where) {
    return base::Result<CoffObject>::Fail(std::move(what), where);
  };
  const Reader r(bytes);
  CoffObject out;
  // 20 bytes is the fixed COFF file header.
  if (!r.Has(0, 20)) return fail("object shorter than a COFF header", bytes.size());
  const uint16_t machine = r.U16(0);
  if (machine == 0x14c) out.machine = Machine::I386;
  else if (machine == 0x8664) out.machine = Machine::Amd64;
  else return fail("not an i386 or AMD64 COFF object", 0);
  const uint32_t sectionCount = r.U16(2);
  const uint64_t symbolTable = r.U32(8);
  const uint64_t symbolCount = r.U32(12);
  const uint64_t optionalHeader = r.U16(16);
  // Symbol records are 18 bytes each; the string table begins right after the last one.
  const uint64_t stringTable = symbolTable + symbolCount * 18;
  if (!r.Has(symbolTable, symbolCount * 18)) return fail("symbol table runs past the end", 8);

  // Section headers are 40 bytes each and follow the optional header, whose size the header gives.
  const uint64_t sectionTable = 20 + optionalHeader;
  if (!r.Has(sectionTable, uint64_t{sectionCount} * 40)) return fail("section table runs past the end", sectionTable);
  for (uint32_t i = 0; i < sectionCount; ++i) {
    const uint64_t h = sectionTable + uint64_t{i} * 40;
    CoffSection s;
    if (!ShortOrLongName(r, h, stringTable, false, s.name)) return fail("bad section name", h);
    s.size = r.U32(h + 16);
    const uint64_t rawOffset = r.U32(h + 20);
    const uint64_t relocOffset = r.U32(h + 24);
    const uint32_t relocCount = r.U16(h + 32);
    s.characteristics = r.U32(h + 36);
    // Bits 20 to 23 hold the alignment code: code n gives 2 to the power n-1, so 5 gives 16, and 0
    // means no requirement and is read as 1.
    const uint32_t alignCode = (s.characteristics >> 20) & 0xF;
    s.alignment = alignCode ? 1u << (alignCode - 1) : 1;
    // Uninitialised sections and empty ones carry no raw bytes to copy.
    if (!s.Uninitialised() && s.size) {
      if (!r.Has(rawOffset, s.size)) return fail("data of section " + s.name + " runs past the end", h + 20);
      const auto data = r.Slice(rawOffset, s.size);
      s.data.assign(data.begin(), data.end());
    }
    // Checked even when the count is 0, so the relocation offset must still lie within the file.
    if (!r.Has(relocOffset, uint64_t{relocCount} * 10)) {
      return fail("relocations of " + s.name + " run past the end", h + 24);
    }
    for (uint32_t k = 0; k < relocCount; ++k) {
      const uint64_t e = relocOffset + uint64_t{k} * 10;
      // A 10-byte relocation: offset in the section, symbol index, type.
      CoffRelocation rel{r.U32(e), r.U32(e + 4), r.U16(e + 8)};
      if (rel.symbolIndex >= symbolCount) return fail("relocation of " + s.name + " names a missing symbol", e + 4);
      s.relocations.push_back(rel);
    }
    out.sections.push_back(std::move(s));
  }

  out.symbols.resize(symbolCount);
  for (uint64_t i = 0; i < symbolCount; ++i) {
    const uint64_t e = symbolTable + i * 18;
    CoffSymbol& sym = out.symbols[i];
    if (!ShortOrLongName(r, e, stringTable, true, sym.name)) return fail("bad symbol name", e);
    sym.value = r.U32(e + 8);
    // Read as signed so the special negative section numbers pass; real numbers start at 1, so
    // only values above the section count are refused.
    sym.section = static_cast<int16_t>(r.U16(e + 12));
    // Direct indexing is covered by the earlier Has check of the whole symbol table.
    sym.storageClass = bytes[e + 16];
    sym.auxCount = bytes[e + 17];
    if (sym.section > static_cast<int64_t>(sectionCount)) {
      return fail("symbol " + sym.name + " names a missing section", e + 12);
    }
    // Auxiliary records follow their symbol; each is marked and skipped by advancing i, and the
    // loop stops at the table's end.
    for (uint8_t a = 0; a < sym.auxCount && i + 1 < symbolCount; ++a) out.symbols[++i].isAux = true;
  }
  return base::Result<CoffObject>::Ok(std::move(out));
}

}  // namespace velmora::builder

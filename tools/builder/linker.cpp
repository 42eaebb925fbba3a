/*
 * Turns one COFF object into the program's code bytes, constant bytes and variable size. LayOut
 * must run first: Classify sorts each section into code, constants, variables or discard and
 * rejects static constructors and non-zero writable data. LayOut then gives sections and common
 * symbols their offsets, copies bytes and appends the entry thunks. RoutineOffset, Symbols and
 * Locate read those placements and offsets. Resolve runs last, after any AddConstantText, because
 * its x86_64 block layout uses the final constants size; it patches each relocation, recording
 * i386 absolute addresses as fixups and accepting only RIP-relative references on x86_64.
 */
#include "tools/builder/linker.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cstring>
#include <iterator>
#include <tuple>

#include "base/little_endian_words.h"
#include "contract/entries.h"

namespace velmora::builder {
namespace {

using base::LoadU32;
using base::StoreU32;

// Section characteristic bits of the COFF format: contains code, contains initialised data, linker
// information, to be removed by the linker, and writable.
constexpr uint32_t kCodeFlag = 0x20;
constexpr uint32_t kInitialisedFlag = 0x40;
constexpr uint32_t kLinkInfoFlag = 0x200;
constexpr uint32_t kRemoveFlag = 0x800;
constexpr uint32_t kWritableFlag = 0x80000000;

// i386 relocation types.
constexpr uint16_t kI386Absolute = 0x0;
// DIR32 stores a symbol's 32-bit address; REL32 stores its distance from the end of the 4-byte
// field.
constexpr uint16_t kI386Dir32 = 0x6;
constexpr uint16_t kI386Rel32 = 0x14;
// AMD64 relocation types.
constexpr uint16_t kAmd64Absolute = 0x0;
// REL32 to REL32_5 are RIP-relative fields followed by 0 to 5 more instruction bytes, which
// ResolveSection adds to the end of the field.
constexpr uint16_t kAmd64Rel32 = 0x4;
constexpr uint16_t kAmd64Rel32Last = 0x9;  // REL32_5

constexpr int kThunkSize = 6;  // jmp [mem]: FF 25 imm32
// Size of one x86_64 entry-table slot, a 64-bit pointer.
constexpr uint32_t kPointerSlot64 = 8;

// rfind starting at position 0 can only match at the start, so this is a prefix test.
bool StartsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

// Rounds up to a multiple of a non-zero alignment, e.g. AlignUp(13, 16) = (13 + 15) / 16 * 16 =
// 16, and AlignUp(16, 16) stays 16.
uint32_t AlignUp(uint32_t value, uint32_t alignment) { return (value + alignment - 1) / alignment * alignment; }

// Section names that carry nothing the image needs.
bool Discarded(const std::string& name) {
  // Prefixes, so suffixed names such as ".debug$S" or ".pdata$x" are discarded too.
  static const char* const kPrefixes[] = {".debug", ".pdata", ".xdata", ".comment", ".note", ".drectve",
                                          ".rdata$zzz", ".eh_frame", ".gnu", ".llvm", ".edata", ".idata"};
  return std::any_of(std::begin(kPrefixes), std::end(kPrefixes), [&](const char* p) { return StartsWith(name, p); });
}

bool StaticConstructorSection(const std::string& name) {
  // Any section with one of these prefixes makes Classify fail the link.
  static const char* const kPrefixes[] = {".ctors", ".dtors", ".init_array", ".fini_array", ".CRT$", ".tls"};
  return std::any_of(std::begin(kPrefixes), std::end(kPrefixes), [&](const char* p) { return StartsWith(name, p); });
}

// An empty vector counts as all zero.
bool AllZero(const std::vector<uint8_t>& data) {
  return std::all_of(data.begin(), data.end(), [](uint8_t b) { return b == 0; });
}

}  // namespace

// The names come from VELMORA_ENTRIES in slot order; `entry` must lie in 0 to kEntrySlotCount - 1,
// since kNames is indexed without a check.
std::string EntrySymbol(int entry) {
  static const char* const kNames[] = {
#define VELMORA_ENTRY_SYMBOL(slot, name) "velmora_entry_" #name,
      VELMORA_ENTRIES(VELMORA_ENTRY_SYMBOL)
#undef VELMORA_ENTRY_SYMBOL
  };
  // Keeps the name table and the slot count from drifting apart at compile time.
  static_assert(std::size(kNames) == app_image::kEntrySlotCount);
  return kNames[entry];
}

// object_ is a reference, so the CoffObject must outlive the Linker.
Linker::Linker(const CoffObject& object) : object_(object) {
  program_.machine = object.machine;
}

// COFF section numbers start at 1, hence section + 1. The first external symbol of the section
// wins; failing that, the first static symbol that is not the section's own name or dot-prefixed;
// failing both, the section name.
std::string Linker::SymbolInSection(size_t section) const {
  std::string fallback;
  for (const CoffSymbol& sym : object_.symbols) {
    if (sym.isAux || sym.section != static_cast<int16_t>(section + 1)) continue;
    if (sym.storageClass == kStorageExternal) return sym.name;
    if (fallback.empty() && sym.storageClass == kStorageStatic && sym.name != object_.sections[section].name &&
        !StartsWith(sym.name, ".")) {
      fallback = sym.name;
    }
  }
  return fallback.empty() ? object_.sections[section].name : fallback;
}

std::string Linker::SymbolAt(size_t section, uint32_t offset) const {
  // `ld -r` merges same-named sections, so name the symbol whose bytes hold
  // the offset: the nearest one starting at or before it.
  const CoffSymbol* best = nullptr;
  for (const CoffSymbol& sym : object_.symbols) {
    if (sym.isAux || sym.section != static_cast<int16_t>(section + 1) || sym.value > offset) continue;
    if (sym.storageClass != kStorageExternal && sym.storageClass != kStorageStatic) continue;
    if (StartsWith(sym.name, ".")) continue;
    // `>=` lets a later symbol at the same value replace an earlier one; with symbols at 0x00 and
    // 0x40, offset 0x48 names the one at 0x40.
    if (!best || sym.value >= best->value) best = &sym;
  }
  return best ? best->name : SymbolInSection(section);
}

base::Status Linker::Classify() {
  // Every section starts as Discard, so skipped sections keep that placement.
  placements_.assign(object_.sections.size(), Placement::Discard);
  for (size_t i = 0; i < object_.sections.size(); ++i) {
    const CoffSection& s = object_.sections[i];
    if (Discarded(s.name) || (s.characteristics & (kLinkInfoFlag | kRemoveFlag))) continue;
    if (StaticConstructorSection(s.name)) {
      // Name the routine the table points at (e.g. _GLOBAL__sub_I_<file>).
      std::string culprit = SymbolInSection(i);
      // The culprit becomes the section of the last relocation whose target is defined in a
      // section (section number above 0).
      for (const CoffRelocation& rel : s.relocations) {
        const int16_t target = object_.symbols[rel.symbolIndex].section;
        if (target > 0) culprit = SymbolInSection(static_cast<size_t>(target - 1));
      }
      return base::Status::Fail("static constructor or destructor (" + s.name + ") for " + culprit +
                    ": application code may not run code before or after the entry", 0);
    }
    // Empty sections stay Discard, so Locate rejects references to symbols defined in them.
    if (s.size == 0) continue;
    // The tests run in this order, so a code section is never taken as variables or constants.
    if (s.characteristics & kCodeFlag) {
      placements_[i] = Placement::Code;
    } else if (s.Uninitialised()) {
      placements_[i] = Placement::Variables;
    } else if (s.characteristics & kWritableFlag) {
      // Writable data is accepted only when every byte is zero and nothing is relocated into it,
      // because variables get no bytes copied and start zeroed.
      if (!AllZero(s.data) || !s.relocations.empty()) {
        return base::Status::Fail("initialised writable data (" + s.name + ") in " + SymbolInSection(i) +
                      ": globals must start zeroed", 0);
      }
      placements_[i] = Placement::Variables;
    } else if (s.characteristics & kInitialisedFlag) {
      placements_[i] = Placement::Constants;
    } else {
      return base::Status::Fail("section " + s.name + " has no known kind", 0);
    }
  }
  return base::Status::Ok();
}

base::Status Linker::LayOut() {
  if (auto classified = Classify(); !classified) return classified;
  sectionOffsets_.assign(object_.sections.size(), 0);
  uint32_t codeSize = 0, constSize = 0;
  // On x86_64 the variables begin with one 8-byte pointer slot per entry, so with thirteen entries
  // section data starts after 104 bytes.
  uint32_t varSize = object_.machine == Machine::Amd64 ? app_image::kEntrySlotCount * kPointerSlot64 : 0;
  for (size_t i = 0; i < object_.sections.size(); ++i) {
    const CoffSection& s = object_.sections[i];
    uint32_t* cursor = nullptr;
    switch (placements_[i]) {
      case Placement::Discard: continue;
      case Placement::Code: cursor = &codeSize; break;
      case Placement::Constants: cursor = &constSize; break;
      case Placement::Variables: cursor = &varSize; break;
    }
    *cursor = AlignUp(*cursor, std::max<uint32_t>(s.alignment, 1));
    sectionOffsets_[i] = *cursor;
    *cursor += s.size;
  }
  // Common symbols (tentative definitions) become zeroed globals.
  commonOffsets_.assign(object_.symbols.size(), 0);
  for (size_t i = 0; i < object_.symbols.size(); ++i) {
    const CoffSymbol& sym = object_.symbols[i];
    // An undefined external symbol with a non-zero value is a common symbol, and its value is its
    // size.
    if (sym.isAux || sym.section != 0 || sym.storageClass != kStorageExternal || sym.value == 0) continue;
    // Aligns to the size rounded up to a power of two, at most 16: a 6-byte common gets 8, a
    // 40-byte one gets 16.
    varSize = AlignUp(varSize, std::min<uint32_t>(16, std::bit_ceil(sym.value)));
    commonOffsets_[i] = varSize;
    varSize += sym.value;
  }

  // Gaps left by alignment are filled with 0xCC (int3), so a jump into padding traps.
  program_.code.assign(codeSize, 0xCC);
  program_.constants.assign(constSize, 0);
  for (size_t i = 0; i < object_.sections.size(); ++i) {
    const CoffSection& s = object_.sections[i];
    std::vector<uint8_t>* target = placements_[i] == Placement::Code        ? &program_.code
                                   : placements_[i] == Placement::Constants ? &program_.constants
                                                                            : nullptr;
    // Variable sections get no target, so only their sizes matter.
    if (target && !s.data.empty()) std::copy(s.data.begin(), s.data.end(), target->begin() + sectionOffsets_[i]);
  }

  // Thirteen entry thunks close the code: jmp through the entry table slot.
  program_.thunkOffset = AlignUp(codeSize, 16);
  program_.code.resize(program_.thunkOffset, 0xCC);
  for (uint32_t entry = 0; entry < app_image::kEntrySlotCount; ++entry) {
    // Each thunk is FF 25 plus a 4-byte operand. On i386 the operand is the entry's byte offset in
    // the entry table, and its fixup marks it as entry-table relative. On x86_64 it stays zero
    // until Resolve writes a RIP-relative distance.
    const uint32_t at = program_.thunkOffset + entry * kThunkSize;
    program_.code.push_back(0xFF);
    program_.code.push_back(0x25);
    program_.code.insert(program_.code.end(), 4, 0);
    if (object_.machine == Machine::I386) {
      StoreU32(program_.code.data() + at + 2, static_cast<uint32_t>(entry) * 4);
      program_.fixups.push_back({at + 2, app_image::FixupKind::EntryTable});
    }
  }
  // The variable size is rounded up to 4 bytes.
  program_.variablesSize = AlignUp(varSize, 4);
  return base::Status::Ok();
}

// Uses placements_ and sectionOffsets_, so it is only meaningful after LayOut. On i386 "Start"
// matches "_Start" or a stdcall "_Start@8". The first matching symbol decides, and one outside
// code gives nullopt.
std::optional<uint32_t> Linker::RoutineOffset(const std::string& name) const {
  const std::string decorated = object_.machine == Machine::I386 ? "_" + name : name;
  for (const CoffSymbol& sym : object_.symbols) {
    if (sym.isAux || sym.section <= 0 || sym.storageClass != kStorageExternal) continue;
    const bool stdcallName = object_.machine == Machine::I386 && StartsWith(sym.name, (decorated + "@").c_str());
    if (sym.name != decorated && !stdcallName) continue;
    const size_t section = static_cast<size_t>(sym.section - 1);
    if (placements_[section] != Placement::Code) return std::nullopt;
    return sectionOffsets_[section] + sym.value;
  }
  return std::nullopt;
}

std::vector<MappedSymbol> Linker::Symbols() const {
  // The COFF COMDAT section bit.
  constexpr uint32_t kComdatFlag = 0x1000;
  std::vector<MappedSymbol> symbols;
  for (size_t i = 0; i < object_.symbols.size(); ++i) {
    const CoffSymbol& sym = object_.symbols[i];
    if (sym.isAux || sym.storageClass != kStorageExternal) continue;
    std::string name = sym.name;
    if (object_.machine == Machine::I386) {
      // On i386 the leading underscore is dropped, and a stdcall suffix is cut unless the name is
      // mangled C++: "_Open@4" becomes "Open", "__Z3fooi" becomes "_Z3fooi".
      if (!StartsWith(name, "_")) continue;  // not a C or C++ name
      name.erase(0, 1);
      if (const size_t at = name.find('@'); at != std::string::npos && !StartsWith(name, "_Z")) name.erase(at);
    }
    // Common symbols are listed as variables at the offset LayOut gave them.
    if (sym.section == 0 && sym.value != 0) {
      symbols.push_back({"var", commonOffsets_[i], name, false});
      continue;
    }
    // Undefined (0) and special negative section numbers define nothing in the image.
    if (sym.section <= 0) continue;
    const size_t section = static_cast<size_t>(sym.section - 1);
    const char* segment = placements_[section] == Placement::Code        ? "code"
                          : placements_[section] == Placement::Constants ? "const"
                          : placements_[section] == Placement::Variables ? "var"
                                                                         : nullptr;
    if (segment == nullptr) continue;
    const bool shared = (object_.sections[section].characteristics & kComdatFlag) != 0;
    symbols.push_back({segment, sectionOffsets_[section] + sym.value, name, shared});
  }
  // Orders constants, then code, then variables, with ties broken by offset and then name, so the
  // list comes out in the same order on every run.
  const auto rank = [](const std::string& segment) { return segment == "const" ? 0 : segment == "code" ? 1 : 2; };
  std::sort(symbols.begin(), symbols.end(), [&](const MappedSymbol& a, const MappedSymbol& b) {
    return std::tuple(rank(a.segment), a.offset, a.name) < std::tuple(rank(b.segment), b.offset, b.name);
  });
  return symbols;
}

// Texts added after LayOut land after all section data; the offset is the size before the append,
// and an empty text adds a single NUL.
uint32_t Linker::AddConstantText(const std::string& text) {
  const uint32_t offset = static_cast<uint32_t>(program_.constants.size());
  program_.constants.insert(program_.constants.end(), text.begin(), text.end());
  program_.constants.push_back(0);
  return offset;
}

base::Result<Linker::Located> Linker::Locate(uint32_t symbolIndex) const {
  using R = base::Result<Located>;
  // Cases, in order: defined in a kept section, common symbol, a runtime entry (reached through
  // its thunk), otherwise an error.
  const CoffSymbol& sym = object_.symbols[symbolIndex];
  if (sym.section > 0) {
    const size_t section = static_cast<size_t>(sym.section - 1);
    if (placements_[section] == Placement::Discard) {
      return R::Fail("reference to " + sym.name + " in discarded section " + object_.sections[section].name, 0);
    }
    return R::Ok({placements_[section], sectionOffsets_[section] + sym.value});
  }
  if (sym.section == 0 && sym.storageClass == kStorageExternal && sym.value != 0) {
    return R::Ok({Placement::Variables, commonOffsets_[symbolIndex]});
  }
  if (sym.section == 0) {
    // i386 entry references carry the leading underscore, which is dropped before comparing with
    // the entry names.
    const std::string plain = object_.machine == Machine::I386 && StartsWith(sym.name, "_") ? sym.name.substr(1) : sym.name;
    for (uint32_t entry = 0; entry < app_image::kEntrySlotCount; ++entry) {
      if (plain == EntrySymbol(static_cast<int>(entry))) {
        return R::Ok({Placement::Code, program_.thunkOffset + entry * kThunkSize});
      }
    }
    return R::Fail("unresolved symbol " + sym.name +
                       ": application code may only call its own routines and the runtime's entries",
                   0);
  }
  return R::Fail("absolute symbol " + sym.name + " cannot be placed in the image", 0);
}

base::Status Linker::ResolveSection(size_t section, const app_image::BlockLayout* block) {
  const CoffSection& s = object_.sections[section];
  const Placement source = placements_[section];
  // Only called for code or constant sections, so data is one of those two buffers and
  // sectionStart is an offset into it.
  std::vector<uint8_t>& data = source == Placement::Code ? program_.code : program_.constants;
  const uint32_t sectionStart = sectionOffsets_[section];

  // Only called on x86_64, where Resolve passes a block; on i386 block is null and this is never
  // reached.
  auto blockOffset = [&](Placement p) -> int64_t {
    const size_t index = p == Placement::Constants ? app_image::kConstSegment
                         : p == Placement::Code    ? app_image::kCodeSegment
                                                   : app_image::kVarSegment;
    return static_cast<int64_t>(block->segmentOffsets[index]);
  };

  for (const CoffRelocation& rel : s.relocations) {
    const CoffSymbol& sym = object_.symbols[rel.symbolIndex];
    // The 4-byte field must fit in the section: size 10 with offset 7 fails (3 < 4). Checking
    // rel.offset > s.size first keeps the subtraction from wrapping.
    if (rel.offset > s.size || s.size - rel.offset < 4) {
      return base::Status::Fail("relocation outside section " + s.name, 0);
    }
    const uint32_t at = sectionStart + rel.offset;
    if (object_.machine == Machine::I386) {
      if (rel.type == kI386Absolute) continue;
      const auto target = Locate(rel.symbolIndex);
      if (!target) return base::Status::Fail(target.error.what, 0);
      if (rel.type == kI386Dir32) {
        if (source != Placement::Code) {
          return base::Status::Fail("absolute address of " + sym.name + " stored in constant data (" + SymbolAt(section, rel.offset) +
                        "): constants may not hold addresses", 0);
        }
        // Adds the target's segment offset to the stored addend; the fixup records which segment
        // that offset is relative to.
        StoreU32(data.data() + at, LoadU32(data.data() + at) + target->offset);
        const app_image::FixupKind kind = target->placement == Placement::Constants ? app_image::FixupKind::Constants
                                      : target->placement == Placement::Variables ? app_image::FixupKind::Variables
                                                                                  : app_image::FixupKind::Code;
        program_.fixups.push_back({at, kind});
      } else if (rel.type == kI386Rel32) {
        // Code and target must both be in code, since only then does a segment-relative distance
        // stay fixed.
        if (source != Placement::Code || target->placement != Placement::Code) {
          return base::Status::Fail("relative reference from " + s.name + " to " + sym.name + " outside the code", 0);
        }
        // The distance is measured from the end of the field: a field at code offset 0x10 and a
        // target at 0x40 add 0x40 - 0x14 = 0x2C.
        StoreU32(data.data() + at, LoadU32(data.data() + at) + target->offset - (at + 4));
      } else {
        return base::Status::Fail("unsupported i386 relocation type " + std::to_string(rel.type) + " against " + sym.name, 0);
      }
      continue;
    }
    if (rel.type == kAmd64Absolute) continue;
    // On x86_64 any non-zero type outside the REL32 family stores an address, so it is rejected.
    if (rel.type < kAmd64Rel32 || rel.type > kAmd64Rel32Last) {
      return base::Status::Fail("absolute address of " + sym.name + " in " + SymbolAt(section, rel.offset) +
                    " (relocation type " + std::to_string(rel.type) + "): x86_64 application code must be position independent", 0);
    }
    const auto target = Locate(rel.symbolIndex);
    if (!target) return base::Status::Fail(target.error.what, 0);
    const int64_t extra = rel.type - kAmd64Rel32;
    const int64_t targetAddress = blockOffset(target->placement) + target->offset;
    const int64_t place = blockOffset(source) + at;
    // Example: the field is at code offset 0x10 with the code segment at 0x3000, the target is
    // const offset 0x20 with constants at 0x1000, the type is REL32 and the addend is 0. The value
    // is 0x1020 - 0x3014 = -0x1FF4.
    const int64_t value = static_cast<int32_t>(LoadU32(data.data() + at)) + targetAddress - (place + 4 + extra);
    // Targets more than a signed 32-bit distance away cannot be encoded, so the link fails.
    if (value < INT32_MIN || value > INT32_MAX) {
      return base::Status::Fail("relative reference to " + sym.name + " out of range", 0);
    }
    StoreU32(data.data() + at, static_cast<uint32_t>(static_cast<int32_t>(value)));
  }
  return base::Status::Ok();
}

base::Status Linker::Resolve(uint32_t formSize, uint32_t helpSize) {
  // Stays empty on i386, where absolute addresses go through fixups and no block placement is
  // needed.
  std::optional<app_image::BlockLayout> block;
  if (object_.machine == Machine::Amd64) {
    // Only the memory sizes are filled in; LayOutBlock derives each segment's offset from them.
    std::vector<app_image::Segment> sizes(app_image::kChainLength);
    sizes[app_image::kConstSegment].memorySize = static_cast<uint32_t>(program_.constants.size());
    sizes[app_image::kFormSegment].memorySize = formSize;
    sizes[app_image::kHelpSegment].memorySize = helpSize;
    sizes[app_image::kCodeSegment].memorySize = static_cast<uint32_t>(program_.code.size());
    sizes[app_image::kVarSegment].memorySize = program_.variablesSize;
    block = app_image::LayOutBlock(sizes);
    // Entry thunks: jmp [rip + x] into the var segment's slot table.
    for (uint32_t entry = 0; entry < app_image::kEntrySlotCount; ++entry) {
      const uint32_t at = program_.thunkOffset + entry * kThunkSize + 2;
      const int64_t slot = static_cast<int64_t>(block->segmentOffsets[app_image::kVarSegment]) + entry * kPointerSlot64;
      const int64_t place = static_cast<int64_t>(block->segmentOffsets[app_image::kCodeSegment]) + at + 4;
      StoreU32(program_.code.data() + at, static_cast<uint32_t>(static_cast<int32_t>(slot - place)));
    }
  }
  for (size_t i = 0; i < object_.sections.size(); ++i) {
    // Variable sections have no bytes and discarded ones are not in the image, so only code and
    // constants are patched; the first failure stops the pass.
    if (placements_[i] == Placement::Code || placements_[i] == Placement::Constants) {
      if (auto resolved = ResolveSection(i, block ? &*block : nullptr); !resolved) return resolved;
    }
  }
  return base::Status::Ok();
}

}  // namespace velmora::builder

// Links the merged application object into the image's segments: lays out
// code, constants and globals, appends the thirteen entry thunks, resolves
// every relocation or turns it into a code fixup, and fails naming the symbol
// and the rule when the object breaks the application-code rules.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app_image/image.h"
#include "tools/builder/coff.h"
#include "base/result.h"

namespace velmora::builder {

// Where a symbol of the image lies: its segment ("code", "const" or "var")
// and offset. `shared`: defined in a COMDAT section (an inline function or
// template instance another object may define too).
struct MappedSymbol {
  std::string segment;
  uint32_t offset = 0;
  std::string name;
  bool shared = false;
  bool operator==(const MappedSymbol&) const = default;
};

struct LinkedProgram {
  Machine machine = Machine::I386;
  std::vector<uint8_t> code;             // routines, then the entry thunks
  std::vector<app_image::Fixup> fixups;      // i686 only
  std::vector<uint8_t> constants;
  uint32_t variablesSize = 0;            // x86_64: the entry table comes first
  uint32_t thunkOffset = 0;              // code offset of the first thunk
};

class Linker {
 public:
  explicit Linker(const CoffObject& object);

  // Places sections and symbols. Fails on section-level rule breaks.
  base::Status LayOut();

  // Code offset of a routine by its source name (C linkage); nullopt when
  // the object defines no such routine in code.
  std::optional<uint32_t> RoutineOffset(const std::string& name) const;

  // Every external symbol the image defines, by source name (C linkage:
  // without the i686 underscore and stdcall suffix; C++: mangled), in
  // segment order then by offset. Common symbols are globals.
  std::vector<MappedSymbol> Symbols() const;

  // Appends NUL-terminated text to the constants; returns its offset.
  uint32_t AddConstantText(const std::string& text);

  // Resolves the relocations. `formSize` and `helpSize` are the sizes of the
  // segments between the constants and the code (x86_64 block placement).
  base::Status Resolve(uint32_t formSize, uint32_t helpSize);

  const LinkedProgram& Program() const { return program_; }

 private:
  enum class Placement { Discard, Code, Constants, Variables };
  struct Located {
    Placement placement = Placement::Discard;
    uint32_t offset = 0;
  };

  base::Status Classify();
  base::Result<Located> Locate(uint32_t symbolIndex) const;
  std::string SymbolInSection(size_t section) const;
  std::string SymbolAt(size_t section, uint32_t offset) const;
  base::Status ResolveSection(size_t section, const app_image::BlockLayout* block);

  const CoffObject& object_;
  LinkedProgram program_;
  std::vector<Placement> placements_;
  std::vector<uint32_t> sectionOffsets_;
  std::vector<uint32_t> commonOffsets_;  // per symbol, for common symbols placed in globals
};

// The symbol names the application uses for the runtime's entries.
std::string EntrySymbol(int entry);

}  // namespace velmora::builder

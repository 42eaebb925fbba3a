// The image builder on small objects made by both cross compilers: the
// x86_64 image is laid out and run here; the i686 image is laid out at chosen
// bases and its patched fields are checked byte by byte.
#include <gtest/gtest.h>
#include <sys/mman.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "app_image/form_segment.h"
#include "tools/builder/build_image.h"
#include "tools/builder/linker.h"
#include "tools/builder/symbol_map.h"

namespace velmora::builder {
namespace {

// Reads the whole file as bytes. A file that cannot be opened gives an empty vector, which
// ReadCoff is then left to reject.
std::vector<uint8_t> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Loads the object "<fixture>-<arch>.o" and, unless withForm is false, the shared sample.form. A
// failed read is recorded as a test failure, and the input keeps a default object, so the later
// build fails as well. Every input names "Main" as the entry routine.
BuildInput Input(const std::string& fixture, const std::string& arch, bool withForm = true) {
  BuildInput input;
  auto object = ReadCoff(ReadFile(std::string(FIXTURE_OBJECTS) + "/" + fixture + "-" + arch + ".o"));
  EXPECT_TRUE(object) << object.error.what;
  if (object) input.object = std::move(*object);
  if (withForm) {
    const auto text = ReadFile(std::string(FIXTURE_SOURCES) + "/sample.form");
    input.forms.push_back({"sample.form", std::string(text.begin(), text.end())});
  }
  input.entryRoutine = "Main";
  return input;
}

// Keeps the built image beside its written bytes. Segment dereferences Find unchecked, so the name
// must be one the builder makes.
struct Built {
  app_image::Image image;
  std::vector<uint8_t> bytes;
  const app_image::Segment& Segment(const char* name) const { return *image.Find(name); }
};

// The bytes are always written from `image`, even when BuildImage failed and the image is still
// default-constructed.
Built Build(const BuildInput& input) {
  Built built;
  auto result = BuildImage(input);
  EXPECT_TRUE(result) << result.error.what;
  if (result) built.image = std::move(result->image);
  built.bytes = app_image::Write(built.image);
  return built;
}

// Lays out a fresh Linker over the same object, apart from BuildImage. The tests rely on this
// layout giving the same routine offsets as the build did. A missing routine is recorded as a
// failure and yields 0.
uint32_t RoutineOffset(const BuildInput& input, const std::string& name) {
  Linker linker(input.object);
  const auto laidOut = linker.LayOut();
  EXPECT_TRUE(laidOut) << laidOut.error.what;
  const auto offset = linker.RoutineOffset(name);
  EXPECT_TRUE(offset.has_value()) << name;
  return offset.value_or(0);
}

// Copies 4 bytes in host byte order, so no alignment is needed at `at`. The caller must keep at +
// 4 within data.
uint32_t Field(const std::vector<uint8_t>& data, uint32_t at) {
  uint32_t v;
  std::memcpy(&v, data.data() + at, 4);
  return v;
}

// Both architectures must give the same fixed tables: segments in chain order, a "help" segment of
// 52 zero bytes, a "var" segment that holds only a memory size, and 33 DLL commands where only
// number 16 names a library. The standard libraries and four relocation groups read back from the
// written bytes.
TEST(ImageBuilder, WritesAValidImageWithTheFixedTables) {
  for (const char* arch : {"i686", "x86_64"}) {
    const Built built = Build(Input("sample", arch));
    const auto read = app_image::Read(built.bytes);
    ASSERT_TRUE(read) << arch << ": " << read.error.what;
    std::vector<std::string> names;
    for (const auto& s : read->segments) names.push_back(s.name);
    EXPECT_EQ(names, (std::vector<std::string>{"const", "form", "help", "code", "var", "@reloc1"})) << arch;
    EXPECT_EQ(built.Segment("help").data, std::vector<uint8_t>(52, 0));
    EXPECT_FALSE(built.Segment("var").Stored());

    const auto dll = app_image::DllCommands(*read);
    ASSERT_TRUE(dll);
    ASSERT_EQ(dll->size(), 33u);
    EXPECT_EQ((*dll)[0].function, "CreateToolhelp32Snapshot");
    EXPECT_EQ((*dll)[16].function, "GetWindowRect");
    EXPECT_EQ((*dll)[16].library, "user32");
    EXPECT_EQ((*dll)[32].function, "ShellExecuteA");
    for (size_t i = 0; i < dll->size(); ++i) {
      if (i != 16) EXPECT_EQ((*dll)[i].library, "") << i;
    }
    EXPECT_EQ(read->libraries, app_image::StandardLibraries());

    const auto groups = app_image::RelocGroups(built.bytes);
    ASSERT_TRUE(groups) << groups.error.what;
    EXPECT_EQ(groups->size(), 4u);

    // The entry offset is an image offset inside the code data.
    const auto placement = app_image::Layout(*read);
    // placement[3] is the fourth segment, "code" in the order checked above. For example, code
    // data at 0x400 and Main at 0x30 must give an entryOffset of 0x430.
    EXPECT_EQ(read->entryOffset, placement[3].data + RoutineOffset(Input("sample", arch), "Main"));
  }
}

// sample.form yields one window of two units. Each unit binds event 0 to a routine, and the
// binding's value is that routine's offset in the code segment as an int32.
TEST(ImageBuilder, FormBindingsPointAtTheNamedRoutines) {
  for (const char* arch : {"i686", "x86_64"}) {
    const BuildInput input = Input("sample", arch);
    const Built built = Build(input);
    const auto parsed = form::Read(built.Segment("form").data);
    ASSERT_TRUE(parsed) << parsed.error.what;
    ASSERT_EQ(parsed->windows.size(), 1u);
    const form::Window& window = parsed->windows[0];
    ASSERT_EQ(window.units.size(), 2u);
    EXPECT_EQ(window.units[0].bindings, (std::vector<form::Binding>{{0, static_cast<int32_t>(RoutineOffset(input, "Main"))}}));
    EXPECT_EQ(window.units[1].bindings,
              (std::vector<form::Binding>{{0, static_cast<int32_t>(RoutineOffset(input, "Clicked"))}}));
    const auto caption = form::ReadWindow(window.units[0].properties);
    ASSERT_TRUE(caption);
    EXPECT_EQ(caption->caption, "\xd1\xf9\xb1\xbe");  // "样本" in GBK
    EXPECT_EQ(caption->frame, 0u);
  }
}

// i686: lay the image out at chosen bases the way the runtime does and check
// that every patched field lands on the right thing.
class I686Layout : public ::testing::Test {
 protected:
  // The bases lie far apart, so a patched value shows which kind of base was added to it:
  // 0x10000010 is constant offset 0x10.
  static constexpr uint32_t kConstBase = 0x10000000, kVarBase = 0x20000000, kCodeBase = 0x30000000,
                            kEntryTable = 0x40000000;

  // Adds to each fixup's field the base for its kind, as the runtime does. Any kind other than
  // EntryTable, Constants or Variables is treated as code. The field holds an offset before
  // patching, and the addition wraps modulo 2^32.
  void SetUp() override {
    input_ = Input("sample", "i686");
    built_ = Build(input_);
    code_ = built_.Segment("code").data;
    for (const app_image::Fixup& f : built_.Segment("code").fixups) {
      const uint32_t base = f.kind == app_image::FixupKind::EntryTable ? kEntryTable
                            : f.kind == app_image::FixupKind::Constants ? kConstBase
                            : f.kind == app_image::FixupKind::Variables ? kVarBase
                                                                    : kCodeBase;
      const uint32_t patched = Field(code_, f.offset) + base;
      std::memcpy(code_.data() + f.offset, &patched, 4);
    }
  }

  // Patched fields of one kind within a routine's first bytes.
  std::vector<uint32_t> FieldsIn(const std::string& routine, app_image::FixupKind kind, uint32_t span = 24) {
    // Only fixups whose field starts in [start, start + span) count, with a span of 24 bytes by
    // default.
    const uint32_t start = RoutineOffset(input_, routine);
    std::vector<uint32_t> values;
    for (const app_image::Fixup& f : built_.Segment("code").fixups) {
      if (f.kind == kind && f.offset >= start && f.offset < start + span) values.push_back(Field(code_, f.offset));
    }
    return values;
  }

  // Target of the first relative call or jump (E8/E9 rel32) in a routine.
  uint32_t BranchTarget(const std::string& routine) {
    // Scans at most 32 bytes from the routine's start. The target is the address after the 5-byte
    // instruction plus the rel32, with unsigned wrap. For example, E8 at 0x40 with 0xFFFFFFF0
    // gives 0x45 - 0x10 = 0x35.
    const uint32_t start = RoutineOffset(input_, routine);
    for (uint32_t at = start; at < start + 32 && at + 5 <= code_.size(); ++at) {
      if (code_[at] == 0xE8 || code_[at] == 0xE9) return at + 5 + Field(code_, at + 1);
    }
    ADD_FAILURE() << "no branch in " << routine;
    return 0;
  }

  BuildInput input_;
  Built built_;
  std::vector<uint8_t> code_;
};

TEST_F(I686Layout, ThunksJumpThroughTheEntryTable) {
  const auto& fixups = built_.Segment("code").fixups;
  ASSERT_GE(fixups.size(), 13u);
  // Thirteen 6-byte thunks (FF 25 then an absolute 32-bit address) end the code. With 0x200 bytes
  // of code the first thunk starts at 0x200 - 78 = 0x1B2, and slot 2's field lies at 0x1B2 + 12 +
  // 2 = 0x1C0.
  const uint32_t firstThunk = static_cast<uint32_t>(code_.size()) - 13 * 6;
  int thunks = 0;
  for (const app_image::Fixup& f : fixups) {
    if (f.kind != app_image::FixupKind::EntryTable) continue;
    const uint32_t slot = (f.offset - 2 - firstThunk) / 6;
    EXPECT_EQ(f.offset, firstThunk + slot * 6 + 2);
    EXPECT_EQ(code_[f.offset - 2], 0xFF);
    EXPECT_EQ(code_[f.offset - 1], 0x25);
    // i686 entry-table slots are 4 bytes wide, so slot 2 must point at kEntryTable + 8.
    EXPECT_EQ(Field(code_, f.offset), kEntryTable + slot * 4);
    ++thunks;
  }
  EXPECT_EQ(thunks, 13);
}

TEST_F(I686Layout, PatchedFieldsEqualBasePlusOffset) {
  const auto constants = FieldsIn("Hello", app_image::FixupKind::Constants);
  ASSERT_EQ(constants.size(), 1u);
  const auto& data = built_.Segment("const").data;
  // Subtracting the base leaves the offset into the constant data. The 6 bytes compared include
  // the terminating zero of "hello".
  const uint32_t at = constants[0] - kConstBase;
  ASSERT_LT(at + 6, data.size());
  EXPECT_EQ(std::memcmp(data.data() + at, "hello", 6), 0);

  // All of Bump's variable fields must name the same global, and it must lie within the var
  // segment's memory size.
  const auto globals = FieldsIn("Bump", app_image::FixupKind::Variables);
  ASSERT_FALSE(globals.empty());
  for (uint32_t value : globals) {
    EXPECT_EQ(value, globals[0]);
    EXPECT_GE(value, kVarBase);
    EXPECT_LT(value, kVarBase + built_.Segment("var").memorySize);
  }

  EXPECT_EQ(FieldsIn("CallbackAddress", app_image::FixupKind::Code),
            (std::vector<uint32_t>{kCodeBase + RoutineOffset(input_, "Callback")}));

  // Relative branches are resolved at build time: to a routine, and to an entry's thunk.
  EXPECT_EQ(BranchTarget("CallsBump"), RoutineOffset(input_, "Bump"));
  // Allocate must branch to the seventh thunk (slot 6), the same slot the x86_64 run fills with
  // FakeAllocate.
  EXPECT_EQ(BranchTarget("Allocate"), static_cast<uint32_t>(code_.size()) - 13 * 6 + 6 * 6);
}

// x86_64: the image is laid out as one block and run.
using AllocateFn = void*(__attribute__((ms_abi))*)();
using BumpFn = int(__attribute__((ms_abi))*)(int);
using HelloFn = const char*(__attribute__((ms_abi))*)();
using ScaledFn = double(__attribute__((ms_abi))*)(int);
using AddressFn = void*(__attribute__((ms_abi))*)();

// FakeAllocate records the size the linked code asks for and returns a fixed 16-byte block. It is
// ms_abi to match the function types the code is called through.
int32_t allocatedSize = 0;
char allocatedBlock[16];
__attribute__((ms_abi)) void* FakeAllocate(int32_t size) {
  allocatedSize = size;
  return allocatedBlock;
}

// The symbol map names each routine where the builder put it (stdcall names
// without their decoration) and each global in its segment, and reads back
// what it wrote.
TEST(SymbolMap, PlacesRoutinesAndGlobalsWhereTheLinkDid) {
  // For each architecture the map must place the four routines in "code" at the linker's offsets,
  // kHello in "const" and the two globals in "var". Entries must never appear in the map.
  // Formatting the map and parsing it back must give the same symbols.
  for (const char* arch : {"i686", "x86_64"}) {
    SCOPED_TRACE(arch);
    const BuildInput input = Input("sample", arch);
    const auto built = BuildImage(input);
    ASSERT_TRUE(built) << built.error.what;
    const app_image::Image& image = built->image;
    const std::vector<MappedSymbol>& symbols = built->symbols;
    const auto find = [&](const std::string& name) -> const MappedSymbol* {
      for (const MappedSymbol& symbol : symbols) {
        if (symbol.name == name) return &symbol;
      }
      ADD_FAILURE() << name << " not in the map";
      return nullptr;
    };
    for (const char* routine : {"Main", "Clicked", "Callback", "Bump"}) {
      const MappedSymbol* symbol = find(routine);
      ASSERT_NE(symbol, nullptr);
      EXPECT_EQ(symbol->segment, "code");
      EXPECT_EQ(symbol->offset, RoutineOffset(input, routine)) << routine;
    }
    ASSERT_NE(find("kHello"), nullptr);
    EXPECT_EQ(find("kHello")->segment, "const");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(image.Find("const")->data.data() + find("kHello")->offset)),
              "hello");
    for (const char* global : {"counter", "scale"}) {
      const MappedSymbol* symbol = find(global);
      ASSERT_NE(symbol, nullptr);
      EXPECT_EQ(symbol->segment, "var");
      if (std::string(arch) == "x86_64") EXPECT_GE(symbol->offset, 13u * 8) << "the entry table comes first";
    }
    for (const MappedSymbol& symbol : symbols) EXPECT_NE(symbol.name, "velmora_entry_alloc") << "entries are not defined";

    const auto read = ParseSymbolMap(FormatSymbolMap(symbols));
    ASSERT_TRUE(read) << read.error.what;
    EXPECT_EQ(*read, symbols);
  }
}

TEST(SymbolMap, AMalformedLineIsNamed) {
  // Each text has a good first line and a bad second one: an unknown segment, a non-number offset,
  // a missing name, or an extra field.
  for (const char* text : {"code 10 Main\nheap 20 X\n", "code 10 Main\ncode zz X\n", "code 10 Main\ncode 20\n",
                           "code 10 Main\ncode 20 X inline\n"}) {
    const auto read = ParseSymbolMap(text);
    EXPECT_FALSE(read) << text;
    EXPECT_NE(read.error.what.find("line 2"), std::string::npos) << read.error.what;
    // 13 is the length of "code 10 Main" (12 characters) plus its newline.
    EXPECT_EQ(read.error.where, 13u) << "the second line starts after \"code 10 Main\\n\"";
  }
}

// The map's offset of a global is the one the i686 code's fixups carry.
TEST_F(I686Layout, MapOffsetsOfGlobalsAreTheFixupTargets) {
  // The map's offset for counter, plus kVarBase, must be among the patched fields inside Bump.
  const auto built = BuildImage(input_);
  ASSERT_TRUE(built) << built.error.what;
  const std::vector<MappedSymbol>& symbols = built->symbols;
  uint32_t counter = 0;
  for (const MappedSymbol& symbol : symbols) {
    if (symbol.name == "counter") counter = symbol.offset;
  }
  const std::vector<uint32_t> fields = FieldsIn("Bump", app_image::FixupKind::Variables);
  EXPECT_NE(std::find(fields.begin(), fields.end(), kVarBase + counter), fields.end());
}

TEST(X86_64Layout, RunsTheLinkedCode) {
  const BuildInput input = Input("sample", "x86_64");
  const Built built = Build(input);
  const app_image::BlockLayout block = app_image::LayOutBlock(built.image.segments);
  // The block is one anonymous mapping, readable, writable and executable, so the var segment
  // starts out as zeros. Only segments with stored data are copied into it.
  void* memory = mmap(nullptr, block.size, PROT_READ | PROT_WRITE | PROT_EXEC, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  ASSERT_NE(memory, MAP_FAILED);
  auto* base = static_cast<uint8_t*>(memory);
  for (size_t i = 0; i < built.image.segments.size(); ++i) {
    const auto& s = built.image.segments[i];
    std::memcpy(base + block.segmentOffsets[i], s.data.data(), s.data.size());
  }
  // With no code fixups on x86_64, copying the segments at the block offsets is all the loading
  // this run does.
  EXPECT_TRUE(built.Segment("code").fixups.empty());
  // segmentOffsets[4] is the fifth segment, "var", which the symbol map test shows opens with 13
  // eight-byte entry slots.
  auto* entryTable = reinterpret_cast<void**>(base + block.segmentOffsets[4]);
  entryTable[6] = reinterpret_cast<void*>(&FakeAllocate);
  uint8_t* code = base + block.segmentOffsets[3];
  auto at = [&](const char* name) { return code + RoutineOffset(input, name); };

  EXPECT_EQ(reinterpret_cast<BumpFn>(at("Bump"))(3), 3);
  // The global persists between calls in the mapped var memory: 0 + 3 = 3, then 3 + 4 = 7.
  EXPECT_EQ(reinterpret_cast<BumpFn>(at("Bump"))(4), 7);
  EXPECT_EQ(reinterpret_cast<BumpFn>(at("CallsBump"))(0), 10);
  EXPECT_STREQ(reinterpret_cast<HelloFn>(at("Hello"))(), "hello");
  EXPECT_EQ(reinterpret_cast<ScaledFn>(at("Scaled"))(5), 2.5);
  EXPECT_EQ(reinterpret_cast<AddressFn>(at("CallbackAddress"))(), at("Callback"));
  EXPECT_EQ(reinterpret_cast<AllocateFn>(at("Allocate"))(), allocatedBlock);
  EXPECT_EQ(allocatedSize, 16);
  munmap(memory, block.size);
}

struct RuleCase {
  const char* fixture;
  const char* arch;
  std::vector<std::string> mentions;
};

// Each fixture breaks one build rule. The error must name both the rule and the offending symbol.
// address_in_constants is worded differently on the two architectures.
TEST(ImageBuilder, RuleBreaksAreBuildErrorsNamingTheSymbol) {
  const RuleCase cases[] = {
      {"static_constructor", "i686", {"static constructor", "computed"}},
      {"static_constructor", "x86_64", {"static constructor", "computed"}},
      {"initialised_data", "i686", {"initialised writable data", "startsAtFive"}},
      {"initialised_data", "x86_64", {"initialised writable data", "startsAtFive"}},
      {"unresolved", "i686", {"unresolved symbol", "puts"}},
      {"unresolved", "x86_64", {"unresolved symbol", "puts"}},
      {"address_in_constants", "i686", {"constant data", "handlers"}},
      {"address_in_constants", "x86_64", {"absolute address", "handlers"}},
  };
  for (const RuleCase& c : cases) {
    // withForm is false, so only the object's own fault can produce the error.
    const auto built = BuildImage(Input(c.fixture, c.arch, false));
    EXPECT_FALSE(built) << c.fixture << " " << c.arch;
    const std::string& error = built.error.what;
    for (const std::string& mention : c.mentions) {
      EXPECT_NE(error.find(mention), std::string::npos) << c.fixture << " " << c.arch << ": " << error;
    }
  }
}

TEST(ImageBuilder, FormSourceErrorsNameTheLine) {
  struct Case {
    const char* source;
    const char* mention;
  };
  // Each source is added as test.form to an input that carries no sample.form. The error must name
  // the file followed by a colon as well as the fault.
  const Case cases[] = {
      {"window W 0x52000001 unit 0x06000001 module 1\n  on created Missing\n", "no routine named Missing"},
      {"window W 0x52000001 unit 0x06000001 module 1\n  caption \"open\n", "unterminated text"},
      {"window W 0x52000001 unit 0x06000001 module 1\ncontrol b button 0x16000001\n  parent nowhere\n",
       "no parent named nowhere"},
      {"window W 0x52000001 unit 0x06000001 module 1\ncontrol b button 0x16000001\n  colour 3\n",
       "does not apply"},
      {"control b button 0x16000001\n", "before any window"},
      {"window W 0x52000001 unit 0x06000001 module 1\ncontrol b slider 0x16000001\n", "unknown control kind"},
      {"window W 0x52000001 unit 0x06000001 module 1\n  rect 1 2 x 4\n", "not a number"},
  };
  for (const Case& c : cases) {
    BuildInput input = Input("sample", "i686", false);
    input.forms.push_back({"test.form", c.source});
    const auto built = BuildImage(input);
    EXPECT_FALSE(built) << c.source;
    const std::string& error = built.error.what;
    EXPECT_NE(error.find(c.mention), std::string::npos) << error;
    EXPECT_NE(error.find("test.form:"), std::string::npos) << error;
  }
}

TEST(ImageBuilder, MissingEntryRoutineIsAnError) {
  BuildInput input = Input("sample", "x86_64");
  input.entryRoutine = "NoSuchRoutine";
  const auto built = BuildImage(input);
  EXPECT_FALSE(built);
  EXPECT_NE(built.error.what.find("NoSuchRoutine"), std::string::npos) << built.error.what;
}

TEST(CoffReader, RejectsTruncatedObjects) {
  const auto bytes = ReadFile(std::string(FIXTURE_OBJECTS) + "/sample-i686.o");
  ASSERT_GT(bytes.size(), 100u);
  // Tries prefixes of 0, 7, 14, ... bytes. A prefix that still parses is skipped. Each rejection
  // must carry a message and an error position no later than the prefix's end.
  for (size_t length = 0; length < bytes.size(); length += 7) {
    const std::vector<uint8_t> prefix(bytes.begin(), bytes.begin() + static_cast<long>(length));
    const auto object = ReadCoff(prefix);
    if (object) continue;
    EXPECT_FALSE(object.error.what.empty()) << length;
    // The field at fault is one that was there to read.
    EXPECT_LE(object.error.where, length) << length << ": " << object.error.what;
  }
}

}  // namespace
}  // namespace velmora::builder

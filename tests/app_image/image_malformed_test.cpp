// Malformed images: each is rejected with an error naming the fault and the
// image offset where it lies, and no prefix of a valid image crashes the
// reader.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <optional>
#include <string>

#include "app_image/image.h"
#include "base/little_endian_words.h"
#include "tests/app_image/samples.h"

namespace velmora::app_image {
namespace {

// Offsets in the sample image, for the cases to aim at.
struct Sample {
  // The sample image and the header and data offsets that Layout gives for each of its segments,
  // in chain order.
  Image model = samples::SampleImage();
  std::vector<Placement> layout = Layout(model);
  // Header and Data return a segment's offsets from that layout; for a zero-filled segment the
  // data offset is kNothingStored.
  uint32_t Header(size_t segment) const { return layout[segment].header; }
  uint32_t Data(size_t segment) const { return layout[segment].data; }
};
// Segment indices in chain order: const, form, help, code, var, @reloc1.
enum { kConst, kForm, kHelp, kCode, kVar, kReloc };

struct Broken {
  std::vector<uint8_t> bytes;
  std::optional<uint64_t> where;  // expected error offset, when it is plain
};

// Each case builds its bytes from the shared Sample, so offsets that depend on the layout are
// computed, not fixed.
struct Case {
  const char* name;
  std::function<Broken(const Sample&)> make;
  const char* fragment;  // a stable piece of the error text
};

// Writes the sample and pokes one 32-bit field.
std::function<Broken(const Sample&)> Poke(std::function<size_t(const Sample&)> field, std::function<uint32_t(const Sample&)> value,
                                          std::function<std::optional<uint64_t>(const Sample&)> where) {
  // Writes a fresh copy on each call; field, value and where all read the same Sample, so the
  // poked offset and the expected error offset agree.
  return [=](const Sample& s) {
    std::vector<uint8_t> b = Write(s.model);
    base::StoreU32At(b, field(s), value(s));
    return Broken{b, where(s)};
  };
}
// At, Val and Fld wrap fixed numbers as functions of the Sample, so Poke can take them alongside
// values computed from the layout.
auto At(uint64_t offset) { return [=](const Sample&) { return std::optional<uint64_t>(offset); }; }
auto Val(uint32_t value) { return [=](const Sample&) { return value; }; }
auto Fld(size_t offset) { return [=](const Sample&) { return offset; }; }

// Each case aims one fault at the sample; the fragment is matched as a substring of the reader's
// error.
const Case kCases[] = {
    {"truncated header",
     [](const Sample& s) {
       // Cuts the image to 0x40 bytes, short of the fixed header whose DLL tables start at 0x58,
       // and expects the error at the cut.
       std::vector<uint8_t> b = Write(s.model);
       b.resize(0x40);
       return Broken{b, 0x40};
     },
     "shorter than its fixed header"},
    {"bad magic", Poke(Fld(0), Val(0x00004B57), At(0)), "magic"},
    {"reserved header word", Poke(Fld(0x10), Val(1), At(0x10)), "reserved header bytes"},
    {"DLL count past the end", Poke(Fld(0x38), Val(0x0FFFFFFF), At(0x38)), "DLL-command tables"},
    {"DLL count whose table size overflows 32 bits", Poke(Fld(0x38), Val(0xFFFFFFFF), At(0x38)), "DLL-command tables"},
    {"chain start outside", Poke(Fld(0x24), [](const Sample& s) { return uint32_t(Write(s.model).size() - 8); }, At(0x24)),
     "chain start"},
    {"chain start near 4 GiB", Poke(Fld(0x24), Val(0xFFFFFFF0), At(0x24)), "chain start"},
    {"library list without its empty record",
     [](const Sample& s) {
       std::vector<uint8_t> b = Write(s.model);
       b[0x7F1] = 'x';  // the empty record becomes "x" with no NUL before the chain
       return Broken{b, 0x7F1};
     },
     "not terminated"},
    {"library record with four fields", Poke(Fld(0x164), Val(0x30396478), At(0x160)), "fields"},
    {"non-zero padding before the chain",
     [](const Sample& s) {
       Image model = s.model;
       // Moving the chain to 0x800 leaves zero bytes between the end of the library list and the
       // chain. The code's data moves with it, so the entry is recomputed to stay valid, and byte
       // 0x7F8, inside the padding, is then set.
       model.chainStart = 0x800;
       model.entryOffset = Layout(model)[kCode].data;
       std::vector<uint8_t> b = Write(model);
       b[0x7F8] = 1;
       return Broken{b, 0x7F8};
     },
     "between the support-library list and the first segment header"},
    {"chain loop", Poke([](const Sample& s) { return s.Header(kReloc) + 4; }, [](const Sample& s) { return s.Header(kForm); },
                        [](const Sample& s) { return s.Header(kForm); }),
     "chain loops back to segment header"},
    {"chain pointing at itself", Poke([](const Sample& s) { return s.Header(kConst) + 4; }, [](const Sample& s) { return s.Header(kConst); },
                                      [](const Sample& s) { return s.Header(kConst); }),
     "chain loops back to segment header"},
    {"chain pointing past the end", Poke([](const Sample& s) { return s.Header(kHelp) + 4; }, Val(0x7FFFFFF0), At(0x7FFFFFF0)),
     "segment header runs past the end of the image"},
    {"chain pointing at the last bytes",
     Poke([](const Sample& s) { return s.Header(kHelp) + 4; }, [](const Sample& s) { return uint32_t(Write(s.model).size() - 0x10); },
          [](const Sample& s) { return Write(s.model).size() - 0x10; }),
     "segment header runs past the end of the image"},
    {"chain pointing into the image header", Poke([](const Sample& s) { return s.Header(kVar) + 4; }, Val(0x100), At(0x100)),
     "inside the image header"},
    {"segment data past the end",
     Poke([](const Sample& s) { return s.Header(kForm) + 0x2C; }, [](const Sample& s) { return uint32_t(Write(s.model).size() - 10); },
          [](const Sample& s) { return s.Header(kForm) + 0x2C; }),
     "segment data runs past the end of the image"},
    {"segment data offset near 4 GiB", Poke([](const Sample& s) { return s.Header(kForm) + 0x2C; }, Val(0xFFFFFFF0),
                                            [](const Sample& s) { return s.Header(kForm) + 0x2C; }),
     "segment data runs past the end of the image"},
    {"segment data over a segment header",
     Poke([](const Sample& s) { return s.Header(kConst) + 0x2C; }, [](const Sample& s) { return s.Header(kHelp); },
          [](const Sample& s) { return s.Header(kConst) + 0x2C; }),
     "segment data overlaps a segment header"},
    {"segment data over another segment's data",
     Poke([](const Sample& s) { return s.Header(kHelp) + 0x2C; }, [](const Sample& s) { return s.Data(kConst); },
          [](const Sample&) { return std::nullopt; }),
     "overlaps"},
    // A header whose first word is the previous header's reserved word and
    // whose other fields are that segment's data: consistent on its own, so
    // only the overlap check can catch it.
    {"segment header over another segment header",
     [](const Sample& s) {
       std::vector<uint8_t> b = Write(s.model);
       // The help header's next pointer is sent to fake, 0x34 bytes in. The fake header has length
       // 0x38 with no fixups and points on to the code header, so the walk still reaches the end
       // through the real headers.
       const uint32_t help = s.Header(kHelp), fake = help + 0x34;
       base::StoreU32At(b, help + 4, fake);
       base::StoreU32At(b, fake, 0x38);
       base::StoreU32At(b, fake + 4, s.Header(kCode));
       base::StoreU32At(b, fake + 8, kReadOnlyData);
       std::memcpy(&b[fake + 0x0C], "fake", 4);
       base::StoreU32At(b, fake + 0x2C, fake + 0x38);  // no bytes, right after the header
       return Broken{b, std::nullopt};
     },
     "overlap"},
    {"stored size differs from the size in memory",
     Poke([](const Sample& s) { return s.Header(kHelp) + 0x28; }, Val(0x33), [](const Sample& s) { return s.Header(kHelp) + 0x28; }),
     "size in memory"},
    {"zero-filled segment with a stored size",
     Poke([](const Sample& s) { return s.Header(kVar) + 0x28; }, Val(4), [](const Sample& s) { return s.Header(kVar) + 0x28; }),
     "no data offset"},
    {"read-only segment storing nothing",
     [](const Sample& s) {
       // A zero stored size with kNothingStored is how a zero-filled segment is written, but help
       // keeps flags that call for stored data, so the error lands on its data offset field.
       std::vector<uint8_t> b = Write(s.model);
       base::StoreU32At(b, s.Header(kHelp) + 0x28, 0);
       base::StoreU32At(b, s.Header(kHelp) + 0x2C, kNothingStored);
       return Broken{b, s.Header(kHelp) + 0x2C};
     },
     "no stored data"},
    {"header length disagreeing with the fixup count",
     Poke([](const Sample& s) { return s.Header(kCode); }, Val(0x38), [](const Sample& s) { return s.Header(kCode); }),
     "header length"},
    {"fixup list past the end",
     [](const Sample& s) {
       // The header length is raised to agree with 0x08000000 fixups of 4 bytes each, so the
       // length check passes and only the run past the image's end fails; 0x38 + 0x20000000 still
       // fits in 32 bits.
       std::vector<uint8_t> b = Write(s.model);
       base::StoreU32At(b, s.Header(kCode), 0x38 + 4 * 0x08000000);
       base::StoreU32At(b, s.Header(kCode) + 0x30, 0x08000000);
       return Broken{b, std::nullopt};
     },
     "fixups run past the end of the image"},
    {"fixup offset outside the code",
     Poke([](const Sample& s) { return s.Header(kCode) + 0x38; }, Val((0x300 - 3) * 8 + 1), [](const Sample& s) { return s.Header(kCode) + 0x38; }),
     "fixup offset lies outside"},
    {"fixup offset near 2^29",
     Poke([](const Sample& s) { return s.Header(kCode) + 0x38 + 8; }, Val(0xFFFFFFFB), [](const Sample& s) { return s.Header(kCode) + 0x40; }),
     "fixup offset lies outside"},
    {"fixup kind 4", Poke([](const Sample& s) { return s.Header(kCode) + 0x38 + 4; }, Val(0x10 * 8 + 4),
                          [](const Sample& s) { return s.Header(kCode) + 0x3C; }),
     "fixup kind"},
    {"form header offset naming the constant segment", Poke(Fld(0x44), [](const Sample& s) { return s.Header(kConst); }, At(0x44)),
     "header offset"},
    {"code header offset inside a header", Poke(Fld(0x4C), [](const Sample& s) { return s.Header(kCode) + 4; }, At(0x4C)),
     "header offset"},
    {"variable header offset naming @reloc1", Poke(Fld(0x50), [](const Sample& s) { return s.Header(kReloc); }, At(0x50)),
     "header offset"},
    {"DLL-name base outside the chain", Poke(Fld(0x54), Val(0x12345), At(0x54)), "header offset"},
    {"segment name without NUL",
     [](const Sample& s) {
       // All 24 name bytes become 'a', leaving no terminator in the field.
       std::vector<uint8_t> b = Write(s.model);
       for (size_t i = 0; i < 24; ++i) b[s.Header(kHelp) + 0x0C + i] = 'a';
       return Broken{b, s.Header(kHelp) + 0x0C};
     },
     "NUL-terminated within 24 bytes"},
    {"segment name padding not zero",
     [](const Sample& s) {
       // Only the last of the 24 bytes changes, so the name still ends at its NUL and the nonzero
       // byte lies in the padding after it.
       std::vector<uint8_t> b = Write(s.model);
       b[s.Header(kHelp) + 0x0C + 23] = 'z';
       return Broken{b, std::nullopt};
     },
     "padded"},
    {"entry after the code", Poke(Fld(0x3C), [](const Sample& s) { return s.Data(kCode) + 0x300; }, At(0x3C)), "entry"},
    {"entry before the code", Poke(Fld(0x3C), [](const Sample& s) { return s.Data(kCode) - 1; }, At(0x3C)), "entry"},
};

// A valid sample first, so each failure comes from its case's fault; the offset is checked only
// where the case pins it.
TEST(ImageMalformed, EachFaultIsRejectedWithItsErrorAndOffset) {
  Sample sample;
  ASSERT_TRUE(Read(Write(sample.model)));
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    Broken broken = c.make(sample);
    auto read = Read(broken.bytes);
    ASSERT_FALSE(read);
    EXPECT_NE(read.error.what.find(c.fragment), std::string::npos) << read.error.what;
    if (broken.where) EXPECT_EQ(read.error.where, *broken.where) << read.error.what;
    // The same image must not get past the group reader either.
    EXPECT_FALSE(RelocGroups(broken.bytes));
  }
}

// Cutting a valid image anywhere before the end of its last segment makes it
// invalid; cutting into the tail leaves a valid image with a shorter tail.
TEST(ImageMalformed, EveryPrefixFailsCleanlyOrKeepsAShorterTail) {
  Sample sample;
  std::vector<uint8_t> bytes = Write(sample.model);
  // Where the last segment's data ends and the tail begins.
  const size_t segmentsEnd = bytes.size() - sample.model.tail.size();
  for (size_t length = 0; length < bytes.size(); ++length) {
    std::vector<uint8_t> prefix(bytes.begin(), bytes.begin() + length);  // own buffer: ASan sees any overread
    auto read = Read(prefix);
    if (length < segmentsEnd) {
      ASSERT_FALSE(read) << length;
      // Prefixes shorter than 0x58, where the DLL tables start, may report any offset up to 0x58;
      // longer ones must not point past the cut.
      EXPECT_LE(read.error.where, std::max<uint64_t>(length, 0x58)) << length << ": " << read.error.what;
    } else {
      ASSERT_TRUE(read) << length << ": " << read.error.what;
      // Cutting into the tail only shortens it: each byte cut from the tail is one byte fewer in
      // the tail that is read back.
      EXPECT_EQ(read->tail.size(), length - segmentsEnd);
    }
  }
}

}  // namespace
}  // namespace velmora::app_image

// Property-block fields: each typed reader finds its fields at the offsets
// of the window description format, each encoder writes them there, and
// blocks too short for a field are rejected.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "app_image/form_segment.h"

namespace velmora::form {
namespace {

// A block built by hand: zero bytes, 32-bit words and counted texts put at
// the offsets the format names.
struct Block {
  std::vector<uint8_t> bytes;
  explicit Block(size_t size) : bytes(size, 0) {}
  Block& Word(size_t at, uint32_t value) {
    if (bytes.size() < at + 4) bytes.resize(at + 4, 0);
    for (int i = 0; i < 4; ++i) bytes[at + i] = uint8_t(value >> (8 * i));
    return *this;
  }
  // Appends a 32-bit length and the bytes (no NUL).
  Block& Counted(const std::string& text) {
    Word(bytes.size(), uint32_t(text.size()));
    bytes.insert(bytes.end(), text.begin(), text.end());
    return *this;
  }
};

std::vector<uint8_t> AsBytes(const std::string& s) { return {s.begin(), s.end()}; }

// For one kind: encode a value, read a block, and the block made by hand.
struct Kind {
  const char* name;
  std::vector<uint8_t> handBlock;
  std::function<std::vector<uint8_t>()> encode;        // Encode(value)
  std::function<bool(std::span<const uint8_t>)> readsBackValue;  // Read*(block) ok and == value
  std::function<bool(std::span<const uint8_t>)> readsDefaults;   // Read*(block) ok and == {}
  std::function<Error(std::span<const uint8_t>)> error;           // Read*(block).error
};

template <class P, class ReadFn>
Kind MakeKind(const char* name, std::vector<uint8_t> hand, P value, ReadFn read) {
  return Kind{name,
              std::move(hand),
              [=] { return Encode(value); },
              [=](std::span<const uint8_t> b) {
                auto r = read(b);
                return r && *r == value;
              },
              [=](std::span<const uint8_t> b) {
                auto r = read(b);
                return r && *r == P{};
              },
              [=](std::span<const uint8_t> b) { return read(b).error; }};
}

std::vector<Kind> Kinds() {
  const std::string icon("\0\0\1\0icon", 8), bmp("BM picture"), jpeg("\xFF\xD8 jpeg"), gif("BM third");
  return {
      MakeKind("window", Block(0x54).Word(4, 1).Counted(icon).Word(0x54 + 4 + 8, 0).Counted("caption").bytes,
               WindowProperties{1, AsBytes(icon), "caption"}, ReadWindow),
      MakeKind("frameless window without icon", Block(0x54).Word(4, 0).Counted("").Word(0x58, 0).Counted("t").bytes,
               WindowProperties{0, {}, "t"}, ReadWindow),
      MakeKind("transparent label", Block(0x1C).Word(8, 0x0000FF).Counted("\xd1\xd3\xca\xb1:").bytes,
               TransparentLabelProperties{0x0000FF, "\xd1\xd3\xca\xb1:"}, ReadTransparentLabel),
      MakeKind("push button", Block(0x18).Counted("X").bytes, PushButtonProperties{"X"}, ReadPushButton),
      MakeKind("radio box", Block(0x2C).Word(0x20, 1).Counted("auto").bytes, RadioBoxProperties{1, "auto"}, ReadRadioBox),
      MakeKind("edit box", Block(0x46).Word(0xC, 0x00FFFF).Counted("50").bytes, EditBoxProperties{0x00FFFF, "50"}, ReadEditBox),
      MakeKind("picture box", Block(0x14).Counted(bmp).bytes, PictureBoxProperties{AsBytes(bmp)}, ReadPictureBox),
      MakeKind("picture button", Block(0x10).Word(4, 1).Counted(bmp).Counted(jpeg).Counted(gif).bytes,
               PictureButtonProperties{1, AsBytes(bmp), AsBytes(jpeg), AsBytes(gif)}, ReadPictureButton),
      MakeKind("push picture button with one picture", Block(0x10).Word(4, 0).Counted(bmp).Counted("").Counted("").bytes,
               PictureButtonProperties{0, AsBytes(bmp), {}, {}}, ReadPictureButton),
      MakeKind("hyperlink", Block(0x20).Counted("site").Word(0x28, 0).Counted("http://example.com/").bytes,
               HyperlinkProperties{"site", "http://example.com/"}, ReadHyperlink),
      MakeKind("web page view", Block(0x10).Counted("about:blank").bytes, WebPageViewProperties{"about:blank"}, ReadWebPageView),
      MakeKind("timer", Block(4).Word(4, 10).bytes, TimerProperties{10}, ReadTimer),
  };
}

TEST(Properties, FieldsLieAtTheFormatOffsetsBothWays) {
  for (const Kind& kind : Kinds()) {
    SCOPED_TRACE(kind.name);
    EXPECT_TRUE(kind.readsBackValue(kind.handBlock));
    EXPECT_EQ(kind.encode(), kind.handBlock);
  }
}

TEST(Properties, EmptyBlockGivesTheDefaults) {
  for (const Kind& kind : Kinds()) {
    SCOPED_TRACE(kind.name);
    EXPECT_TRUE(kind.readsDefaults({}));
  }
  // Fields other than the ones read may hold anything.
  std::vector<uint8_t> block = Encode(EditBoxProperties{0x123456, "text"});
  for (size_t i = 0; i < 0xC; ++i) block[i] = 0xEE;
  auto read = ReadEditBox(block);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->text, "text");
}

// Each encoded block ends with its last field, so every shorter non-empty
// prefix cuts a field and must be rejected with a reason.
TEST(Properties, BlocksTooShortForAFieldAreRejected) {
  for (const Kind& kind : Kinds()) {
    SCOPED_TRACE(kind.name);
    for (size_t length = 1; length < kind.handBlock.size(); ++length) {
      std::vector<uint8_t> prefix(kind.handBlock.begin(), kind.handBlock.begin() + length);
      EXPECT_FALSE(kind.readsBackValue(prefix) || kind.readsDefaults(prefix)) << length;
      EXPECT_FALSE(kind.error(prefix).what.empty()) << length;
    }
  }
}

TEST(Properties, LyingTextLengthIsRejectedAtItsLengthField) {
  struct Case {
    const char* name;
    std::vector<uint8_t> block;
    std::function<Error(std::span<const uint8_t>)> read;
    uint64_t where;
  };
  const Case cases[] = {
      {"push button caption", Block(0x18).Word(0x18, 0xFFFFFFFF).bytes, [](auto b) { return ReadPushButton(b).error; }, 0x18},
      {"window caption", Block(0x54).Counted("").Word(0x58, 0).Word(0x5C, 5).bytes, [](auto b) { return ReadWindow(b).error; }, 0x5C},
      {"window icon", Block(0x54).Word(0x54, 0x80000000).bytes, [](auto b) { return ReadWindow(b).error; }, 0x54},
      {"third picture", Block(0x10).Counted("").Counted("").Word(0x18, 2).bytes, [](auto b) { return ReadPictureButton(b).error; }, 0x18},
      {"hyperlink target", Block(0x20).Counted("a").Word(0x25, 0).Word(0x29, 100).bytes, [](auto b) { return ReadHyperlink(b).error; },
       0x29},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Error error = c.read(c.block);
    EXPECT_FALSE(error.what.empty());
    EXPECT_EQ(error.where, c.where) << error.what;
  }
}

}  // namespace
}  // namespace velmora::form

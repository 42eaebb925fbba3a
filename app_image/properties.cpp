// Typed reads and encodings of the property-block fields this program uses.
// An empty block is valid: the unit then takes its library's defaults, which
// are the defaults of the property structs.
#include <string>

#include "base/bytes.h"
#include "app_image/form_segment.h"

namespace velmora::form {
namespace {

using base::AppendBytes;
using base::AppendU32;
using base::ByteCursor;

// Field offsets from the start of each unit type's block.
constexpr uint32_t kWindowFrame = 0x04, kWindowIcon = 0x54;
// Where a unit has a counted field, its offset is also the length of the zero prefix Encode builds
// before appending that field, so each fixed word must end at or below it: the radio's selected
// word at 0x20 ends at 0x24, inside the 0x2C prefix.
constexpr uint32_t kTransparentLabelColour = 0x08, kTransparentLabelText = 0x1C;
constexpr uint32_t kPushButtonCaption = 0x18;
constexpr uint32_t kRadioSelected = 0x20, kRadioCaption = 0x2C;
constexpr uint32_t kEditBackground = 0x0C, kEditText = 0x46;
constexpr uint32_t kPictureBoxPicture = 0x14;
constexpr uint32_t kPictureButtonStyle = 0x04, kPictureButtonPictures = 0x10;
constexpr uint32_t kHyperlinkCaption = 0x20;
constexpr uint32_t kWebPageAddress = 0x10;
constexpr uint32_t kTimerInterval = 0x04;

// Reads fields of a block in order, remembering the first failure.
class BlockReader {
 public:
  // Holds a view of the block, not a copy, so the block must outlive every read made through this
  // reader.
  explicit BlockReader(std::span<const uint8_t> block) : block_(block) {}

  // On a short block `value` keeps what it held, which is the property struct's default, and the
  // miss is recorded. Once any read has failed, At hands back an empty cursor, so every later read
  // misses without changing the recorded error.
  void WordAt(uint32_t offset, uint32_t& value, const char* field) {
    ByteCursor c = At(offset);
    if (!c.U32(value)) Missing(field, offset);
  }
  // A word that must be there and whose value is not kept.
  void SkipWordAt(uint32_t offset, const char* field) {
    uint32_t unused = 0;
    WordAt(offset, unused, field);
  }
  // A 32-bit length and that many bytes at `offset`; `next` gets the offset
  // after them.
  void CountedAt(uint32_t offset, std::span<const uint8_t>& bytes, const char* field, uint64_t* next = nullptr) {
    // The cursor's base is `offset`, so `next` is block-relative: 3 bytes at 0x54 give 0x54 + 4 +
    // 3 = 0x5B. On failure `next` keeps its old value.
    ByteCursor c = At(offset);
    if (!c.Counted(bytes)) return Missing(field, offset);
    if (next != nullptr) *next = c.Offset();
  }
  void TextAt(uint32_t offset, std::string& text, const char* field, uint64_t* next = nullptr) {
    std::span<const uint8_t> bytes;
    // On a miss `bytes` stays empty, so the text is set empty. That value is never seen, because
    // Finish then fails the read.
    CountedAt(offset, bytes, field, next);
    text = base::ToText(bytes);
  }
  void BytesAt(uint32_t offset, std::vector<uint8_t>& out, const char* field, uint64_t* next = nullptr) {
    std::span<const uint8_t> bytes;
    CountedAt(offset, bytes, field, next);
    out = base::ToBytes(bytes);
  }

  template <class T>
  Result<T> Finish(T value) const {
    // The reported offset is within the block: where the first missing field started.
    if (failed_) return Result<T>::Fail(error_.what, error_.where);
    return Result<T>::Ok(std::move(value));
  }

 private:
  ByteCursor At(uint64_t offset) const {
    // Past the end, or after a failure, the cursor covers no bytes but keeps `offset` as its base.
    // No read can then succeed, and reported offsets stay block-relative.
    if (failed_ || offset > block_.size()) return ByteCursor({}, offset);
    return ByteCursor(block_.subspan(offset), offset);
  }
  void Missing(const char* field, uint64_t offset) {
    // Only the first miss is kept, because later ones often follow from it. For example, an offset
    // chained from a counted field that was never read stays 0.
    if (failed_) return;
    failed_ = true;
    error_ = {std::string("property block too short for the ") + field, offset};
  }

  std::span<const uint8_t> block_;
  bool failed_ = false;
  Error error_;
};

// Reads a block of properties P: an empty block gives P's defaults;
// otherwise `readFields` reads the fields in order and the first one missing
// fails the read.
template <class P, class ReadFields>
Result<P> ReadBlock(std::span<const uint8_t> block, ReadFields readFields) {
  P p;
  // Only a block with no bytes at all takes the defaults. A block that ends before any listed
  // field fails the whole read instead of keeping partial values.
  if (block.empty()) return Result<P>::Ok(std::move(p));
  BlockReader r(block);
  readFields(r, p);
  return r.Finish(std::move(p));
}

// A block of `size` zero bytes, to which fields are then written or appended.
std::vector<uint8_t> ZeroBlock(uint32_t size) { return std::vector<uint8_t>(size, 0); }

// Writes without a bounds check, so `offset + 4` must not exceed the block's size. Each Encode
// ensures this by sizing its ZeroBlock past every word it puts.
void PutWord(std::vector<uint8_t>& block, uint32_t offset, uint32_t value) { base::StoreU32(&block[offset], value); }

void AppendCounted(std::vector<uint8_t>& block, std::span<const uint8_t> bytes) {
  // Uses the same layout, a 32-bit length then the bytes, that ByteCursor::Counted reads back.
  AppendU32(block, static_cast<uint32_t>(bytes.size()));
  AppendBytes(block, bytes);
}

std::span<const uint8_t> AsBytes(const std::string& text) {
  // Returns a view into `text`'s storage. Each caller passes it straight to AppendCounted while
  // the properties are still alive.
  return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

}  // namespace

Result<WindowProperties> ReadWindow(std::span<const uint8_t> block) {
  return ReadBlock<WindowProperties>(block, [](BlockReader& r, WindowProperties& p) {
    r.WordAt(kWindowFrame, p.frame, "window frame");
    // The icon's length fixes where the rest lies: a 10-byte icon gives afterIcon = 0x54 + 4 + 10
    // = 0x62, the unkept word at 0x62 and the caption at 0x66.
    uint64_t afterIcon = 0;
    r.BytesAt(kWindowIcon, p.icon, "window icon", &afterIcon);
    r.SkipWordAt(static_cast<uint32_t>(afterIcon), "word after the window icon");
    r.TextAt(static_cast<uint32_t>(afterIcon + 4), p.caption, "window caption");
  });
}

Result<TransparentLabelProperties> ReadTransparentLabel(std::span<const uint8_t> block) {
  return ReadBlock<TransparentLabelProperties>(block, [](BlockReader& r, TransparentLabelProperties& p) {
    r.WordAt(kTransparentLabelColour, p.textColour, "text colour");
    r.TextAt(kTransparentLabelText, p.text, "label text");
  });
}

Result<PushButtonProperties> ReadPushButton(std::span<const uint8_t> block) {
  return ReadBlock<PushButtonProperties>(block, [](BlockReader& r, PushButtonProperties& p) {
    r.TextAt(kPushButtonCaption, p.caption, "button caption");
  });
}

Result<RadioBoxProperties> ReadRadioBox(std::span<const uint8_t> block) {
  return ReadBlock<RadioBoxProperties>(block, [](BlockReader& r, RadioBoxProperties& p) {
    r.WordAt(kRadioSelected, p.selected, "selected state");
    r.TextAt(kRadioCaption, p.caption, "radio caption");
  });
}

Result<EditBoxProperties> ReadEditBox(std::span<const uint8_t> block) {
  return ReadBlock<EditBoxProperties>(block, [](BlockReader& r, EditBoxProperties& p) {
    r.WordAt(kEditBackground, p.backgroundColour, "background colour");
    r.TextAt(kEditText, p.text, "edit text");
  });
}

Result<PictureBoxProperties> ReadPictureBox(std::span<const uint8_t> block) {
  return ReadBlock<PictureBoxProperties>(block, [](BlockReader& r, PictureBoxProperties& p) {
    r.BytesAt(kPictureBoxPicture, p.picture, "picture");
  });
}

Result<PictureButtonProperties> ReadPictureButton(std::span<const uint8_t> block) {
  return ReadBlock<PictureButtonProperties>(block, [](BlockReader& r, PictureButtonProperties& p) {
    r.WordAt(kPictureButtonStyle, p.toggle, "button style");
    // The three pictures lie back to back from 0x10, each starting where the previous one ended.
    // With a 6-byte normal picture, the hover one starts at 0x10 + 4 + 6 = 0x1A.
    uint64_t next = kPictureButtonPictures;
    r.BytesAt(static_cast<uint32_t>(next), p.normal, "normal picture", &next);
    r.BytesAt(static_cast<uint32_t>(next), p.hover, "pointer-over picture", &next);
    r.BytesAt(static_cast<uint32_t>(next), p.pressed, "pressed picture", &next);
  });
}

Result<HyperlinkProperties> ReadHyperlink(std::span<const uint8_t> block) {
  return ReadBlock<HyperlinkProperties>(block, [](BlockReader& r, HyperlinkProperties& p) {
    // The target follows the caption after one word that this reader requires but discards; Encode
    // writes 0 there.
    uint64_t afterCaption = 0;
    r.TextAt(kHyperlinkCaption, p.caption, "link caption", &afterCaption);
    r.SkipWordAt(static_cast<uint32_t>(afterCaption), "word after the link caption");
    r.TextAt(static_cast<uint32_t>(afterCaption + 4), p.target, "link target");
  });
}

Result<WebPageViewProperties> ReadWebPageView(std::span<const uint8_t> block) {
  return ReadBlock<WebPageViewProperties>(block, [](BlockReader& r, WebPageViewProperties& p) {
    r.TextAt(kWebPageAddress, p.address, "page address");
  });
}

Result<TimerProperties> ReadTimer(std::span<const uint8_t> block) {
  return ReadBlock<TimerProperties>(block, [](BlockReader& r, TimerProperties& p) {
    r.WordAt(kTimerInterval, p.interval, "timer interval");
  });
}

std::vector<uint8_t> Encode(const WindowProperties& p) {
  // Bytes not put stay zero, and the icon starts right at 0x54, so ReadWindow of this block gives
  // back the same frame, icon and caption.
  std::vector<uint8_t> block = ZeroBlock(kWindowIcon);
  PutWord(block, kWindowFrame, p.frame);
  AppendCounted(block, p.icon);
  // Zero fills the word that ReadWindow requires between icon and caption but does not keep.
  AppendU32(block, 0);
  AppendCounted(block, AsBytes(p.caption));
  return block;
}

std::vector<uint8_t> Encode(const TransparentLabelProperties& p) {
  std::vector<uint8_t> block = ZeroBlock(kTransparentLabelText);
  PutWord(block, kTransparentLabelColour, p.textColour);
  AppendCounted(block, AsBytes(p.text));
  return block;
}

std::vector<uint8_t> Encode(const PushButtonProperties& p) {
  std::vector<uint8_t> block = ZeroBlock(kPushButtonCaption);
  AppendCounted(block, AsBytes(p.caption));
  return block;
}

std::vector<uint8_t> Encode(const RadioBoxProperties& p) {
  std::vector<uint8_t> block = ZeroBlock(kRadioCaption);
  PutWord(block, kRadioSelected, p.selected);
  AppendCounted(block, AsBytes(p.caption));
  return block;
}

std::vector<uint8_t> Encode(const EditBoxProperties& p) {
  std::vector<uint8_t> block = ZeroBlock(kEditText);
  PutWord(block, kEditBackground, p.backgroundColour);
  AppendCounted(block, AsBytes(p.text));
  return block;
}

std::vector<uint8_t> Encode(const PictureBoxProperties& p) {
  std::vector<uint8_t> block = ZeroBlock(kPictureBoxPicture);
  AppendCounted(block, p.picture);
  return block;
}

std::vector<uint8_t> Encode(const PictureButtonProperties& p) {
  // The pictures are appended in the order ReadPictureButton chains them: normal, hover, pressed.
  std::vector<uint8_t> block = ZeroBlock(kPictureButtonPictures);
  PutWord(block, kPictureButtonStyle, p.toggle);
  AppendCounted(block, p.normal);
  AppendCounted(block, p.hover);
  AppendCounted(block, p.pressed);
  return block;
}

std::vector<uint8_t> Encode(const HyperlinkProperties& p) {
  std::vector<uint8_t> block = ZeroBlock(kHyperlinkCaption);
  AppendCounted(block, AsBytes(p.caption));
  AppendU32(block, 0);
  AppendCounted(block, AsBytes(p.target));
  return block;
}

std::vector<uint8_t> Encode(const WebPageViewProperties& p) {
  std::vector<uint8_t> block = ZeroBlock(kWebPageAddress);
  AppendCounted(block, AsBytes(p.address));
  return block;
}

std::vector<uint8_t> Encode(const TimerProperties& p) {
  // No counted field follows, so the block ends right after the interval word, at 8 bytes.
  std::vector<uint8_t> block = ZeroBlock(kTimerInterval + 4);
  PutWord(block, kTimerInterval, p.interval);
  return block;
}

}  // namespace velmora::form

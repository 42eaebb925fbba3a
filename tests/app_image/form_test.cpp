// Window descriptions: a form with every unit type written and read back,
// the bytes checked against the record layout, and malformed forms rejected.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

#include "app_image/form_segment.h"
#include "base/bytes.h"
#include "tests/app_image/samples.h"

namespace velmora::form {
namespace {

// Offsets in the written sample form, found from the bytes by the layout
// rules: the first window record follows the directory; its unit count and
// size follow the reserved word, module id, empty name and empty comment.
struct FirstWindow {
  // Members are initialised in declaration order, so each offset below is built from the ones
  // above it; moving a member ahead of one it reads would use a value not yet set.
  std::vector<uint8_t> bytes = Write(samples::SampleForm());
  // The first word is the directory's byte length and does not count itself: with the 24 the
  // layout test expects, the first window record starts at 4 + 24 = 28.
  size_t record = 4 + base::U32At(bytes, 0);
  // The unit count sits 16 bytes into the window record, after the four leading fields; the window
  // record's size word follows at countAt + 4, and the layout test checks it against the end of
  // the last unit record.
  size_t countAt = record + 16;
  uint32_t units = base::U32At(bytes, countAt);
  // Skips the unit count and size words; the id list, the offset list and the unit records follow
  // back to back, so with n units the offsets begin 4n bytes after idsAt.
  size_t idsAt = countAt + 8;
  size_t offsetsAt = idsAt + 4 * units;
  size_t recordsAt = offsetsAt + 4 * units;
  // List offsets are relative to recordsAt, so unit 0's offset is 0 and Unit(0) equals recordsAt.
  size_t Unit(size_t i) const { return recordsAt + base::U32At(bytes, offsetsAt + 4 * i); }
};

// Field offsets inside a unit record, from the record's first byte.
size_t ChildCountAt(const Unit& u) { return 4 + 4 + 20 + u.name.size() + 1 + u.comment.size() + 1 + 4 + 16 + 4 + 4; }
// ChildCountAt sums the fixed fields: the length word, the type word, 20 bytes up to the name at
// offset 28, the two NUL-terminated strings and 28 bytes ending with the parent word. From there
// come the child count, 4 bytes per child, a word, the cursor bytes with no terminator, the
// NUL-terminated tag and three words, flags being the middle one. With no children and an empty
// cursor and tag, the event count lies at ChildCountAt(u) + 21.
size_t EventCountAt(const Unit& u) {
  return ChildCountAt(u) + 4 + 4 * u.children.size() + 4 + u.cursor.size() + u.tag.size() + 1 + 4 + 4 + 4;
}

// Checks both directions of the round trip, then lookups on the read form: an event of -1 and a
// negative left survive, an unknown window id gives null, and FindUnit searches only its own
// window.
TEST(FormRoundTrip, ReadGivesBackTheModelAndWriteGivesBackTheBytes) {
  Form model = samples::SampleForm();
  std::vector<uint8_t> bytes = Write(model);
  auto read = Read(bytes);
  ASSERT_TRUE(read) << read.error.what << " at " << read.error.where;
  EXPECT_EQ(*read, model);
  EXPECT_EQ(Write(*read), bytes);

  const Window* start = read->WindowById(0x52010030);
  ASSERT_NE(start, nullptr);
  const Unit* toggle = start->FindUnit(0x1601004A);
  ASSERT_NE(toggle, nullptr);
  EXPECT_EQ(toggle->bindings[0].event, -1);
  EXPECT_EQ(start->FindUnit(0x16010044)->left, -152);
  EXPECT_EQ(read->WindowById(0x12345678), nullptr);
  EXPECT_EQ(start->FindUnit(0x0603468D), nullptr);  // a unit of another window
}

TEST(FormRoundTrip, WrittenBytesFollowTheRecordLayout) {
  Form model = samples::SampleForm();
  FirstWindow w;
  const std::vector<uint8_t>& b = w.bytes;
  EXPECT_EQ(base::U32At(b, 0), 24u);  // 8 x 3 windows
  EXPECT_EQ(base::U32At(b, 4), 0x52010030u);
  EXPECT_EQ(base::U32At(b, 8), 0x5203468Cu);
  EXPECT_EQ(base::U32At(b, 16), 0x11u);  // first window's directory value
  EXPECT_EQ(base::U32At(b, w.record), 0x22u);
  EXPECT_EQ(base::U32At(b, w.record + 4), 0x19010038u);
  const Window& window = model.windows[0];
  // The count word must match the model, or the walk below would compare records with the wrong
  // units.
  ASSERT_EQ(w.units, window.units.size());

  // Tracks where the next record must start: each record ends at its start plus 4 plus its length
  // word, so records must follow one another in list order with no gaps.
  size_t expectedRecord = w.recordsAt;
  for (size_t i = 0; i < window.units.size(); ++i) {
    const Unit& u = window.units[i];
    SCOPED_TRACE(u.name);
    EXPECT_EQ(base::U32At(b, w.idsAt + 4 * i), u.id);
    size_t r = w.Unit(i);
    EXPECT_EQ(r, expectedRecord);  // back to back, the first at offset 0
    EXPECT_EQ(base::U32At(b, r + 4), u.type);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&b[r + 28])), u.name);
    size_t children = r + ChildCountAt(u);
    // The parent is the word just before the child count, and left is the first word of the
    // 16-byte block, 24 bytes before it.
    EXPECT_EQ(base::U32At(b, children - 4), u.parent);
    EXPECT_EQ(int32_t(base::U32At(b, children - 24)), u.left);
    EXPECT_EQ(base::U32At(b, children), u.children.size());
    size_t events = r + EventCountAt(u);
    EXPECT_EQ(base::U32At(b, events - 8), u.flags);
    EXPECT_EQ(base::U32At(b, events), u.bindings.size());
    // Past the event count come 8 bytes per binding and 20 more bytes; the property block runs
    // from there to the record's end.
    size_t properties = events + 4 + 8 * u.bindings.size() + 20;
    // The length word does not count itself, hence the extra 4.
    size_t end = r + 4 + base::U32At(b, r);
    EXPECT_EQ(std::vector<uint8_t>(b.begin() + properties, b.begin() + end), u.properties);
    expectedRecord = end;
  }
  // The window record's size covers the two lists and every unit record.
  EXPECT_EQ(w.idsAt + base::U32At(b, w.countAt + 4), expectedRecord);
}

// Every unit type of the sample, read back from the written bytes through
// its typed reader.
TEST(FormRoundTrip, TypedFieldsOfEveryUnitReadBack) {
  // Reads the written bytes, so each typed reader sees the property blocks exactly as the writer
  // laid them out.
  auto form = Read(Write(samples::SampleForm()));
  ASSERT_TRUE(form);
  const Window& w = form->windows[0];
  auto block = [&](uint32_t id) { return std::span<const uint8_t>(w.FindUnit(id)->properties); };
  auto window = ReadWindow(block(0x06010031));
  ASSERT_TRUE(window);
  EXPECT_EQ(window->frame, 1u);
  EXPECT_EQ(window->caption, "\xce\xe8\xb5\xb8");
  EXPECT_EQ(window->icon.size(), 24u);
  auto radio = ReadRadioBox(block(0x16010041));
  ASSERT_TRUE(radio);
  EXPECT_EQ(radio->selected, 1u);
  EXPECT_EQ(radio->caption, "\xd7\xd4\xb6\xaf\xb4\xf2P");
  EXPECT_EQ(ReadRadioBox(block(0x16010042))->selected, 0u);
  EXPECT_EQ(*ReadEditBox(block(0x16010043)), (EditBoxProperties{0xFFFFFF, "50"}));
  auto picture = ReadPictureBox(block(0x16010044));
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->picture[0], 'B');
  EXPECT_EQ(ReadPushButton(block(0x16010046))->caption, "X");
  EXPECT_EQ(*ReadHyperlink(block(0x16010048)), (HyperlinkProperties{"site", "http://www.example.com/"}));
  EXPECT_EQ(ReadTimer(block(0x16010049))->interval, 10u);
  auto toggle = ReadPictureButton(block(0x1601004A));
  ASSERT_TRUE(toggle);
  EXPECT_EQ(toggle->toggle, 1u);
  EXPECT_EQ(toggle->hover[0], 0xFF);
  EXPECT_EQ(toggle->pressed.size(), 24u);
  EXPECT_EQ(ReadTransparentLabel(block(0x1601004B))->textColour, 0x0000FFu);
  EXPECT_EQ(ReadWebPageView(block(0x1601004C))->address, "about:blank");
  // Group boxes and progress bars carry empty blocks here.
  EXPECT_TRUE(block(0x16010040).empty());
  EXPECT_TRUE(block(0x16010047).empty());
  // The second window's first unit is also of window type, here with frame 0; the malformed cases
  // require a window type for every window's first unit.
  EXPECT_EQ(ReadWindow(form->windows[1].units[0].properties)->frame, 0u);
}

// An empty form is only the directory length word set to 0, and reading those four bytes gives a
// form with no windows.
TEST(FormRoundTrip, NoWindowsIsTheFourByteDirectory) {
  EXPECT_EQ(Write(Form{}), std::vector<uint8_t>(4, 0));
  auto read = Read(std::vector<uint8_t>(4, 0));
  ASSERT_TRUE(read);
  EXPECT_TRUE(read->windows.empty());
}

// One broken input and, where the case can pin it, the byte offset the reader's error must report.
struct Broken {
  std::vector<uint8_t> bytes;
  std::optional<uint64_t> where;
};
// The fragment is a piece of the expected error text, matched as a substring.
struct Case {
  const char* name;
  std::function<Broken()> make;
  const char* fragment;
};

// Writes the sample form after changing its model.
std::function<Broken()> Model(std::function<void(Form&)> change) {
  // A change to the model shifts where the writer puts records, so these cases leave the error
  // offset unchecked.
  return [=] {
    Form form = samples::SampleForm();
    change(form);
    return Broken{Write(form), std::nullopt};
  };
}
// Writes the sample form and pokes one word; `at` and `where` see the layout.
std::function<Broken()> Poke(std::function<size_t(const FirstWindow&)> at, uint32_t value,
                             std::function<std::optional<uint64_t>(const FirstWindow&)> where) {
  // A fresh FirstWindow on each call, so at and where read the untouched layout and no case sees
  // another case's poke.
  return [=] {
    FirstWindow w;
    base::StoreU32At(w.bytes, at(w), value);
    return Broken{w.bytes, where(w)};
  };
}
// Builds a fresh sample to read one unit, giving the string and list sizes that ChildCountAt and
// EventCountAt need to find that unit's fields in the written bytes.
Unit SampleUnit(size_t i) { return samples::SampleForm().windows[0].units[i]; }
// Indices into the first window's units; the overlapping case uses kLast - 5, unit 8.
enum { kOwn, kGroup, kRadio1, kRadio2, kEdit, kLast = 13 };

const Case kCases[] = {
    {"shorter than the directory", [] { return Broken{{0x18, 0}, 0}; }, "directory"},
    {"directory length not a multiple of 8", Poke([](auto&) { return 0; }, 20, [](auto&) { return 0; }), "multiple of 8"},
    {"directory longer than the data", Poke([](auto&) { return 0; }, 0x7FFFFFF8, [](auto&) { return 0; }), "directory"},
    {"window identifier twice", Poke([](auto&) { return 8; }, 0x52010030, [](auto&) { return 8; }), "twice"},
    {"bytes after the last window",
     [] {
       // Appends one zero byte; the error must point at the old size, where the extra byte begins.
       std::vector<uint8_t> b = Write(samples::SampleForm());
       size_t size = b.size();
       b.push_back(0);
       return Broken{b, size};
     },
     "bytes follow the last window record"},
    {"window size lying", Poke([](auto& w) { return w.countAt + 4; }, 0xFFFFFF00, [](auto& w) { return w.countAt + 4; }),
     "runs past the end"},
    {"unit count lying", Poke([](auto& w) { return w.countAt; }, 0x10000000, [](auto& w) { return w.countAt; }), "unit count"},
    {"no units", Poke([](auto& w) { return w.countAt; }, 0, [](auto& w) { return w.countAt; }), "no units"},
    {"unit offset outside the window record", Poke([](auto& w) { return w.offsetsAt + 4; }, 0xFFFFFFF0, [](auto& w) { return w.offsetsAt + 4; }),
     "offset"},
    {"unit record length lying", Poke([](auto& w) { return w.Unit(kGroup); }, 0xFFFFFFF0, [](auto& w) { return w.Unit(kGroup); }),
     "unit record length runs past"},
    {"unit record shorter than its fields",
     Poke([](auto& w) { return w.Unit(kGroup); }, 4 + 20 + 6 + 1 + 4 + 8, [](auto&) { return std::nullopt; }), "too short"},
    {"unit name without NUL in its record", Poke([](auto& w) { return w.Unit(kGroup); }, 4 + 20 + 3, [](auto&) { return std::nullopt; }),
     "NUL-terminated"},
    {"child count too large",
     Poke([](auto& w) { return w.Unit(kGroup) + ChildCountAt(SampleUnit(kGroup)); }, 0x40000000,
          [](auto& w) { return w.Unit(kGroup) + ChildCountAt(SampleUnit(kGroup)); }),
     "child count"},
    {"event count too large",
     Poke([](auto& w) { return w.Unit(kRadio1) + EventCountAt(SampleUnit(kRadio1)); }, 0x20000000,
          [](auto& w) { return w.Unit(kRadio1) + EventCountAt(SampleUnit(kRadio1)); }),
     "event count"},
    {"child not in the window",
     Poke([](auto& w) { return w.Unit(kGroup) + ChildCountAt(SampleUnit(kGroup)) + 4; }, 0x16999999,
          [](auto& w) { return w.Unit(kGroup); }),
     "child is not a unit"},
    {"child naming another parent", Model([](Form& f) { f.windows[0].units[kRadio2].parent = f.windows[0].units[kEdit].id; }),
     "does not name"},
    {"parent not in the window", Model([](Form& f) { f.windows[0].units[kEdit].parent = 0x16777777; }), "parent"},
    {"unit identifier twice", Model([](Form& f) { f.windows[0].units[kEdit].id = f.windows[0].units[kRadio2].id; }), "twice"},
    {"first unit not a window", Model([](Form& f) { f.windows[2].units[0].type = kLabel; }), "window type"},
    {"parents forming a loop",
     Model([](Form& f) {
       // The group takes radio 1 as its parent and radio 1 lists the group as its child, so parent
       // and child lists agree and only the loop check can fail.
       Window& w = f.windows[0];
       w.units[kGroup].parent = w.units[kRadio1].id;
       w.units[kRadio1].children = {w.units[kGroup].id};
     }),
     "loop"},
    // Two list entries sharing one record: the last unit points at the
    // progress bar's record (same parent, no children, so relations agree).
    {"unit records overlapping",
     [] {
       FirstWindow w;
       // Offsets are relative to recordsAt, so copying unit 8's offset word into the last entry
       // makes both entries read the same record.
       base::StoreU32At(w.bytes, w.offsetsAt + 4 * kLast, base::U32At(w.bytes, w.offsetsAt + 4 * (kLast - 5)));
       return Broken{w.bytes, std::nullopt};
     },
     "unit record"},
};

// The unmodified sample must read first, so each failure below comes from its case's fault; the
// offset is checked only where the case pins it.
TEST(FormMalformed, EachFaultIsRejectedWithItsErrorAndOffset) {
  ASSERT_TRUE(Read(Write(samples::SampleForm())));
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    Broken broken = c.make();
    auto read = Read(broken.bytes);
    ASSERT_FALSE(read);
    EXPECT_NE(read.error.what.find(c.fragment), std::string::npos) << read.error.what;
    if (broken.where) EXPECT_EQ(read.error.where, *broken.where) << read.error.what;
  }
}

// A cut anywhere before the end, including at zero bytes, must fail, and the error must not point
// past the cut.
TEST(FormMalformed, EveryPrefixFails) {
  std::vector<uint8_t> bytes = Write(samples::SampleForm());
  for (size_t length = 0; length < bytes.size(); ++length) {
    std::vector<uint8_t> prefix(bytes.begin(), bytes.begin() + length);
    auto read = Read(prefix);
    ASSERT_FALSE(read) << length;
    EXPECT_LE(read.error.where, length) << read.error.what;
  }
}

}  // namespace
}  // namespace velmora::form

// The window-description reader: every attribute lands in the property block
// of its kind of unit, parents and children are resolved, and every fault of a
// source is refused naming its line.
#include "tools/builder/forms.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <map>

namespace velmora::builder {
namespace {

// A folder of three small picture files, removed at the end.
class PictureFolder {
 public:
  // mkdtemp replaces the X's in the writable buffer and creates a uniquely named folder. Each
  // picture file holds its own name as its content, so a picture read from it compares equal to
  // Bytes of that name.
  PictureFolder() {
    char name[] = "/tmp/velmora-forms-XXXXXX";
    path_ = mkdtemp(name);
    for (const char* file : {"a.bmp", "b.bmp", "c.bmp"}) std::ofstream(path_ + "/" + file) << file;
  }
  // Removes the folder and everything in it when the object leaves scope, including when an ASSERT
  // returns early from a test.
  ~PictureFolder() { std::filesystem::remove_all(path_); }
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

// Builds a byte vector from text. The picture tests use it because each picture file's content is
// its own file name.
std::vector<uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

// Searches only the first window's units. An absent id throws with the id in the message, so the
// test fails instead of reading an unrelated unit.
const form::Unit& UnitById(const form::Form& form, uint32_t id) {
  for (const form::Unit& unit : form.windows.at(0).units) {
    if (unit.id == id) return unit;
  }
  throw std::runtime_error("no unit " + std::to_string(id));
}

// One window and one control of each kind, each with the attributes of its kind. The bare picture
// names are found through the folder that the test passes as the search path.
constexpr const char* kEveryKind = R"(window W 0x52000001 unit 0x06000001 module 7
  frame 0
  icon a.bmp
  caption "win"
control l transparentlabel 0x16000002
  colour 0x123456
  text "label"
control e edit 0x16000003
  background 0x654321
  text "edit"
control b button 0x16000004
  caption "button"
control r radio 0x16000005
  selected 1
  caption "radio"
control p picture 0x16000006
  picture b.bmp
control pb picturebutton 0x16000007
  toggle 1
  pictures a.bmp - c.bmp
control h hyperlink 0x16000008
  caption "link"
  target "http://t"
control v webview 0x16000009
  address "http://v"
control t timer 0x1600000A
  interval 250
)";

TEST(FormSources, EveryAttributeLandsInItsKindsPropertyBlock) {
  const PictureFolder folder;
  // The routine lookup answers 0 for any name. This source has no event lines, so that answer is
  // never consulted.
  const auto parsed = ParseForms({{"every.form", kEveryKind}}, {folder.Path()}, [](const std::string&) { return 0u; });
  ASSERT_TRUE(parsed) << parsed.error.what;
  const form::Form& form = *parsed;
  ASSERT_EQ(form.windows.size(), 1u);
  EXPECT_EQ(form.windows[0].moduleId, 7u);

  // The icon attribute stores the bytes of the file it names, not the file name, which is why
  // Bytes is compared here.
  EXPECT_EQ(form::ReadWindow(UnitById(form, 0x06000001).properties).value,
            (form::WindowProperties{0, Bytes("a.bmp"), "win"}));
  EXPECT_EQ(form::ReadTransparentLabel(UnitById(form, 0x16000002).properties).value,
            (form::TransparentLabelProperties{0x123456, "label"}));
  EXPECT_EQ(form::ReadEditBox(UnitById(form, 0x16000003).properties).value, (form::EditBoxProperties{0x654321, "edit"}));
  EXPECT_EQ(form::ReadPushButton(UnitById(form, 0x16000004).properties).value, (form::PushButtonProperties{"button"}));
  EXPECT_EQ(form::ReadRadioBox(UnitById(form, 0x16000005).properties).value, (form::RadioBoxProperties{1, "radio"}));
  EXPECT_EQ(form::ReadPictureBox(UnitById(form, 0x16000006).properties).value, (form::PictureBoxProperties{Bytes("b.bmp")}));
  // "pictures a.bmp - c.bmp" fills three slots in order. The "-" leaves the middle slot as an
  // empty byte vector.
  EXPECT_EQ(form::ReadPictureButton(UnitById(form, 0x16000007).properties).value,
            (form::PictureButtonProperties{1, Bytes("a.bmp"), {}, Bytes("c.bmp")}));
  EXPECT_EQ(form::ReadHyperlink(UnitById(form, 0x16000008).properties).value,
            (form::HyperlinkProperties{"link", "http://t"}));
  EXPECT_EQ(form::ReadWebPageView(UnitById(form, 0x16000009).properties).value, (form::WebPageViewProperties{"http://v"}));
  EXPECT_EQ(form::ReadTimer(UnitById(form, 0x1600000A).properties).value, (form::TimerProperties{250}));
}

TEST(FormSources, EventNamesGiveTheirNumbersAndRoutinesTheirOffsets) {
  const char* source = R"(window W 0x52000001 unit 0x06000001 module 1
  on created Opened
  on destroyed Closed
  on moved Dragged
control e edit 0x16000002
  on changed Typed
control b button 0x16000003
  on clicked Pressed
  on 7 Seventh
)";
  // Dragged's offset is listed last but belongs to the window's third event line. The bindings
  // below follow source order, not the order of this map.
  const std::map<std::string, uint32_t> offsets{{"Opened", 16}, {"Closed", 32}, {"Typed", 48}, {"Pressed", 64}, {"Seventh", 80}, {"Dragged", 96}};
  // Names missing from the map yield nullopt. Every routine named in this source is present, so no
  // lookup fails here.
  const auto parsed = ParseForms({{"events.form", source}}, {}, [&](const std::string& name) -> std::optional<uint32_t> {
    const auto found = offsets.find(name);
    return found == offsets.end() ? std::nullopt : std::optional<uint32_t>(found->second);
  });
  ASSERT_TRUE(parsed) << parsed.error.what;
  using B = form::Binding;
  // "created" on the window and "clicked" on the button both give kCreatedOrClicked. "moved" gives
  // 3, and "on 7" takes the number as written.
  EXPECT_EQ(UnitById(*parsed, 0x06000001).bindings, (std::vector<B>{{form::kCreatedOrClicked, 16}, {form::kDestroyed, 32}, {3, 96}}));
  EXPECT_EQ(UnitById(*parsed, 0x16000002).bindings, (std::vector<B>{{form::kChanged, 48}}));
  EXPECT_EQ(UnitById(*parsed, 0x16000003).bindings, (std::vector<B>{{form::kCreatedOrClicked, 64}, {7, 80}}));
}

TEST(FormSources, LinesThatDoNotFitTheirUnitAreRefusedNamingTheLine) {
  struct Case {
    const char* lines;  // after a window line and a push button
    const char* error;
  };
  // "tab" takes no values, so "tab 1" is refused. "pressed" is not an event name for a button, so
  // it is read as a number and refused as one.
  const Case cases[] = {
      {"  shade 3\n", "test.form:3: unknown attribute shade"},
      {"  text \"x\"\n", "test.form:3: text does not apply to this kind of unit"},
      {"  interval 5\n", "test.form:3: interval does not apply to this kind of unit"},
      {"  caption\n", "test.form:3: caption takes 1 value(s)"},
      {"  caption \"a\" \"b\"\n", "test.form:3: caption takes 1 value(s)"},
      {"  rect 1 2 3\n", "test.form:3: rect takes 4 value(s)"},
      {"  tab 1\n", "test.form:3: tab takes 0 value(s)"},
      {"  on pressed Routine\n", "test.form:3: not a number: pressed"},
      {"  caption plain\n", "test.form:3: expected a quoted text"},
      {"control p picturebutton 0x16000003\n  pictures a.bmp b.bmp\n",
       "test.form:4: pictures takes 3 value(s)"},
      {"control p picturebutton 0x16000003\n  toggle yes\n", "test.form:4: not a number: yes"},
      {"control p picture 0x16000003\n  picture missing.bmp\n", "test.form:4: picture file missing.bmp not found"},
      {"control t timer 0x16000003\n  caption \"x\"\n", "test.form:4: caption does not apply to this kind of unit"},
  };
  // The folder holds a.bmp, b.bmp and c.bmp, so among the picture cases only missing.bmp fails the
  // lookup.
  const PictureFolder folder;
  for (const Case& c : cases) {
    const std::string source =
        std::string("window W 0x52000001 unit 0x06000001 module 1\ncontrol b button 0x16000002\n") + c.lines;
    const auto parsed = ParseForms({{"test.form", source}}, {folder.Path()}, [](const std::string&) { return 0u; });
    EXPECT_FALSE(parsed) << c.lines;
    EXPECT_EQ(parsed.error.what, c.error) << c.lines;
  }
}

// A parent can be named by its unit name, including a non-ASCII one, or by its hexadecimal
// identifier. A control can also be the parent of another control.
TEST(FormSources, ParentsByNameOrIdentifierAndTheirChildren) {
  // 分组 is "group" in UTF-8; the unit stores it in GBK and `parent` finds it so.
  const char* source =
      "window W 0x52000001 unit 0x06000001 module 1\n"
      "control \xe5\x88\x86\xe7\xbb\x84 group 0x16000002\n"
      "control a button 0x16000003\n"
      "  parent \xe5\x88\x86\xe7\xbb\x84\n"
      "control b button 0x16000004\n"
      "  parent 0x16000002\n"
      "control c label 0x16000005\n"
      "  parent a\n";
  const auto parsed = ParseForms({{"parents.form", source}}, {}, [](const std::string&) { return 0u; });
  ASSERT_TRUE(parsed) << parsed.error.what;
  EXPECT_EQ(UnitById(*parsed, 0x16000002).name, "\xb7\xd6\xd7\xe9");
  EXPECT_EQ(UnitById(*parsed, 0x16000003).parent, 0x16000002u);
  EXPECT_EQ(UnitById(*parsed, 0x16000004).parent, 0x16000002u);
  EXPECT_EQ(UnitById(*parsed, 0x16000005).parent, 0x16000003u);
  // Children are listed in source order. The group itself has no parent line, and the window
  // unit's children stay empty, so controls without a parent are not listed under the window.
  EXPECT_EQ(UnitById(*parsed, 0x16000002).children, (std::vector<uint32_t>{0x16000003, 0x16000004}));
  EXPECT_EQ(UnitById(*parsed, 0x16000003).children, (std::vector<uint32_t>{0x16000005}));
  EXPECT_EQ(UnitById(*parsed, 0x06000001).children, std::vector<uint32_t>{});
}

TEST(FormSources, TextsTakeEscapesAndValuesFromAnySource) {
  const char* source =
      "window W 0x52000001 unit 0x06000001 module 1\n"
      "  caption \"a\\\"b\\\\c\\r\\n${Site}/${Site}\\x\"\n";
  const auto parsed = ParseForms({{"a.form", source}, {"b.form", "set Site \"v.example\"\n"}}, {},
                                 [](const std::string&) { return 0u; });
  ASSERT_TRUE(parsed) << parsed.error.what;
  EXPECT_EQ(form::ReadWindow(UnitById(*parsed, 0x06000001).properties).value->caption,
            "a\"b\\c\r\nv.example/v.examplex");
}

// The image keeps no window name: a window's name changes nothing stored.
TEST(FormSources, TheWindowNameIsNotStored) {
  // Builds the same one-window source under different window names, so only the name differs
  // between the two results.
  const auto Parse = [](const std::string& name) {
    const std::string source = "window " + name + " 0x52000001 unit 0x06000001 module 1\ncontrol b button 0x16000002\n";
    return ParseForms({{"w.form", source}}, {}, [](const std::string&) { return 0u; });
  };
  const auto first = Parse("First"), second = Parse("Second");
  ASSERT_TRUE(first) << first.error.what;
  ASSERT_TRUE(second) << second.error.what;
  // Write gives byte-equal output for both, which shows the window name never reaches the written
  // image.
  EXPECT_EQ(form::Write(*first), form::Write(*second));
}

// Every fault the reader reports, by step: the words and values of a line,
// the line grammar, and finishing (parents; symbols). Each names the source
// and line at fault. The image reader looks up files and routines and
// resolves parents; the symbol reader does neither but refuses two windows
// with one constant.
TEST(FormSources, EveryFaultOfASourceIsRefusedNamingTheLine) {
  // Both means ParseForms and ReadFormSymbols must each fail with the case's error. Image means
  // only ParseForms fails and the symbols read succeeds. Symbols means only ReadFormSymbols fails
  // and the parse succeeds.
  enum class Reader { Both, Image, Symbols };
  struct Case {
    std::string source;  // test.form
    std::string error;
    Reader reader = Reader::Both;
    // When this is non-empty it is added as second.form, so cross-source conflicts are reported at
    // the second source's line.
    std::string second = "";  // second.form, read after test.form
  };
  const std::string head =
      "window W 0x52000001 unit 0x06000001 module 1\n  symbol kW WIds\ncontrol b button 0x16000002\n";
  const std::string unitHead = "window W 0x52000001 unit 0x06000001 module 1\n";
  const Case cases[] = {
      // Words and values.
      {head + "  caption \"open\n", "test.form:4: unterminated text"},
      {head + "  caption \"a\\\"\n", "test.form:4: unterminated text"},
      {head + "  rect 1 2 x 4\n", "test.form:4: not a number: x"},
      {head + "  rect 1 2 3 99999999999999999999\n", "test.form:4: not a number: 99999999999999999999"},
      {head + "  caption \"${Site\"\n", "test.form:4: unterminated ${"},
      {head + "  caption \"${Nowhere}\"\n", "test.form:4: no value named Nowhere"},
      {head + "  caption \"\xf0\x9f\x98\x80\"\n", "test.form:4: text has a character without a GBK form"},
      {"set 1x \"a\"\n", "test.form:1: set NAME \"text\""},
      {"set Site plain\n", "test.form:1: set NAME \"text\""},
      {"set Site \"a\" \"b\"\n", "test.form:1: set NAME \"text\""},
      {"set Site \"a\"\n", "second.form:2: Site is set to another text at test.form:1", Reader::Both,
       "# shared\nset Site \"b\"\n"},
      // The line grammar.
      {"control b button 0x16000002\n", "test.form:1: control before any window"},
      {"# first\n  rect 1 2 3 4\n", "test.form:2: rect before any window"},
      {"window W 0x52000001 unit 0x06000001\n", "test.form:1: window NAME ID unit ID module ID"},
      {"window W 0x52000001 part 0x06000001 module 1\n", "test.form:1: window NAME ID unit ID module ID"},
      {"window W 0x52000001 unit 0x06000001 module one\n", "test.form:1: not a number: one"},
      {unitHead + "window W 0x52000002 unit 0x06000002 module 1\n",
       "test.form:2: window W is also named at test.form:1"},
      {unitHead, "second.form:1: window W is also named at test.form:1", Reader::Both,
       "window W 0x52000002 unit 0x06000002 module 2\n"},
      {head + "control c button\n", "test.form:4: control takes 3 value(s)"},
      {head + "control c knob 0x16000003\n", "test.form:4: unknown control kind knob"},
      {head + "control c button 3x\n", "test.form:4: not a number: 3x"},
      {head + "control \xf0\x9f\x98\x80 button 0x16000003\n", "test.form:4: control name has no GBK form"},
      {head + "  parent\n", "test.form:4: parent takes 1 value(s)"},
      {head + "  hidden now\n", "test.form:4: hidden takes 0 value(s)"},
      {head + "  on clicked\n", "test.form:4: on takes 2 value(s)"},
      {head + "  on clicked Unknown\n", "test.form:4: no routine named Unknown in the application code", Reader::Image},
      {unitHead + "  icon missing.ico\n", "test.form:2: picture file missing.ico not found", Reader::Image},
      {unitHead + "  symbol kW\n", "test.form:2: symbol CONSTANT TYPE"},
      {unitHead + "  symbol kW 2Ids\n", "test.form:2: symbol CONSTANT TYPE"},
      {head + "  symbol kOther WIds\n", "test.form:4: symbol FIELD"},
      {unitHead + "  symbol kW WIds\n  symbol kV WIds\n", "test.form:3: the window already has the symbol kW"},
      {head + "  symbol play-button\n", "test.form:4: symbol FIELD"},
      {unitHead + "control b button 0x16000002\n  symbol play\n",
       "test.form:3: symbol play on a control of a window without a symbol"},
      {head + "  symbol play\ncontrol c button 0x16000003\n  symbol play\n",
       "test.form:6: symbol play is also given at test.form:4"},
      // Finishing.
      {head + "  parent nothing\n", "test.form:3: no parent named nothing", Reader::Image},
      {head + "  parent b\n", "test.form:3: parent b is not a control of the window W", Reader::Image},
      {head + "  parent 0x06000001\n", "test.form:3: parent 0x06000001 is not a control of the window W",
       Reader::Image},
      {head, "second.form:2: kW is also the symbol of the window at test.form:2", Reader::Symbols,
       "window V 0x52000002 unit 0x06000002 module 2\n  symbol kW WIds\n"},
  };
  // Only "Known" resolves, to offset 16. Any other routine name yields nullopt, which is how
  // "Unknown" fails in the image reader.
  const auto routines = [](const std::string& name) -> std::optional<uint32_t> {
    return name == "Known" ? std::optional<uint32_t>(16) : std::nullopt;
  };
  // Both readers run over the same sources in every case. The reader field decides which of them
  // must fail.
  for (const Case& c : cases) {
    std::vector<FormSource> sources{{"test.form", c.source}};
    if (!c.second.empty()) sources.push_back({"second.form", c.second});
    const auto parsed = ParseForms(sources, {}, routines);
    const auto symbols = ReadFormSymbols(sources);
    if (c.reader == Reader::Symbols) {
      EXPECT_TRUE(parsed) << c.source << parsed.error.what;
    } else {
      EXPECT_FALSE(parsed) << c.source;
      EXPECT_EQ(parsed.error.what, c.error) << c.source;
    }
    if (c.reader == Reader::Image) {
      EXPECT_TRUE(symbols) << c.source << symbols.error.what;
    } else {
      EXPECT_FALSE(symbols) << c.source;
      EXPECT_EQ(symbols.error.what, c.error) << c.source;
    }
  }
}

}  // namespace
}  // namespace velmora::builder

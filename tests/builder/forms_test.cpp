// The window-description reader: every attribute lands in the property block
// of its kind of unit, and lines that do not fit their unit are refused.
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
  PictureFolder() {
    char name[] = "/tmp/velmora-forms-XXXXXX";
    path_ = mkdtemp(name);
    for (const char* file : {"a.bmp", "b.bmp", "c.bmp"}) std::ofstream(path_ + "/" + file) << file;
  }
  ~PictureFolder() { std::filesystem::remove_all(path_); }
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

std::vector<uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

const form::Unit& UnitById(const form::Form& form, uint32_t id) {
  for (const form::Unit& unit : form.windows.at(0).units) {
    if (unit.id == id) return unit;
  }
  throw std::runtime_error("no unit " + std::to_string(id));
}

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
  const auto parsed = ParseForms({{"every.form", kEveryKind}}, {folder.Path()}, [](const std::string&) { return 0u; });
  ASSERT_TRUE(parsed) << parsed.error.what;
  const form::Form& form = *parsed;
  ASSERT_EQ(form.windows.size(), 1u);
  EXPECT_EQ(form.windows[0].moduleId, 7u);

  EXPECT_EQ(form::ReadWindow(UnitById(form, 0x06000001).properties).value,
            (form::WindowProperties{0, Bytes("a.bmp"), "win"}));
  EXPECT_EQ(form::ReadTransparentLabel(UnitById(form, 0x16000002).properties).value,
            (form::TransparentLabelProperties{0x123456, "label"}));
  EXPECT_EQ(form::ReadEditBox(UnitById(form, 0x16000003).properties).value, (form::EditBoxProperties{0x654321, "edit"}));
  EXPECT_EQ(form::ReadPushButton(UnitById(form, 0x16000004).properties).value, (form::PushButtonProperties{"button"}));
  EXPECT_EQ(form::ReadRadioBox(UnitById(form, 0x16000005).properties).value, (form::RadioBoxProperties{1, "radio"}));
  EXPECT_EQ(form::ReadPictureBox(UnitById(form, 0x16000006).properties).value, (form::PictureBoxProperties{Bytes("b.bmp")}));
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
control e edit 0x16000002
  on changed Typed
control b button 0x16000003
  on clicked Pressed
  on 7 Seventh
)";
  const std::map<std::string, uint32_t> offsets{{"Opened", 16}, {"Closed", 32}, {"Typed", 48}, {"Pressed", 64}, {"Seventh", 80}};
  const auto parsed = ParseForms({{"events.form", source}}, {}, [&](const std::string& name) -> std::optional<uint32_t> {
    const auto found = offsets.find(name);
    return found == offsets.end() ? std::nullopt : std::optional<uint32_t>(found->second);
  });
  ASSERT_TRUE(parsed) << parsed.error.what;
  using B = form::Binding;
  EXPECT_EQ(UnitById(*parsed, 0x06000001).bindings, (std::vector<B>{{form::kCreatedOrClicked, 16}, {form::kDestroyed, 32}}));
  EXPECT_EQ(UnitById(*parsed, 0x16000002).bindings, (std::vector<B>{{form::kChanged, 48}}));
  EXPECT_EQ(UnitById(*parsed, 0x16000003).bindings, (std::vector<B>{{form::kCreatedOrClicked, 64}, {7, 80}}));
}

TEST(FormSources, LinesThatDoNotFitTheirUnitAreRefusedNamingTheLine) {
  struct Case {
    const char* lines;  // after a window line and a push button
    const char* error;
  };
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
  const PictureFolder folder;
  for (const Case& c : cases) {
    const std::string source =
        std::string("window W 0x52000001 unit 0x06000001 module 1\ncontrol b button 0x16000002\n") + c.lines;
    const auto parsed = ParseForms({{"test.form", source}}, {folder.Path()}, [](const std::string&) { return 0u; });
    EXPECT_FALSE(parsed) << c.lines;
    EXPECT_EQ(parsed.error.what, c.error) << c.lines;
  }
}

}  // namespace
}  // namespace velmora::builder

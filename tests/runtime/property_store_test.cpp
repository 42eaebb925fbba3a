// The property store: initial values from the descriptions, radio groups,
// label texts and visibility, reset at reopening, unknown addresses, and use
// from many threads.
#include "runtime/windows/property_store.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <vector>
#include <thread>

namespace velmora::runtime::win {
namespace {

// Window ids and their own units; the other unit ids below are shared by both windows, so every
// value is addressed by window and unit together.
constexpr uint32_t kHome = 0x52000001, kHomeOwn = 0x06000001;
constexpr uint32_t kCafe = 0x52000002, kCafeOwn = 0x06000002;
// Consecutive ids counting up from kDelay.
enum : uint32_t { kDelay = 0x16000001, kBareEdit, kToggle, kAuto, kManual, kGroup, kOther, kLabel, kStrip, kStatus, kTimer };

form::Unit MakeUnit(uint32_t id, uint32_t type, uint32_t parent, std::vector<uint8_t> properties = {}) {
  form::Unit unit;
  unit.id = id;
  unit.type = type;
  unit.parent = parent;
  unit.properties = std::move(properties);
  return unit;
}

// Both windows get the same controls and differ only in their own unit and the edit box's text.
// kOther sits inside kGroup and kStatus inside kStrip, which gives a second radio group and a
// label under a hidden parent.
form::Window MakeWindow(uint32_t id, uint32_t own, const char* delay) {
  form::Window window;
  window.id = id;
  window.units = {
      MakeUnit(own, form::kWindow, 0),
      MakeUnit(kDelay, form::kEditBox, 0, form::Encode(form::EditBoxProperties{0xFFFFFF, delay})),
      MakeUnit(kBareEdit, form::kEditBox, 0),  // empty block: the library's defaults
      MakeUnit(kToggle, form::kPictureButton, 0, form::Encode(form::PictureButtonProperties{1, {}, {}, {}})),
      MakeUnit(kAuto, form::kRadioBox, 0, form::Encode(form::RadioBoxProperties{1, "a"})),
      MakeUnit(kManual, form::kRadioBox, 0, form::Encode(form::RadioBoxProperties{0, "m"})),
      MakeUnit(kGroup, form::kGroupBox, 0),
      MakeUnit(kOther, form::kRadioBox, kGroup, form::Encode(form::RadioBoxProperties{1, "o"})),
      MakeUnit(kLabel, form::kTransparentLabel, 0),  // empty block: no text
      MakeUnit(kStrip, form::kPictureBox, 0),
      MakeUnit(kStatus, form::kTransparentLabel, kStrip,
               form::Encode(form::TransparentLabelProperties{0x90, "\xd7\xb4\xcc\xac"})),
      MakeUnit(kTimer, form::kTimer, 0),
  };
  // Index 9 is kStrip; the other units keep MakeUnit's default flags, which read back as visible.
  window.units[9].flags = 0;  // the strip is described hidden
  return window;
}

class PropertyStoreTest : public testing::Test {
 protected:
  void SetUp() override {
    form_.windows = {MakeWindow(kHome, kHomeOwn, "0"), MakeWindow(kCafe, kCafeOwn, "10")};
    // Init is given form_'s address; form_ is declared before store_ and so is destroyed after it.
    store_.Init(&form_);
  }
  // value() throws when there is no number, so this is only for known radio boxes and own units.
  int32_t Selected(uint32_t window, uint32_t unit) { return store_.Number(window, unit, kPropertySelected).value(); }

  form::Form form_;
  PropertyStore store_;
};

TEST_F(PropertyStoreTest, StartsFromTheDescriptions) {
  EXPECT_EQ(store_.Text(kHome, kDelay, kPropertyText), "0");
  EXPECT_EQ(store_.Text(kCafe, kDelay, kPropertyText), "10");
  EXPECT_EQ(store_.Text(kHome, kBareEdit, kPropertyText), "");
  EXPECT_EQ(store_.Number(kHome, kToggle, kPropertyOnOff), 0);
  EXPECT_EQ(Selected(kHome, kAuto), 1);
  EXPECT_EQ(Selected(kHome, kManual), 0);
  EXPECT_EQ(Selected(kHome, kOther), 1);
  // A window's own unit answers kPropertySelected with its window state.
  EXPECT_EQ(store_.Number(kHome, kHomeOwn, kPropertySelected), kWindowNormal);
}

TEST_F(PropertyStoreTest, UnknownAddressesHaveNoValue) {
  struct Case {
    uint32_t window, unit;
    int32_t property;
  } cases[] = {
      {0x52FFFFFF, kDelay, kPropertyText},  // no such window
      {kHome, 0x16FFFFFF, kPropertyText},   // no such unit
      {kHome, kCafeOwn, kPropertySelected},  // the other window's own unit
      {kHome, kDelay, kPropertyOnOff},       // a property the unit does not have
      {kHome, kToggle, kPropertyText},
      {kHome, kGroup, kPropertySelected},
      {kHome, kTimer, kPropertyVisible},    // a timer has no window
      {kHome, kHomeOwn, kPropertyVisible},  // nor is the window's own visibility a property
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.window << " " << c.unit << " " << std::dec << c.property);
    // Each unknown address fails every accessor alike: no kind, no value and refused writes of
    // both types.
    EXPECT_EQ(store_.Kind(c.window, c.unit, c.property), PropertyKind::kNone);
    EXPECT_FALSE(store_.Number(c.window, c.unit, c.property));
    EXPECT_FALSE(store_.Text(c.window, c.unit, c.property));
    EXPECT_FALSE(store_.SetNumber(c.window, c.unit, c.property, 1));
    EXPECT_FALSE(store_.SetText(c.window, c.unit, c.property, "x"));
  }
  // A write meant for a number does not land as text, nor the other way.
  EXPECT_FALSE(store_.SetText(kHome, kToggle, kPropertyOnOff, "1"));
  EXPECT_FALSE(store_.SetNumber(kHome, kDelay, kPropertyText, 1));
  EXPECT_EQ(store_.Text(kHome, kDelay, kPropertyText), "0");
}

// A group is the radio boxes of one window with the same parent, so selecting kManual clears kAuto
// but not kOther, whose parent is kGroup, nor anything in the other window.
TEST_F(PropertyStoreTest, SelectingARadioBoxClearsOnlyItsOwnGroup) {
  ASSERT_TRUE(store_.SetNumber(kHome, kManual, kPropertySelected, 1));
  EXPECT_EQ(Selected(kHome, kAuto), 0);
  EXPECT_EQ(Selected(kHome, kManual), 1);
  EXPECT_EQ(Selected(kHome, kOther), 1);  // other parent: other group
  EXPECT_EQ(Selected(kCafe, kAuto), 1);   // other window
  ASSERT_TRUE(store_.SetNumber(kHome, kManual, kPropertySelected, 0));
  EXPECT_EQ(Selected(kHome, kAuto), 0);  // clearing one selects no other
  EXPECT_EQ(Selected(kHome, kManual), 0);
}

// A transparent label's text and any control's visibility: from the
// description, written by the application, back at reopening.
TEST_F(PropertyStoreTest, LabelsHoldTheirTextAndControlsTheirVisibility) {
  EXPECT_EQ(store_.Text(kHome, kLabel, kPropertyText), "");
  // Texts are compared as raw bytes, with no conversion.
  EXPECT_EQ(store_.Text(kHome, kStatus, kPropertyText), "\xd7\xb4\xcc\xac");
  EXPECT_EQ(store_.Number(kHome, kStrip, kPropertyVisible), 0);
  for (uint32_t shown : {kStatus, kDelay, kToggle, kAuto, kGroup, kLabel}) {
    EXPECT_EQ(store_.Number(kHome, shown, kPropertyVisible), 1) << std::hex << shown;
  }
  ASSERT_TRUE(store_.SetText(kHome, kStatus, kPropertyText, "x"));
  // A nonzero visibility is stored as 1, as the read of 7 below shows.
  ASSERT_TRUE(store_.SetNumber(kHome, kStrip, kPropertyVisible, 7));
  ASSERT_TRUE(store_.SetNumber(kHome, kToggle, kPropertyVisible, 0));
  EXPECT_EQ(store_.Number(kHome, kStrip, kPropertyVisible), 1);
  EXPECT_EQ(store_.Number(kHome, kToggle, kPropertyVisible), 0);
  EXPECT_EQ(store_.Number(kHome, kToggle, kPropertyOnOff), 0) << "visibility is apart from the toggle's state";
  EXPECT_EQ(store_.Text(kHome, kStatus, kPropertyText), "x");
  EXPECT_EQ(store_.Text(kCafe, kStatus, kPropertyText), "\xd7\xb4\xcc\xac");
  // Reset brings back only kHome's described texts and visibility; kCafe's label was never
  // written.
  store_.Reset(kHome);
  EXPECT_EQ(store_.Text(kHome, kStatus, kPropertyText), "\xd7\xb4\xcc\xac");
  EXPECT_EQ(store_.Number(kHome, kStrip, kPropertyVisible), 0);
  EXPECT_EQ(store_.Number(kHome, kToggle, kPropertyVisible), 1);
}

TEST_F(PropertyStoreTest, OnOffIsZeroOrOneAndWindowStateIsKept) {
  ASSERT_TRUE(store_.SetNumber(kHome, kToggle, kPropertyOnOff, 5));
  // Any nonzero on/off value reads back as 1.
  EXPECT_EQ(store_.Number(kHome, kToggle, kPropertyOnOff), 1);
  // Unlike on/off, the window state is kept as written and not folded to 0 or 1.
  ASSERT_TRUE(store_.SetNumber(kHome, kHomeOwn, kPropertySelected, kWindowMinimised));
  EXPECT_EQ(store_.Number(kHome, kHomeOwn, kPropertySelected), kWindowMinimised);
}

TEST_F(PropertyStoreTest, ResetRestoresOneWindowAndKeepsTheOther) {
  store_.SetNumber(kHome, kToggle, kPropertyOnOff, 1);
  store_.SetText(kHome, kDelay, kPropertyText, "77");
  store_.SetNumber(kHome, kManual, kPropertySelected, 1);
  store_.SetNumber(kCafe, kToggle, kPropertyOnOff, 1);
  store_.Reset(kHome);
  EXPECT_EQ(store_.Number(kHome, kToggle, kPropertyOnOff), 0);
  EXPECT_EQ(store_.Text(kHome, kDelay, kPropertyText), "0");
  EXPECT_EQ(Selected(kHome, kAuto), 1);
  EXPECT_EQ(Selected(kHome, kManual), 0);
  EXPECT_EQ(store_.Number(kCafe, kToggle, kPropertyOnOff), 1);
}

TEST(PropertyStoreBeforeInit, HasNoValues) {
  PropertyStore store;
  EXPECT_FALSE(store.Number(kHome, kToggle, kPropertyOnOff));
  EXPECT_FALSE(store.SetText(kHome, kDelay, kPropertyText, "1"));
  // Reset before Init must simply return.
  store.Reset(kHome);
}

// Readers on other threads see whole values only: every text read is one
// that some writer wrote.
TEST_F(PropertyStoreTest, ManyThreadsReadAndWrite) {
  // Texts of different lengths, one of 300 bytes, so a read caught mid-write would not match any
  // of them.
  const std::string texts[] = {"1", std::string(300, 'x'), "\xd1\xd3\xca\xb1" "25"};
  std::atomic<bool> done{false};
  std::atomic<int> badReads{0};
  std::thread writer([&] {
    for (int i = 0; i < 20000; ++i) {
      store_.SetText(kHome, kDelay, kPropertyText, texts[i % 3]);
      store_.SetNumber(kHome, kToggle, kPropertyOnOff, i & 1);
      store_.SetNumber(kHome, i & 1 ? kAuto : kManual, kPropertySelected, 1);
    }
    done = true;
  });
  std::thread reader([&] {
    while (!done) {
      const std::string text = store_.Text(kHome, kDelay, kPropertyText).value();
      // The described "0" stays valid until the writer's first write lands.
      if (text != "0" && text != texts[0] && text != texts[1] && text != texts[2]) ++badReads;
      const int32_t on = store_.Number(kHome, kToggle, kPropertyOnOff).value();
      if (on != 0 && on != 1) ++badReads;
    }
  });
  writer.join();
  reader.join();
  EXPECT_EQ(badReads, 0);
  // Every write selects one of kAuto and kManual, which share a group, and clears the other, so
  // exactly one stays selected; the last iteration, 19999, selects kAuto.
  EXPECT_EQ(Selected(kHome, kAuto) + Selected(kHome, kManual), 1);
}

// Keeps what it was told, as the runtime's switch events do.
struct KeptOnOff : OnOffListener {
  // The lock guards told, because in the last test two writer threads cause calls here at once.
  void OnOffIs(uint32_t window, uint32_t unit, int32_t value) override {
    std::lock_guard lock(mutex);
    told.push_back({window, unit, value});
  }
  struct Told {
    uint32_t window, unit;
    int32_t value;
    // Defaulted equality lets the whole told list be compared in one expectation.
    bool operator==(const Told&) const = default;
  };
  std::mutex mutex;
  std::vector<Told> told;
};

TEST_F(PropertyStoreTest, TheListenerIsToldOfOnOffWritesResetsAndOnDemand) {
  KeptOnOff kept;
  store_.Listen(&kept);
  store_.SetNumber(kHome, kToggle, kPropertyOnOff, 5);
  store_.SetNumber(kHome, kManual, kPropertySelected, 1);  // not an on/off property
  store_.SetText(kHome, kDelay, kPropertyText, "3");
  store_.SetNumber(kHome, kToggle, kPropertyVisible, 0);  // nor is the toggle's visibility
  store_.Reset(kHome);
  EXPECT_TRUE(store_.Announce(kCafe, kToggle));
  EXPECT_FALSE(store_.Announce(kCafe, kAuto));
  EXPECT_FALSE(store_.Announce(0x52000009, kToggle));
  using Told = KeptOnOff::Told;
  // The 5 is told as 1, and Reset tells the toggle's described 0. Announce tells kCafe's current 0
  // and returns true. Writes to a radio box, a text or visibility tell nothing, and Announce
  // refuses a radio box or an unknown window.
  EXPECT_EQ(kept.told, (std::vector<Told>{{kHome, kToggle, 1}, {kHome, kToggle, 0}, {kCafe, kToggle, 0}}));
}

// Two writers race; what the listener was told last is what the store holds,
// since both happen under the store's lock.
TEST_F(PropertyStoreTest, TheListenersLastWordIsTheValue) {
  KeptOnOff kept;
  store_.Listen(&kept);
  auto writer = [&](int32_t first) {
    for (int i = 0; i < 5000; ++i) {
      store_.SetNumber(kHome, kToggle, kPropertyOnOff, (i + first) & 1);
      if (i % 7 == 0) store_.Announce(kHome, kToggle);
    }
  };
  std::thread a(writer, 0), b(writer, 1);
  a.join();
  b.join();
  // told is read without the mutex only after both writers have joined.
  ASSERT_FALSE(kept.told.empty());
  EXPECT_EQ(kept.told.back().value, store_.Number(kHome, kToggle, kPropertyOnOff).value());
}

}  // namespace
}  // namespace velmora::runtime::win

// The plug-in's key presses on a simulated clock: a press returns with the
// key down, the key-up follows a frame later from whoever comes first, and
// no key is ever left down or pressed while itself still down.
#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "plugin/held_keys.h"
#include "platform/key_codes.h"

namespace velmora::plugin {
namespace {

using velmora::vk::kLeft;
using velmora::vk::kRight;
using velmora::vk::kSpace;
using velmora::vk::kUp;

struct Event {
  int64_t atMs;
  int key;
  bool down;
  bool operator==(const Event&) const = default;
};

void PrintTo(const Event& e, std::ostream* out) { *out << e.atMs << (e.down ? " down " : " up ") << e.key; }

class SimPort final : public KeyPort {
 public:
  int64_t NowMs() override { return now; }
  void SleepUntilMs(int64_t ms) override {
    if (ms > now) now = ms;
  }
  bool Send(int key, bool down) override {
    if (refuse && refuse(key, down)) return false;
    events.push_back({now, key, down});
    return true;
  }

  int64_t now = 1000;
  std::function<bool(int key, bool down)> refuse;
  std::vector<Event> events;
};

// Every key's events alternate down, up, starting with down; with
// `oneAtATime` no two keys are down together. Returns the keys still down.
std::vector<int> CheckAlternation(const std::vector<Event>& events, bool oneAtATime) {
  std::map<int, bool> down;
  for (const Event& e : events) {
    EXPECT_NE(down[e.key], e.down) << "key " << e.key << " sent " << (e.down ? "down" : "up") << " twice at " << e.atMs;
    down[e.key] = e.down;
    if (oneAtATime && e.down) {
      int held = 0;
      for (const auto& [key, isDown] : down) held += isDown;
      EXPECT_EQ(held, 1) << "two keys down at " << e.atMs;
    }
  }
  std::vector<int> left;
  for (const auto& [key, isDown] : down) if (isDown) left.push_back(key);
  return left;
}

TEST(HeldKeysTest, APressReturnsWithTheKeyDownAndItGoesUpWhenTheHoldIsOver) {
  HeldKeys keys;
  SimPort port;
  ASSERT_TRUE(keys.Press(port, kLeft));
  EXPECT_EQ(port.now, 1000) << "the press does not wait for its key-up";
  EXPECT_EQ(port.events, (std::vector<Event>{{1000, kLeft, true}}));
  EXPECT_EQ(keys.EarliestDue(), 1000 + kKeyHoldMs);
  EXPECT_GE(kKeyHoldMs, 17) << "at least one 60 Hz frame";

  port.now = 1000 + kKeyHoldMs - 1;
  keys.ReleaseDue(port);
  EXPECT_TRUE(keys.Held(kLeft)) << "not before its hold is over";
  port.now = 1000 + kKeyHoldMs;
  keys.ReleaseDue(port);
  keys.ReleaseDue(port);
  EXPECT_EQ(port.events, (std::vector<Event>{{1000, kLeft, true}, {1000 + kKeyHoldMs, kLeft, false}}));
  EXPECT_EQ(keys.EarliestDue(), HeldKeys::kNone);
}

// A row 50 ms apart, with the release thread on time or too late for the
// next key: each key is down for at least its hold, and never two at once.
TEST(HeldKeysTest, ARowOnAGridIsNeverTwoKeysDownWhateverTheReleaseThreadDoes) {
  for (bool releaseOnTime : {true, false}) {
    SCOPED_TRACE(releaseOnTime);
    HeldKeys keys;
    SimPort port;
    const int row[] = {kLeft, kUp, kUp, kRight, kLeft};
    for (int i = 0; i < 5; ++i) {
      port.now = 1000 + 50 * i;
      ASSERT_TRUE(keys.Press(port, row[i]));
      EXPECT_EQ(port.now, 1000 + 50 * i) << "no press waits";
      port.now += kKeyHoldMs;
      if (releaseOnTime) keys.ReleaseDue(port);
    }
    keys.ReleaseAll(port);
    EXPECT_EQ(CheckAlternation(port.events, true), std::vector<int>{});
    for (size_t i = 1; i < port.events.size(); i += 2) {
      EXPECT_GE(port.events[i].atMs - port.events[i - 1].atMs, kKeyHoldMs) << "held for a frame";
    }
  }
}

// A second press within the first's hold: the same key waits for its own
// key-up first, so both presses are seen; another key goes down at once and
// leaves the first key's hold alone (a beat key is not cut short by an arrow).
// Key events as the game receives them: no key goes down twice without a
// key-up between (a second key-up is harmless), and no key goes down while
// another key whose hold is over is still down. Returns the keys still down.
std::vector<int> CheckKeyEvents(const std::vector<Event>& events) {
  std::map<int, int64_t> downSince;
  for (const Event& e : events) {
    if (!e.down) {
      downSince.erase(e.key);
      continue;
    }
    EXPECT_FALSE(downSince.count(e.key)) << "key " << e.key << " down twice without an up, at " << e.atMs;
    for (const auto& [key, since] : downSince) {
      EXPECT_LT(e.atMs - since, kKeyHoldMs) << "key " << e.key << " down at " << e.atMs << " under key " << key
                                            << ", down since " << since;
    }
    downSince[e.key] = e.atMs;
  }
  std::vector<int> left;
  for (const auto& [key, since] : downSince) left.push_back(key);
  return left;
}

// Plays a row of keys 50 ms apart with a release thread that is on time, or
// late for the next key; `port` may do anything inside its sends.
template <class Port>
void PlayRow(HeldKeys& keys, Port& port, bool releaseOnTime) {
  const int row[] = {kLeft, kUp, kUp, kRight, kLeft};
  for (int i = 0; i < 5; ++i) {
    port.now = std::max(port.now, int64_t{1000} + 50 * i);
    keys.Press(port, row[i]);
    port.now += kKeyHoldMs;
    if (releaseOnTime) keys.ReleaseDue(port);
  }
}

// Every hold ended by one of the first `count` events lasted kKeyHoldMs at
// least (the events after them are the final release, which cuts holds
// short); a key-up with no key-down before it ends nothing.
void CheckFullHolds(const std::vector<Event>& events, size_t count) {
  std::map<int, int64_t> downAt;
  for (size_t i = 0; i < count; ++i) {
    const Event& e = events[i];
    if (e.down) {
      downAt[e.key] = e.atMs;
      continue;
    }
    const auto found = downAt.find(e.key);
    if (found == downAt.end()) continue;
    EXPECT_GE(e.atMs - found->second, kKeyHoldMs) << "key " << e.key << " held from " << found->second << " to "
                                                  << e.atMs;
    downAt.erase(found);
  }
}

// Two callers on one simulated clock, one running at a time: the row's
// caller (the test's thread) and another that presses a key at the moment
// of one of the row's key events, just before the event reaches the system
// or just after: the same key as the event's, or space. The other caller
// runs on a thread of its own until its press returns or it pauses on the
// clock; then the row's caller goes on, and a paused caller runs again at
// the row caller's next call into the port.
class InterleavingPort final : public KeyPort {
 public:
  InterleavingPort(HeldKeys& keys, size_t at, bool before, bool sameKey)
      : keys_(keys), at_(at), before_(before), sameKey_(sameKey) {}
  ~InterleavingPort() {
    FinishOther();
    if (other_.joinable()) other_.join();
  }

  int64_t NowMs() override {
    LetOtherGoOn();
    return now;
  }
  void SleepUntilMs(int64_t ms) override {
    if (std::this_thread::get_id() == rowThread_) {
      LetOtherGoOn();
    } else {
      PauseOther();
    }
    now = std::max(now, ms);
  }
  bool Send(int key, bool down) override {
    if (std::this_thread::get_id() != rowThread_) {
      events.push_back({now, key, down});
      return true;
    }
    LetOtherGoOn();
    const bool pressHere = pressing && sends_++ == at_;
    if (pressHere && before_) StartOther(sameKey_ ? key : kSpace);
    events.push_back({now, key, down});
    if (pressHere && !before_) StartOther(sameKey_ ? key : kSpace);
    return true;
  }

  // Lets a paused other caller run until its press returns.
  void FinishOther() {
    while (Paused()) LetOtherGoOn();
  }

  int64_t now = 1000;
  bool pressing = true;  // off for the final release: nothing presses at the process's end
  std::vector<Event> events;
  std::optional<bool> otherPressed;  // what the other caller's press returned, once it has

 private:
  enum class Other { kNone, kRunning, kPaused, kDone };

  bool Paused() {
    std::lock_guard lock(mutex_);
    return otherState_ == Other::kPaused;
  }
  // On the row's thread: the other caller runs until it pauses or returns.
  void StartOther(int key) {
    std::unique_lock lock(mutex_);
    otherState_ = Other::kRunning;
    other_ = std::thread([this, key] {
      const bool pressed = keys_.Press(*this, key);
      std::lock_guard done(mutex_);
      otherPressed = pressed;
      otherState_ = Other::kDone;
      turn_.notify_all();
    });
    turn_.wait(lock, [this] { return otherState_ != Other::kRunning; });
  }
  void LetOtherGoOn() {
    std::unique_lock lock(mutex_);
    if (otherState_ != Other::kPaused) return;
    otherState_ = Other::kRunning;
    turn_.notify_all();
    turn_.wait(lock, [this] { return otherState_ != Other::kRunning; });
  }
  // On the other caller's thread.
  void PauseOther() {
    std::unique_lock lock(mutex_);
    otherState_ = Other::kPaused;
    turn_.notify_all();
    turn_.wait(lock, [this] { return otherState_ == Other::kRunning; });
  }

  HeldKeys& keys_;
  size_t at_, sends_ = 0;
  bool before_, sameKey_;
  const std::thread::id rowThread_ = std::this_thread::get_id();
  std::mutex mutex_;
  std::condition_variable turn_;
  Other otherState_ = Other::kNone;
  std::thread other_;
};

TEST(HeldKeysTest, APressAtAnyKeyEventOfAnotherCallerNeverPutsAKeyDownTwiceOrCutsAHold) {
  for (bool releaseOnTime : {true, false}) {
    for (size_t at = 0; at < 12; ++at) {
      for (bool before : {true, false}) {
        for (bool sameKey : {true, false}) {
          SCOPED_TRACE(testing::Message() << (releaseOnTime ? "release on time" : "release late") << ", a press of "
                                          << (sameKey ? "the same key" : "space") << (before ? " before" : " after")
                                          << " event " << at);
          HeldKeys keys;
          InterleavingPort port(keys, at, before, sameKey);
          PlayRow(keys, port, releaseOnTime);
          port.FinishOther();
          port.pressing = false;
          const size_t beforeFinalRelease = port.events.size();
          keys.ReleaseAll(port);
          EXPECT_EQ(CheckKeyEvents(port.events), std::vector<int>{}) << "keys left down";
          CheckFullHolds(port.events, beforeFinalRelease);
          EXPECT_EQ(keys.EarliestDue(), HeldKeys::kNone);
        }
      }
    }
  }
}

// The beat key presses space again exactly when the release thread sends
// the key-up of its previous press: that key-up reaches the system first,
// and the new press goes down after it and lasts its full hold.
TEST(HeldKeysTest, APressOfAKeyWhoseKeyUpIsBeingSentGoesDownAfterIt) {
  HeldKeys keys;
  InterleavingPort port(keys, 1, true, true);  // at the second event, space's key-up
  ASSERT_TRUE(keys.Press(port, kSpace));
  port.now = 1000 + kKeyHoldMs;
  keys.ReleaseDue(port);  // the release thread
  port.FinishOther();
  EXPECT_EQ(port.otherPressed, std::optional<bool>(true)) << "the press waits instead of failing";
  ASSERT_EQ(port.events.size(), 3u);
  EXPECT_EQ(port.events[1], (Event{1000 + kKeyHoldMs, kSpace, false}));
  EXPECT_TRUE(port.events[2].down);
  EXPECT_GE(port.events[2].atMs, port.events[1].atMs);
  port.now = port.events[2].atMs + kKeyHoldMs;
  keys.ReleaseDue(port);
  EXPECT_EQ(CheckAlternation(port.events, true), std::vector<int>{});
  CheckFullHolds(port.events, port.events.size());
  EXPECT_EQ(keys.EarliestDue(), HeldKeys::kNone);
}

// The thread sending a key event stops there for good, just before the
// event reaches the system or just after, and the process ends: its final
// release leaves no key down.
struct ThreadStopped {};

class StoppingPort final : public KeyPort {
 public:
  StoppingPort(size_t at, bool before) : at_(at), before_(before) {}
  int64_t NowMs() override { return now; }
  void SleepUntilMs(int64_t ms) override { now = std::max(now, ms); }
  bool Send(int key, bool down) override {
    const bool stopHere = stopping && sends_++ == at_;
    if (stopHere && before_) throw ThreadStopped{};
    events.push_back({now, key, down});
    if (stopHere) throw ThreadStopped{};
    return true;
  }

  int64_t now = 1000;
  bool stopping = true;
  std::vector<Event> events;

 private:
  size_t at_, sends_ = 0;
  bool before_;
};

TEST(HeldKeysTest, AThreadStoppedInsideAnyGapLeavesNoKeyDownAtTheProcessEnd) {
  for (bool releaseOnTime : {true, false}) {
    for (size_t at = 0; at < 10; ++at) {
      for (bool before : {true, false}) {
        SCOPED_TRACE(testing::Message() << (releaseOnTime ? "release on time" : "release late") << ", stopped "
                                        << (before ? "before" : "after") << " event " << at);
        HeldKeys keys;
        StoppingPort port(at, before);
        try {
          PlayRow(keys, port, releaseOnTime);
        } catch (const ThreadStopped&) {
        }
        port.stopping = false;
        keys.ReleaseAll(port);
        EXPECT_EQ(CheckKeyEvents(port.events), std::vector<int>{}) << "keys left down";
      }
    }
  }
}

TEST(HeldKeysTest, ASecondPressWithinAHoldWaitsOnlyForTheSameKey) {
  struct Case {
    int second;
    std::vector<Event> events;
    int64_t earliestDue;
  };
  const Case cases[] = {
      {kSpace, {{1000, kSpace, true}, {1000 + kKeyHoldMs, kSpace, false}, {1000 + kKeyHoldMs, kSpace, true}},
       1000 + 2 * kKeyHoldMs},
      {kLeft, {{1000, kSpace, true}, {1005, kLeft, true}}, 1000 + kKeyHoldMs},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.second);
    HeldKeys keys;
    SimPort port;
    ASSERT_TRUE(keys.Press(port, kSpace));
    port.now += 5;
    ASSERT_TRUE(keys.Press(port, c.second));
    EXPECT_EQ(port.events, c.events);
    EXPECT_TRUE(keys.Held(kSpace));
    EXPECT_EQ(keys.EarliestDue(), c.earliestDue);
  }
}

TEST(HeldKeysTest, ARefusedKeyDownHoldsNothing) {
  HeldKeys keys;
  SimPort port;
  port.refuse = [](int key, bool down) { return key == kUp && down; };
  EXPECT_FALSE(keys.Press(port, kUp));
  EXPECT_FALSE(keys.Held(kUp));
  EXPECT_TRUE(port.events.empty());
  for (int code : {0, -1, 255, 256}) EXPECT_FALSE(keys.Press(port, code));
  EXPECT_TRUE(port.events.empty());
  EXPECT_EQ(keys.EarliestDue(), HeldKeys::kNone);
}

TEST(HeldKeysTest, ARefusedKeyUpStaysHeldAndIsTriedAgain) {
  HeldKeys keys;
  SimPort port;
  int refusals = 2;
  port.refuse = [&](int, bool down) { return !down && refusals-- > 0; };
  ASSERT_TRUE(keys.Press(port, kLeft));
  port.now = 1000 + kKeyHoldMs;
  keys.ReleaseDue(port);
  ASSERT_TRUE(keys.Held(kLeft));
  EXPECT_EQ(keys.EarliestDue(), port.now + kKeyUpRetryMs);
  port.now = keys.EarliestDue();
  keys.ReleaseDue(port);
  ASSERT_TRUE(keys.Held(kLeft));
  port.now = keys.EarliestDue();
  keys.ReleaseDue(port);
  EXPECT_FALSE(keys.Held(kLeft));
  EXPECT_EQ(port.events, (std::vector<Event>{{1000, kLeft, true}, {1000 + kKeyHoldMs + 2 * kKeyUpRetryMs, kLeft, false}}));
}

TEST(HeldKeysTest, TheFinalReleaseSendsEveryHeldKeyUpBeforeItsTime) {
  HeldKeys keys;
  SimPort port;
  ASSERT_TRUE(keys.Press(port, kSpace));
  ASSERT_TRUE(keys.Press(port, kRight));
  port.now += 3;  // the program ends during the holds
  keys.ReleaseAll(port);
  EXPECT_EQ(CheckAlternation(port.events, false), std::vector<int>{});
  EXPECT_EQ(port.events.size(), 4u);
  EXPECT_EQ(keys.EarliestDue(), HeldKeys::kNone);
  keys.ReleaseAll(port);
  EXPECT_EQ(port.events.size(), 4u) << "each key-up sent once";
}

}  // namespace
}  // namespace velmora::plugin

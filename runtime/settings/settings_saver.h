// Saving the kept settings off the user-interface thread: a thread of its
// own, present only while a save is pending, writes the file once the
// changes pause, retries a failed save later without waiting for a new
// change, and saves at once when the program ends.
// Typing a value writes the file once, after the last key, and never on
// the thread that handles the keys.
//
// Portable: standard threads, no Win32 here.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <thread>

#include "runtime/settings/kept_settings.h"

namespace velmora::runtime {

// How long the changes must pause before the file is written.
inline constexpr int64_t kSaveQuietMs = 500;
// Failed saves in a row from which the failure is shown to the user.
inline constexpr int32_t kSaveFailuresShown = 2;

// When the next save is due, from the changes and the attempts (times in
// milliseconds of any one clock).
class SaveSchedule {
 public:
  // A value was kept: the save is due kSaveQuietMs after the last change.
  void Changed(int64_t nowMs);
  // Nothing when no save is pending.
  std::optional<int64_t> DueAt() const { return dueAt_; }
  // An attempt begins: what it will write is the values kept now.
  void Begin() { changesSinceBegin_ = false; }
  // The attempt begun last has ended; `saved`: the file holds what it wrote.
  // A failure is tried again after a pause that doubles with each failure
  // in a row (1 s up to 30 s); a change made during the attempt keeps its
  // own save due.
  void Ended(int64_t nowMs, bool saved);
  int32_t Failures() const { return failures_; }

  static int64_t RetryDelayMs(int32_t failures);

 private:
  std::optional<int64_t> dueAt_;
  bool changesSinceBegin_ = false;
  int32_t failures_ = 0;
};

class SettingsSaver {
 public:
  explicit SettingsSaver(KeptSettings& kept, int64_t quietMs = kSaveQuietMs);
  // Stops the thread without a last save (Flush first). A thread that no
  // longer runs (the process is ending) is let go without a wait.
  ~SettingsSaver();
  SettingsSaver(const SettingsSaver&) = delete;
  SettingsSaver& operator=(const SettingsSaver&) = delete;

  // Any thread, after a value was kept: starts the saver's thread at the
  // first call; the save follows once the changes pause.
  void Changed();
  // Program end: the saver's thread saves now what is unsaved; waits at
  // most `waitMs` for it. True when the file then holds every kept value.
  bool Flush(int64_t waitMs);
  // The last saves failed kSaveFailuresShown times or more in a row and the
  // file still lags behind.
  bool KeepsFailing();

  // The saver's thread runs: from a change until nothing is pending.
  bool Running();

  // Waits for the thread to leave (tests: before the KeptSettings goes).
  void Stop();

 private:
  void Run();
  int64_t NowMs() const;

  KeptSettings& kept_;
  const int64_t quietMs_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable saved_;
  SaveSchedule schedule_;
  bool flushRequested_ = false;
  uint64_t attemptsBegun_ = 0;  // attempts run one after another: number n ends when attemptsEnded_ reaches n
  uint64_t attemptsEnded_ = 0;
  bool stopping_ = false;
  bool running_ = false;  // the thread runs and has not yet said it leaves
  std::thread thread_;
};

}  // namespace velmora::runtime

#include "runtime/settings/settings_saver.h"

#include <algorithm>
#include <chrono>

namespace velmora::runtime {

void SaveSchedule::Changed(int64_t nowMs) {
  dueAt_ = nowMs + kSaveQuietMs;
  changesSinceBegin_ = true;
}

int64_t SaveSchedule::RetryDelayMs(int32_t failures) {
  constexpr int64_t kFirstMs = 1000, kMostMs = 30000;
  int64_t delay = kFirstMs;
  for (int32_t i = 1; i < failures && delay < kMostMs; ++i) delay *= 2;
  return std::min(delay, kMostMs);
}

void SaveSchedule::Ended(int64_t nowMs, bool saved) {
  if (saved) {
    failures_ = 0;
    if (!changesSinceBegin_) dueAt_.reset();
    return;
  }
  ++failures_;
  const int64_t retry = nowMs + RetryDelayMs(failures_);
  dueAt_ = changesSinceBegin_ && dueAt_ ? std::max(*dueAt_, retry) : retry;
}

SettingsSaver::SettingsSaver(KeptSettings& kept, int64_t quietMs) : kept_(kept), quietMs_(quietMs) {}

SettingsSaver::~SettingsSaver() {
  // At process end the thread is gone and may have died holding the mutex:
  // nothing here locks or waits.
  if (thread_.joinable()) thread_.detach();
}

int64_t SettingsSaver::NowMs() const {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

void SettingsSaver::Changed() {
  std::lock_guard lock(mutex_);
  // The schedule's quiet time is kSaveQuietMs; a saver made with another
  // moves the due time by the difference.
  schedule_.Changed(NowMs() + quietMs_ - kSaveQuietMs);
  if (!running_ && !stopping_) {
    // The thread of an earlier save has left (or is leaving: it holds no
    // lock once it has said so), so this join is short.
    if (thread_.joinable()) thread_.join();
    thread_ = std::thread([this] { Run(); });
    running_ = true;
  }
  wake_.notify_one();
}

bool SettingsSaver::Flush(int64_t waitMs) {
  std::unique_lock lock(mutex_);
  if (!running_) {
    lock.unlock();
    return !kept_.Unsaved();  // nothing is pending: every change was saved, or none was made
  }
  flushRequested_ = true;
  // The attempt that begins next: one already under way may hold values
  // older than the last change.
  const uint64_t target = attemptsBegun_ + 1;
  wake_.notify_one();
  saved_.wait_for(lock, std::chrono::milliseconds(std::max<int64_t>(waitMs, 0)),
                  [&] { return attemptsEnded_ >= target || stopping_; });
  lock.unlock();
  return !kept_.Unsaved();
}

bool SettingsSaver::Running() {
  std::lock_guard lock(mutex_);
  return running_;
}

bool SettingsSaver::KeepsFailing() {
  std::lock_guard lock(mutex_);
  return schedule_.Failures() >= kSaveFailuresShown;
}

void SettingsSaver::Stop() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    wake_.notify_one();
    saved_.notify_all();
  }
  if (thread_.joinable()) thread_.join();
}

void SettingsSaver::Run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    if (stopping_) return;
    const std::optional<int64_t> due = schedule_.DueAt();
    const bool now = flushRequested_ || (due && *due <= NowMs());
    if (!now) {
      if (!due) {
        // Nothing pending: the thread leaves, and the next change starts
        // another, so no thread is kept for a program that changes nothing.
        running_ = false;
        saved_.notify_all();
        return;
      }
      wake_.wait_for(lock, std::chrono::milliseconds(*due - NowMs()));
      continue;
    }
    flushRequested_ = false;
    schedule_.Begin();
    ++attemptsBegun_;
    lock.unlock();
    const bool saved = kept_.Save();
    lock.lock();
    schedule_.Ended(NowMs(), saved);
    ++attemptsEnded_;
    saved_.notify_all();
  }
}

}  // namespace velmora::runtime

// The looks of one automation object. A look (one FindPictures call) takes a
// kept working set from the pool (its screen capture, its picture paths, its
// buffers) and gives it back for the next look; the pool makes a new one when
// every kept one is in use.
//
// Why a pool: a working set serves one look at a time, and the helper may
// search through one object from several threads at once. One set behind a
// lock would make a search wait for another's whole look (a slow capture by
// one worker would hold up the arrow play); a set per thread would tie GDI
// objects to threads that come and go. With the pool the lock is held only
// to take and give back, and a set is used by whichever thread takes it.
// Portable: the capture port comes from the function given to the pool.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "plugin/kept_capture.h"
#include "plugin/picture_paths.h"
#include "plugin/search_memo.h"

namespace velmora::plugin {

// What one look makes and uses, kept for the next.
struct Look {
  explicit Look(std::unique_ptr<CapturePort> port) : capture(std::move(port)) {}
  // The size of the rectangle the look was last taken for: its capture
  // buffer has that size.
  int64_t width = -1, height = -1;
  KeptCapture capture;
  PicturePaths paths;
  SearchInput input;
  std::vector<vision::Match> matches;
  std::wstring found;  // the look's result text
};

class LookPool {
 public:
  using MakePort = std::function<std::unique_ptr<CapturePort>()>;

  explicit LookPool(MakePort makePort);
  LookPool(const LookPool&) = delete;
  LookPool& operator=(const LookPool&) = delete;

  // A look in use; given back to its pool when it goes.
  class Lease {
   public:
    Lease(LookPool& pool, std::unique_ptr<Look> look) : pool_(&pool), look_(std::move(look)) {}
    Lease(Lease&&) = default;
    Lease& operator=(Lease&&) = delete;
    ~Lease() {
      if (look_) pool_->GiveBack(std::move(look_));
    }
    Look& operator*() const { return *look_; }
    Look* operator->() const { return look_.get(); }

   private:
    LookPool* pool_;
    std::unique_ptr<Look> look_;
  };

  // A look for a rectangle of this size: a kept one last used for that size
  // (its buffer fits), else a new one while fewer than kMaxKept exist (so
  // searches of a few sizes in turn, the arrow strip and the three prompts,
  // each keep their own buffer), else the one given back last. Throws
  // std::bad_alloc when memory runs out.
  Lease Take(int64_t width, int64_t height);

 private:
  // More looks at once than this are made for the moment and freed after.
  static constexpr size_t kMaxKept = 4;

  void GiveBack(std::unique_ptr<Look> look);

  MakePort makePort_;
  std::mutex lock_;
  std::vector<std::unique_ptr<Look>> idle_;  // capacity kMaxKept once a look was taken
  size_t alive_ = 0;                         // looks made and not freed, idle or in use
};

}  // namespace velmora::plugin

// The arrow pictures drawn by a test window at known places, and a folder that
// holds the same pictures as files "1.bmp" to "4.bmp".
#pragma once

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/plugin-e2e/program/plugin_fixture.h"
#include "tests/plugin-e2e/program/test_window.h"

namespace velmora::plugin::testing {

struct ArrowPlace {
  int number;   // picture number: 1 up, 2 down, 3 left, 4 right
  POINT client; // top-left corner inside the window
};

class ArrowScene {
 public:
  // A window at (left, top) with the arrows drawn at their places.
  ArrowScene(int left, int top, const std::vector<ArrowPlace>& places);

  bool Ready() const { return ready_; }
  const TemporaryFolder& Folder() const { return folder_; }
  RECT WindowRect() const { return rect_; }
  TestWindow& Window() { return *window_; }

  // Screen position of the top-left corner of arrow `number`.
  POINT ScreenPosition(int number) const;
  SIZE PictureSize(int number) const;

  // What FindPictures reports for `list` ("n.bmp" names) over the whole window.
  std::wstring Expected(const std::vector<int>& list) const;

 private:
  TemporaryFolder folder_;
  std::vector<ArrowPlace> places_;
  RECT rect_{};
  std::unique_ptr<TestWindow> window_;
  bool ready_ = false;
};

// Arrows 3, 1, 4, 2 in a row, left to right.
std::vector<ArrowPlace> ArrowRow();

}  // namespace velmora::plugin::testing

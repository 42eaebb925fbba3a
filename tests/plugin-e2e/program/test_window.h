// A top-most popup window for the plug-in tests: paints BMP pictures at given
// client positions on a plain background and records the key messages it gets.
#pragma once

#include <windows.h>

#include <cstdint>
#include <vector>

namespace velmora::plugin::testing {

struct PlacedPicture {
  std::vector<uint8_t> bmpFile;  // a complete BMP file
  int x = 0;                     // client position of its top-left corner
  int y = 0;
};

struct KeyMessage {
  UINT message = 0;  // WM_KEYDOWN or WM_KEYUP
  WPARAM virtualKey = 0;
  LPARAM flags = 0;  // repeat count, scan code, extended bit, ...
  LONG time = 0;     // the event's time stamp, in milliseconds
};

inline constexpr COLORREF kBackground = RGB(24, 96, 48);

class TestWindow {
 public:
  TestWindow(int left, int top, int width, int height, std::vector<PlacedPicture> pictures);
  ~TestWindow();
  TestWindow(const TestWindow&) = delete;
  TestWindow& operator=(const TestWindow&) = delete;

  HWND Handle() const { return window_; }

  // Shows the window in front and waits (pumping messages) until its
  // background can be read back from the screen. False when it never appears.
  bool ShowAndWaitUntilVisible();

  // Pumps messages until `count` key messages were recorded or the time ran out.
  const std::vector<KeyMessage>& WaitForKeyMessages(size_t count, DWORD timeoutMs);
  void ClearKeyMessages() { keys_.clear(); }

 private:
  static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  void Paint(HDC dc) const;

  HWND window_ = nullptr;
  RECT rect_{};
  std::vector<PlacedPicture> pictures_;
  std::vector<KeyMessage> keys_;
};

// Pumps the thread's messages for about `milliseconds`.
void PumpMessages(DWORD milliseconds);

}  // namespace velmora::plugin::testing

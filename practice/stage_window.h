// The game's window: 800 x 600 outer, not resizable. Paints the stage into a
// back buffer and hands every key message to the game with its arrival time.
#pragma once

#include <windows.h>

#include <functional>
#include <optional>
#include <string>

#include "practice/game.h"
#include "practice/stage_painter.h"
#include "win32/handles.h"

namespace practice {

class StageWindow {
 public:
  using Clock = std::function<double()>;
  using LogLine = std::function<void(double ms, const std::string& line)>;

  StageWindow(Game& game, const StagePictures& pictures, Clock clock, LogLine log);
  // Creates and shows the window; false when the system refused.
  bool Open(HINSTANCE instance, std::optional<Point> at);
  // Paints the stage as the game shows it now and puts it on the screen.
  void Present();
  bool closed() const { return closed_; }

 private:
  static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
  LRESULT Handle(UINT message, WPARAM wparam, LPARAM lparam);
  void OnKey(UINT message, WPARAM wparam, LPARAM lparam);
  void UpdateFrame();
  void EnsureBuffer(int width, int height);
  void PaintLabels(HDC dc);

  Game& game_;
  const StagePictures& pictures_;
  Clock clock_;
  LogLine log_;
  velmora::win32::OwnedWindow window_;
  velmora::win32::OwnedBitmap buffer_;  // declared before its DC so the DC goes first
  velmora::win32::OwnedMemoryDc bufferDc_;
  velmora::win32::OwnedFont titleFont_, labelFont_;
  uint32_t* bufferPixels_ = nullptr;
  int bufferWidth_ = 0, bufferHeight_ = 0;
  Point frame_;    // the client area's top-left as an outer offset
  RECT outer_{};   // last logged window rectangle
  bool closed_ = false;
};

}  // namespace practice

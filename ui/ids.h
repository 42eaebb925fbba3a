// Identifiers of the three windows and their controls, as stored in the
// window descriptions (ui/forms/*.form). Code addresses a control by
// (window identifier, control identifier).
#pragma once

#include <cstdint>

namespace velmora::ids {

// StartWindow.
inline constexpr uint32_t kStartWindow = 0x5203468C;
inline constexpr uint32_t kStartWindowUnit = 0x0603468D;
inline constexpr uint32_t kStartIntroLabel = 0x1603B3DB;     // tszasasasas
inline constexpr uint32_t kStartSiteLink = 0x1604524D;       // 超级链接框1
inline constexpr uint32_t kStartButtonGroup = 0x1603E9C2;    // 分组框2
inline constexpr uint32_t kStartHomeButton = 0x1603E9C3;     // 按钮2
inline constexpr uint32_t kStartCafeButton = 0x1603E9C4;     // 按钮1
inline constexpr uint32_t kStartWebView = 0x16043759;        // 超文本浏览框1

// The controls both mode windows have, under the same names.
struct ModeWindowIds {
  uint32_t window;
  uint32_t windowUnit;
  uint32_t arrowPlayToggle;   // 图形按钮1, F10
  uint32_t keyRepeatToggle;   // 图形按钮2, F11
  uint32_t autoStartToggle;   // 图形按钮3, F3
  uint32_t delayEdit;         // 编辑框1
  uint32_t autoBeatRadio;     // 单选框1 "自动打P"
  uint32_t manualBeatRadio;   // 单选框2 "手动打P"
  uint32_t minimiseButton;    // 图形按钮4
  uint32_t closeButton;       // 图形按钮5
};

inline constexpr ModeWindowIds kHome{
    0x52010030, 0x06010031, 0x1601E757, 0x1601E765, 0x16023891,
    0x1601E75A, 0x1601E75D, 0x1601E75E, 0x1602025C, 0x1602025A,
};
inline constexpr ModeWindowIds kCafe{
    0x5203984C, 0x0603984B, 0x160398D2, 0x160398CC, 0x160398C4,
    0x160398D0, 0x160398CE, 0x160398CD, 0x160398C9, 0x160398CA,
};

// Property numbers.
inline constexpr int32_t kPropertyText = 8;        // edit box text
inline constexpr int32_t kPropertyOnOff = 9;       // toggle picture button
inline constexpr int32_t kPropertySelected = 18;   // radio box selected; on a window: window state
inline constexpr int32_t kWindowMinimised = 2;

}  // namespace velmora::ids

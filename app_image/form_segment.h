// Window descriptions: the data of the "form" segment.
//
// A window directory (byte length of the two tables, window identifiers, one
// reserved word per window), then one window record per window in directory
// order, back to back, the last ending exactly at the end of the data. Each
// window record lists its units (the window's own unit first, then controls)
// and holds one unit record per unit.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "app_image/image.h"

namespace velmora::form {

using base::Error;
using base::Result;

enum UnitType : uint32_t {
  kWindow = 0x00010001,
  kEditBox = 0x00010005,
  kPictureBox = 0x00010006,
  kGroupBox = 0x00010009,
  kLabel = 0x0001000A,
  kPushButton = 0x0001000B,
  kRadioBox = 0x0001000D,
  kProgressBar = 0x00010013,
  kHyperlink = 0x0001001D,
  kTimer = 0x00010020,
  kPictureButton = 0x0001002D,
  kTransparentLabel = 0x00030005,
  kWebPageView = 0x000A0001,
};

enum EventNumber : int32_t {
  kCreatedOrClicked = 0,
  kChanged = 0,  // an edit box's event 0: its text changed
  kDestroyed = 2,
  kMoved = 3,  // a window's event 3: the user has moved it (a drag ended somewhere else)
};

enum UnitFlags : uint32_t {
  kVisible = 1u << 0,
  kTabStop = 1u << 2,
};

struct Binding {
  int32_t event = 0;
  int32_t codeOffset = 0;  // offset of the handler within the code segment's data
  bool operator==(const Binding&) const = default;
};

struct Unit {
  uint32_t id = 0;             // 0x06...... for the window's own unit, 0x16...... for controls
  uint32_t type = kWindow;
  std::string name;            // GBK
  std::string comment;
  int32_t left = 0, top = 0, width = 0, height = 0;  // left/top relative to the parent
  uint32_t parent = 0;         // 0: the window itself
  std::vector<uint32_t> children;
  std::vector<uint8_t> cursor{};  // pointer data (empty: default pointer)
  std::string tag;
  uint32_t flags = kVisible;
  uint32_t tabPosition = 0;
  std::vector<Binding> bindings;
  std::vector<uint8_t> properties;  // the unit type's property block, kept as bytes
  // Reserved fields, kept so a record round-trips byte for byte.
  std::array<uint8_t, 20> reserved1{};
  uint32_t reserved2 = 0, reserved3 = 0, reserved4 = 0;
  std::array<uint8_t, 20> reserved5{};
  bool operator==(const Unit&) const = default;
};

struct Window {
  uint32_t id = 0;              // 0x52......
  uint32_t directoryReserved = 0;
  uint32_t reserved = 0;
  uint32_t moduleId = 0;
  std::string name;
  std::string comment;
  std::vector<Unit> units;      // the window's own unit first
  bool operator==(const Window&) const = default;

  const Unit* FindUnit(uint32_t unitId) const;
};

struct Form {
  std::vector<Window> windows;  // directory order
  bool operator==(const Form&) const = default;
  const Window* WindowById(uint32_t windowId) const;
};

// Reads and validates the form data (bounds, counts, lengths, parent/child
// agreement). A malformed form gives an Error with the offset within the data.
// Unit records must lie back to back in list order and fill their window
// record (as Write lays them out), so Write(Read(b)) == b for every form Read
// accepts.
base::Result<Form> Read(std::span<const uint8_t> data);
std::vector<uint8_t> Write(const Form& form);

// Typed views of the property-block fields this program depends on. Each
// Read* checks the block's bounds and fails with an Error (offset within the
// block) when a field does not fit; an empty block is valid and gives the
// struct's defaults (the library's defaults). Each Encode* builds a block
// holding exactly those fields (zero elsewhere) that the matching Read* reads
// back. Texts in blocks are a 32-bit length and the bytes, without a NUL.
struct WindowProperties {
  uint32_t frame = 1;                 // 0 none, 1 ordinary
  std::vector<uint8_t> icon;          // an .ico file, empty for none
  std::string caption;
  bool operator==(const WindowProperties&) const = default;
};
struct TransparentLabelProperties {
  uint32_t textColour = 0;            // COLORREF
  std::string text;
  bool operator==(const TransparentLabelProperties&) const = default;
};
struct PushButtonProperties {
  std::string caption;
  bool operator==(const PushButtonProperties&) const = default;
};
struct RadioBoxProperties {
  uint32_t selected = 0;
  std::string caption;
  bool operator==(const RadioBoxProperties&) const = default;
};
struct EditBoxProperties {
  uint32_t backgroundColour = 0xFFFFFF;
  std::string text;
  bool operator==(const EditBoxProperties&) const = default;
};
struct PictureBoxProperties {
  std::vector<uint8_t> picture;       // JPEG or BMP file
  bool operator==(const PictureBoxProperties&) const = default;
};
struct PictureButtonProperties {
  uint32_t toggle = 0;                // 1 two-state, 0 push
  std::vector<uint8_t> normal;        // normal, or off
  std::vector<uint8_t> hover;         // pointer over
  std::vector<uint8_t> pressed;       // pressed, or on
  bool operator==(const PictureButtonProperties&) const = default;
};
struct HyperlinkProperties {
  std::string caption;
  std::string target;
  bool operator==(const HyperlinkProperties&) const = default;
};
struct WebPageViewProperties {
  std::string address;
  bool operator==(const WebPageViewProperties&) const = default;
};
struct TimerProperties {
  uint32_t interval = 0;              // ms; 0 = not running
  bool operator==(const TimerProperties&) const = default;
};

base::Result<WindowProperties> ReadWindow(std::span<const uint8_t> block);
base::Result<TransparentLabelProperties> ReadTransparentLabel(std::span<const uint8_t> block);
base::Result<PushButtonProperties> ReadPushButton(std::span<const uint8_t> block);
base::Result<RadioBoxProperties> ReadRadioBox(std::span<const uint8_t> block);
base::Result<EditBoxProperties> ReadEditBox(std::span<const uint8_t> block);
base::Result<PictureBoxProperties> ReadPictureBox(std::span<const uint8_t> block);
base::Result<PictureButtonProperties> ReadPictureButton(std::span<const uint8_t> block);
base::Result<HyperlinkProperties> ReadHyperlink(std::span<const uint8_t> block);
base::Result<WebPageViewProperties> ReadWebPageView(std::span<const uint8_t> block);
base::Result<TimerProperties> ReadTimer(std::span<const uint8_t> block);

std::vector<uint8_t> Encode(const WindowProperties&);
std::vector<uint8_t> Encode(const TransparentLabelProperties&);
std::vector<uint8_t> Encode(const PushButtonProperties&);
std::vector<uint8_t> Encode(const RadioBoxProperties&);
std::vector<uint8_t> Encode(const EditBoxProperties&);
std::vector<uint8_t> Encode(const PictureBoxProperties&);
std::vector<uint8_t> Encode(const PictureButtonProperties&);
std::vector<uint8_t> Encode(const HyperlinkProperties&);
std::vector<uint8_t> Encode(const WebPageViewProperties&);
std::vector<uint8_t> Encode(const TimerProperties&);

}  // namespace velmora::form

/*
 * Builds the fixed sample data shared by the app_image tests: a form of three windows, a
 * six-segment image, its relocation groups and a two-section PE file. SampleImage writes
 * SampleForm into its "form" segment, stores the DllFunctionNames texts in its constant segment,
 * and encodes SampleRelocGroups into "@reloc1". Tests can therefore compare what they read back
 * against those same functions. Each call rebuilds its result from scratch, so callers may change
 * the copy they get.
 */
#include "tests/app_image/samples.h"

#include <cstring>
#include <string>

#include "base/bytes.h"

namespace velmora::samples {
namespace {

using form::Binding;
using form::Unit;
using form::Window;

// Byte i is seed + 7 * i truncated to 8 bits, so seed 0x90 gives 0x90, 0x97, 0x9E and so on. The
// output is the same on every call.
std::vector<uint8_t> Pattern(size_t size, uint8_t seed) {
  std::vector<uint8_t> bytes(size);
  for (size_t i = 0; i < size; ++i) bytes[i] = uint8_t(seed + i * 7);
  return bytes;
}

// A few bytes that start like a picture file; the reader keeps them as they are.
std::vector<uint8_t> FakePicture(char first, char second, uint8_t seed) {
  // 24 bytes of pattern whose first two bytes are overwritten with the given pair.
  std::vector<uint8_t> bytes = Pattern(24, seed);
  bytes[0] = uint8_t(first);
  bytes[1] = uint8_t(second);
  return bytes;
}

// Every control starts at (10, 20), 80 by 24, visible and with no other flags. Callers override
// single fields afterwards.
Unit Control(uint32_t id, uint32_t type, std::string name, std::vector<uint8_t> properties) {
  Unit unit;
  unit.id = id;
  unit.type = type;
  unit.name = std::move(name);
  unit.left = 10;
  unit.top = 20;
  unit.width = 80;
  unit.height = 24;
  unit.flags = form::kVisible;
  unit.properties = std::move(properties);
  return unit;
}

Window StartWindow() {
  Window window;
  window.id = 0x52010030;
  window.directoryReserved = 0x11;
  window.reserved = 0x22;
  window.moduleId = 0x19010038;

  // The window's own unit carries the window properties and its event bindings. Its position is
  // then reset to the origin at 400 by 300.
  Unit own = Control(0x06010031, form::kWindow, "",
                     form::Encode(form::WindowProperties{1, FakePicture(0, 0, 3), "\xce\xe8\xb5\xb8"}));  // 舞蹈
  own.left = own.top = 0;
  own.width = 400;
  own.height = 300;
  own.bindings = {{form::kCreatedOrClicked, 0x10}, {form::kDestroyed, 0x40}};
  window.units.push_back(own);

  constexpr uint32_t kGroup = 0x16010040, kRadio1 = 0x16010041, kRadio2 = 0x16010042;
  // The link between the group and its radio boxes is set in both directions: the group lists both
  // ids in children, and each radio's parent is kGroup. The group also sits at negative
  // coordinates.
  Unit group = Control(kGroup, form::kGroupBox, "group", {});
  group.left = group.top = -8;
  group.children = {kRadio1, kRadio2};
  window.units.push_back(group);

  Unit radio1 = Control(kRadio1, form::kRadioBox, "\xb5\xa5\xd1\xa1\xbf\xf2" "1",  // 单选框1
                        form::Encode(form::RadioBoxProperties{1, "\xd7\xd4\xb6\xaf\xb4\xf2" "P"}));  // 自动打P
  radio1.parent = kGroup;
  radio1.flags = form::kVisible | form::kTabStop;
  radio1.bindings = {{form::kCreatedOrClicked, 0x80}};
  window.units.push_back(radio1);
  Unit radio2 = Control(kRadio2, form::kRadioBox, "radio2", form::Encode(form::RadioBoxProperties{0, "manual"}));
  radio2.parent = kGroup;
  radio2.top = 44;
  window.units.push_back(radio2);

  Unit edit = Control(0x16010043, form::kEditBox, "\xb1\xe0\xbc\xad\xbf\xf2" "1",  // 编辑框1
                      form::Encode(form::EditBoxProperties{0xFFFFFF, "50"}));
  edit.flags = form::kVisible | form::kTabStop;
  edit.comment = "delay";
  edit.tag = "tag text";
  window.units.push_back(edit);

  Unit picture = Control(0x16010044, form::kPictureBox, "picture", form::Encode(form::PictureBoxProperties{FakePicture('B', 'M', 9)}));
  picture.left = -152;
  picture.top = -8;
  window.units.push_back(picture);

  // The label's property bytes come from no encoder, and reserved fields at both ends of its
  // arrays are non-zero. A write and read must carry them through unchanged.
  Unit label = Control(0x16010045, form::kLabel, "tszasasasas", {1, 2, 3, 4, 5});
  label.cursor = {0, 0, 0, 0};
  label.reserved1[0] = 0xAA;
  label.reserved2 = 0x12345678;
  label.reserved3 = 7;
  label.reserved4 = 9;
  label.reserved5[19] = 0x55;
  window.units.push_back(label);

  Unit button = Control(0x16010046, form::kPushButton, "close", form::Encode(form::PushButtonProperties{"X"}));
  button.flags = form::kVisible | form::kTabStop;
  window.units.push_back(button);
  window.units.push_back(Control(0x16010047, form::kProgressBar, "progress", {}));
  window.units.push_back(Control(0x16010048, form::kHyperlink, "link",
                                 form::Encode(form::HyperlinkProperties{"site", "http://www.example.com/"})));
  Unit timer = Control(0x16010049, form::kTimer, "timer", form::Encode(form::TimerProperties{10}));
  // Flags 0 leaves the timer without kVisible, unlike the default that Control sets.
  timer.flags = 0;
  window.units.push_back(timer);

  Unit toggle = Control(0x1601004A, form::kPictureButton, "\xcd\xbc\xd0\xce\xb0\xb4\xc5\xa5" "1",  // 图形按钮1
                        form::Encode(form::PictureButtonProperties{1, FakePicture('B', 'M', 1), FakePicture(0xFF, 0xD8, 2),
                                                                   FakePicture('B', 'M', 4)}));
  // This unit also has a binding whose event is -1, listed before a normal one.
  toggle.bindings = {{-1, 0x100}, {form::kCreatedOrClicked, 0x120}};
  window.units.push_back(toggle);
  window.units.push_back(Control(0x1601004B, form::kTransparentLabel, "delayLabel",
                                 form::Encode(form::TransparentLabelProperties{0x0000FF, "\xd1\xd3\xca\xb1:"})));  // 延时:
  Unit web = Control(0x1601004C, form::kWebPageView, "web", form::Encode(form::WebPageViewProperties{"about:blank"}));
  web.left = 5000;
  web.flags = form::kVisible | form::kTabStop;
  window.units.push_back(web);
  return window;
}

Window ModeWindow() {
  Window window;
  window.id = 0x5203468C;
  window.moduleId = 0x190346C8;
  window.name = "mode";
  window.comment = "frameless";
  // This window has a name and a comment. Its own unit has no icon, and its picture button holds
  // only the first of three pictures.
  Unit own = Control(0x0603468D, form::kWindow, "", form::Encode(form::WindowProperties{0, {}, "mode"}));
  window.units.push_back(own);
  window.units.push_back(Control(0x1603468E, form::kPictureButton, "min",
                                 form::Encode(form::PictureButtonProperties{0, FakePicture('B', 'M', 5), {}, {}})));
  return window;
}

Window BareWindow() {
  Window window;
  window.id = 0x5203984C;
  window.moduleId = 0x1903985D;
  // The only unit has an empty property block, which readers turn into default values.
  window.units.push_back(Control(0x0603984D, form::kWindow, "", {}));
  return window;
}

}  // namespace

form::Form SampleForm() { return form::Form{{StartWindow(), ModeWindow(), BareWindow()}}; }

// A function-local static, so the returned reference stays valid. It holds 33 names, one per DLL
// command.
const std::vector<const char*>& DllFunctionNames() {
  static const std::vector<const char*> names = {
      "CreateToolhelp32Snapshot", "Process32First", "Process32Next", "CloseHandle", "Module32First",
      "EnumWindows", "IsWindowVisible", "GetWindowTextA", "GetClassNameA", "GetWindowThreadProcessId",
      "SetWindowPos", "MapVirtualKeyA", "SendInput", "CreateWaitableTimerA", "SetWaitableTimer",
      "MsgWaitForMultipleObjects", "GetWindowRect", "SetTimer", "GetAsyncKeyState", "CreateThread",
      "GetCurrentThreadId", "AttachThreadInput", "SetActiveWindow", "SetForegroundWindow", "TerminateThread",
      "GetDC", "ClientToScreen", "GetPixel", "ReleaseDC", "OpenFileMappingA",
      "MapViewOfFile", "RtlMoveMemory", "ShellExecuteA"};
  return names;
}

std::vector<std::vector<uint32_t>> SampleRelocGroups() {
  // The groups include an empty one. The last offset, 0x2F8, plus its 4-byte field ends at 0x2FC,
  // inside the 0x300-byte code.
  return {{0x10, 0x24, 0x08}, {0x30, 0x34}, {}, {0x2F8}};
}

app_image::Image SampleImage() {
  app_image::Image image;
  image.libraries = app_image::StandardLibraries();

  // Constant data: the empty text at 0 (every empty library name points
  // there), then "user32" and the function names, then a double.
  app_image::Segment constants{"const", app_image::kReadOnlyData, 0, {0}, {}, 0};
  // Returns the offset where the text starts and copies its terminating NUL too. "user32" lands at
  // 1 and takes 7 bytes, so the first function name starts at 8.
  auto append = [&](const char* text) {
    uint32_t at = uint32_t(constants.data.size());
    constants.data.insert(constants.data.end(), text, text + std::strlen(text) + 1);
    return at;
  };
  uint32_t user32 = append("user32");
  for (size_t i = 0; i < DllFunctionNames().size(); ++i) {
    // One entry of each list is pushed per name, so both lists stay equal in length. Only the
    // command at kUser32Command names its library; the others point at the empty text at offset 0.
    image.dllLibraryOffsets.push_back(i == kUser32Command ? user32 : 0);
    image.dllFunctionOffsets.push_back(append(DllFunctionNames()[i]));
  }
  for (uint8_t b : {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xF0, 0x3F}) constants.data.push_back(b);  // 1.0
  // The memory size equals the stored size, so no part of the segment is zero-filled.
  constants.memorySize = uint32_t(constants.data.size());

  std::vector<uint8_t> formData = form::Write(SampleForm());
  app_image::Segment forms{"form", app_image::kReadOnlyData, uint32_t(formData.size()), formData, {}, 0};
  app_image::Segment help{"help", app_image::kReadOnlyData, 0x34, std::vector<uint8_t>(0x34, 0), {}, 0};

  app_image::Segment code{"code", app_image::kCode, 0x300, Pattern(0x300, 0x90), {}, 0};
  using app_image::FixupKind;
  code.fixups = {{0x44, FixupKind::Constants}, {0x10, FixupKind::Variables}, {0x120, FixupKind::Code},
                 {0x2C, FixupKind::Constants}, {0x200, FixupKind::Variables}, {0x0, FixupKind::Code}};
  // 13 entry-table fixups spaced 6 bytes apart, from 0x288 to 0x288 + 72 = 0x2D0.
  for (uint32_t slot = 0; slot < 13; ++slot) code.fixups.push_back({0x288 + 6 * slot, FixupKind::EntryTable});
  code.fixups.push_back({0x2FC, FixupKind::Code});  // the last word of the code

  // Only a memory size of 0xE8 is given; no bytes are stored.
  app_image::Segment variables{"var", app_image::kZeroFilled, 0xE8, {}, {}, 0};
  std::vector<uint8_t> relocData = app_image::EncodeRelocGroups(SampleRelocGroups());
  app_image::Segment reloc{"@reloc1", app_image::kReadOnlyData, uint32_t(relocData.size()), relocData, {}, 0};

  image.segments = {constants, forms, help, code, variables, reloc};
  image.headerSegments = {0, 1, 2, 3, 4, 0};
  image.tail = Pattern(20, 0x31);
  // Layout needs the segments assigned above. Index 3 is the code segment, so the entry point lies
  // 0x1A0 bytes into the code's file data.
  image.entryOffset = app_image::Layout(image)[3].data + 0x1A0;
  return image;
}

std::vector<uint8_t> SamplePe() {
  constexpr uint32_t pe = kSamplePeHeader;
  // A 0x240-byte PE: "MZ", the signature offset at 0x3C, "PE\0\0", 2 sections, a 240-byte optional
  // header with magic 0x10B, and a size of image of 0x3000.
  std::vector<uint8_t> file(0x240);
  file[0] = 'M';
  file[1] = 'Z';
  base::StoreU32(&file[0x3C], pe);
  base::StoreU32(&file[pe], 0x4550);
  file[pe + 6] = 2;
  file[pe + 20] = 240;
  file[pe + 24] = 0x0B;
  file[pe + 25] = 0x02;
  base::StoreU32(&file[pe + 24 + 56], 0x3000);
  const char* names[] = {".text", ".data"};
  for (uint32_t i = 0; i < 2; ++i) {
    uint8_t* entry = &file[kSamplePeSectionTable + 40 * i];
    std::memcpy(entry, names[i], std::strlen(names[i]));
    base::StoreU32(entry + 8, 0x20);
    base::StoreU32(entry + 12, 0x1000 * (i + 1));
    base::StoreU32(entry + 16, 0x20);
    // Each entry gives virtual size and raw size 0x20, so .text is stored at 0x200 and .data at
    // 0x220.
    base::StoreU32(entry + 20, 0x200 + 0x20 * i);
    base::StoreU32(entry + 36, 0xC0000040 + i);
  }
  // Fills the .data bytes with 0 through 31.
  for (uint32_t i = 0; i < 0x20; ++i) file[0x220 + i] = static_cast<uint8_t>(i);
  return file;
}

}  // namespace velmora::samples

// Command numbers of the runtime's core commands (entry 3) and support
// libraries (entry 2). The application passes `number * 4`; arguments travel
// in an argument list (velmora::ArgListHeader + velmora::Arg, entries.h).
//
// Results: every call returns one 64-bit value. A double result is the bit
// pattern of the double (std::bit_cast<double>(result)); a truth is 1 or 0; a
// text, array or byte block is the address of a new heap block that the
// caller frees with entry 8. Texts are GBK and NUL-terminated; an absent text
// counts as the empty text. An array block is a 32-bit number of dimensions,
// one 32-bit size per dimension, then the elements; a byte block is a 32-bit
// 1, a 32-bit length, then the bytes.
#pragma once

#include <cstdint>

namespace velmora {

// Core commands (entry 3). The runtime offers 0 to 35 to every image; this
// application calls 9, 10 and 12 to 35. The text, number, array and block
// services (0 to 8) and the command line (11) stay with their numbers: they
// are part of the runtime's interface, not of this application.
enum CoreCommand : int32_t {
  kCoreSplitText = 0,        // (text, separator text) -> new array of new texts; an empty separator gives the whole text
  kCoreTextToNumber = 1,     // (text) -> double; leading digits convert ("12ab" -> 12), anything else -> 0
  kCoreNumberToText = 2,     // (double) -> new text, shortest decimal form that reads back the same
  kCoreSortIntegers = 3,     // (array of int32: the block's address) -> nothing; sorted ascending in place
  kCoreRightText = 4,        // (text, int32 n) -> new text of the last n bytes
  kCoreIntegerToBlock = 5,   // (int32) -> new byte block of its 4 little-endian bytes
  kCoreLowerCase = 6,        // (text) -> new text, ASCII letters lowered, GBK double-byte characters kept
  kCoreFindText = 7,         // (text, searched text, int32 start, 1-based; omitted: 1) -> int32 1-based position or -1
  kCoreBlankText = 8,        // (int32 n) -> new text of n spaces
  kCoreWriteFile = 9,        // (path text, byte block) -> truth; an existing file is replaced; a failure is traced
  kCoreDeleteFile = 10,      // (path text) -> truth
  kCoreRunCommandLine = 11,  // (command line text) -> truth; started without waiting, no shell
  kCoreCreateWindow = 12,    // (window, truth modal) -> nothing; shows the window
  kCoreDestroyWindow = 13,   // (window) -> nothing
  kCoreTickCount = 14,       // () -> int32 milliseconds since system start
  kCorePumpMessages = 15,    // () -> nothing; dispatches the calling thread's waiting messages
  kCorePause = 16,           // (int32 ms) -> nothing; keeps messages flowing on the user-interface thread
  kCoreRegisterPlugin = 17,  // () -> truth; starts the system's regsvr32 on dm.dll beside the executable, both by
                             //  full path, without waiting; nothing is started without those folders
  kCorePictureFolder = 18,   // () -> new text: the private picture folder, created when missing (at every call),
                             //  no trailing backslash; empty when there is none (the user has been told)
  kCoreForegroundWindow = 19,  // () -> int32 handle of the window in the foreground, 0 when none
  kCoreUserInput = 20,  // (address of a UserInputState) -> truth: it came from the system's input events (else
                        //  from the buttons' state); the user's own buttons, pointer and keys,
                        //  contract/user_input_state.h
  kCoreReadSetting = 21,   // (name text) -> new text: the value kept in the user's settings file; 0 when none is
  kCoreWriteSetting = 22,  // (name text, value text) -> truth: kept, and the file written again
  kCoreProcessAccess = 23,  // (int32 window) -> int32 ProcessAccess bits for the window's process,
                            //  contract/game_checks.h; opened with limited query rights only
  kCoreWindowRects = 24,    // (int32 window, address of a WindowRects) -> truth: both rectangles read
  kCoreRunAsAdministrator = 25,  // () -> truth: the program started again through the system's elevation
                                 //  prompt, which the user accepted (this one goes on until it ends itself)
  kCoreSwitchOffEvent = 26,  // (int32 window, int32 unit) -> handle of an event set while the unit's on/off
                             //  property reads off; the runtime's, never closed; 0 when the unit has none
  kCoreWindowHandle = 27,    // (window) -> int32 handle of the open window, 0 when it is not open; user-interface
                             //  thread only (elsewhere 0)
  kCoreDisplayAreas = 28,    // (address of a DisplayAreas) -> int32 number of monitors filled in,
                             //  contract/display_areas.h
  kCoreFlashWindow = 29,     // (window) -> nothing; its taskbar button flashes until it comes to the foreground,
                             //  without taking the focus; any thread
  kCoreToggleSound = 30,     // (truth on) -> nothing; a short system sound, one for on and another for off,
                             //  played without waiting; any thread
  kCoreWindowAnswers = 31,   // (int32 window, int32 ms) -> truth: the window's thread handled a message within
                             //  ms (at once false for a thread the system already calls hung)
  kCoreSettingsUnsaved = 32,  // () -> truth: saving the settings file has failed again and again and still fails
  kCoreAnotherCopyRuns = 33,  // () -> truth: another copy of the helper runs in this session; false: this copy
                              //  is the one, and stays so until it ends (a copy started to take over from
                              //  another first waits, bounded, for that one to end)
  kCoreShowWindowInFront = 34,  // (int32 window) -> truth: a window of another process restored when minimised
                                //  (never waiting for its thread) and made the foreground window
  kCoreWatchUserInput = 35,  // (int32 1 on, 0 off) -> truth: the record of kCoreUserInput follows the system's input
                             //  events; each reader starts (1) and stops (0) watching once
};

// Support libraries (entry 2, the library number).
enum SupportLibraryNumber : int32_t {
  kLibraryAutomation = 1,
  kLibraryThreads = 3,
  kLibrarySpecial = 4,
};

// Library 1: the automation object. The first argument of each is the
// object's holder (type kArgAutomation; the holder's address).
enum AutomationCommand : int32_t {
  kAutomationSetPictureFolder = 0,  // (holder, folder text) -> nothing
  kAutomationFindPictures = 1,      // (holder, int32 left, top, right, bottom, pictures text, tolerance text,
                                    //  double similarity, int32 direction) -> new text "index,x,y|..."
  kAutomationPressKey = 2,          // (holder, int32 virtual-key code) -> nothing
  kAutomationRelease = 3,           // (holder) -> nothing; lets the object go
};

// Library 3: threads. Routines are `uint32_t VELMORA_CALLBACK (*)(void*)` in
// the application's code. A handle slot and a handle argument are 32 bits
// (Windows handles fit in 32 bits on 64-bit Windows too). Threads are never
// terminated from outside: the application turns the worker's run switch
// off, waits for it, then ends it.
enum ThreadCommand : int32_t {
  kThreadStart = 0,  // (routine, int32 argument, address of a handle slot) -> truth; the handle goes into the slot
  kThreadEnd = 1,    // (handle) -> truth; closes the handle (the thread itself is not stopped)
  kThreadWait = 2,   // (handle, int32 ms) -> truth: the thread has ended within ms
};

// Library 4: special functions.
enum SpecialCommand : int32_t {
  kSpecialPause = 0,  // the same as kCorePause
};

}  // namespace velmora

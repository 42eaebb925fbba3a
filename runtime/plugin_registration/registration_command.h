// The command that registers the automation plug-in: the system's regsvr32
// by its full path, silently registering dm.dll from the program's folder,
// also by its full path. Nothing is found by search order, so a regsvr32.exe
// or dm.dll lying in the executable's or the current folder is never used.
#pragma once

#include <string>
#include <string_view>

namespace velmora::runtime {

struct ProgramStart {
  std::wstring program;      // full path of the executable to start
  std::wstring commandLine;  // its command line, the program quoted first
};

// Empty (nothing to start) when either folder is unknown or not a plain
// absolute path that can be quoted. Folders may end in a backslash.
ProgramStart RegistrationCommand(std::wstring_view systemFolder, std::wstring_view programFolder);

}  // namespace velmora::runtime

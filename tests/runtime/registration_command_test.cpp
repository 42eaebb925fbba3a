// The plug-in registration command: the system's regsvr32 and the dm.dll
// beside the executable, both by full path and quoted; nothing to start
// without a usable folder.
#include <gtest/gtest.h>

#include "runtime/plugin_registration/registration_command.h"

namespace velmora::runtime {
namespace {

TEST(RegistrationCommand, NamesBothProgramsByFullPathOrNothing) {
  struct Case {
    const char* name;
    std::wstring systemFolder, programFolder;
    std::wstring program, commandLine;  // both empty: nothing is started
  } cases[] = {
      {"normal folder", L"C:\\Windows\\system32", L"D:\\Games\\Velmora", L"C:\\Windows\\system32\\regsvr32.exe",
       L"\"C:\\Windows\\system32\\regsvr32.exe\" /s \"D:\\Games\\Velmora\\dm.dll\""},
      {"folders with trailing backslashes", L"C:\\Windows\\SysWOW64\\", L"D:\\Games\\Velmora\\",
       L"C:\\Windows\\SysWOW64\\regsvr32.exe",
       L"\"C:\\Windows\\SysWOW64\\regsvr32.exe\" /s \"D:\\Games\\Velmora\\dm.dll\""},
      // Hangul and Vietnamese letters have no GBK form: the line stays UTF-16.
      {"spaces and characters outside GBK", L"C:\\Windows\\system32", L"C:\\Users\\\uD55C\uAE00 Vi\u1EC7t\\My Games",
       L"C:\\Windows\\system32\\regsvr32.exe",
       L"\"C:\\Windows\\system32\\regsvr32.exe\" /s \"C:\\Users\\\uD55C\uAE00 Vi\u1EC7t\\My Games\\dm.dll\""},
      {"network folder", L"C:\\Windows\\system32", L"\\\\server\\share\\Velmora", L"C:\\Windows\\system32\\regsvr32.exe",
       L"\"C:\\Windows\\system32\\regsvr32.exe\" /s \"\\\\server\\share\\Velmora\\dm.dll\""},
      // The executable at a drive's root: its folder reads "E:".
      {"program at a drive root", L"C:\\Windows\\system32", L"E:", L"C:\\Windows\\system32\\regsvr32.exe",
       L"\"C:\\Windows\\system32\\regsvr32.exe\" /s \"E:\\dm.dll\""},
      {"drive root with its backslash", L"C:\\Windows\\system32", L"e:\\", L"C:\\Windows\\system32\\regsvr32.exe",
       L"\"C:\\Windows\\system32\\regsvr32.exe\" /s \"e:\\dm.dll\""},
      {"colon without a drive letter", L"C:\\Windows\\system32", L"1:", L"", L""},
      {"empty program folder", L"C:\\Windows\\system32", L"", L"", L""},
      {"empty system folder", L"", L"D:\\Games\\Velmora", L"", L""},
      {"relative program folder", L"C:\\Windows\\system32", L"Velmora", L"", L""},
      {"rooted folder without a drive", L"C:\\Windows\\system32", L"\\Games\\Velmora", L"", L""},
      {"drive-relative folder", L"C:\\Windows\\system32", L"D:Games", L"", L""},
      {"quote in a folder", L"C:\\Windows\\system32", L"D:\\a\" /u \"b", L"", L""},
  };
  for (const Case& c : cases) {
    const ProgramStart start = RegistrationCommand(c.systemFolder, c.programFolder);
    EXPECT_EQ(start.program, c.program) << c.name;
    EXPECT_EQ(start.commandLine, c.commandLine) << c.name;
  }
}

}  // namespace
}  // namespace velmora::runtime

#include "runtime/plugin_registration/registration_command.h"

#include "contract/plugin_identity.h"
#include "runtime/text_and_folders/file_in_folder.h"

namespace velmora::runtime {
namespace {

bool IsDriveLetter(wchar_t c) { return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z'); }

// "C:\...", a drive's root as the executable's folder reads there ("E:", the
// file name cut off with its backslash), or "\\server\share\...": a path that
// names the same file from any current folder. A quote would end the quoted
// argument early.
bool IsQuotableAbsolute(std::wstring_view folder) {
  if (folder.find(L'"') != std::wstring_view::npos) return false;
  const bool driveRoot = folder.size() == 2 && IsDriveLetter(folder[0]) && folder[1] == L':';
  const bool drive = driveRoot || (folder.size() >= 3 && folder[1] == L':' && folder[2] == L'\\');
  const bool network = folder.size() >= 3 && folder[0] == L'\\' && folder[1] == L'\\';
  return drive || network;
}

std::wstring Quoted(const std::wstring& text) { return L'"' + text + L'"'; }

}  // namespace

ProgramStart RegistrationCommand(std::wstring_view systemFolder, std::wstring_view programFolder) {
  if (!IsQuotableAbsolute(systemFolder) || !IsQuotableAbsolute(programFolder)) return {};
  ProgramStart start;
  start.program = FileIn(systemFolder, L"regsvr32.exe");
  start.commandLine = Quoted(start.program) + L" /s " + Quoted(FileIn(programFolder, kPluginFileWide.text));
  return start;
}

}  // namespace velmora::runtime

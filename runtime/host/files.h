// File and process commands. Paths and command lines are GBK texts; they are
// converted to UTF-16 so they mean the same on any system code page.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace velmora::runtime {

// Creates or replaces the file with exactly `bytes`.
bool WriteWholeFile(const char* pathGbk, std::span<const uint8_t> bytes);
// The same by a UTF-16 path; with `flush`, the bytes are on the disk when it
// returns true.
bool WriteWholeFile(const std::wstring& path, std::span<const uint8_t> bytes, bool flush);
bool IsFolder(const std::wstring& path);
// True when `folder` is a folder afterwards: there already, or made now (its
// parent must exist). Another thread may make it at the same moment: a failed
// creation still counts when the folder is there afterwards.
bool MakeFolder(const std::wstring& folder);
bool DeleteFileAt(const char* pathGbk);
// Starts the command line (no shell, default window mode) without waiting.
bool StartCommandLine(const char* commandLineGbk);
// Starts `program` (a full path: nothing is searched for) with the command
// line, without waiting.
bool StartProgram(const std::wstring& program, std::wstring commandLine);

}  // namespace velmora::runtime

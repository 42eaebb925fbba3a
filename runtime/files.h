// File and process commands. Paths and command lines are GBK texts; they are
// converted to UTF-16 so they mean the same on any system code page.
#pragma once

#include <cstdint>
#include <span>

namespace velmora::runtime {

// Creates or replaces the file with exactly `bytes`.
bool WriteWholeFile(const char* pathGbk, std::span<const uint8_t> bytes);
bool DeleteFileAt(const char* pathGbk);
// Starts the command line (no shell, default window mode) without waiting.
bool StartCommandLine(const char* commandLineGbk);

}  // namespace velmora::runtime

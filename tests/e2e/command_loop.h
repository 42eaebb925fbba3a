// The shared front of the Windows helper programs: one command from the
// command line, or with "--stdin" one command a line from standard input.
// After each command the output lines are written, then "ok" or
// "error: <reason>", and standard output is flushed, so a caller can drive a
// long-lived helper through a pipe without paying for a Wine start per step.
// In that mode "ping" only answers "ok" and "quit" ends the helper.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace e2e {

// Runs one command; appends its output lines to `out`; returns an error text
// (empty on success).
using CommandHandler = std::function<std::string(const std::vector<std::string>& words, std::string& out)>;

int RunCommands(int argc, char** argv, const char* usage, const CommandHandler& handler);

// Splits a command line at blanks; double quotes group words ("a b").
std::vector<std::string> SplitCommand(const std::string& line);

// Takes "--name VALUE" out of `words`; returns the value or `fallback`.
std::string TakeOption(std::vector<std::string>& words, const std::string& name, const std::string& fallback);
bool TakeFlag(std::vector<std::string>& words, const std::string& name);
bool ParseInt(const std::string& text, long long& value);

}  // namespace e2e

#include "command_loop.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>

namespace e2e {

std::vector<std::string> SplitCommand(const std::string& line) {
  std::vector<std::string> words;
  std::string word;
  bool quoted = false, inWord = false;
  for (char c : line) {
    if (c == '"') {
      quoted = !quoted;
      inWord = true;
    } else if (!quoted && (c == ' ' || c == '\t' || c == '\r' || c == '\n')) {
      if (inWord) words.push_back(word);
      word.clear();
      inWord = false;
    } else {
      word += c;
      inWord = true;
    }
  }
  if (inWord) words.push_back(word);
  return words;
}

std::string TakeOption(std::vector<std::string>& words, const std::string& name, const std::string& fallback) {
  for (size_t i = 0; i + 1 < words.size(); ++i) {
    if (words[i] != name) continue;
    std::string value = words[i + 1];
    words.erase(words.begin() + i, words.begin() + i + 2);
    return value;
  }
  return fallback;
}

bool TakeFlag(std::vector<std::string>& words, const std::string& name) {
  for (size_t i = 0; i < words.size(); ++i) {
    if (words[i] != name) continue;
    words.erase(words.begin() + i);
    return true;
  }
  return false;
}

bool ParseInt(const std::string& text, long long& value) {
  if (text.empty()) return false;
  char* end = nullptr;
  value = std::strtoll(text.c_str(), &end, 0);
  return end == text.c_str() + text.size();
}

int RunCommands(int argc, char** argv, const char* usage, const CommandHandler& handler) {
  // Rectangles, points and pixels in physical pixels at any DPI, like the
  // program under test, which is DPI aware.
  SetProcessDPIAware();
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.empty() || args[0] == "--help") {
    std::fputs(usage, args.empty() ? stderr : stdout);
    return args.empty() ? 2 : 0;
  }
  if (args[0] != "--stdin") {
    std::string out;
    std::string error = handler(args, out);
    std::fputs(out.c_str(), stdout);
    std::fflush(stdout);
    if (error.empty()) return 0;
    std::fprintf(stderr, "error: %s\n", error.c_str());
    return 1;
  }
  std::string line;
  while (std::getline(std::cin, line)) {
    std::vector<std::string> words = SplitCommand(line);
    if (words.empty()) continue;
    if (words[0] == "quit") break;
    std::string out;
    std::string error = words[0] == "ping" ? std::string() : handler(words, out);
    std::fputs(out.c_str(), stdout);
    if (error.empty()) {
      std::fputs("ok\n", stdout);
    } else {
      std::fprintf(stdout, "error: %s\n", error.c_str());
    }
    std::fflush(stdout);
  }
  return 0;
}

}  // namespace e2e

// The game's log file: one event a line, "<ms since start> <event ...>",
// flushed at once so a watcher sees each line as it happens.
#pragma once

#include <cstdio>
#include <memory>
#include <string>

namespace practice {

class GameLog {
 public:
  // An empty path gives a log that writes nothing.
  explicit GameLog(const std::string& path);
  bool ok() const { return path_.empty() || file_ != nullptr; }
  void Write(double ms, const std::string& line);

 private:
  struct Closer {
    void operator()(std::FILE* file) const { std::fclose(file); }
  };
  std::string path_;
  std::unique_ptr<std::FILE, Closer> file_;
};

}  // namespace practice

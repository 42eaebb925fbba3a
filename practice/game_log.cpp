/*
 * Writes timestamped event lines to an optional file, opened once by the constructor and flushed
 * after every line.
 */
#include "practice/game_log.h"

namespace practice {

GameLog::GameLog(const std::string& path) : path_(path) {
  if (!path.empty()) file_.reset(std::fopen(path.c_str(), "w"));
}

void GameLog::Write(double ms, const std::string& line) {
  if (!file_) return;
  std::fprintf(file_.get(), "%.3f %s\n", ms, line.c_str());
  std::fflush(file_.get());
}

}  // namespace practice

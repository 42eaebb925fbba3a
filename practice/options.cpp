/*
 * Reads the command line as name and value pairs into Options, stopping at the first help flag,
 * unknown name, missing value or bad value. A name given twice keeps its last value.
 */
#include "practice/options.h"

#include <charconv>

namespace practice {
namespace {

template <typename Number>
bool ParseNumber(const std::string& text, Number& value) {
  // The whole text must be a number: "12x", " 5" and "" all fail, and from_chars takes no leading
  // plus sign.
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size();
}

bool ParsePoint(const std::string& text, Point& point) {
  size_t comma = text.find(',');
  if (comma == std::string::npos) return false;
  // Splits at the first comma, so "10,-20" gives x=10, y=-20, while "10,20,30" fails because
  // "20,30" is not a number.
  return ParseNumber(text.substr(0, comma), point.x) && ParseNumber(text.substr(comma + 1), point.y);
}

}  // namespace

OptionsResult ParseOptions(const std::vector<std::string>& args) {
  OptionsResult result;
  Options& o = result.options;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& name = args[i];
    if (name == "--help" || name == "-h") {
      result.help = true;
      return result;
    }
    // Every accepted name takes a value, so a lone last word is reported as needing a value when
    // it starts with "--" and as unknown otherwise.
    if (i + 1 >= args.size()) {
      result.error = name.rfind("--", 0) == 0 ? name + " needs a value" : "unknown argument " + name;
      return result;
    }
    const std::string& value = args[++i];
    bool ok = true;
    if (name == "--scenario") {
      o.scenarioPath = value;
    } else if (name == "--log") {
      o.logPath = value;
    } else if (name == "--seconds") {
      ok = ParseNumber(value, o.seconds) && o.seconds > 0 && o.seconds <= 86400;
    } else if (name == "--seed") {
      ok = ParseNumber(value, o.seed);
    } else if (name == "--at") {
      Point point;
      ok = ParsePoint(value, point);
      o.at = point;
    } else {
      result.error = "unknown argument " + name;
      return result;
    }
    if (!ok) {
      result.error = "bad value for " + name + ": " + value;
      return result;
    }
  }
  return result;
}

}  // namespace practice

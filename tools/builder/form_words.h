// The words and values of the window-description sources (forms/*.form): a
// line split into words, numbers, quoted texts turned into GBK, and the `set`
// values that every source may use in its texts. The line grammar
// (form_lines.h) puts the source path and line in front of these messages.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "base/result.h"

namespace velmora::builder {

// "path:line", the place every message of the form reader names.
std::string Where(const std::string& path, int line);

// The lines of a source without their line ends ("\n" or "\r\n"); line n of
// the source is element n - 1.
std::vector<std::string> SourceLines(const std::string& text);

// The words of a line, split at blanks and tabs; a double-quoted text is one
// word, kept with its quotes, in which a backslash escapes the next character.
base::Result<std::vector<std::string>> SplitWords(const std::string& line);

// A C++ identifier: letters, digits and '_', not starting with a digit.
bool IsIdentifier(const std::string& word);

// A whole word read as a number: decimal, 0x hexadecimal or 0 octal, signed.
base::Result<int64_t> ReadNumber(const std::string& word);

// UTF-8 to GBK, the code page the image and the application keep texts in;
// fails when a character has no GBK form.
base::Result<std::string> Utf8ToGbk(const std::string& utf8);

// The `set NAME "text"` values of every source. A name may be set again only
// to the same text; the text is kept as written between the quotes (UTF-8).
class FormValues {
 public:
  // Reads the `set` lines of one source; other lines are left to the grammar.
  base::Status Collect(const std::string& path, const std::string& text);
  const std::string* Find(const std::string& name) const;
  // Name and text of every value, in the order they were first set.
  std::vector<std::pair<std::string, std::string>> InOrder() const;

 private:
  struct Value {
    std::string text, where;
  };
  std::map<std::string, Value> values_;
  std::vector<std::string> order_;
};

// The GBK text of a quoted word: \n and \r give line ends, a backslash before
// any other character gives that character, and ${NAME} gives the text of the
// value NAME.
base::Result<std::string> ReadText(const std::string& word, const FormValues& values);

}  // namespace velmora::builder

/*
 * Word-level helpers shared by the form-source readers: splitting text into lines and words,
 * checking identifiers, reading numbers, converting UTF-8 to GBK, and decoding quoted texts.
 * FormValues gathers every `set NAME "text"` line in a pass of its own, before the grammar runs.
 * As a result, ReadText can expand ${NAME} on any line of any source, whatever line set it.
 */
#include "tools/builder/form_words.h"

#include <iconv.h>

#include <algorithm>
#include <cctype>
#include <sstream>

namespace velmora::builder {

// For example, "ui/main.txt" and 3 give "ui/main.txt:3".
std::string Where(const std::string& path, int line) { return path + ":" + std::to_string(line); }

std::vector<std::string> SourceLines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    // A trailing carriage return is dropped so CRLF sources read like LF ones; a last line without
    // a newline is still kept.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(std::move(line));
  }
  return lines;
}

base::Result<std::vector<std::string>> SplitWords(const std::string& line) {
  using R = base::Result<std::vector<std::string>>;
  std::vector<std::string> words;
  size_t i = 0;
  while (i < line.size()) {
    if (line[i] == ' ' || line[i] == '\t') {
      ++i;
      continue;
    }
    const size_t start = i;
    // A quote opens a quoted word only at a word's start, and the word keeps its quotes and
    // escapes for ReadText. A backslash skips the next character, so \" does not close the word.
    // The next word starts right after the closing quote, so "a"b gives two words.
    if (line[i] == '"') {
      ++i;
      while (i < line.size() && line[i] != '"') i += line[i] == '\\' ? 2 : 1;
      if (i >= line.size()) return R::Fail("unterminated text", 0);
      ++i;
    } else {
      while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
    }
    words.push_back(line.substr(start, i - start));
  }
  return R::Ok(std::move(words));
}

bool IsIdentifier(const std::string& word) {
  // Letters, digits and underscores, not starting with a digit: "_x1" passes, while "1x" and "a-b"
  // fail.
  if (word.empty() || std::isdigit(static_cast<unsigned char>(word[0]))) return false;
  return std::all_of(word.begin(), word.end(),
                     [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; });
}

base::Result<int64_t> ReadNumber(const std::string& word) {
  using R = base::Result<int64_t>;
  try {
    size_t used = 0;
    // Base 0 reads a 0x prefix as hex and a leading 0 as octal, so "0x10" gives 16 and "010" gives
    // 8. The whole word must be used, so "12px" fails.
    const int64_t value = std::stoll(word, &used, 0);
    if (used == word.size()) return R::Ok(value);
  } catch (const std::logic_error&) {
    // not a number, or out of range: refused below
  }
  return R::Fail("not a number: " + word, 0);
}

base::Result<std::string> Utf8ToGbk(const std::string& utf8) {
  using R = base::Result<std::string>;
  iconv_t cd = iconv_open("GBK", "UTF-8");
  if (cd == reinterpret_cast<iconv_t>(-1)) return R::Fail("this system has no UTF-8 to GBK conversion", 0);
  // iconv takes non-const input pointers, so the text is copied.
  std::string in = utf8;
  // GBK uses one or two bytes per character and UTF-8 at least one, so twice the input size always
  // fits; the extra 4 keep the buffer non-empty for empty input.
  std::string out(in.size() * 2 + 4, '\0');
  char* inPtr = in.data();
  size_t inLeft = in.size();
  char* outPtr = out.data();
  size_t outLeft = out.size();
  const size_t result = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
  iconv_close(cd);
  // Any conversion error, or input left unconverted, fails the whole text.
  if (result == static_cast<size_t>(-1) || inLeft != 0) return R::Fail("text has a character without a GBK form", 0);
  out.resize(out.size() - outLeft);
  return R::Ok(std::move(out));
}

base::Status FormValues::Collect(const std::string& path, const std::string& text) {
  const std::vector<std::string> lines = SourceLines(text);
  for (size_t index = 0; index < lines.size(); ++index) {
    const std::string where = Where(path, static_cast<int>(index + 1));
    const auto words = SplitWords(lines[index]);
    // A line that does not split is reported by the grammar, which reads every line.
    if (!words || words->empty() || (*words)[0] != "set") continue;
    const std::vector<std::string>& w = *words;
    // The value must be one quoted word. Only its quotes are stripped; ReadText later inserts it
    // as written, without decoding its escapes or ${}.
    if (w.size() != 3 || w[2].front() != '"' || !IsIdentifier(w[1])) return base::Status::Fail(where + ": set NAME \"text\"", 0);
    const std::string value = w[2].substr(1, w[2].size() - 2);
    const auto [known, added] = values_.emplace(w[1], Value{value, where});
    // Setting a name again to the same text, as another source may, is allowed; order_ keeps the
    // order in which names were first set.
    if (added) {
      order_.push_back(w[1]);
    } else if (known->second.text != value) {
      return base::Status::Fail(where + ": " + w[1] + " is set to another text at " + known->second.where, 0);
    }
  }
  return base::Status::Ok();
}

// Returns null for a name no `set` line gave.
const std::string* FormValues::Find(const std::string& name) const {
  const auto found = values_.find(name);
  return found == values_.end() ? nullptr : &found->second.text;
}

std::vector<std::pair<std::string, std::string>> FormValues::InOrder() const {
  std::vector<std::pair<std::string, std::string>> out;
  // at() cannot throw, because every name in order_ was added to values_ at the same time.
  for (const std::string& name : order_) out.emplace_back(name, values_.at(name).text);
  return out;
}

base::Result<std::string> ReadText(const std::string& word, const FormValues& values) {
  using R = base::Result<std::string>;
  if (word.size() < 2 || word.front() != '"' || word.back() != '"') return R::Fail("expected a quoted text", 0);
  // SplitWords ends a quoted word only at a quote no backslash escapes, so
  // every backslash here has a character after it inside the quotes.
  const std::string inside = word.substr(1, word.size() - 2);
  std::string utf8;
  for (size_t i = 0; i < inside.size(); ++i) {
    const char c = inside[i];
    if (c == '\\') {
      // \n and \r become line breaks, and any other escaped character stands for itself, so \"
      // gives a quote and \$ keeps a following ${ from expanding.
      const char escaped = inside[++i];
      utf8 += escaped == 'n' ? '\n' : escaped == 'r' ? '\r' : escaped;
    } else if (c == '$' && i + 1 < inside.size() && inside[i + 1] == '{') {
      // ${NAME} inserts NAME's set text: with `set app "Demo"`, "About ${app}" gives "About Demo".
      // A '$' not followed by '{' is kept as it is.
      const size_t close = inside.find('}', i);
      if (close == std::string::npos) return R::Fail("unterminated ${", 0);
      const std::string name = inside.substr(i + 2, close - i - 2);
      const std::string* value = values.Find(name);
      if (value == nullptr) return R::Fail("no value named " + name, 0);
      utf8 += *value;
      i = close;
    } else {
      utf8 += c;
    }
  }
  // The whole decoded text, inserted values included, is converted to GBK in one go.
  return Utf8ToGbk(utf8);
}

}  // namespace velmora::builder

/*
 * Turns a list of MappedSymbol into the map's text and back. The parser accepts exactly what the
 * formatter writes, so a map that is written and then read gives the same symbols.
 */
#include "tools/builder/symbol_map.h"

#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace velmora::builder {

std::string FormatSymbolMap(const std::vector<MappedSymbol>& symbols) {
  std::string text;
  char offset[16];
  for (const MappedSymbol& symbol : symbols) {
    // Eight zero-padded lowercase hex digits: offset 0x1A becomes "0000001a".
    std::snprintf(offset, sizeof offset, "%08x", symbol.offset);
    text += symbol.segment + " " + offset + " " + symbol.name + (symbol.shared ? " shared\n" : "\n");
  }
  return text;
}

base::Result<std::vector<MappedSymbol>> ParseSymbolMap(const std::string& text) {
  using R = base::Result<std::vector<MappedSymbol>>;
  std::vector<MappedSymbol> symbols;
  std::istringstream lines(text);
  std::string line;
  uint64_t lineStart = 0;
  for (int number = 1; std::getline(lines, line); ++number, lineStart += line.size() + 1) {
    std::istringstream fields(line);
    MappedSymbol symbol;
    std::string offset, flag, extra;
    fields >> symbol.segment >> offset >> symbol.name >> flag >> extra;
    char* end = nullptr;
    // strtoul runs only on a non-empty offset, so end is set whenever the check below reads it.
    const unsigned long value = offset.empty() ? 0 : std::strtoul(offset.c_str(), &end, 16);
    const bool segmentKnown = symbol.segment == "code" || symbol.segment == "const" || symbol.segment == "var";
    // A blank line fails on its empty segment, and a fifth field lands in extra and fails too.
    if (!segmentKnown || offset.empty() || *end != '\0' || value > 0xFFFFFFFFul || symbol.name.empty() ||
        !(flag.empty() || flag == "shared") || !extra.empty()) {
      return R::Fail("symbol map line " + std::to_string(number) + " is malformed: \"" + line + "\"", lineStart);
    }
    symbol.offset = static_cast<uint32_t>(value);
    symbol.shared = flag == "shared";
    symbols.push_back(std::move(symbol));
  }
  return R::Ok(std::move(symbols));
}

}  // namespace velmora::builder

// Core text and number commands, written without any Windows call so they
// can be tested natively. Texts are GBK, NUL-terminated; a null text counts
// as the empty text. Results are new blocks from `allocate`.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace velmora::runtime {

// Returns zero-filled memory; never null (the runtime's allocator reports
// and ends the program when memory runs out).
using Allocate = void* (*)(size_t size);

char* NewText(std::string_view text, Allocate allocate);

// An array block: 1 dimension, the count, then one new text per piece.
void* SplitText(const char* text, const char* separator, Allocate allocate);

double TextToNumber(const char* text);
char* NumberToText(double value, Allocate allocate);
char* RightText(const char* text, int32_t count, Allocate allocate);
char* LowerCaseText(const char* text, Allocate allocate);
// 1-based position of `searched` in `text` at or after `start`, or -1.
int32_t FindInText(const char* text, const char* searched, int32_t start);
char* BlankText(int32_t count, Allocate allocate);

}  // namespace velmora::runtime

#pragma once

#include <string>
#include <string_view>

class CodePage;
class Editor;

// Alt+Up, Alt+Down and Alt+T: the word at the caret in upper case, lower case
// or title case (first letter upper, the rest lower), letters as the
// document's code page has them.
namespace CaseChange {

enum class Change { Upper, Lower, Title };

// Letters, digits, "_" and every byte of 128 and up make words (Words.h).
bool isWordByte(unsigned char byte);

// Where the word around `column` (0-based, clamped to the line) starts and
// ends; start == end when the caret touches no word.
struct Span {
    size_t start, end;
};
Span wordAround(std::string_view line, size_t column);

std::string changed(std::string_view word, Change change, const CodePage& codePage);

// Changes the word at the caret as one undo step; the caret and the selection
// stay where they were, and a word already in that case is left alone.
void apply(Editor& editor, Change change, const CodePage& codePage);

}  // namespace CaseChange

#pragma once

#include <optional>
#include <string>
#include <string_view>

class AllEdit;
class CodePage;
class Editor;

// Line-by-line find and replace, the bracket test and line duplication.
namespace TextTools {

// The first line from `start` (0-based) whose text contains `phrase` without
// regard to case. A hit paints the line red, moves the caret there keeping its
// column, and returns the line's index; no hit returns -1 and changes nothing.
// Case is the code page's.
int FindLineFrom(Editor& editor, const CodePage& codePage, int start, const std::string& phrase);

// `line` with the first occurrence of `phrase` (without regard to case)
// replaced; unchanged when there is none.
std::string replaceFirst(const CodePage& codePage, const std::string& line, const std::string& phrase,
                         const std::string& replacement);

// "Find": asks for a phrase, then goes from hit to hit down the document for
// as long as the user asks for the next one.
void find(AllEdit& all);
// "Replace": asks for a phrase and its replacement, replaces the first
// occurrence on the first line that holds the phrase, and asks whether to go
// on. Every search starts again from the document's first line, not from
// the hit: a replacement that still holds the phrase is found again.
void replace(AllEdit& all);

// Each of "{", "}", "(", ")" counts once per line: +1 for an opening one, -1
// for a closing one; the two kinds share the sum.
long long bracketSum(Editor& editor);
void bracketTest(AllEdit& all);

// The line a "Go to line" box's text names: a whole number from 1 to
// `lineCount`, blanks around it allowed; nothing for anything else.
std::optional<int> lineNumber(std::string_view typed, int lineCount);

// Copies the line above the caret's line into the caret's line position.
void duplicateLine(Editor& editor);

}  // namespace TextTools

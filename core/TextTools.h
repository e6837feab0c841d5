#pragma once

#include <optional>
#include <string>
#include <string_view>

class AllEdit;

// Line-by-line find and replace, the bracket test and line duplication.
namespace TextTools {

// The first line from `start` (0-based) whose text contains `phrase` without
// regard to case. A hit paints the line red, moves the caret there keeping its
// column, and returns the line's index; no hit returns -1 and changes nothing.
int FindLineFrom(AllEdit& all, int start, const std::string& phrase);

// `line` with the first occurrence of `phrase` (without regard to case)
// replaced; unchanged when there is none.
std::string replaceFirst(AllEdit& all, const std::string& line, const std::string& phrase,
                         const std::string& replacement);

void find(AllEdit& all);
void replace(AllEdit& all);

// Each of "{", "}", "(", ")" counts once per line: +1 for an opening one, -1
// for a closing one; the two kinds share the sum.
long long bracketSum(AllEdit& all);
void bracketTest(AllEdit& all);

// The line a "Go to line" box's text names: a whole number from 1 to
// `lineCount`, blanks around it allowed; nothing for anything else.
std::optional<int> lineNumber(std::string_view typed, int lineCount);

// Copies the line above the caret's line into the caret's line position.
void duplicateLine(AllEdit& all);

}  // namespace TextTools

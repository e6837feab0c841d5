/*
 * Rewrites the case of the word at the caret: apply() reads the caret's line, wordAround() finds
 * the word's bytes, changed() respells them, and the whole line goes back to the editor.
 */
#include "CaseChange.h"

#include <algorithm>

#include "CodePage.h"
#include "Editor.h"
#include "Words.h"

namespace CaseChange {

bool isWordByte(unsigned char byte)
{
    return Words::isWordByte(byte);
}

Span wordAround(std::string_view line, size_t column)
{
    // In "say hello", column 3 gives {0, 3} and column 4 gives {4, 9}.
    size_t start = std::min(column, line.size());
    size_t end = start;
    while (start > 0 && isWordByte((unsigned char)line[start - 1])) --start;
    while (end < line.size() && isWordByte((unsigned char)line[end])) ++end;
    return {start, end};
}

std::string changed(std::string_view word, Change change, const CodePage& codePage)
{
    std::string out(word);
    for (size_t i = 0; i < out.size(); ++i) {
        const auto c = (unsigned char)out[i];
        // One byte gives one byte, so the word keeps its length; Title makes "hELLO" into "Hello".
        const bool up = change == Change::Upper || (change == Change::Title && i == 0);
        out[i] = char(up ? codePage.upper(c) : codePage.lower(c));
    }
    return out;
}

void apply(Editor& editor, Change change, const CodePage& codePage)
{
    const int index = editor.caretLine() - 1;
    const std::string line = editor.line(index);
    // The caret's column counts from 1; max() keeps a negative from wrapping to a huge size_t.
    const Span word = wordAround(line, size_t(std::max(0, editor.caretColumn() - 1)));
    if (word.start >= word.end) return;
    const std::string_view before = std::string_view(line).substr(word.start, word.end - word.start);
    const std::string after = changed(before, change, codePage);
    if (after == before) return;
    std::string replaced = line;
    replaced.replace(word.start, word.end - word.start, after);
    // Opened only after the early returns, so an unchanged word starts no undo step.
    UndoStep step(editor);
    editor.replaceLine(index, replaced);
}

}  // namespace CaseChange

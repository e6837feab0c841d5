/*
 * Shifts or comments whole lines by first planning a small replacement for each line and then
 * carrying the plan out in the editor. apply turns the selection into a line range with linesOf,
 * and changes plans one optional replacement per line without touching the editor, so an empty
 * plan is found before an undo step is opened. The plan then serves twice: to rewrite the lines
 * and, through movedOffset, to shift both ends of the selection.
 */
#include "LineEdits.h"

#include <algorithm>

namespace LineEdits {

namespace {

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

size_t indentationOf(std::string_view line)
{
    size_t at = 0;
    while (at < line.size() && isBlank(line[at])) ++at;
    return at;
}

bool isBlankLine(std::string_view line)
{
    return indentationOf(line) == line.size();
}

bool isCommented(std::string_view line, std::string_view marker)
{
    return line.substr(indentationOf(line)).starts_with(marker);
}

// The blanks that make up the first tab stop of the line.
size_t firstTabStop(std::string_view line)
{
    // A space adds one column and a tab jumps to the next multiple of eight. Two spaces and a tab
    // go 1, 2, 8, so the three bytes make one stop; four spaces before code give 4.
    size_t at = 0;
    int column = 0;
    while (at < line.size() && column < kTabWidth && isBlank(line[at])) {
        column = line[at] == '\t' ? (column / kTabWidth + 1) * kTabWidth : column + 1;
        ++at;
    }
    return at;
}

std::vector<std::optional<LineChange>> toggledComments(const std::vector<std::string>& lines,
                                                       std::string_view marker)
{
    std::vector<std::optional<LineChange>> result(lines.size());
    if (marker.empty()) return result;
    bool allCommented = true, anyCode = false;
    // Counted in bytes, not columns. For lines indented by one tab and by two, least is 1 and both
    // get the marker after their first tab.
    size_t least = std::string::npos;
    for (const std::string& line : lines) {
        if (isBlankLine(line)) continue;
        anyCode = true;
        allCommented = allCommented && isCommented(line, marker);
        least = std::min(least, indentationOf(line));
    }
    if (!anyCode) return result;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (isBlankLine(lines[i])) continue;
        if (allCommented)
            result[i] = LineChange{indentationOf(lines[i]), marker.size(), {}};
        else
            result[i] = LineChange{least, 0, std::string(marker)};
    }
    return result;
}

}  // namespace

LineRange linesOf(TextPlace anchor, TextPlace caret)
{
    const auto before = [](TextPlace a, TextPlace b) {
        return a.line < b.line || (a.line == b.line && a.offset < b.offset);
    };
    const TextPlace start = before(caret, anchor) ? caret : anchor;
    const TextPlace end = before(caret, anchor) ? anchor : caret;
    const int last = end.line > start.line && end.offset == 0 ? end.line - 1 : end.line;
    return {start.line, last};
}

std::vector<std::optional<LineChange>> changes(const std::vector<std::string>& lines, Edit edit,
                                               std::string_view lineComment)
{
    if (edit == Edit::ToggleComment) return toggledComments(lines, lineComment);
    std::vector<std::optional<LineChange>> result(lines.size());
    // Only Indent passes over blank lines; Outdent also strips a line that holds nothing but
    // blanks.
    for (size_t i = 0; i < lines.size(); ++i) {
        if (edit == Edit::Indent && !isBlankLine(lines[i]))
            result[i] = LineChange{0, 0, "\t"};
        else if (edit == Edit::Outdent && firstTabStop(lines[i]) > 0)
            result[i] = LineChange{0, firstTabStop(lines[i]), {}};
    }
    return result;
}

int movedOffset(int offset, const LineChange& change, bool follows)
{
    const int at = int(change.at), removed = int(change.removed);
    const int inserted = int(change.inserted.size());
    // With a tab put in at 0, offset 0 becomes 1 if it follows and stays 0 if not. With three
    // bytes taken off at 0, offset 5 becomes 2, and offset 2, inside them, falls back to 0.
    if (offset < at || (offset == at && !follows && removed == 0)) return offset;
    if (offset >= at + removed) return offset - removed + inserted;
    return at + inserted;
}

bool apply(Editor& editor, Edit edit, std::string_view lineComment)
{
    const TextPlace anchor = editor.selectionAnchor(), caret = editor.selectionCaret();
    const LineRange range = linesOf(anchor, caret);
    std::vector<std::string> lines;
    // The range counts lines from 1, the editor's line and replaceLine from 0.
    for (int line = range.first; line <= range.last; ++line) lines.push_back(editor.line(line - 1));
    const auto found = changes(lines, edit, lineComment);
    if (std::none_of(found.begin(), found.end(), [](const auto& c) { return c.has_value(); }))
        return false;

    // The selection's start keeps the text put in before it inside the
    // selection; an empty selection is a caret, which moves past it.
    const bool empty = anchor == caret;
    const bool anchorFirst =
        anchor.line < caret.line || (anchor.line == caret.line && anchor.offset < caret.offset);
    const auto moved = [&](TextPlace place, bool isStart) {
        const int index = place.line - range.first;
        // An end on an unchanged line, or outside the range such as at the start of the line after
        // it, stays where it is.
        if (index < 0 || index >= int(found.size()) || !found[size_t(index)]) return place;
        return TextPlace{place.line,
                         movedOffset(place.offset, *found[size_t(index)], empty || !isStart)};
    };
    UndoStep step(editor);
    for (size_t i = 0; i < found.size(); ++i) {
        if (!found[i]) continue;
        std::string text = lines[i];
        text.replace(found[i]->at, found[i]->removed, found[i]->inserted);
        editor.replaceLine(range.first - 1 + int(i), text);
    }
    // Anchor and caret keep their roles, so a selection made backwards stays backwards.
    editor.select(moved(anchor, anchorFirst || empty), moved(caret, !anchorFirst && !empty));
    return true;
}

}  // namespace LineEdits

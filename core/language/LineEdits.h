#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Editor.h"

// Indenting, outdenting and commenting out whole lines: the selected lines,
// or the caret's line, each command one undo step. Tab moves the focus in
// this editor, so these are the keyboard's way to shift a block.
namespace LineEdits {

// A tab stop every eight columns, as the editor shows tabs.
inline constexpr int kTabWidth = 8;

enum class Edit { Indent, Outdent, ToggleComment };

// The 1-based lines a command changes: those the selection touches, but not
// the line a selection of several lines ends at the start of.
struct LineRange {
    int first, last;
};
LineRange linesOf(TextPlace anchor, TextPlace caret);

// One line's change: `removed` bytes at `at` give way to `inserted`.
struct LineChange {
    size_t at = 0, removed = 0;
    std::string inserted;
};

// What the command does to each of `lines` (nothing for a line it leaves
// alone). Indent puts a tab before every line that is not blank; Outdent
// takes off the blanks of one tab stop; ToggleComment takes `lineComment`
// off every commented line when all that are not blank are commented, and
// otherwise puts it on each, at the indentation the least indented one has.
std::vector<std::optional<LineChange>> changes(const std::vector<std::string>& lines, Edit edit,
                                               std::string_view lineComment);

// The place after the change on its line; `follows` says whether a place
// right where text goes in moves past it (the caret, and a selection's end)
// or stays before it (a selection's start, which then takes the new text in).
int movedOffset(int offset, const LineChange& change, bool follows);

// Runs the command on the editor's selected lines as one undo step and keeps
// the same text selected. False when it changed nothing.
bool apply(Editor& editor, Edit edit, std::string_view lineComment);

}  // namespace LineEdits

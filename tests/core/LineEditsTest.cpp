/*
 * Runs LineEdits::apply, which indents, outdents or toggles comments on the selected lines,
 * against an in-memory editor. A table test sets the lines and selection, applies one edit, then
 * compares the text, both selection ends, the undo stack and the text after undo. Smaller tests
 * cover an empty marker, a marker with a trailing blank, and a file read and written back with its
 * CR LF breaks.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "DocumentCodec.h"
#include "LineEdits.h"
#include "MemoryEditor.h"
#include "Platform.h"

namespace {

using Lines = std::vector<std::string>;
using LineEdits::Edit;

// Places are a 1-based line and a 0-based column. Anchor and caret are kept apart because a
// selection may run backward, and the edit must not swap its ends.
struct Case {
    const char* name;
    Lines before;
    Edit edit;
    TextPlace anchor, caret;
    Lines after;
    TextPlace anchorAfter, caretAfter;
};

}  // namespace

TEST(LineEdits, ChangeTheSelectedLinesAndKeepTheSelection)
{
    // A selection end moves by what was added or taken before it on its line. At column 0 a lone
    // caret moves past a new tab, while the start of a selection stays to take it in. Outdent
    // removes up to a tab stop of 8 columns, so ten spaces become two, and three spaces with a tab
    // go together. Commenting a mixed selection also marks the lines already commented: "//a"
    // becomes "////a", and toggling again restores it.
    const Case cases[] = {
        {"indent the caret's line, the caret moves with its text",
         {"a", "bc", "d"},
         Edit::Indent,
         {2, 1},
         {2, 1},
         {"a", "\tbc", "d"},
         {2, 2},
         {2, 2}},
        {"indent a caret at the line's start moves it past the tab",
         {"ab"},
         Edit::Indent,
         {1, 0},
         {1, 0},
         {"\tab"},
         {1, 1},
         {1, 1}},
        {"indent passes blank lines over, a selection from a line's start takes the tab in",
         {"a", "", "  ", "b"},
         Edit::Indent,
         {1, 0},
         {4, 1},
         {"\ta", "", "  ", "\tb"},
         {1, 0},
         {4, 2}},
        {"a selection ending at column 0 of the next line leaves that line out",
         {"a", "b", "c"},
         Edit::Indent,
         {1, 0},
         {3, 0},
         {"\ta", "\tb", "c"},
         {1, 0},
         {3, 0}},
        {"a backward selection is the same lines",
         {"a", "b", "c"},
         Edit::Indent,
         {3, 0},
         {1, 1},
         {"\ta", "\tb", "c"},
         {3, 0},
         {1, 2}},
        {"a selection ending at column 0 of its own line is that line",
         {"a", "b"},
         Edit::Indent,
         {2, 1},
         {2, 0},
         {"a", "\tb"},
         {2, 2},
         {2, 0}},
        {"outdent takes one tab, or the spaces of one tab stop",
         {"\t\ta", "          b", "c", "   \tx"},
         Edit::Outdent,
         {1, 0},
         {4, 5},
         {"\ta", "  b", "c", "x"},
         {1, 0},
         {4, 1}},
        {"outdent of a caret inside the removed blanks puts it at the line's start",
         {"\tab"},
         Edit::Outdent,
         {1, 1},
         {1, 1},
         {"ab"},
         {1, 0},
         {1, 0}},
        {"outdent with nothing to take changes nothing",
         {"a", "b"},
         Edit::Outdent,
         {1, 0},
         {2, 1},
         {"a", "b"},
         {1, 0},
         {2, 1}},
        {"comment at the least indentation, blank lines left alone",
         {"\tif (x)", "", "\t\tgo();"},
         Edit::ToggleComment,
         {1, 0},
         {3, 7},
         {"\t//if (x)", "", "\t//\tgo();"},
         {1, 0},
         {3, 9}},
        {"a mixed selection is commented throughout",
         {"//a", "b"},
         Edit::ToggleComment,
         {1, 0},
         {2, 1},
         {"////a", "//b"},
         {1, 0},
         {2, 3}},
        {"all commented are uncommented, each at its own indentation",
         {"//a", "  //b", ""},
         Edit::ToggleComment,
         {1, 0},
         {3, 0},
         {"a", "  b", ""},
         {1, 0},
         {3, 0}},
        {"uncomment of a caret after the marker keeps it on its character",
         {"  //abc"},
         Edit::ToggleComment,
         {1, 5},
         {1, 5},
         {"  abc"},
         {1, 3},
         {1, 3}},
        {"only blank lines: nothing to comment",
         {"", "\t"},
         Edit::ToggleComment,
         {1, 0},
         {2, 1},
         {"", "\t"},
         {1, 0},
         {2, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MemoryEditor editor;
        editor.lines = c.before;
        editor.select(c.anchor, c.caret);
        const bool changed = LineEdits::apply(editor, c.edit, "//");
        EXPECT_EQ(changed, c.after != c.before);
        EXPECT_EQ(editor.lines, c.after);
        EXPECT_EQ(editor.selectionAnchor(), c.anchorAfter);
        EXPECT_EQ(editor.selectionCaret(), c.caretAfter);
        // However many lines changed, one undo gives the text back.
        EXPECT_EQ(editor.undoStack.size(), changed ? 1u : 0u);
        // A case that changed nothing has an empty undo stack, so undo must then leave the lines
        // alone.
        editor.undo();
        EXPECT_EQ(editor.lines, c.before);
    }
}

TEST(LineEdits, ASchemeWithoutALineCommentCommentsNothing)
{
    MemoryEditor editor;
    editor.lines = {"a"};
    EXPECT_FALSE(LineEdits::apply(editor, Edit::ToggleComment, ""));
    EXPECT_EQ(editor.lines, Lines{"a"});
}

TEST(LineEdits, ALongerMarkerIsTakenOffWhole)
{
    MemoryEditor editor;
    // The marker is four characters with its blank; taking off three would leave a blank before
    // the a. The tab ahead of the second marker stays.
    editor.lines = {"REM a", "\tREM b"};
    editor.select({1, 0}, {2, 6});
    EXPECT_TRUE(LineEdits::apply(editor, Edit::ToggleComment, "REM "));
    EXPECT_EQ(editor.lines, (Lines{"a", "\tb"}));
}

// The lines are edited without their breaks: a CR LF file stays CR LF, its
// final break and every line's break as they were.
TEST(LineEdits, ACrLfDocumentKeepsItsBreaks)
{
    QTemporaryDir dir;
    const std::string path = dir.filePath("crlf-final-break.map").toStdString();
    Platform::writeFile(path, "a\r\n\r\nb\r\n");
    MemoryEditor editor;
    editor.readFile(path);
    editor.select({1, 0}, {4, 0});
    EXPECT_TRUE(LineEdits::apply(editor, Edit::Indent, "//"));
    EXPECT_TRUE(LineEdits::apply(editor, Edit::ToggleComment, "//"));
    editor.writeFile(path);
    EXPECT_EQ(DocumentCodec::readFileBytes(path), "\t//a\r\n\r\n\t//b\r\n");
}

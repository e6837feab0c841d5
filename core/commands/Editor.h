#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "BreakStyle.h"
#include "DocumentCodec.h"

// A place in the text by the document's bytes: a 1-based line and the count
// of the line's bytes before it (0 at its start). Places past a line's end
// are at its end.
struct TextPlace {
    int line = 1;
    int offset = 0;
    bool operator==(const TextPlace&) const = default;
};

// The document editor as the program's commands see it. Lines are 8-bit text
// in the document's code page, without their breaks. A document may have no
// lines at all (an empty file), unlike an editor component, which always shows
// one.
class Editor {
public:
    virtual ~Editor() = default;

    virtual int lineCount() const = 0;
    // Empty for an index outside the document.
    virtual std::string line(int index) const = 0;
    virtual void replaceLine(int index, std::string_view text) = 0;
    // index runs from 0 to lineCount(); lineCount() appends.
    virtual void insertLine(int index, std::string_view text) = 0;
    virtual void appendLine(std::string_view text) = 0;
    // Removes every line; a non-empty document also loses its undo and redo
    // history and the caret goes to line 1, column 1. Keeps the break style.
    virtual void clear() = 0;

    // Replaces the lines by those of the file and remembers its break style.
    // Not an undoable change; leaves the modified flag clear. Gives what the
    // file holds that a save of the unchanged text would not give back.
    virtual DocumentCodec::Oddities readFile(const std::string& path) = 0;
    // Writes every line followed by the remembered break, except the last.
    // Every save keeps the version of the file it replaces (Versions): the
    // result says why it could not, and is empty when it was kept or there
    // was nothing to keep. The save itself is done either way.
    virtual std::string writeFile(const std::string& path) = 0;
    virtual BreakStyle breakStyle() const = 0;
    // Puts the lines of a document's bytes (any breaks) in place of the whole
    // text as one undoable change, and writes with `breaks` from then on.
    // Leaves the modified flag and the caret to the caller.
    virtual void replaceText(std::string_view bytes, BreakStyle breaks) = 0;

    // 1-based; the column counts positions past the end of the line too.
    virtual int caretLine() const = 0;
    virtual int caretColumn() const = 0;
    // Moves the caret to a 1-based line keeping its column, scrolls the line
    // just into view and removes any selection.
    virtual void moveCaretToLine(int line) = 0;

    // The selection's two ends (the same place when nothing is selected),
    // and a new one, scrolled into view.
    virtual TextPlace selectionAnchor() const = 0;
    virtual TextPlace selectionCaret() const = 0;
    virtual void select(TextPlace anchor, TextPlace caret) = 0;

    virtual bool modified() const = 0;
    virtual void setModified(bool modified) = 0;

    // Paints the caret's line red until switched off.
    virtual void setActiveLineRed(bool red) = 0;

    virtual void undo() = 0;
    virtual void redo() = 0;
    virtual void cut() = 0;
    virtual void copy() = 0;
    virtual void paste() = 0;
    virtual void selectAll() = 0;
    virtual void focus() = 0;

    // Changes between the two calls undo and redo as one step. Nested pairs
    // belong to the outermost.
    virtual void beginUndoStep() = 0;
    virtual void endUndoStep() = 0;

    // Calls visit(index, text) for the lines from `from` on, in order, until it
    // returns false. Implementations override it to walk their own storage in
    // one pass.
    virtual void forEachLine(int from,
                             const std::function<bool(int, std::string_view)>& visit) const
    {
        const int count = lineCount();
        for (int i = from < 0 ? 0 : from; i < count; ++i)
            if (!visit(i, line(i))) return;
    }
};

// Makes the changes of one scope a single undo step, also when they throw.
class UndoStep {
public:
    explicit UndoStep(Editor& editor) : editor_(editor) { editor_.beginUndoStep(); }
    ~UndoStep() { editor_.endUndoStep(); }
    UndoStep(const UndoStep&) = delete;
    UndoStep& operator=(const UndoStep&) = delete;

private:
    Editor& editor_;
};

#pragma once

#include <optional>
#include <string>
#include <vector>

#include "CodePage.h"
#include "Editor.h"

// An editor that keeps its lines in memory: the document model without a
// window, for running the program's commands headless.
class MemoryEditor : public Editor {
public:
    std::vector<std::string> lines;
    BreakStyle style = BreakStyle::CRLF;
    int caretLineNumber = 1;
    int caretColumnNumber = 1;
    bool isModified = false;
    bool activeLineRed = false;
    bool hasFocus = false;
    bool selection = false;
    // The selection's anchor; none: where the caret is. The caret's place is
    // caretLineNumber with caretColumnNumber - 1 bytes before it.
    std::optional<TextPlace> anchor;
    // Whole-document snapshots for undo and redo, one per undo step.
    std::vector<std::vector<std::string>> undoStack, redoStack;
    // When set, readFile fails with this message, as a file that cannot be
    // read does (for root too, whom permissions do not stop).
    std::string readFailure;

    int lineCount() const override { return int(lines.size()); }
    std::string line(int index) const override;
    void replaceLine(int index, std::string_view text) override;
    void insertLine(int index, std::string_view text) override;
    void appendLine(std::string_view text) override { insertLine(lineCount(), text); }
    void clear() override;
    DocumentCodec::Oddities readFile(const std::string& path) override;
    std::string writeFile(const std::string& path) override;
    BreakStyle breakStyle() const override { return style; }
    void replaceText(std::string_view bytes, BreakStyle breaks) override;
    int caretLine() const override { return caretLineNumber; }
    int caretColumn() const override { return caretColumnNumber; }
    void moveCaretToLine(int line) override;
    TextPlace selectionAnchor() const override { return anchor.value_or(selectionCaret()); }
    TextPlace selectionCaret() const override { return {caretLineNumber, caretColumnNumber - 1}; }
    void select(TextPlace from, TextPlace to) override;
    bool modified() const override { return isModified; }
    void setModified(bool modified) override { isModified = modified; }
    void setActiveLineRed(bool red) override { activeLineRed = red; }
    void undo() override;
    void redo() override;
    void cut() override {}
    void copy() override {}
    void paste() override {}
    void selectAll() override { selection = true; }
    void focus() override { hasFocus = true; }
    void beginUndoStep() override;
    void endUndoStep() override;

private:
    void recordChange();
    int undoDepth_ = 0;
    bool stepRecorded_ = false;
};

/*
 * Holds a document as a vector of lines for the tests, with undo and redo as stacks of whole
 * copies of it. Changes to lines or text go through recordChange first, which saves the lines and
 * drops what could be redone; between beginUndoStep and endUndoStep only the first change is
 * saved, so one undo reverts them all. Reading a file starts afresh with empty stacks.
 */
#include "MemoryEditor.h"

#include "DocumentCodec.h"
#include "Error.h"
#include "Platform.h"
#include "Versions.h"

std::string MemoryEditor::line(int index) const
{
    if (index < 0 || index >= lineCount()) return {};
    return lines[size_t(index)];
}

void MemoryEditor::recordChange()
{
    // Inside an undo step only the state before its first change is kept.
    if (undoDepth_ > 0 && stepRecorded_) return;
    undoStack.push_back(lines);
    redoStack.clear();
    if (undoDepth_ > 0) stepRecorded_ = true;
}

void MemoryEditor::replaceLine(int index, std::string_view text)
{
    if (index < 0 || index >= lineCount())
        throw AppError("List index out of bounds (" + std::to_string(index) + ").");
    recordChange();
    lines[size_t(index)] = std::string(text);
}

void MemoryEditor::insertLine(int index, std::string_view text)
{
    // An index equal to the line count is allowed and appends.
    if (index < 0 || index > lineCount())
        throw AppError("List index out of bounds (" + std::to_string(index) + ").");
    recordChange();
    lines.insert(lines.begin() + index, std::string(text));
}

void MemoryEditor::clear()
{
    // A document already empty keeps its undo and redo stacks.
    if (lines.empty()) return;
    lines.clear();
    undoStack.clear();
    redoStack.clear();
    caretLineNumber = caretColumnNumber = 1;
}

DocumentCodec::Oddities MemoryEditor::readFile(const std::string& path)
{
    if (!readFailure.empty()) throw AppError(readFailure);
    // Read before any field is set, so a failure leaves the old document whole.
    const std::string bytes = DocumentCodec::readFileBytes(path);
    lines = DocumentCodec::splitLines(bytes);
    style = DocumentCodec::detectBreakStyle(bytes);
    undoStack.clear();
    redoStack.clear();
    caretLineNumber = caretColumnNumber = 1;
    isModified = false;
    return DocumentCodec::odditiesOf(bytes);
}

void MemoryEditor::replaceText(std::string_view bytes, BreakStyle breaks)
{
    recordChange();
    lines = DocumentCodec::splitLines(bytes);
    style = breaks;
}

std::string MemoryEditor::writeFile(const std::string& path)
{
    return Versions::writeOver(path, DocumentCodec::joinLines(lines, style)).problem;
}

void MemoryEditor::moveCaretToLine(int line)
{
    caretLineNumber = line;
    selection = false;
    anchor.reset();
}

void MemoryEditor::select(TextPlace from, TextPlace to)
{
    caretLineNumber = to.line;
    // Offsets count from 0, columns from 1.
    caretColumnNumber = to.offset + 1;
    anchor = from;
    selection = !(from == to);
}

void MemoryEditor::undo()
{
    if (undoStack.empty()) return;
    redoStack.push_back(lines);
    // Only the lines go back; break style, caret and modified flag stay.
    lines = undoStack.back();
    undoStack.pop_back();
}

void MemoryEditor::redo()
{
    if (redoStack.empty()) return;
    undoStack.push_back(lines);
    lines = redoStack.back();
    redoStack.pop_back();
}

void MemoryEditor::beginUndoStep()
{
    // Steps can nest: only the outermost one starts a new record.
    if (undoDepth_++ == 0) stepRecorded_ = false;
}

void MemoryEditor::endUndoStep()
{
    --undoDepth_;
}

/*
 * Wraps the Scintilla component so that callers work with lines in the document's code page, while
 * the component holds UTF-8 text broken by '\n'. Loading decodes the file's bytes into the
 * component, and saving encodes them back with the break style found at loading. Two flags add
 * what the component cannot tell: that a document has no lines at all, and that it counts as
 * modified without an edit. Every text change clears both flags, so code that sets one does so
 * after its own change.
 */
#include "ScintillaEditor.h"

#include <Qsci/qscicommand.h>
#include <Qsci/qscicommandset.h>
#include <QKeyEvent>

#include "DocumentCodec.h"
#include "EditorText.h"
#include "Error.h"

namespace {

const CodePage& defaultCodePage()
{
    static const CodePage codePage;
    return codePage;
}

}  // namespace

ScintillaEditor::ScintillaEditor(QWidget* parent)
    : QsciScintilla(parent), codePage_(&defaultCodePage())
{
    setUtf8(true);
    // Enter and paste both produce '\n' only, which forEachLine relies on when it splits the text.
    sci(SCI_SETEOLMODE, SC_EOL_LF);
    sci(SCI_SETPASTECONVERTENDINGS, 1);

    setFont(courierNew(13));
    applyGutter();

    setEdgeMode(QsciScintilla::EdgeLine);
    setEdgeColumn(90);

    setAutoIndent(true);
    setTabWidth(8);
    setIndentationsUseTabs(true);
    setTabIndents(true);
    setBackspaceUnindents(false);
    sci(SCI_SETVIRTUALSPACEOPTIONS, SCVS_RECTANGULARSELECTION | SCVS_USERACCESSIBLE);
    // Only the lines in view are styled; never the whole file at once.
    sci(SCI_SETIDLESTYLING, SC_IDLESTYLING_NONE);
    sci(SCI_SETLAYOUTCACHE, SC_CACHE_PAGE);
    setCaretLineBackgroundColor(Qt::red);
    setCaretLineVisible(false);
    sci(SCI_SETCARETLINEVISIBLEALWAYS, 1);

    // An edit gives the document at least one line, and from then on the component's save point
    // tells whether it is modified.
    connect(this, &QsciScintilla::textChanged, this, [this] {
        hasNoLines_ = false;
        forcedModified_ = false;
    });
}

QFont ScintillaEditor::courierNew(int pixels) const
{
    // The component takes font sizes in points only; a pixel-sized font would
    // reach it as the smallest size it has.
    QFont font("Courier New");
    // At 96 dpi, 13 pixels become 13 * 72 / 96 = 9.75 points.
    font.setPointSizeF(pixels * 72.0 / logicalDpiY());
    return font;
}

void ScintillaEditor::applyGutter()
{
    const QFont gutterFont = courierNew(11);
    setMarginsFont(gutterFont);
    setMarginType(0, QsciScintilla::NumberMargin);
    setMarginLineNumbers(0, true);
    // Room for six digits plus the gutter's left offset of 5 px.
    setMarginWidth(0, QFontMetrics(gutterFont).horizontalAdvance("000000") + 5);
    setMarginWidth(1, 0);
}

void ScintillaEditor::setLexer(QsciLexer* lexer)
{
    QsciScintilla::setLexer(lexer);
    // Attaching a lexer can overwrite the line-number style, so the gutter is set up again.
    applyGutter();
}

long ScintillaEditor::sci(unsigned int message, unsigned long wParam, long lParam) const
{
    return SendScintilla(message, wParam, lParam);
}

// Unbinds the keys from the component's own commands, both as main and as alternate key. Only the
// first chord of a sequence is compared.
void ScintillaEditor::releaseKeys(const QList<QKeySequence>& keys)
{
    for (QsciCommand* command : standardCommands()->commands()) {
        for (const QKeySequence& key : keys) {
            if (key.isEmpty()) continue;
            const int code = key[0].toCombined();
            if (command->key() == code) command->setKey(0);
            if (command->alternateKey() == code) command->setAlternateKey(0);
        }
    }
}

int ScintillaEditor::lineCount() const
{
    // The component counts one line even in an empty text; the flag tells "no lines" from "one
    // empty line".
    if (hasNoLines_ && length() == 0) return 0;
    return int(sci(SCI_GETLINECOUNT));
}

// The view points into the component's own buffer and holds only until the text next changes.
std::string_view ScintillaEditor::rangeText(long start, long end) const
{
    const char* text = static_cast<const char*>(SendScintillaPtrResult(SCI_GETCHARACTERPOINTER));
    return std::string_view(text + start, size_t(end - start));
}

std::string ScintillaEditor::line(int index) const
{
    if (index < 0 || index >= lineCount()) return {};
    const long start = sci(SCI_POSITIONFROMLINE, (unsigned long)index);
    const long end = sci(SCI_GETLINEENDPOSITION, (unsigned long)index);
    // The component writes a closing zero after the text, so a line of 5 bytes needs 6; the extra
    // one is cut off below.
    std::string utf8(size_t(end - start) + 1, '\0');
    SendScintilla(SCI_GETTEXTRANGE, start, end, utf8.data());
    utf8.resize(size_t(end - start));
    return EditorText::lineToDocument(utf8, *codePage_);
}

// A place is a line and a column, not a byte position, so it still has meaning after the text
// changes. A caret 3 columns past the end of a 4-column line has column 7.
ScintillaEditor::Place ScintillaEditor::caretPlace() const
{
    const long pos = sci(SCI_GETCURRENTPOS);
    const long main = sci(SCI_GETMAINSELECTION);
    return {int(sci(SCI_LINEFROMPOSITION, (unsigned long)pos)),
            int(sci(SCI_GETCOLUMN, (unsigned long)pos) +
                sci(SCI_GETSELECTIONNCARETVIRTUALSPACE, (unsigned long)main))};
}

ScintillaEditor::Place ScintillaEditor::anchorPlace() const
{
    const long pos = sci(SCI_GETANCHOR);
    const long main = sci(SCI_GETMAINSELECTION);
    return {int(sci(SCI_LINEFROMPOSITION, (unsigned long)pos)),
            int(sci(SCI_GETCOLUMN, (unsigned long)pos) +
                sci(SCI_GETSELECTIONNANCHORVIRTUALSPACE, (unsigned long)main))};
}

long ScintillaEditor::positionOfColumn(int line, int column, long* virtualSpace) const
{
    // On a line shorter than the column this stops at the line's end, and the rest becomes virtual
    // space: column 7 on a 4-column line gives 3.
    const long pos = sci(SCI_FINDCOLUMN, (unsigned long)line, column);
    *virtualSpace = std::max(0L, long(column) - sci(SCI_GETCOLUMN, (unsigned long)pos));
    return pos;
}

void ScintillaEditor::restore(Place anchor, Place caret)
{
    long anchorVirtual = 0, caretVirtual = 0;
    const long anchorPos = positionOfColumn(anchor.line, anchor.column, &anchorVirtual);
    const long caretPos = positionOfColumn(caret.line, caret.column, &caretVirtual);
    // This must come first: it leaves a single selection, number 0, without virtual space, which
    // the next two calls then add.
    sci(SCI_SETSELECTION, (unsigned long)caretPos, anchorPos);
    sci(SCI_SETSELECTIONNCARETVIRTUALSPACE, 0, caretVirtual);
    sci(SCI_SETSELECTIONNANCHORVIRTUALSPACE, 0, anchorVirtual);
}

void ScintillaEditor::replaceLine(int index, std::string_view text)
{
    if (index < 0 || index >= lineCount())
        throw AppError("List index out of bounds (" + std::to_string(index) + ").");
    const Place anchor = anchorPlace(), caret = caretPlace();
    const std::string utf8 = EditorText::lineFromDocument(text, *codePage_);
    // The target leaves out the line break, so the lines below stay separate.
    sci(SCI_SETTARGETRANGE, (unsigned long)sci(SCI_POSITIONFROMLINE, (unsigned long)index),
        sci(SCI_GETLINEENDPOSITION, (unsigned long)index));
    SendScintilla(SCI_REPLACETARGET, utf8.size(), utf8.c_str());
    restore(anchor, caret);
}

void ScintillaEditor::insertLine(int index, std::string_view text)
{
    const int count = lineCount();
    // An index equal to the count is allowed and appends.
    if (index < 0 || index > count)
        throw AppError("List index out of bounds (" + std::to_string(index) + ").");
    const Place anchor = anchorPlace(), caret = caretPlace();
    std::string utf8 = EditorText::lineFromDocument(text, *codePage_);
    long at = 0;
    if (count == 0) {
        at = 0;
    } else if (index < count) {
        // In "a\nb", inserting "x" at 1 puts "x\n" at position 2, while inserting it at 2 puts
        // "\nx" at position 3, since the last line has no break to follow.
        at = sci(SCI_POSITIONFROMLINE, (unsigned long)index);
        utf8 += '\n';
    } else {
        at = length();
        utf8.insert(utf8.begin(), '\n');
    }
    // Set by hand because an empty first line inserts no bytes, and so no text change would clear
    // the flag.
    hasNoLines_ = false;
    SendScintilla(SCI_INSERTTEXT, (uintptr_t)at, utf8.c_str());
    // The caret keeps its line number, even when the new line has pushed its text down.
    restore(anchor, caret);
}

void ScintillaEditor::appendLine(std::string_view text)
{
    insertLine(lineCount(), text);
}

void ScintillaEditor::clear()
{
    if (lineCount() == 0) return;
    sci(SCI_CLEARALL);
    sci(SCI_EMPTYUNDOBUFFER);
    sci(SCI_GOTOPOS, 0);
    // Comes after the clearing, whose change signal resets the flag.
    hasNoLines_ = true;
}

void ScintillaEditor::readFile(const std::string& path)
{
    // Reading and decoding come before the component is touched, so a failure in either leaves the
    // old document in place.
    const std::string bytes = DocumentCodec::readFileBytes(path);
    const std::string text = EditorText::fromDocument(bytes, *codePage_);
    breakStyle_ = DocumentCodec::detectBreakStyle(bytes);
    // The load is not recorded, and the older history is dropped below because it belongs to the
    // replaced text.
    sci(SCI_SETUNDOCOLLECTION, 0);
    sci(SCI_CLEARALL);
    SendScintilla(SCI_APPENDTEXT, text.size(), text.data());
    sci(SCI_SETUNDOCOLLECTION, 1);
    sci(SCI_EMPTYUNDOBUFFER);
    sci(SCI_GOTOPOS, 0);
    hasNoLines_ = bytes.empty();
    sci(SCI_SETSAVEPOINT);
    forcedModified_ = false;
}

std::string ScintillaEditor::documentBytes(const std::string& pathForMessages) const
{
    if (lineCount() == 0) return {};
    const auto text = rangeText(0, length());
    auto encoded = EditorText::toDocument(text, *codePage_, breakStyle_);
    // The bad line is counted from 0 and shown to the user from 1.
    if (encoded.badLine >= 0)
        throw AppError("Line " + std::to_string(encoded.badLine + 1) +
                       " holds a character that the code page " + codePage_->name() +
                       " cannot store. Nothing was written to \"" + pathForMessages + "\".");
    // A member of a local is not moved on return by itself; without the move the whole document
    // would be copied.
    return std::move(encoded.bytes);
}

void ScintillaEditor::writeFile(const std::string& path)
{
    // The bytes are complete before writing starts, so an encoding error leaves the file
    // untouched. The modified state stays as it was; setModified(false) resets it.
    DocumentCodec::writeFileBytes(path, documentBytes(path));
}

int ScintillaEditor::caretLine() const
{
    return caretPlace().line + 1;
}

int ScintillaEditor::caretColumn() const
{
    return caretPlace().column + 1;
}

void ScintillaEditor::moveCaretToLine(int line)
{
    const int column = caretPlace().column;
    // Lines are numbered from 1 here. In a document of 100 lines, 250 leads to index 99 and 0 to
    // index 0. The component's own count is used because it is at least 1.
    const int target = std::clamp(line - 1, 0, std::max(0, int(sci(SCI_GETLINECOUNT)) - 1));
    restore({target, column}, {target, column});
    sci(SCI_SCROLLCARET);
}

bool ScintillaEditor::modified() const
{
    return forcedModified_ || sci(SCI_GETMODIFY) != 0;
}

void ScintillaEditor::setModified(bool modified)
{
    if (modified) {
        // The save point can only be set, not taken away, so an unedited text is marked through
        // the flag.
        if (!sci(SCI_GETMODIFY)) forcedModified_ = true;
        return;
    }
    forcedModified_ = false;
    sci(SCI_SETSAVEPOINT);
}

void ScintillaEditor::setActiveLineRed(bool red)
{
    setCaretLineVisible(red);
}

void ScintillaEditor::beginUndoStep()
{
    // Steps may nest: only the outermost pair reaches the component, so everything within is
    // undone at once. Each begin needs its end.
    if (undoDepth_++ == 0) sci(SCI_BEGINUNDOACTION);
}

void ScintillaEditor::endUndoStep()
{
    if (--undoDepth_ == 0) sci(SCI_ENDUNDOACTION);
}

// Visits lines from the given index, a negative one meaning 0, until the visitor returns false.
// The text passed is valid only during that call, and the visitor must not edit the document,
// since the whole walk reads one view of its buffer.
void ScintillaEditor::forEachLine(int from,
                                  const std::function<bool(int, std::string_view)>& visit) const
{
    const int count = lineCount();
    if (from >= count) return;
    from = std::max(from, 0);
    const long start = sci(SCI_POSITIONFROMLINE, (unsigned long)from);
    const std::string_view text = rangeText(start, length());
    size_t pos = 0;
    std::string converted;
    for (int index = from; index < count; ++index) {
        size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        std::string_view lineText = text.substr(pos, end - pos);
        if (!lineText.empty() && lineText.back() == '\r') lineText.remove_suffix(1);
        // A plain ASCII line is passed straight from the buffer, which saves a conversion and a
        // copy.
        if (!EditorText::isAscii(lineText)) {
            converted = EditorText::lineToDocument(lineText, *codePage_);
            lineText = converted;
        }
        if (!visit(index, lineText)) return;
        // After the last line this lies one past the text's end, where substr would throw, so the
        // line count must end the loop.
        pos = end + 1;
    }
}

void ScintillaEditor::keyPressEvent(QKeyEvent* event)
{
    const auto mods = event->modifiers() & ~Qt::KeypadModifier;
    if (event->key() == Qt::Key_Tab && mods == Qt::NoModifier) {
        // Plain Tab leaves the editor instead of indenting. Naming QWidget's version bypasses
        // overrides in the classes between.
        QWidget::focusNextPrevChild(true);
        return;
    }
    if (event->key() == Qt::Key_Backtab) {
        QWidget::focusNextPrevChild(false);
        return;
    }
    QsciScintilla::keyPressEvent(event);
}

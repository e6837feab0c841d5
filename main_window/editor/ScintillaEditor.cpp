#include "ScintillaEditor.h"

#include <Qsci/qscicommand.h>
#include <Qsci/qscicommandset.h>

#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <algorithm>
#include <cstddef>
#include <optional>
#include <utility>

#include "DocumentFile.h"
#include "EditorAccessibility.h"
#include "EditorText.h"
#include "Error.h"
#include "Fonts.h"
#include "LineEdits.h"
#include "Platform.h"

// The component's interface for filling a document that no view shows yet
// (its SCI_CREATELOADER message hands one out), declared as the component
// declares it, under its own name: its installed headers leave it out. It is
// implemented inside the component only, which is one more reason it must not
// be a type of this file alone (the compiler would see nothing implement it).
class ILoader {
public:
    virtual int Release() = 0;
    // 0, or the component's status code for a failure (out of memory).
    virtual int AddData(const char* data, std::ptrdiff_t length) = 0;
    // The filled document, which keeps the loader's reference.
    virtual void* ConvertToDocument() = 0;
};

namespace {

const CodePage& defaultCodePage()
{
    static const CodePage codePage;
    return codePage;
}

// A file's text goes to the component kLoadPiece bytes at a time, each
// converted just before it is handed over.
constexpr size_t kLoadPiece = size_t(1) << 20;

// The component answers through a long, which on 64-bit Windows is narrower
// than a pointer; there a pointer comes only from the one call that returns
// one, which takes no arguments.
constexpr bool kLongHoldsPointer = sizeof(long) >= sizeof(void*);

ILoader* createLoader(QsciScintillaBase& component, size_t room)
{
    if constexpr (kLongHoldsPointer)
        return reinterpret_cast<ILoader*>(
            component.SendScintilla(QsciScintillaBase::SCI_CREATELOADER, (unsigned long)room));
    // Without the room given, the loader grows as the text comes.
    return static_cast<ILoader*>(
        component.SendScintillaPtrResult(QsciScintillaBase::SCI_CREATELOADER));
}

// A document being filled; let go of unless it was finished.
class DocumentLoad {
public:
    DocumentLoad(QsciScintillaBase& component, size_t room, const std::string& path)
        : loader_(createLoader(component, room)), path_(path)
    {
        if (!loader_) outOfMemory();
    }
    ~DocumentLoad()
    {
        if (loader_) loader_->Release();
    }
    DocumentLoad(const DocumentLoad&) = delete;
    DocumentLoad& operator=(const DocumentLoad&) = delete;

    void add(std::string_view text)
    {
        if (loader_->AddData(text.data(), std::ptrdiff_t(text.size())) != 0) outOfMemory();
    }
    void* finish() { return std::exchange(loader_, nullptr)->ConvertToDocument(); }

private:
    [[noreturn]] void outOfMemory() const
    {
        throw AppError("There is not enough memory to open \"" + path_ + "\".");
    }

    ILoader* loader_;
    const std::string& path_;
};

}  // namespace

ScintillaEditor::ScintillaEditor(QWidget* parent)
    : QsciScintilla(parent), codePage_(&defaultCodePage())
{
    EditorAccessibility::installFactory();
    // The gutter reads left to right in margin numbers: the problems' marks
    // next to the line numbers, then the folds', whichever feature is built
    // first.
    margins_.place("problems");
    margins_.place("folds");
    applyDocumentSettings();
    sci(SCI_SETPASTECONVERTENDINGS, 1);

    setFont(textFont());
    fitLinesToMarks();
    applyGutter();

    setEdgeMode(QsciScintilla::EdgeLine);
    setEdgeColumn(90);

    setAutoIndent(true);
    sci(SCI_SETVIRTUALSPACEOPTIONS, SCVS_RECTANGULARSELECTION | SCVS_USERACCESSIBLE);
    // Only the lines in view are styled; never the whole file at once.
    sci(SCI_SETIDLESTYLING, SC_IDLESTYLING_NONE);
    sci(SCI_SETLAYOUTCACHE, SC_CACHE_PAGE);
    // The horizontal scroll bar shows once a line drawn is wider than the
    // view, not for an empty document.
    sci(SCI_SETSCROLLWIDTH, 1);
    sci(SCI_SETSCROLLWIDTHTRACKING, 1);
    setCaretLineBackgroundColor(Qt::red);
    setCaretLineVisible(false);
    sci(SCI_SETCARETLINEVISIBLEALWAYS, 1);

    // The component reports each insertion and deletion to its accessibility
    // layer by counting the characters from the start of the document to the
    // change, whether or not anyone listens: a keystroke near the end of a
    // 200 MB file would cost a pass over 200 MB. That happens only for the
    // notices sent after a change, so the editor takes only those sent before
    // one and emits textChanged itself once the change is done.
    sci(SCI_SETMODEVENTMASK, SC_MOD_BEFOREINSERT | SC_MOD_BEFOREDELETE);
    connect(this, &QsciScintillaBase::SCN_MODIFIED, this,
            [this](int position, int type, const char*, int length) {
                changeComing(position, type, length);
            });
    accessibility_ = new EditorAccessibility(this);
}

void ScintillaEditor::changeComing(int position, int type, int length)
{
    if (watched()) {
        // The notice before an insertion has no text; the text is read once
        // the insertion is made, which it is by the next notice or report.
        tellInsertion();
        if (type & SC_MOD_BEFOREINSERT)
            insertion_ = {position, length};
        else if (type & SC_MOD_BEFOREDELETE)
            tellWatchers([&](ChangeWatcher& w) { w.changeComing(position, length, {}); });
    }
    hasNoLines_ = false;
    forcedModified_ = false;
    textOnFile_ = false;
    changePending_ = true;
    earliestChange_ = std::min(earliestChange_, long(position));
    const long changedEnd = (type & SC_MOD_BEFOREDELETE) ? long(position) + length : long(position);
    unchangedTail_ = std::min(unchangedTail_, textLength() - changedEnd);
    // Changes made outside any event or method of this class still get their
    // report, as soon as control returns to the event loop.
    if (!reportQueued_) {
        reportQueued_ = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                reportQueued_ = false;
                reportChange();
            },
            Qt::QueuedConnection);
    }
}

void ScintillaEditor::tellInsertion()
{
    const Insertion made = std::exchange(insertion_, {});
    if (made.length <= 0 || !watched()) return;
    std::string text(size_t(made.length) + 1, '\0');
    SendScintilla(SCI_GETTEXTRANGE, made.position, made.position + made.length, text.data());
    text.pop_back();
    tellWatchers([&](ChangeWatcher& w) { w.changeComing(made.position, 0, text); });
}

void ScintillaEditor::reportChange()
{
    // The changes of one undo step are one change: reported at its end.
    if (!changePending_ || undoDepth_ > 0) return;
    changePending_ = false;
    fitGutterToLines();
    tellInsertion();
    tellWatchers([](ChangeWatcher& w) { w.changesDone(); });
    emit textChanged();
}

namespace {

// The events through which the user edits the text: the report follows them
// at once. Other events (focus, closing) leave a pending report to the event
// loop, so that no listener hears of a change while the window is going away.
bool editsText(QEvent::Type type)
{
    switch (type) {
        case QEvent::KeyPress:
        case QEvent::InputMethod:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::Drop: return true;
        default: return false;
    }
}

}  // namespace

bool ScintillaEditor::reportEdits(QEvent::Type type, bool handled)
{
    if (editsText(type)) reportChange();
    return handled;
}

// The type is read first: handling may end the event.
bool ScintillaEditor::event(QEvent* event)
{
    const QEvent::Type type = event->type();
    // A key the system names no key of its own (Wine gives AltGr, and a
    // key a keyboard has beyond the layout's, no key code) is no command's:
    // the editor takes it. Left to the window's shortcuts, it starts a
    // sequence that swallows the character typed with it.
    if (type == QEvent::ShortcutOverride && static_cast<QKeyEvent*>(event)->key() == 0) {
        event->accept();
        return true;
    }
    return reportEdits(type, QsciScintilla::event(event));
}

bool ScintillaEditor::viewportEvent(QEvent* event)
{
    const QEvent::Type type = event->type();
    return reportEdits(type, QsciScintilla::viewportEvent(event));
}

void ScintillaEditor::undo()
{
    QsciScintilla::undo();
    reportChange();
}

void ScintillaEditor::redo()
{
    QsciScintilla::redo();
    reportChange();
}

void ScintillaEditor::cut()
{
    QsciScintilla::cut();
    reportChange();
}

void ScintillaEditor::paste()
{
    QsciScintilla::paste();
    reportChange();
}

void ScintillaEditor::applyGutter()
{
    const QFont gutterFont = textFont(kGutterPixels);
    setMarginsFont(gutterFont);
    setMarginType(0, QsciScintilla::NumberMargin);
    setMarginLineNumbers(0, true);
    fitGutterToZoom();
    // The component shows its second margin from the start; a margin is
    // shown only once a feature has asked for it (and shows it itself).
    for (int number = margins_.first(); number <= margins_.last(); ++number)
        if (!margins_.asked(number)) setMarginWidth(number, 0);
}

namespace {

// The digits the last line's number takes, six at least, so that the gutter
// keeps its width for every usual mission and grows only for a huge one.
int lineNumberDigits(long lines)
{
    int digits = 1;
    for (; lines >= 10; lines /= 10) ++digits;
    return std::max(6, digits);
}

}  // namespace

void ScintillaEditor::fitLinesToMarks()
{
    const QFont font = textFontAtZoom(zoomLevel());
    QFont bold = font;
    bold.setBold(true);
    setRoomAboveAscent(std::max(marksAboveAscent(font), marksAboveAscent(bold)));
}

void ScintillaEditor::fitGutterToZoom()
{
    gutterDigits_ = lineNumberDigits(sci(SCI_GETLINECOUNT));
    const std::string zeros(size_t(gutterDigits_), '0');
    if (sci(SCI_GETZOOM) == 0) {
        // Room for the digits plus the gutter's left offset of 5 px.
        setMarginWidth(0, QFontMetrics(textFont(kGutterPixels))
                                  .horizontalAdvance(QString::fromLatin1(zeros.c_str())) +
                              5);
        return;
    }
    const long width = SendScintilla(SCI_TEXTWIDTH, (uintptr_t)STYLE_LINENUMBER, zeros.c_str());
    setMarginWidth(0, int(width) + 5);
}

void ScintillaEditor::fitGutterToLines()
{
    // Once per change: the line count is the component's at no cost.
    if (lineNumberDigits(sci(SCI_GETLINECOUNT)) != gutterDigits_) fitGutterToZoom();
}

void ScintillaEditor::setLexer(QsciLexer* lexer)
{
    QsciScintilla::setLexer(lexer);
    applyGutter();
}

int ScintillaEditor::NumberPool::find(std::string_view name) const
{
    const auto found = std::find(names_.begin(), names_.end(), name);
    return found == names_.end() ? -1 : int(found - names_.begin());
}

void ScintillaEditor::NumberPool::place(std::string_view name)
{
    if (find(name) >= 0 || first_ + int(names_.size()) > last_) return;
    names_.emplace_back(name);
    asked_.push_back(false);
}

int ScintillaEditor::NumberPool::take(std::string_view name)
{
    place(name);
    const int index = find(name);
    if (index < 0) return -1;
    asked_[size_t(index)] = true;
    return first_ + index;
}

bool ScintillaEditor::NumberPool::asked(int number) const
{
    const int index = number - first_;
    return index >= 0 && index < int(asked_.size()) && asked_[size_t(index)];
}

long ScintillaEditor::sci(unsigned int message, unsigned long wParam, long lParam) const
{
    return SendScintilla(message, wParam, lParam);
}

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
    if (hasNoLines_ && length() == 0) return 0;
    return int(sci(SCI_GETLINECOUNT));
}

std::string_view ScintillaEditor::rangeText(long start, long end) const
{
    const char* text = static_cast<const char*>(SendScintillaPtrResult(SCI_GETCHARACTERPOINTER));
    return std::string_view(text + start, size_t(end - start));
}

std::string_view ScintillaEditor::storedRange(long start, long end) const
{
    if (end <= start) return {};
    // Where no pointer comes back through a long, the text is made one piece
    // (the component moves its gap to the end) and read from its start.
    if constexpr (!kLongHoldsPointer) return rangeText(start, end);
    const auto text = reinterpret_cast<const char*>(
        SendScintilla(SCI_GETRANGEPOINTER, (unsigned long)start, end - start));
    return std::string_view(text, size_t(end - start));
}

ScintillaEditor::StoredText ScintillaEditor::storedText(long start) const
{
    const long end = length();
    const long gap = std::clamp(sci(SCI_GETGAPPOSITION), start, end);
    return {storedRange(start, gap), storedRange(gap, end)};
}

std::string ScintillaEditor::line(int index) const
{
    if (index < 0 || index >= lineCount()) return {};
    const long start = sci(SCI_POSITIONFROMLINE, (unsigned long)index);
    const long end = sci(SCI_GETLINEENDPOSITION, (unsigned long)index);
    std::string utf8(size_t(end - start) + 1, '\0');
    SendScintilla(SCI_GETTEXTRANGE, start, end, utf8.data());
    utf8.resize(size_t(end - start));
    return EditorText::lineToDocument(utf8, *codePage_);
}

ScintillaEditor::Place ScintillaEditor::placeOf(long position, unsigned int virtualSpaceQuery) const
{
    const long main = sci(SCI_GETMAINSELECTION);
    return {int(sci(SCI_LINEFROMPOSITION, (unsigned long)position)),
            int(sci(SCI_GETCOLUMN, (unsigned long)position) +
                sci(virtualSpaceQuery, (unsigned long)main))};
}

ScintillaEditor::Place ScintillaEditor::caretPlace() const
{
    return placeOf(sci(SCI_GETCURRENTPOS), SCI_GETSELECTIONNCARETVIRTUALSPACE);
}

ScintillaEditor::Place ScintillaEditor::anchorPlace() const
{
    return placeOf(sci(SCI_GETANCHOR), SCI_GETSELECTIONNANCHORVIRTUALSPACE);
}

long ScintillaEditor::positionOfColumn(int line, int column, long* virtualSpace) const
{
    const long pos = sci(SCI_FINDCOLUMN, (unsigned long)line, column);
    *virtualSpace = std::max(0L, long(column) - sci(SCI_GETCOLUMN, (unsigned long)pos));
    return pos;
}

void ScintillaEditor::restore(Place anchor, Place caret)
{
    long anchorVirtual = 0, caretVirtual = 0;
    const long anchorPos = positionOfColumn(anchor.line, anchor.column, &anchorVirtual);
    const long caretPos = positionOfColumn(caret.line, caret.column, &caretVirtual);
    sci(SCI_SETSELECTION, (unsigned long)caretPos, anchorPos);
    sci(SCI_SETSELECTIONNCARETVIRTUALSPACE, 0, caretVirtual);
    sci(SCI_SETSELECTIONNANCHORVIRTUALSPACE, 0, anchorVirtual);
}

void ScintillaEditor::replaceKeepingPlaces(long start, long end, const std::string& utf8)
{
    const Place anchor = anchorPlace(), caret = caretPlace();
    // Replaced with its length: a NUL byte is part of the text, not its end.
    sci(SCI_SETTARGETRANGE, (unsigned long)start, end);
    SendScintilla(SCI_REPLACETARGET, utf8.size(), utf8.c_str());
    restore(anchor, caret);
    reportChange();
}

// A line index outside the document, said as the list of lines says it.
[[noreturn]] static void throwOutOfBounds(int index)
{
    throw AppError("List index out of bounds (" + std::to_string(index) + ").");
}

void ScintillaEditor::replaceLine(int index, std::string_view text)
{
    if (index < 0 || index >= lineCount()) throwOutOfBounds(index);
    replaceKeepingPlaces(sci(SCI_POSITIONFROMLINE, (unsigned long)index),
                         sci(SCI_GETLINEENDPOSITION, (unsigned long)index),
                         EditorText::lineFromDocument(text, *codePage_));
}

void ScintillaEditor::insertLine(int index, std::string_view text)
{
    const int count = lineCount();
    if (index < 0 || index > count) throwOutOfBounds(index);
    std::string utf8 = EditorText::lineFromDocument(text, *codePage_);
    long at = 0;
    if (count == 0) {
        at = 0;
    } else if (index < count) {
        at = sci(SCI_POSITIONFROMLINE, (unsigned long)index);
        utf8 += '\n';
    } else {
        at = length();
        utf8.insert(utf8.begin(), '\n');
    }
    hasNoLines_ = false;
    replaceKeepingPlaces(at, at, utf8);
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
    sci(SCI_SETSCROLLWIDTH, 1);
    hasNoLines_ = true;
    textOnFile_ = false;
    noSavedState_ = false;
    savePointFile_.reset();
    reportChange();
}

void ScintillaEditor::applyDocumentSettings()
{
    // What the component keeps with each document rather than with the view.
    setUtf8(true);
    sci(SCI_SETEOLMODE, SC_EOL_LF);
    setTabWidth(LineEdits::kTabWidth);
    setIndentationsUseTabs(true);
    setTabIndents(true);
    setBackspaceUnindents(false);
}

DocumentCodec::Oddities ScintillaEditor::readFile(const std::string& path)
{
    // An insertion not yet told of is told of while its document is there.
    tellInsertion();
    // The text goes into a new document of the component, which takes the
    // shown one's place only once the whole file is in: a file that cannot be
    // read leaves the editor as it was. Room for the text is made up front, as
    // growing the component's buffers while the text arrives would copy them
    // again and again; the file's size is enough for the usual mission, ASCII
    // with CR LF breaks, and text with many high bytes grows past it.
    std::optional<DocumentLoad> load;
    const DocumentFile::Read read = DocumentFile::read(
        path, *codePage_, kLoadPiece,
        [&](unsigned long long fileSize) { load.emplace(*this, size_t(fileSize) + 1, path); },
        [&load](std::string_view text) { load->add(text); });

    void* document = load->finish();
    tellWatchers([](ChangeWatcher& w) { w.documentReplacing(); });
    earliestChange_ = 0;
    unchangedTail_ = 0;
    SendScintilla(SCI_SETDOCPOINTER, 0ul, document);
    SendScintilla(SCI_RELEASEDOCUMENT, 0ul, document);  // the view's reference is enough
    applyDocumentSettings();
    breakStyle_ = read.breaks;
    sci(SCI_SETUNDOCOLLECTION, 1);
    sci(SCI_EMPTYUNDOBUFFER);
    // The caret and the view go to the start without the component laying
    // out the caret's line to scroll to it: a line of megabytes would be
    // measured here and again, styled, when it is painted.
    sci(SCI_SETEMPTYSELECTION, 0);
    sci(SCI_SETFIRSTVISIBLELINE, 0);
    sci(SCI_SETXOFFSET, 0);
    sci(SCI_SETSCROLLWIDTH, 1);  // as wide as this file's lines, not the last one's
    hasNoLines_ = read.empty;
    sci(SCI_SETSAVEPOINT);
    forcedModified_ = false;
    noSavedState_ = false;
    fileBytes_ = {Platform::absolutePath(path), read.size, read.sum};
    savePointFile_ = fileBytes_;
    textOnFile_ = true;
    // A new document sends no notice of change: the text was replaced all the same.
    changePending_ = true;
    reportChange();
    tellWatchers([](ChangeWatcher& w) { w.documentReplaced(); });
    return read.oddities;
}

void ScintillaEditor::replaceText(std::string_view bytes, BreakStyle breaks)
{
    // One replacement of the whole range, not one per line: a change of
    // 400,000 lines stays one step of the component's undo history.
    replaceRange(0, length(), EditorText::fromDocument(bytes, *codePage_));
    hasNoLines_ = bytes.empty();
    breakStyle_ = breaks;
}

std::string ScintillaEditor::documentBytes(const std::string& pathForMessages) const
{
    return DocumentFile::bytesOf(rangeText(0, length()), *codePage_, breakStyle_, pathForMessages);
}

std::string ScintillaEditor::componentText() const
{
    const StoredText text = storedText(0);
    std::string out;
    // Room for what a recovery snapshot adds after the text.
    out.reserve(text.before.size() + text.after.size() + 4096);
    out.append(text.before);
    out.append(text.after);
    return out;
}

void ScintillaEditor::restoreText(std::string_view text, BreakStyle breaks, int caretLine,
                                  int caretColumn, long long caretPosition)
{
    clear();
    breakStyle_ = breaks;
    if (!text.empty()) SendScintilla(SCI_APPENDTEXT, text.size(), text.data());
    sci(SCI_EMPTYUNDOBUFFER);
    // Even an empty text is a document the user has not saved, and stays
    // one whatever is undone, until it is saved or replaced.
    noSavedState_ = true;
    textOnFile_ = false;
    savePointFile_.reset();
    if (caretPosition >= 0 && caretPosition <= length()) {
        sci(SCI_GOTOPOS, (unsigned long)caretPosition);
    } else {
        const int line = lineIndex(caretLine);
        restore({line, caretColumn - 1}, {line, caretColumn - 1});
    }
    sci(SCI_SCROLLCARET);
    reportChange();
}

std::string ScintillaEditor::writeFile(const std::string& path)
{
    const DocumentFile::Written written =
        DocumentFile::write(path, rangeText(0, length()), *codePage_, breakStyle_);
    fileBytes_ = {Platform::absolutePath(path), written.size, written.sum};
    textOnFile_ = true;
    // The save point's text is in this file now when it is the text written;
    // otherwise the file no longer holds it.
    if (!modified())
        savePointFile_ = fileBytes_;
    else if (savePointFile_ && savePointFile_->path == fileBytes_.path) {
        // No undo leads back to a text that looks saved and is on no disk.
        savePointFile_.reset();
        noSavedState_ = true;
    }
    tellWatchers([](ChangeWatcher& w) { w.documentWritten(); });
    return written.versionProblem;
}

int ScintillaEditor::caretLine() const
{
    return caretPlace().line + 1;
}

int ScintillaEditor::caretColumn() const
{
    return caretPlace().column + 1;
}

int ScintillaEditor::lineIndex(int line) const
{
    return std::clamp(line - 1, 0, std::max(0, int(sci(SCI_GETLINECOUNT)) - 1));
}

void ScintillaEditor::moveCaretToLine(int line)
{
    const int column = caretPlace().column;
    const int target = lineIndex(line);
    restore({target, column}, {target, column});
    showCaret();
}

// Each byte of a document is one character of the component's text (the
// code page gives every byte one), so a place's offset counts characters.
TextPlace ScintillaEditor::textPlaceOf(Position at) const
{
    const int line = lineFromPosition(at);
    return {line + 1, int(countCharacters(positionFromLine(line), at))};
}

ScintillaEditor::Position ScintillaEditor::positionOf(TextPlace place) const
{
    const int line = lineIndex(place.line);
    const Position start = positionFromLine(line);
    const Position at = positionRelative(start, std::max(0, place.offset));
    // Past the line's end the component answers 0.
    const Position end = lineEndPosition(line);
    return at < start || at > end ? end : at;
}

TextPlace ScintillaEditor::selectionAnchor() const
{
    return textPlaceOf(anchorPosition());
}

TextPlace ScintillaEditor::selectionCaret() const
{
    return textPlaceOf(currentPosition());
}

void ScintillaEditor::select(TextPlace anchor, TextPlace caret)
{
    setSingleSelection(positionOf(caret), positionOf(anchor));
    showCaret();
}

void ScintillaEditor::openFoldsAtCaret()
{
    const long line = sci(SCI_LINEFROMPOSITION, (unsigned long)sci(SCI_GETCURRENTPOS));
    if (!sci(SCI_GETLINEVISIBLE, (unsigned long)line)) sci(SCI_ENSUREVISIBLE, (unsigned long)line);
}

void ScintillaEditor::showCaret()
{
    openFoldsAtCaret();
    sci(SCI_SCROLLCARET);
}

bool ScintillaEditor::modified() const
{
    return noSavedState_ || forcedModified_ || sci(SCI_GETMODIFY) != 0;
}

void ScintillaEditor::setModified(bool modified)
{
    if (modified) {
        if (!sci(SCI_GETMODIFY)) forcedModified_ = true;
        return;
    }
    forcedModified_ = false;
    noSavedState_ = false;
    // A save point set right after a file was written or read is that file.
    if (textOnFile_)
        savePointFile_ = fileBytes_;
    else
        savePointFile_.reset();
    sci(SCI_SETSAVEPOINT);
}

void ScintillaEditor::setActiveLineRed(bool red)
{
    setCaretLineVisible(red);
}

void ScintillaEditor::beginUndoStep()
{
    if (undoDepth_++ == 0) sci(SCI_BEGINUNDOACTION);
}

void ScintillaEditor::replaceRange(long start, long end, std::string_view text)
{
    start = std::clamp(start, 0L, long(length()));
    end = std::clamp(end, start, long(length()));
    beginUndoStep();
    sci(SCI_SETTARGETRANGE, (unsigned long)start, end);
    SendScintilla(SCI_REPLACETARGET, text.size(), text.data());
    endUndoStep();
}

void ScintillaEditor::endUndoStep()
{
    if (--undoDepth_ != 0) return;
    sci(SCI_ENDUNDOACTION);
    reportChange();
}

namespace {

// The line that starts `pos` bytes into before + after, without its LF; `pos`
// moves past the LF. A line that runs across from one part into the other is
// put together in `joined`. Past the end, lines are empty.
std::string_view nextLine(std::string_view before, std::string_view after, size_t& pos,
                          std::string& joined)
{
    if (pos >= before.size()) {
        const size_t at = pos - before.size();
        if (at >= after.size()) {
            ++pos;
            return {};
        }
        size_t end = after.find('\n', at);
        if (end == std::string_view::npos) end = after.size();
        pos = before.size() + end + 1;
        return after.substr(at, end - at);
    }
    const size_t end = before.find('\n', pos);
    if (end != std::string_view::npos) {
        const std::string_view line = before.substr(pos, end - pos);
        pos = end + 1;
        return line;
    }
    size_t rest = after.find('\n');
    if (rest == std::string_view::npos) rest = after.size();
    joined.assign(before.substr(pos));
    joined.append(after.substr(0, rest));
    pos = before.size() + rest + 1;
    return joined;
}

}  // namespace

void ScintillaEditor::forEachLine(int from,
                                  const std::function<bool(int, std::string_view)>& visit) const
{
    const int count = lineCount();
    if (from >= count) return;
    from = std::max(from, 0);
    const StoredText text = storedText(sci(SCI_POSITIONFROMLINE, (unsigned long)from));
    size_t pos = 0;
    std::string joined, converted;
    for (int index = from; index < count; ++index) {
        std::string_view lineText = nextLine(text.before, text.after, pos, joined);
        if (!lineText.empty() && lineText.back() == '\r') lineText.remove_suffix(1);
        if (!EditorText::isAscii(lineText)) {
            converted = EditorText::lineToDocument(lineText, *codePage_);
            lineText = converted;
        }
        if (!visit(index, lineText)) return;
    }
}

namespace {

// Text a key types: printable, with no control character in it.
bool isTypedText(const QString& text)
{
    if (text.isEmpty()) return false;
    for (const QChar c : text)
        if (!c.isPrint()) return false;
    return true;
}

}  // namespace

void ScintillaEditor::keyPressEvent(QKeyEvent* event)
{
    const auto mods = event->modifiers() & ~Qt::KeypadModifier;
    if (event->key() == Qt::Key_Tab && mods == Qt::NoModifier) {
        QWidget::focusNextPrevChild(true);
        return;
    }
    if (event->key() == Qt::Key_Backtab) {
        QWidget::focusNextPrevChild(false);
        return;
    }
    // Shift+F10 opens the context menu, as the Menu key does.
    if (event->key() == Qt::Key_F10 && mods == Qt::ShiftModifier) {
        openContextMenuAtCaret();
        return;
    }
    // Windows reports AltGr as Ctrl+Alt: with a character it is that
    // character ("{" on a German keyboard, "€" on a French one), which the
    // component would take for a command. It is typed as the key without
    // them. (Elsewhere Ctrl+Alt with a letter gives a control character or
    // none.)
    if ((mods & Qt::ControlModifier) && (mods & Qt::AltModifier) && isTypedText(event->text())) {
        QKeyEvent typed(event->type(), event->key(),
                        mods & ~(Qt::ControlModifier | Qt::AltModifier), event->nativeScanCode(),
                        event->nativeVirtualKey(), event->nativeModifiers(), event->text(),
                        event->isAutoRepeat(), ushort(event->count()));
        keyPressEvent(&typed);
        event->setAccepted(typed.isAccepted());
        return;
    }
    // Alt with a character is a key for the menus, never text; the component
    // would type the character.
    if ((mods & Qt::AltModifier) && !(mods & Qt::ControlModifier) && !event->text().isEmpty() &&
        event->text().front().isPrint()) {
        event->ignore();
        return;
    }
    // The component would make one undo step of text typed, a line break and
    // more text; each kind of change is a step of its own.
    const EditKind kind = editKind(*event);
    if (kind != EditKind::None && kind != lastEditKind_) {
        sci(SCI_BEGINUNDOACTION);
        sci(SCI_ENDUNDOACTION);
    }
    if (kind != EditKind::None) lastEditKind_ = kind;
    QsciScintilla::keyPressEvent(event);
}

ScintillaEditor::EditKind ScintillaEditor::editKind(const QKeyEvent& event)
{
    const auto mods = event.modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier);
    switch (event.key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter: return EditKind::LineBreak;
        case Qt::Key_Backspace:
        case Qt::Key_Delete: return EditKind::Deletion;
        default: break;
    }
    if (mods != Qt::NoModifier || event.text().isEmpty() || !event.text().front().isPrint())
        return EditKind::None;
    return EditKind::Typing;
}

void ScintillaEditor::openContextMenuAtCaret()
{
    const long pos = sci(SCI_GETCURRENTPOS);
    const QPoint caret(
        int(sci(SCI_POINTXFROMPOSITION, 0, pos)),
        int(sci(SCI_POINTYFROMPOSITION, 0, pos)) +
            int(sci(SCI_TEXTHEIGHT, (unsigned long)sci(SCI_LINEFROMPOSITION, (unsigned long)pos))));
    const QPoint at = viewport()->rect().contains(caret) ? caret : QPoint(0, 0);
    QContextMenuEvent menu(QContextMenuEvent::Keyboard, viewport()->mapTo(this, at),
                           viewport()->mapToGlobal(at));
    QApplication::sendEvent(this, &menu);
}

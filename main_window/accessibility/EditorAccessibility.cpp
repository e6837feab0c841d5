/*
 * Lets assistive tools read and edit the editor's text, and tells them of edits, replaced
 * documents and caret moves. Tools count in UTF-16 units while the component counts in bytes, so
 * requests pass through `offsetOf` and `positionOf`, which rest on an index of line starts made on
 * demand. Edits are gathered by `changeComing` before each is made and sent by `changesDone`;
 * `documentReplacing` and `documentReplaced` must likewise stand on either side of a change of
 * document. Caret and selection moves are merged into one queued report. Nothing is gathered or
 * sent while no tool is active.
 */
#include "EditorAccessibility.h"
#include "Announcer.h"
#include "QtText.h"

#include <QAccessibleWidget>
#include <QTextBoundaryFinder>
#include <algorithm>
#include <string>

using Sci = QsciScintillaBase;

namespace {

// A document replaced whole is announced with its text up to this many
// characters: a message on the accessibility bus may not pass 128 MiB, and
// nobody listens to more.
constexpr long kAnnouncedTextLimit = long(1) << 25;

// Shared by all editors: while it is set, events go to it instead of to Qt.
EditorAccessibility::EventSink gSink = nullptr;

// Whether Qt's platform layer last said a tool was there: an editor made
// afterwards starts from it.
bool gToolsActive = false;

class ToolsObserver : public QAccessible::ActivationObserver {
public:
    void accessibilityActiveChanged(bool active) override { gToolsActive = active; }
};

// The component keeps LF breaks only.
std::string componentLines(const QString& text)
{
    QString lf = text;
    // The pair goes first. With lone CRs replaced before it, "a\r\nb" would end up with two breaks
    // instead of one.
    lf.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    lf.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return lf.toStdString();
}

// What a character is for the moves by word: a word's letter, a blank, a line
// break, or a mark. Ctrl+Right stops where a run of letters or of marks starts.
enum class CharKind { Word, Blank, Break, Mark };

// Judges one UTF-16 unit by itself, so either half of a surrogate pair counts as a Mark.
CharKind kindOf(QChar c)
{
    if (c == '\n' || c == '\r') return CharKind::Break;
    if (c == ' ' || c == '\t') return CharKind::Blank;
    if (c.isLetterOrNumber() || c == '_') return CharKind::Word;
    return CharKind::Mark;
}

}  // namespace

// Gives a half-open range within `line`: the run of one kind around `at`, with the blanks after
// it. In "foo  bar", index 4 is a blank, so the start walks back to 2 and then to 0, and the end
// runs over the letters to 3 and the blanks to 5: {0, 5}. Index 5 gives {5, 8}.
std::pair<qsizetype, qsizetype> EditorAccessibility::wordAround(const QString& line, qsizetype at)
{
    const qsizetype size = line.size();
    // Past the last character there is no word, and the empty range tells the caller so.
    if (at < 0 || at >= size) return {at, at};
    const auto kind = [&](qsizetype i) { return kindOf(line.at(i)); };
    qsizetype start = at;
    // In the blanks after a word, the word is the one they follow; blanks
    // that open the line are a word of their own.
    while (start > 0 && kind(start) == CharKind::Blank) --start;
    // Still a blank here means the walk back reached index 0, so the line opens with these blanks.
    // In "  x", index 1 gives {0, 2}.
    if (kind(start) == CharKind::Blank) {
        qsizetype end = at;
        while (end < size && kind(end) == CharKind::Blank) ++end;
        return {0, end};
    }
    const CharKind run = kind(start);
    // A line's break stands apart from the word before it, and takes in whatever is left of the
    // line.
    if (run == CharKind::Break) return {start, size};
    while (start > 0 && kind(start - 1) == run) --start;
    qsizetype end = start;
    while (end < size && kind(end) == run) ++end;
    while (end < size && kind(end) == CharKind::Blank) ++end;
    return {start, end};
}

namespace {

// The accessible of the editor: the Text and EditableText interfaces answered
// from the component on demand, never from a copy of the document.
class EditorAccessible : public QAccessibleWidget,
                         public QAccessibleTextInterface,
                         public QAccessibleEditableTextInterface {
public:
    EditorAccessible(ScintillaEditor* editor, EditorAccessibility& text)
        : QAccessibleWidget(editor, QAccessible::EditableText), text_(text)
    {
    }

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        // The casts matter: each interface is a separate base of this object with its own address,
        // and the caller gets a bare `void*` that it reads as the interface it asked for.
        if (type == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
        if (type == QAccessible::EditableTextInterface)
            return static_cast<QAccessibleEditableTextInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.editable = true;
        state.multiLine = true;
        state.selectableText = true;
        return state;
    }

    // The text is read through the Text interface, never as one value.
    QString text(QAccessible::Text kind) const override
    {
        if (kind == QAccessible::Value) return {};
        return QAccessibleWidget::text(kind);
    }

    // QAccessibleTextInterface
    void selection(int index, int* startOffset, int* endOffset) const override
    {
        *startOffset = *endOffset = 0;
        // At most one selection is told, under index 0. For another index, or with nothing
        // selected, both offsets stay at the zero set above.
        if (index != 0 || selectionCount() == 0) return;
        *startOffset = int(text_.offsetOf(component().selectionStartPosition()));
        *endOffset = int(text_.offsetOf(component().selectionEndPosition()));
    }
    int selectionCount() const override
    {
        return component().selectionStartPosition() != component().selectionEndPosition() ? 1 : 0;
    }
    void addSelection(int startOffset, int endOffset) override
    {
        setSelection(0, startOffset, endOffset);
    }
    void removeSelection(int index) override
    {
        // The selection collapses onto the caret, which stays where it is.
        if (index == 0) component().setEmptySelection(component().currentPosition());
    }
    void setSelection(int index, int startOffset, int endOffset) override
    {
        if (index != 0) return;
        component().setSingleSelection(text_.positionOf(endOffset), text_.positionOf(startOffset));
        text_.editor().showCaret();
    }
    int cursorPosition() const override
    {
        return int(text_.offsetOf(component().currentPosition()));
    }
    void setCursorPosition(int position) override
    {
        component().goToPosition(text_.positionOf(position));
    }
    QString text(int startOffset, int endOffset) const override
    {
        return text_.text(startOffset, endOffset);
    }
    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType type, int* startOffset,
                             int* endOffset) const override
    {
        // Finds the unit that holds the offset, then the one that holds the character just before
        // it. By words in "foo bar", offset 5 lies in {4, 7}, so the answer is the unit around 3:
        // {0, 4}. The first unit has nothing before it and gives {0, 0}.
        const Span at = unitAt(offset, type);
        return answer(at.start > 0 ? unitAt(at.start - 1, type) : Span{0, 0}, startOffset,
                      endOffset);
    }
    QString textAfterOffset(int offset, QAccessible::TextBoundaryType type, int* startOffset,
                            int* endOffset) const override
    {
        const Span at = unitAt(offset, type);
        const long count = text_.characterCount();
        // The next unit starts where this one ends. An empty unit is ruled out because asking
        // again at its end would give the same place; the answer is then the empty range at the
        // end of the text.
        return answer(
            at.end < count && at.end > at.start ? unitAt(at.end, type) : Span{count, count},
            startOffset, endOffset);
    }
    QString textAtOffset(int offset, QAccessible::TextBoundaryType type, int* startOffset,
                         int* endOffset) const override
    {
        return answer(unitAt(offset, type), startOffset, endOffset);
    }
    int characterCount() const override { return int(text_.characterCount()); }
    QRect characterRect(int offset) const override
    {
        const long pos = text_.positionOf(offset);
        const int x = component().pointXOf(pos);
        const int y = component().pointYOf(pos);
        const long line = component().lineFromPosition(pos);
        const long next = component().positionAfter(pos);
        int width = 0;
        // The width is the distance to the next character, which means something only on the same
        // line. For a line's last character, at the end of the text, or where the next one is not
        // further right, a space's width stands in, so that the rectangle is never empty for want
        // of a neighbour.
        if (next > pos && component().lineFromPosition(next) == line)
            width = component().pointXOf(next) - x;
        if (width <= 0) width = component().textWidth(0, " ");
        const int height = component().lineHeightOf(int(line));
        const QPoint topLeft = text_.editor().viewport()->mapToGlobal(QPoint(x, y));
        return {topLeft, QSize(width, height)};
    }
    int offsetAtPoint(const QPoint& point) const override
    {
        const QPoint local = text_.editor().viewport()->mapFromGlobal(point);
        const long pos = component().positionAtPoint(local.x(), local.y());
        // A negative position means that no character is at the point, which the interface
        // expresses as -1.
        return pos < 0 ? -1 : int(text_.offsetOf(pos));
    }
    void scrollToSubstring(int startIndex, int endIndex) override
    {
        component().scrollRange(text_.positionOf(endIndex), text_.positionOf(startIndex));
    }
    QString attributes(int offset, int* startOffset, int* endOffset) const override
    {
        // The colours are the highlighter's, not the document's: none is told.
        (void)offset;
        *startOffset = 0;
        *endOffset = int(text_.characterCount());
        return {};
    }

    // QAccessibleEditableTextInterface
    void deleteText(int startOffset, int endOffset) override
    {
        // Deleting is a replacement by nothing, and inserting a replacement of an empty range, so
        // the three edits share one conversion of offsets and line breaks.
        text_.replace(startOffset, endOffset, {});
    }
    void insertText(int offset, const QString& text) override
    {
        text_.replace(offset, offset, text);
    }
    void replaceText(int startOffset, int endOffset, const QString& text) override
    {
        text_.replace(startOffset, endOffset, text);
    }

private:
    // A half-open range of UTF-16 offsets into the whole document, not into a line.
    struct Span {
        long start, end;
    };

    const ScintillaEditor& component() const { return text_.editor(); }

    QString answer(Span span, int* startOffset, int* endOffset) const
    {
        *startOffset = int(span.start);
        *endOffset = int(span.end);
        return text_.text(span.start, span.end);
    }

    // The unit of the given kind that holds the character at `offset`. Words
    // and sentences never run across a line break, so each is found within
    // its line alone; a line is a paragraph too. A word runs to the start of
    // the next, with the blanks after it, as AT-SPI's word-start boundary has
    // it and as Ctrl+Right moves.
    Span unitAt(long offset, QAccessible::TextBoundaryType type) const
    {
        const long count = text_.characterCount();
        offset = std::clamp(offset, 0L, count);
        if (type == QAccessible::NoBoundary) return {0, count};
        const EditorAccessibility::LineSpan line = text_.lineAt(offset);
        if (type == QAccessible::LineBoundary || type == QAccessible::ParagraphBoundary)
            return {line.start, line.end};
        const QString lineText = text_.text(line.start, line.end);
        const auto local = qsizetype(offset - line.start);
        // A line's span includes its break, so this is reached only at the very end of the
        // document, where no character follows.
        if (local >= lineText.size()) return {offset, offset};
        if (type == QAccessible::CharBoundary) {
            // A surrogate pair is one character to the reader, so both of its units are given
            // together.
            const qsizetype width = lineText.at(local).isHighSurrogate() ? 2 : 1;
            return {offset, offset + width};
        }
        if (type == QAccessible::WordBoundary) {
            const auto [start, end] = EditorAccessibility::wordAround(lineText, local);
            return {line.start + start, line.start + end};
        }
        QTextBoundaryFinder finder(QTextBoundaryFinder::Sentence, lineText);
        finder.setPosition(local);
        // An offset that already starts a sentence must keep it; stepping back from there would
        // give the sentence before.
        qsizetype start = finder.isAtBoundary() ? local : finder.toPreviousBoundary();
        // Looking backwards moved the finder, so the search for the end starts from the offset
        // again.
        finder.setPosition(local);
        qsizetype end = finder.toNextBoundary();
        // The finder answers -1 when it has no boundary on that side; the line's own ends then
        // serve.
        if (start < 0) start = 0;
        if (end < 0) end = lineText.size();
        return {line.start + start, line.start + end};
    }

    EditorAccessibility& text_;
};

// Qt asks with the object's class name and then with those of its bases, so a class derived from
// the editor gets this interface too. The name check is what makes the cast below valid.
QAccessibleInterface* editorAccessible(const QString& className, QObject* object)
{
    if (className != QLatin1String("ScintillaEditor") || !object) return nullptr;
    auto* editor = static_cast<ScintillaEditor*>(object);
    return new EditorAccessible(editor, editor->accessibility());
}

}  // namespace

void EditorAccessibility::installFactory()
{
    // Asked for a class before its bases, this factory comes before the
    // component's own, which counts the characters from the start of the
    // document on every change, listened to or not.
    static ToolsObserver observer;
    // Runs once, however often it is called. The observer is static because Qt keeps the pointer
    // it is given.
    static const bool installed = (QAccessible::installFactory(editorAccessible),
                                   QAccessible::installActivationObserver(&observer), true);
    (void)installed;
}

EditorAccessibility::EditorAccessibility(ScintillaEditor* editor) : QObject(editor), editor_(editor)
{
    QAccessible::installActivationObserver(this);
    connect(editor_, &QsciScintillaBase::SCN_UPDATEUI, this, [this](int updated) {
        // Updates for other reasons, such as scrolling, leave the offsets as they were and are
        // passed over.
        if (active_ && (updated & (QsciScintillaBase::SC_UPDATE_SELECTION |
                                   QsciScintillaBase::SC_UPDATE_CONTENT)))
            selectionMoved();
    });
    // An observer hears only of later changes, so a tool that is already there must be picked up
    // here.
    if (gToolsActive || QAccessible::isActive()) start();
}

// A null sink sends the events to Qt again.
void EditorAccessibility::setEventSink(EventSink sink)
{
    installFactory();
    gSink = sink;
}

void EditorAccessibility::send(QAccessibleEvent& event) const
{
    // The event lives on the caller's stack, so a sink must not keep the pointer after it returns.
    if (gSink)
        gSink(&event);
    else
        QAccessible::updateAccessibility(&event);
}

void EditorAccessibility::focusBack()
{
    if (!active_) return;
    QAccessibleEvent focus(editor_, QAccessible::Focus);
    send(focus);
}

EditorAccessibility::~EditorAccessibility()
{
    // Qt holds a plain pointer to each observer and would call into a destroyed object otherwise.
    QAccessible::removeActivationObserver(this);
}

void EditorAccessibility::accessibilityActiveChanged(bool active)
{
    // A repeated notice must not start again, which would forget the caret and selection already
    // told.
    if (active == active_) return;
    if (active)
        start();
    else
        stop();
}

void EditorAccessibility::start()
{
    active_ = true;
    editor_->setAccessibilityWatcher(this);
    ensureIndex();
    // No offset is -1, so the first report tells the caret wherever it is. Two equal values also
    // count as an empty selection, so an empty one at the start is not told.
    caret_ = selectionStart_ = selectionEnd_ = -1;
}

void EditorAccessibility::stop()
{
    active_ = false;
    editor_->setAccessibilityWatcher(nullptr);
    // `indexed_` keeps each release paired with an allocation made here.
    if (indexed_) editor_->releaseUtf16Index();
    indexed_ = false;
}

void EditorAccessibility::ensureIndex() const
{
    // A tool may ask before Qt has told the observers that it is there.
    if (indexed_) return;
    editor_->allocateUtf16Index();
    indexed_ = true;
}

long EditorAccessibility::offsetOf(long position) const
{
    ensureIndex();
    position = std::clamp(position, 0L, editor_->textLength());
    const long line = editor_->lineFromPosition(position);
    const long lineStart = editor_->positionFromLine(line);
    return editor_->utf16OffsetOfLine(int(line)) + editor_->countCodeUnits(lineStart, position);
}

long EditorAccessibility::positionOf(long offset) const
{
    ensureIndex();
    offset = std::clamp(offset, 0L, characterCount());
    const long line = editor_->lineOfUtf16Offset(offset);
    const long lineOffset = editor_->utf16OffsetOfLine(int(line));
    return editor_->positionRelativeCodeUnits(editor_->positionFromLine(line), offset - lineOffset);
}

long EditorAccessibility::characterCount() const
{
    ensureIndex();
    // The last line has no next line whose start would give its end, so its own units are counted
    // and added.
    const long last = editor_->documentLines() - 1;
    return editor_->utf16OffsetOfLine(int(last)) +
           editor_->countCodeUnits(editor_->positionFromLine(last), editor_->textLength());
}

EditorAccessibility::LineSpan EditorAccessibility::lineAt(long offset) const
{
    ensureIndex();
    const long line = editor_->lineOfUtf16Offset(std::clamp(offset, 0L, characterCount()));
    const long start = editor_->utf16OffsetOfLine(int(line));
    const long lineStart = editor_->positionFromLine(line);
    // The span reaches to the next line's start and so includes the break; the last line stops at
    // the end of the text.
    const long nextStart = line + 1 < editor_->documentLines() ? editor_->positionFromLine(line + 1)
                                                               : editor_->textLength();
    return {line, start, start + editor_->countCodeUnits(lineStart, nextStart)};
}

QString EditorAccessibility::text(long start, long end) const
{
    const long from = positionOf(start), to = positionOf(end);
    if (to <= from) return {};
    // One byte more than the text, for the terminating NUL, which is dropped before the
    // conversion.
    std::string bytes(size_t(to - from) + 1, '\0');
    editor_->copyRange(from, to, bytes.data());
    bytes.pop_back();
    return fromUtf8(bytes);
}

void EditorAccessibility::replace(long start, long end, const QString& text)
{
    // The two ends may come in either order. Both are converted before the edit, while the offsets
    // still fit the text.
    const long from = positionOf(std::min(start, end)), to = positionOf(std::max(start, end));
    editor_->replaceRange(from, to, componentLines(text));
}

// Must be called before the component changes the text: what is removed is read from the document,
// and the offsets are those from before this change. A replacement gives a removal followed by an
// insertion.
void EditorAccessibility::changeComing(long position, long removed, std::string_view inserted)
{
    if (!active_) return;
    if (removed > 0) {
        // Read before the text goes.
        const long start = offsetOf(position);
        std::string bytes(size_t(removed) + 1, '\0');
        editor_->copyRange(position, position + removed, bytes.data());
        bytes.pop_back();
        // A deletion at the start of the one before it (Delete held) joins it.
        if (!told_.empty() && !told_.back().insertion && told_.back().position == position)
            told_.back().text += fromUtf8(bytes);
        else
            told_.push_back({false, position, position, start, fromUtf8(bytes)});
    }
    if (!inserted.empty()) {
        // The offset of its start is as it was before the text came in.
        const long end = position + long(inserted.size());
        // Text typed on from the last insertion joins it. "ab" put in at 10 ends at 12, so "c" at
        // 12 makes one entry, "abc", from 10 to 13. These positions count bytes, unlike the
        // offset.
        if (!told_.empty() && told_.back().insertion && told_.back().end == position) {
            told_.back().text += fromUtf8(inserted);
            told_.back().end = end;
        } else if (!told_.empty() && told_.back().insertion && told_.back().position == position) {
            // An insertion at the same start pushes the earlier text to the right, so it goes in
            // front: "c" at 10 after "ab" at 10 makes "cab".
            told_.back().text.prepend(fromUtf8(inserted));
            told_.back().end += long(inserted.size());
        } else {
            // Each offset already reckons with the entries before it, so the list has to be sent
            // in order.
            told_.push_back({true, position, end, offsetOf(position), fromUtf8(inserted)});
        }
    }
}

void EditorAccessibility::changesDone()
{
    flushTold();
}

void EditorAccessibility::flushTold()
{
    // Emptied first, so entries gathered while no tool listens any more are dropped, and a change
    // made during the sending starts a new list.
    std::vector<Told> told = std::exchange(told_, {});
    if (!active_) return;
    // A text replaced by another at the same place: only what differs.
    if (told.size() == 2 && !told[0].insertion && told[1].insertion &&
        told[0].offset == told[1].offset) {
        // "cat" replaced by "cut" shares a head of 1 and a tail of 1, which leaves "a" gone and
        // "u" come, both one further on.
        QString& gone = told[0].text;
        QString& came = told[1].text;
        qsizetype head = 0;
        while (head < gone.size() && head < came.size() && gone[head] == came[head]) ++head;
        qsizetype tail = 0;
        // The tail may use only what the head left, or the two would overlap: from "aa" to "aaa"
        // the head is 2, the tail 0, and a single "a" is told as inserted.
        while (tail < gone.size() - head && tail < came.size() - head &&
               gone[gone.size() - 1 - tail] == came[came.size() - 1 - tail])
            ++tail;
        gone = gone.mid(head, gone.size() - head - tail);
        came = came.mid(head, came.size() - head - tail);
        told[0].offset += long(head);
        told[1].offset += long(head);
    }
    // Comes after the trimming, so what is spoken is the difference too.
    sayChanges(told);
    for (const Told& change : told) {
        // Trimming can leave one side with nothing, as when text was only added.
        if (change.text.isEmpty()) continue;
        if (change.insertion) {
            QAccessibleTextInsertEvent event(editor_, int(change.offset), change.text);
            send(event);
        } else {
            QAccessibleTextRemoveEvent event(editor_, int(change.offset), change.text);
            send(event);
        }
    }
}

QString EditorAccessibility::summary(const QString& text)
{
    // Breaks at the end add no line to the count: "a\nb\n" is told as "a, 2 lines". A lone break
    // leaves nothing and is named as such.
    QString body = text;
    while (body.endsWith('\n') || body.endsWith('\r')) body.chop(1);
    const qsizetype lines = body.count('\n') + 1;
    const QString first = body.section('\n', 0, 0).trimmed();
    if (lines == 1) return first.isEmpty() ? QString("a line break") : first;
    const QString count = QString("%1 lines").arg(lines);
    return first.isEmpty() ? count : first + ", " + count;
}

void EditorAccessibility::sayChanges(const std::vector<Told>& told)
{
    // An empty verb silences its kind of change, and with both empty nothing is spoken.
    if (!active_ || (sayInserted_.isEmpty() && sayRemoved_.isEmpty())) return;
    QStringList parts;
    for (const Told& change : told) {
        const QString& verb = change.insertion ? sayInserted_ : sayRemoved_;
        if (!verb.isEmpty() && !change.text.isEmpty()) parts << verb + " " + summary(change.text);
    }
    Announcer::say(editor_, parts.join("; "));
}

void EditorAccessibility::documentReplacing()
{
    if (!active_) return;
    // The flag tells a text too long to keep from one that was empty, since both leave
    // `replacedText_` empty.
    replacedTextKept_ = characterCount() <= kAnnouncedTextLimit;
    replacedText_ = replacedTextKept_ ? text(0, characterCount()) : QString();
}

void EditorAccessibility::documentReplaced()
{
    // The component's index belongs to the document it was made for.
    indexed_ = false;
    // Changes still waiting speak of positions in the old document.
    told_.clear();
    if (!active_) return;
    ensureIndex();
    const long count = characterCount();
    // Both texts must be within the limit; otherwise the replacement itself goes untold and just
    // the caret is reported.
    if (replacedTextKept_ && count <= kAnnouncedTextLimit) {
        QAccessibleTextUpdateEvent event(editor_, 0, replacedText_, text(0, count));
        send(event);
    }
    replacedText_.clear();
    replacedTextKept_ = false;
    selectionMoved();
}

void EditorAccessibility::selectionMoved()
{
    // However many moves come before the queued call runs, one report is made, with the offsets as
    // they are by then.
    if (caretQueued_) return;
    caretQueued_ = true;
    QMetaObject::invokeMethod(this, &EditorAccessibility::reportCaret, Qt::QueuedConnection);
}

void EditorAccessibility::reportCaret()
{
    // Cleared before the events go out, so that a move they cause queues a report of its own.
    caretQueued_ = false;
    // The tool may have gone between the queuing and this call.
    if (!active_) return;
    const long caret = offsetOf(editor_->currentPosition());
    const long start = offsetOf(editor_->selectionStartPosition());
    const long end = offsetOf(editor_->selectionEndPosition());
    if (start != selectionStart_ || end != selectionEnd_) {
        // An empty selection that merely moved with the caret is no news.
        const bool wasEmpty = selectionStart_ == selectionEnd_;
        selectionStart_ = start;
        selectionEnd_ = end;
        // Going from 3..7 to 9..9 is told, because a selection was dropped; going from 4..4 to
        // 5..5 is left to the caret event.
        if (start != end || !wasEmpty) {
            QAccessibleTextSelectionEvent event(editor_, int(start), int(end));
            send(event);
        }
    }
    // Compared apart from the selection, since the caret can go from one end to the other while
    // the range stays the same.
    if (caret != caret_) {
        caret_ = caret;
        QAccessibleTextCursorEvent event(editor_, int(caret));
        send(event);
    }
}

#pragma once

#include <utility>
#include <vector>

#include <QAccessible>
#include <QObject>
#include <QString>
#include <string_view>

#include "ScintillaEditor.h"

// What assistive tools (screen readers, magnifiers, braille displays) learn of
// the editor's text. Offsets are characters (UTF-16 units, as Qt counts them)
// from the start of the component's text, where every line break is one
// character. They come from the component's own index of each line's first
// character, which it keeps up to date on every change at a cost per change;
// the index exists only while an assistive tool is active, so that a keystroke
// costs the same as ever when none is.
//
// Events go out only while a tool is active: one per change, carrying the
// changed text alone; a document replaced whole (a file read) as one change;
// the caret's and the selection's moves at most once per turn of the event
// loop, however many keys the turn handled.
class EditorAccessibility : public QObject,
                            public QAccessible::ActivationObserver,
                            public ChangeWatcher {
public:
    explicit EditorAccessibility(ScintillaEditor* editor);
    ~EditorAccessibility() override;

    // Makes assistive tools see every ScintillaEditor through EditorAccessible.
    static void installFactory();

    ScintillaEditor& editor() const { return *editor_; }

    // Where the events go: to the assistive tools through Qt, or to a
    // listener of a test's or a benchmark's own (null puts Qt's back). Qt
    // hands its update handlers nothing unless its platform has found a tool.
    using EventSink = void (*)(QAccessibleEvent* event);
    static void setEventSink(EventSink sink);

    // Conversions between offsets and the component's byte positions; both
    // clamp to the text. Each costs a walk along one line at most.
    long offsetOf(long position) const;
    long positionOf(long offset) const;
    long characterCount() const;
    // The line (0-based) that holds the character at `offset`, and the
    // offsets where it starts and ends, its line break included.
    struct LineSpan {
        long line, start, end;
    };
    LineSpan lineAt(long offset) const;
    // The component's text between two offsets.
    QString text(long start, long end) const;
    // The word around `at` in `line` (its break included), as [start, end):
    // a run of letters or of marks with the blanks after it; the blanks that
    // open a line, and the break, are words of their own.
    static std::pair<qsizetype, qsizetype> wordAround(const QString& line, qsizetype at);

    // Puts `text` in place of the characters between two offsets, as one undo
    // step of the editor; any line break becomes the editor's own.
    void replace(long start, long end, const QString& text);

    // QAccessible::ActivationObserver
    void accessibilityActiveChanged(bool active) override;

    // ChangeWatcher
    void changeComing(long position, long removed, std::string_view inserted) override;
    void changesDone() override;
    // Tells that the focus is on the editor again, where a screen reader had
    // followed a list that kept none of it (the completion list).
    void focusBack();
    // While one lives, the change the command makes is said aloud, for the
    // commands whose keys a screen reader does not follow (a paste, a cut, an
    // undo, a redo): `inserted` before the text it put in, `removed` before
    // the text it took out ("Pasted alpha", "Undo removed alpha"). A command
    // that changes nothing says nothing, and leaves no words for the next.
    class SaidChange {
    public:
        SaidChange(EditorAccessibility& text, const QString& inserted, const QString& removed)
            : text_(text)
        {
            text_.sayInserted_ = inserted;
            text_.sayRemoved_ = removed;
        }
        ~SaidChange()
        {
            text_.sayInserted_.clear();
            text_.sayRemoved_.clear();
        }
        SaidChange(const SaidChange&) = delete;
        SaidChange& operator=(const SaidChange&) = delete;

    private:
        EditorAccessibility& text_;
    };
    // How such a change is said: its first line, and how many lines it has
    // when it has more than one.
    static QString summary(const QString& text);
    // The caret's move, told now rather than at the next turn of the loop.
    void tellCaretNow()
    {
        if (caretQueued_) reportCaret();
    }
    void documentReplacing() override;
    void documentReplaced() override;

private:
    void start();
    void stop();
    void ensureIndex() const;
    void send(QAccessibleEvent& event) const;
    void selectionMoved();
    void reportCaret();

    ScintillaEditor* editor_;
    bool active_ = false;
    mutable bool indexed_ = false;
    bool caretQueued_ = false;
    // What the tools were last told of the caret and the selection.
    long caret_ = -1, selectionStart_ = -1, selectionEnd_ = -1;
    // The text of a document about to be replaced whole, when small enough to
    // be announced.
    QString replacedText_;
    // The changes of the command under way, told once it is done: the lines
    // of a template as one insertion, a line replaced as the part of it that
    // changed.
    struct Told {
        bool insertion;
        long position;  // component bytes: where it starts
        long end;       // component bytes: where an insertion ends
        long offset;    // characters, as the listener counts them
        QString text;
    };
    std::vector<Told> told_;
    void flushTold();
    void sayChanges(const std::vector<Told>& told);
    // The words of the SaidChange under way.
    QString sayInserted_, sayRemoved_;
    bool replacedTextKept_ = false;
};

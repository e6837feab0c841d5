#pragma once

#include <climits>

#include <Qsci/qsciscintilla.h>
#include <QEvent>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "BreakStyle.h"
#include "CodePage.h"
#include "ComponentCalls.h"
#include "Editor.h"

// Told of each change to the text before the component makes it (in the
// component's own text: byte positions in UTF-8 with LF breaks), and once the
// changes of one event or command are done.
class ChangeWatcher {
public:
    virtual ~ChangeWatcher() = default;
    virtual void changeComing(long position, long removed, std::string_view inserted) = 0;
    virtual void changesDone() = 0;
    // A file read replaces the whole document at once, with no change told:
    // before it, and once the new text is in.
    virtual void documentReplacing() {}
    virtual void documentReplaced() {}
    // The text as it is now was written whole to a file (lastFileBytes).
    virtual void documentWritten() {}
};

class EditorAccessibility;

// The document editor: QScintilla holding UTF-8 text with LF breaks, shown to
// the rest of the program as 8-bit lines in the document's code page.
class ScintillaEditor : public QsciScintilla,
                        public Editor,
                        public ComponentCalls<ScintillaEditor> {
    Q_OBJECT
public:
    explicit ScintillaEditor(QWidget* parent = nullptr);

    // The editor shows its text through this code page, which must outlive it.
    void setCodePage(const CodePage& codePage) { codePage_ = &codePage; }
    const CodePage& codePage() const { return *codePage_; }

    // Takes the keys away from the component's own key map, so that the
    // window's commands get them.
    void releaseKeys(const QList<QKeySequence>& keys);

    // Keeps the gutter's own font when a lexer takes over the styles.
    void setLexer(QsciLexer* lexer = nullptr) override;

    long sci(unsigned int message, unsigned long wParam = 0, long lParam = 0) const;

    // Editor
    int lineCount() const override;
    std::string line(int index) const override;
    void replaceLine(int index, std::string_view text) override;
    void insertLine(int index, std::string_view text) override;
    void appendLine(std::string_view text) override;
    void clear() override;
    DocumentCodec::Oddities readFile(const std::string& path) override;
    std::string writeFile(const std::string& path) override;
    BreakStyle breakStyle() const override { return breakStyle_; }
    void replaceText(std::string_view bytes, BreakStyle breaks) override;
    int caretLine() const override;
    int caretColumn() const override;
    void moveCaretToLine(int line) override;
    TextPlace selectionAnchor() const override;
    TextPlace selectionCaret() const override;
    void select(TextPlace anchor, TextPlace caret) override;
    // A change made whose report (textChanged) is still to come.
    bool changeUnreported() const { return changePending_; }
    // The caret's line shown (the folds around it opened) and scrolled to.
    void showCaret();
    // The folds around the caret's line opened, without scrolling.
    void openFoldsAtCaret();
    bool modified() const override;
    void setModified(bool modified) override;
    void setActiveLineRed(bool red) override;
    void undo() override;
    void redo() override;
    void cut() override;
    void copy() override { QsciScintilla::copy(); }
    void paste() override;
    void selectAll() override { QsciScintilla::selectAll(true); }
    void focus() override { setFocus(Qt::OtherFocusReason); }
    void beginUndoStep() override;
    void endUndoStep() override;
    void forEachLine(int from,
                     const std::function<bool(int, std::string_view)>& visit) const override;

    // The whole text as the document's bytes; throws AppError when a character
    // cannot be stored in the code page.
    std::string documentBytes(const std::string& pathForMessages) const;

    // The bytes last read from a file into the editor or written from it to
    // one: the file (as an absolute path), their size and their ContentSum.
    struct FileBytes {
        std::string path;
        unsigned long long size = 0, sum = 0;
    };
    const FileBytes& lastFileBytes() const { return fileBytes_; }
    // The file that holds the text of the save point (the state undo and
    // redo call unmodified), where one is known to: the file read, or the
    // file a save wrote just before the save point was set. Null when the
    // save point's text is on no disk (a recovered text, a text cleared, a
    // file written over since with other text).
    const FileBytes* savePointFile() const { return savePointFile_ ? &*savePointFile_ : nullptr; }
    // The text is still exactly what the last file read or written holds.
    bool textIsOnFile() const { return textOnFile_; }

    // readFile hands the component a document of its own making, which the
    // component's document handles do not know about: sharing them would
    // reach a document that is gone.
    QsciDocument document() const = delete;
    void setDocument(const QsciDocument& document) = delete;

    // The recovery journal's watcher, and the one of assistive tools; either
    // may be null.
    void setChangeWatcher(ChangeWatcher* watcher)
    {
        tellInsertion();
        watchers_[0] = watcher;
    }
    void setAccessibilityWatcher(ChangeWatcher* watcher)
    {
        tellInsertion();
        watchers_[1] = watcher;
    }
    EditorAccessibility& accessibility() const { return *accessibility_; }

    // Puts `text` (the component's own: UTF-8 with LF breaks) in place of the
    // bytes from `start` to `end`, as one undo step; the caret stays with the
    // text it was at.
    void replaceRange(long start, long end, std::string_view text);
    // The component's own text, copied.
    std::string componentText() const;
    // Puts back a document kept in the component's own text, as a document
    // that is modified and holds no undo history: no undo leads back to a
    // text that is on no disk and looks saved. The caret
    // goes to `caretPosition` (bytes into the text) when that is not -1.
    void restoreText(std::string_view text, BreakStyle breaks, int caretLine, int caretColumn,
                     long long caretPosition = -1);

    // The component's text from `start` to `end`, where it lies; valid until
    // the next change. A range across the gap moves the gap.
    std::string_view storedRange(long start, long end) const;
    // The first position changed since the last call (the text before it is
    // as it was then), or LONG_MAX when nothing has changed.
    long takeEarliestChange()
    {
        const long earliest = earliestChange_;
        earliestChange_ = LONG_MAX;
        return earliest;
    }
    // How many bytes at the end of the text no change has touched since the
    // last call (LONG_MAX when nothing has changed): with the earliest change
    // it bounds what the changes rewrote.
    long takeUnchangedTail()
    {
        const long tail = unchangedTail_;
        unchangedTail_ = LONG_MAX;
        return tail;
    }

    // The line numbers' gutter as wide as six digits at the text's zoom.
    // The line numbers' gutter as wide as the document's last line number
    // needs, at the text's zoom: after a zoom, and after every change that
    // gives that number another count of digits.
    void fitGutterToZoom();
    void fitGutterToLines();
    // Room above each line for the marks over capitals that rise above the
    // editor's font at the text's zoom (see marksAboveAscent); after a zoom.
    void fitLinesToMarks();

    // The gutter's margins, the markers and the indicators, handed out by
    // name: the same number each time one name asks, never a number another
    // name holds nor one the component or QScintilla keeps for itself; -1
    // once none is left. A margin no feature has asked for stays hidden.
    int margin(std::string_view name) { return margins_.take(name); }
    int marker(std::string_view name) { return markers_.take(name); }
    int indicator(std::string_view name) { return indicators_.take(name); }

    // Emits textChanged once for the changes made since the last report.
    // Changes through this class, the keyboard and the mouse report
    // themselves; changes made with SendScintilla report at the next event or
    // here.
    void reportChange();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool event(QEvent* event) override;
    bool viewportEvent(QEvent* event) override;

private:
    enum class EditKind { None, Typing, LineBreak, Deletion };
    static EditKind editKind(const QKeyEvent& event);

    struct Place {
        int line, column;
    };
    void applyGutter();
    void applyDocumentSettings();
    Place caretPlace() const;
    TextPlace textPlaceOf(Position at) const;
    Position positionOf(TextPlace place) const;
    // The 0-based index of a 1-based line, within the component's lines.
    int lineIndex(int line) const;
    Place anchorPlace() const;
    // The line and column of a position of the main selection, with the
    // virtual space that the given query reports beyond it.
    Place placeOf(long position, unsigned int virtualSpaceQuery) const;
    long positionOfColumn(int line, int column, long* virtualSpace) const;
    void restore(Place anchor, Place caret);
    // Puts `utf8` in place of the range; the caret and the anchor keep their
    // lines and columns.
    void replaceKeepingPlaces(long start, long end, const std::string& utf8);
    // After the component handled an event of this type: a change it made is
    // reported.
    bool reportEdits(QEvent::Type type, bool handled);
    std::string_view rangeText(long start, long end) const;
    // The text from `start` to the end in the two parts the component keeps
    // it in, before and after its gap; reading them leaves the gap in place.
    struct StoredText {
        std::string_view before, after;
    };
    StoredText storedText(long start) const;
    void changeComing(int position, int type, int length);
    void tellInsertion();
    bool watched() const { return watchers_[0] || watchers_[1]; }
    template <typename Call>
    void tellWatchers(Call call)
    {
        for (ChangeWatcher* watcher : watchers_)
            if (watcher) call(*watcher);
    }
    void openContextMenuAtCaret();

    // Numbers from `first` to `last`, one to each name, in the order the
    // names were placed or asked for.
    class NumberPool {
    public:
        NumberPool(int first, int last) : first_(first), last_(last) {}
        int take(std::string_view name);
        // Keeps the next number for `name` without asking for it.
        void place(std::string_view name);
        bool asked(int number) const;
        int first() const { return first_; }
        int last() const { return last_; }

    private:
        int find(std::string_view name) const;
        int first_, last_;
        std::vector<std::string> names_;
        std::vector<bool> asked_;
    };

    const CodePage* codePage_;
    ChangeWatcher* watchers_[2] = {};
    long earliestChange_ = 0;
    long unchangedTail_ = 0;
    // Margin 0 is the line numbers'; the component holds five.
    NumberPool margins_{1, 4};
    // Below 20 are the numbers QScintilla's markerDefine hands out itself
    // (from 0 upwards), above 24 the component's fold marks.
    NumberPool markers_{20, SC_MARKNUM_FOLDEREND - 1};
    // Below 8 are the lexers', from 32 the input method's.
    NumberPool indicators_{INDIC_CONTAINER, INDIC_IME - 1};
    EditorAccessibility* accessibility_ = nullptr;
    // An insertion the watcher has not been told of yet.
    struct Insertion {
        long position = 0, length = 0;
    } insertion_;
    BreakStyle breakStyle_ = BreakStyle::CRLF;
    FileBytes fileBytes_;
    std::optional<FileBytes> savePointFile_;
    bool textOnFile_ = false;
    // No state of the undo history is a saved one (a recovered text).
    bool noSavedState_ = false;
    bool hasNoLines_ = true;
    bool forcedModified_ = false;
    // The digits the line numbers' gutter has room for.
    int gutterDigits_ = 6;
    bool changePending_ = false;
    bool reportQueued_ = false;
    int undoDepth_ = 0;
    EditKind lastEditKind_ = EditKind::None;
};

#pragma once

#include <QWidget>
#include <optional>
#include <string>
#include <vector>

#include "Search.h"

class AllEdit;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;
class ScintillaEditor;
class Window;

// The search bar below the editor, beside the window's own Find and Replace:
// it finds as the phrase is typed, from the caret on, selects the hit, marks
// the other matches in view and counts them all; Replace puts the second
// field's text in place of the hit, Replace all in place of every match of the
// document (or of the selection) as one undo step and one change.
//
// The editor holds UTF-8; the rules (Search.h) read the document's code page,
// so the bar hands them the text a run of whole lines at a time, converted,
// and brings each hit back to the component's positions. Nothing reads the
// whole of a long document at once on the window's thread: a hunt for the
// next hit and the count go on in slices of a few milliseconds.
class SearchBar : public QWidget {
    Q_OBJECT
public:
    SearchBar(ScintillaEditor& editor, AllEdit& all, Window& window, QWidget* parent = nullptr);

    // F3 and Shift+F3. With the bar shown: the next or the previous hit. With
    // it closed: it opens, with the selection, else the last phrase, else the
    // word at the caret, the focus in its field, and finds.
    void findNext();
    void findPrevious();
    // Escape: the bar closes and the editor takes the focus, the hit selected.
    void close();
    // The hit replaced and the next one found; with no hit selected, the next
    // one found.
    void replaceOne();
    void replaceAll();
    // The options as the settings have them.
    void applySettings();

    // What the bar shows: "3 of 17" (empty while counting), the note beside
    // it (a wrap, a bad pattern).
    QString countShown() const;
    QString noteShown() const;
    // A hunt or a count still has slices to go.
    bool busy() const;

signals:
    // The caret moved to a hit (the status line follows it).
    void wentToHit();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    using Position = long;
    // Whole lines of the component's text, [start, end), and the same in the
    // document's code page.
    struct Piece {
        Position start = 0, end = 0;
        std::string utf8, bytes;
        bool ascii = true;
        size_t indexOf(Position at) const;
        Position positionOf(size_t index) const;
    };
    struct Hunt {
        bool active = false;
        bool forward = true;
        bool wrapped = false;
        Position at = 0, origin = 0;
    };
    struct Count {
        bool active = false;
        Position at = 0;
        size_t total = 0;
        // Where each match starts, while there are not too many to keep.
        std::vector<Position> starts;
        bool startsKept = true;
    };

    void build();
    void openWith(bool forward);
    void phraseEdited();
    void optionsChanged();
    void rebuildPattern();
    void encodeReplacement();
    void followCodePage();
    Piece piece(Position start, Position end) const;
    Position lineStartAt(Position at) const;
    Position lineEndAt(Position at) const;
    std::string componentRange(Position start, Position end) const;
    // The selection as a phrase: its text when it lies within a line.
    QString selectedPhrase() const;
    QString wordAtCaret(Position* start) const;
    bool selectionIsAMatch(Piece* line, Search::Match* match) const;
    // The editor's selection is still the hit the bar selected.
    bool onHit() const;
    // False, and said, when the replacement cannot be stored in the document.
    bool replacementStorable();

    void startHunt(bool forward, Position from);
    // One slice of the hunt, then of the count, a few milliseconds at most.
    void workSlice();
    bool huntStep();
    void foundHit(Position start, Position end);
    void noHit();

    void startCount();
    void countStep();
    void showCount();
    void settle();
    void markInView();
    void clearMarks();
    void say(const QString& note);

    ScintillaEditor& editor_;
    AllEdit& all_;
    Window& window_;
    QLineEdit* phrase_ = nullptr;
    QLineEdit* replacement_ = nullptr;
    QCheckBox* matchCase_ = nullptr;
    QCheckBox* wholeWord_ = nullptr;
    QCheckBox* regularExpression_ = nullptr;
    QLabel* count_ = nullptr;
    QLabel* note_ = nullptr;
    QPushButton* replace_ = nullptr;
    QPushButton* replaceAll_ = nullptr;
    QTimer* work_ = nullptr;
    QTimer* recount_ = nullptr;
    // Screen readers hear the count once a search settles, not at every key.
    QTimer* settleTimer_ = nullptr;
    int indicator_ = -1;
    std::optional<Search::Pattern> pattern_;
    // The code page the phrase and the replacement were put in.
    std::string patternPage_;
    std::string replacementBytes_;
    bool replacementForeign_ = false;
    QString lastPhrase_;
    // Where typing searches from: where the bar opened, then the last hit.
    Position origin_ = 0;
    // The hit selected, [start, end), or start -1.
    Position hitStart_ = -1, hitEnd_ = -1;
    Hunt hunt_;
    Count counted_;
    // The text's length the count began with; a change starts it again.
    Position countedLength_ = -1;
};

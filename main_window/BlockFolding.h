#pragma once

#include <QObject>
#include <QTimer>

class DocumentScan;
class ScintillaEditor;

// Blocks between `{` and `}` of the code, as the document's scan finds them,
// folded and unfolded: a margin of their own to click, and commands for the
// block at the caret and for all of them. The component keeps the fold
// levels, given a slice at a time after each scan; folding hides lines only,
// so no line number, status figure or saved byte changes. Whatever puts the
// caret on a hidden line (a jump, a Find hit, a template, a problem gone to)
// opens the folds around it.
class BlockFolding : public QObject {
    Q_OBJECT
public:
    BlockFolding(ScintillaEditor& editor, DocumentScan& scan);

    void setFolding(bool on);
    bool folding() const { return on_; }

    // The block at the caret (the one its line opens, or else the one it
    // stands in) folded or unfolded; the caret goes to the block's first
    // line when it would be hidden. False when the caret is in no block.
    bool foldHere(bool fold);
    // Every block at the outer level folded, or every block unfolded.
    void foldAll(bool fold);

    // True once the levels are those of the text as it is.
    bool upToDate() const;

    static constexpr int kMargin = 2;
    // The longest slice of giving levels between two events.
    static constexpr int kSliceMs = 4;

private:
    void scanned();
    void applySlice();
    void keepCaretShown();
    void caretToShownLine();

    ScintillaEditor& editor_;
    DocumentScan& scan_;
    bool on_ = false;
    // Levels still to give, from this line (counted from 0) to the end.
    bool applying_ = false;
    bool stale_ = false;  // a change came since the levels were last given
    long from_ = 0;
    size_t entry_ = 0;
    unsigned depth_ = 0;
    QTimer slice_;
};

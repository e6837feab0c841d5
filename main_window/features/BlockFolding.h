#pragma once

#include <QObject>
#include <cstdint>
#include <vector>

#include "Checks.h"

class DocumentScan;
class ScintillaEditor;

// Blocks between `{` and `}` of the code, as the document's scan finds them,
// folded and unfolded: a margin of their own to click, and commands for the
// block at the caret and for all of them. Folding hides lines only, so no
// line number, status figure or saved byte changes. Whatever puts the caret
// on a hidden line (a jump, a Find hit, a template, a problem gone to) opens
// the folds around it.
//
// The scan's brace lines are kept here, and the component is given the
// levels of the lines it shows, of a block about to fold and, while anything
// is folded, of every line read: for each level it is given the component
// works out the margin's place and asks for a repaint, which for the
// millions of lines of a big document costs more than the checks themselves.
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

    // The level the scan found for `line` (counted from 0), whether or not
    // the component has been given it.
    int levelOf(int line) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // A line whose code holds a brace, counted from 0: its level and the
    // depth (capped as the levels are) the lines after it stand at.
    struct BraceLevel {
        int line;
        std::uint16_t level, after;
    };

    void linesRead(long long first, long long end, unsigned depth,
                   const std::vector<Checks::BraceLine>& braces);
    void caughtUp(long long line, long long lineShift);
    void caretToShownLine();
    // Lines [from, to) (counted from 0) given the levels the scan found.
    void giveLevels(int from, int to);
    void giveShown();
    void giveBlockAround(int line);
    void giveAll();

    ScintillaEditor& editor_;
    DocumentScan& scan_;
    const int margin_;
    bool on_ = false;
    std::vector<BraceLevel> braces_;  // in line order
    std::vector<BraceLevel> below_;   // those past a scan's start, as they were
    int read_ = 0;                    // the lines above it have been read
    bool allGiven_ = true;            // every line read has its level
};

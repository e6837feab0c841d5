#pragma once

#include <QObject>
#include <vector>

#include "Checks.h"

class DocumentScan;
class ScintillaEditor;

// Blocks between `{` and `}` of the code, as the document's scan finds them,
// folded and unfolded: a margin of their own to click, and commands for the
// block at the caret and for all of them. The component keeps the fold
// levels, given as the scan reads the lines; folding hides lines only,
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

private:
    void linesRead(long long first, long long end, unsigned depth,
                   const std::vector<Checks::BraceLine>& braces);
    void caretToShownLine();

    ScintillaEditor& editor_;
    DocumentScan& scan_;
    const int margin_;
    bool on_ = false;
};

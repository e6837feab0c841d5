#pragma once

#include "Feature.h"

class BlockFolding;

// Fold blocks (Option menu, Editor/Folding in the settings): the fold
// margin and its markers from the document's scan (BlockFolding), and the
// four commands that fold the innermost block at the caret, unfold it, fold
// every outer block and unfold them all; they work while folding is on.
class FoldingFeature : public Feature {
    Q_OBJECT
public:
    explicit FoldingFeature(FeatureHost& host);

    void foldBlock();       // FoldBlock1, Ctrl+Shift+[
    void unfoldBlock();     // UnfoldBlock1, Ctrl+Shift+]
    void foldAll();         // FoldAll1, Ctrl+K Ctrl+0
    void unfoldAll();       // UnfoldAll1, Ctrl+K Ctrl+J
    void toggled(bool on);  // Folding1

    BlockFolding& folding() const { return *folding_; }

    void settingsApplied() override;

private:
    // Each way of folding hands the caret back to the editor.
    void handCaretBack();

    BlockFolding* folding_;
};

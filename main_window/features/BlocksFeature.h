#pragma once

#include "Feature.h"

class BlocksView;

// The outline of blocks (Option > Blocks, Editor/ShowBlocks in the
// settings): the list beside the editor (BlocksView), from the document's
// scan, in a pane whose width the author chooses (Form/BlocksWidth).
class BlocksFeature : public Feature {
    Q_OBJECT
public:
    explicit BlocksFeature(FeatureHost& host);

    void toggled(bool on);  // ShowBlocks1

    BlocksView& blocks() const { return *blocks_; }

    void settingsApplied() override;
    void windowShown() override;

private:
    BlocksView* blocks_;
};

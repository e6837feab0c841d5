/*
 * Puts the outline list in a pane beside the editor and keeps its visibility and width in the
 * settings. Applying settings shows or hides the list; the stored width is applied when it is
 * turned on or the window is shown.
 */
#include "BlocksFeature.h"

#include <QAction>

#include "AllEdit.h"
#include "BlocksView.h"
#include "DocumentScanFeature.h"
#include "Features.h"
#include "PaneSplitter.h"
#include "Window.h"

BlocksFeature::BlocksFeature(FeatureHost& host)
    : Feature(host),
      blocks_(new BlocksView(host.editor, host.features.get<DocumentScanFeature>().scan()))
{
    blocks_->setMinimumWidth(80);
    blocks_->hide();
    PaneSplitter& split = host.besideEditor;
    split.addWidget(blocks_);
    // A wider window gives its extra room to the editor, while the list keeps its width.
    split.setStretchFactor(0, 1);
    split.setStretchFactor(1, 0);
    split.setFirstSize(220);
    split.onChosen([&all = host.all](int width) { all.BlocksWidth = width; });
    connect(blocks_, &BlocksView::wentToBlock, this, [this] { host_.shell.refreshStatus(); });
}

void BlocksFeature::toggled(bool on)
{
    host_.all.ShowBlocks = on;
    blocks_->setShown(on);
    if (on) host_.besideEditor.setKeptSize(host_.all.BlocksWidth);
}

void BlocksFeature::settingsApplied()
{
    host_.action("ShowBlocks1")->setChecked(host_.all.ShowBlocks);
    blocks_->setShown(host_.all.ShowBlocks);
}

// Shown from the start by the settings, the list is as wide as when it is
// turned on.
void BlocksFeature::windowShown()
{
    if (host_.all.ShowBlocks) host_.besideEditor.setKeptSize(host_.all.BlocksWidth);
}

/*
 * Hands the fold commands and the on/off setting to BlockFolding, which reads the scan of
 * DocumentScanFeature, so that feature must exist before this one is built. AllEdit holds the
 * setting, and toggled and settingsApplied carry it between the menu and the folding.
 */
#include "FoldingFeature.h"

#include <QAction>

#include "AllEdit.h"
#include "BlockFolding.h"
#include "DocumentScanFeature.h"
#include "Features.h"
#include "ScintillaEditor.h"
#include "Window.h"

FoldingFeature::FoldingFeature(FeatureHost& host)
    : Feature(host),
      folding_(new BlockFolding(host.editor, host.features.get<DocumentScanFeature>().scan()))
{
}

void FoldingFeature::toggled(bool on)
{
    host_.all.Folding = on;
    folding_->setFolding(on);
    for (const char* name : {"FoldBlock1", "UnfoldBlock1", "FoldAll1", "UnfoldAll1"})
        host_.action(name)->setEnabled(on);
}

void FoldingFeature::settingsApplied()
{
    host_.action("Folding1")->setChecked(host_.all.Folding);
    // Set directly as well, because setChecked emits nothing when the check mark already agrees
    // with the setting.
    folding_->setFolding(host_.all.Folding);
}

void FoldingFeature::handCaretBack()
{
    host_.shell.refreshStatus();
    host_.editor.setFocus(Qt::OtherFocusReason);
}

void FoldingFeature::foldBlock()
{
    folding_->foldHere(true);
    handCaretBack();
}

void FoldingFeature::unfoldBlock()
{
    folding_->foldHere(false);
    handCaretBack();
}

void FoldingFeature::foldAll()
{
    folding_->foldAll(true);
    handCaretBack();
}

void FoldingFeature::unfoldAll()
{
    folding_->foldAll(false);
    handCaretBack();
}

/*
 * Colours matched and unmatched brackets in the editor, then hands both commands to one
 * BracketMatch, whose flag chooses between moving and selecting. The shell's status is refreshed
 * after either, even when no partner was found.
 */
#include "BracketFeature.h"

#include <QColor>

#include "BracketMatch.h"
#include "ScintillaEditor.h"
#include "Window.h"

BracketFeature::BracketFeature(FeatureHost& host)
    : Feature(host), match_(new BracketMatch(host.editor, host.highlighter))
{
    host.editor.setMatchedBraceBackgroundColor(QColor(0xC8, 0xE0, 0xFF));
    host.editor.setUnmatchedBraceBackgroundColor(QColor(0xFF, 0xD0, 0xD0));
    host.editor.setUnmatchedBraceForegroundColor(QColor(0xC0, 0x00, 0x00));
}

void BracketFeature::goToPartner()
{
    match_->goToPartner(false);
    host_.shell.refreshStatus();
}

void BracketFeature::selectToPartner()
{
    match_->goToPartner(true);
    host_.shell.refreshStatus();
}

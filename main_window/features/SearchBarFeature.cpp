/*
 * Creates the search bar, places it below the editor and forwards the settings and both find
 * commands to it; a hit it reaches refreshes the status line.
 */
#include "SearchBarFeature.h"

#include <QVBoxLayout>

#include "SearchBar.h"
#include "Window.h"

SearchBarFeature::SearchBarFeature(FeatureHost& host)
    : Feature(host), bar_(new SearchBar(host.editor, host.all, host.shell))
{
    host.belowEditor.addWidget(bar_);
    connect(bar_, &SearchBar::wentToHit, this, [this] { host_.shell.refreshStatus(); });
}

void SearchBarFeature::settingsApplied()
{
    bar_->applySettings();
}

void SearchBarFeature::findNext()
{
    bar_->findNext();
}

void SearchBarFeature::findPrevious()
{
    bar_->findPrevious();
}

#include "Features.h"

#include <QMenu>
#include <cstdio>
#include <cstdlib>

#include "BlocksFeature.h"
#include "BracketFeature.h"
#include "CallTipFeature.h"
#include "CodePageFeature.h"
#include "DocumentScanFeature.h"
#include "DroppedFilesFeature.h"
#include "FindInFilesFeature.h"
#include "FoldingFeature.h"
#include "GoToLineFeature.h"
#include "HelpFeature.h"
#include "LineEditsFeature.h"
#include "ProblemsFeature.h"
#include "RecentFilesFeature.h"
#include "SearchBarFeature.h"
#include "ZoomFeature.h"

Features::~Features() = default;

// The one list. The order is the order the features attach to the editor
// and take their places in the window: a feature comes after those it reads
// (folding, the blocks and the checks after the document's scan), and the
// widgets below the editor stand in the order they come here.
void Features::build(FeatureHost& host)
{
    add<BracketFeature>(host);
    add<DocumentScanFeature>(host);
    add<FoldingFeature>(host);
    add<CallTipFeature>(host);
    add<BlocksFeature>(host);
    add<SearchBarFeature>(host);
    add<ProblemsFeature>(host);
    add<FindInFilesFeature>(host);
    add<ZoomFeature>(host);
    add<GoToLineFeature>(host);
    add<LineEditsFeature>(host);
    add<RecentFilesFeature>(host);
    add<CodePageFeature>(host);
    add<HelpFeature>(host);
    add<DroppedFilesFeature>(host);
}

void Features::missing(const char* type)
{
    std::fprintf(stderr, "jovedit: no feature %s in the list\n", type);
    std::abort();
}

void Features::windowBuilt()
{
    for (auto& feature : list_) feature->windowBuilt();
}

void Features::settingsApplied()
{
    for (auto& feature : list_) feature->settingsApplied();
}

void Features::windowShown()
{
    for (auto& feature : list_) feature->windowShown();
}

void Features::schemeLoaded(const SchemeInUse& scheme)
{
    for (auto& feature : list_) feature->schemeLoaded(scheme);
}

void Features::completionEntryAdded(const std::string& display, const std::string& insert)
{
    for (auto& feature : list_) feature->completionEntryAdded(display, insert);
}

void Features::contextMenuOpening(QMenu& menu, long position)
{
    for (auto& feature : list_) feature->contextMenuOpening(menu, position);
}

QMenu* Features::submenu(std::string_view title, QMenu& parent)
{
    for (auto& feature : list_)
        if (QMenu* menu = feature->submenu(title, parent)) return menu;
    return nullptr;
}

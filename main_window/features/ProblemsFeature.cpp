#include "ProblemsFeature.h"

#include <QMainWindow>
#include <QAction>
#include <QLabel>
#include <QStatusBar>
#include <algorithm>
#include <optional>

#include "AllEdit.h"
#include "DocumentScanFeature.h"
#include "Features.h"
#include "PaneSplitter.h"
#include "ProblemFixes.h"
#include "ProblemsView.h"
#include "ScintillaEditor.h"
#include "Window.h"

ProblemsFeature::ProblemsFeature(FeatureHost& host)
    : Feature(host),
      problems_(new ProblemsView(host.editor, host.features.get<DocumentScanFeature>().scan())),
      messageLabel_(new QLabel)
{
    problems_->hide();
    PaneSplitter& split = host.belowText;
    split.addWidget(problems_);
    split.setStretchFactor(1, 0);
    split.onChosen([&all = host.all](int height) { all.ProblemsHeight = height; });
    messageLabel_->setObjectName("ProblemLabel");
    messageLabel_->hide();
    host.statusLine.addWidget(messageLabel_, 1);
    problems_->setMessageLabel(messageLabel_);
    fixes_ = new ProblemFixes(host.editor, *problems_);
    connect(problems_, &ProblemsView::wentToProblem, this, [this] { host_.shell.refreshStatus(); });
}

void ProblemsFeature::checkingToggled(bool on)
{
    host_.all.CheckAsYouType = on;
    problems_->setChecking(on);
}

void ProblemsFeature::listToggled(bool on)
{
    host_.all.ShowProblems = on;
    problems_->setVisible(on);
    if (on) fitPane();
}

// The Problems list as tall as the author left it, or as its rows need (two
// at least) up to a third of the page.
void ProblemsFeature::fitPane()
{
    PaneSplitter& split = host_.belowText;
    int height = host_.all.ProblemsHeight;
    if (height <= 0) {
        const int rows = std::clamp(int(problems_->problems().size()), 2, 12);
        height = std::min(problems_->heightFor(rows), split.height() / 3);
    }
    split.setFirstSize(height);
    split.setKeptSize(height);
}

void ProblemsFeature::settingsApplied()
{
    host_.action("ShowProblems1")->setChecked(host_.all.ShowProblems);
    problems_->setVisible(host_.all.ShowProblems);
    host_.action("CheckAsIType1")->setChecked(host_.all.CheckAsYouType);
    problems_->setChecking(host_.all.CheckAsYouType);
    // Before the window shows, its panes have no height yet: the list is
    // fitted when it first shows (windowShown).
    if (host_.all.ShowProblems && host_.window.isVisible()) fitPane();
}

// Shown from the start by the settings, the list is as tall as when it is
// turned on, not the half of the page the splitter would give it.
void ProblemsFeature::windowShown()
{
    if (host_.all.ShowProblems) fitPane();
}

void ProblemsFeature::goToNext()
{
    problems_->goToNext();
}

void ProblemsFeature::goToPrevious()
{
    problems_->goToPrevious();
}

void ProblemsFeature::fix()
{
    std::optional<Checks::Fix> fix = fixes_->takeOffered();
    if (!fix) fix = fixes_->fixAt(host_.editor.currentPosition());
    if (!fix) {
        host_.shell.tell("No fix for a problem at the caret", "No fix");
        return;
    }
    host_.shell.tell(fixes_->apply(*fix), "Fixed");
    host_.shell.refreshStatus();
}

void ProblemsFeature::contextMenuOpening(QMenu& menu, long position)
{
    fixes_->offerIn(host_.action("FixProblem1"), &menu, position);
}

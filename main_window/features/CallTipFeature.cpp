#include "CallTipFeature.h"

#include <QLabel>
#include <QStatusBar>

#include "Announcer.h"
#include "CallTip.h"
#include "CompletionPopup.h"
#include "Features.h"
#include "ProblemsFeature.h"
#include "ProblemsView.h"
#include "ScintillaEditor.h"

CallTipFeature::CallTipFeature(FeatureHost& host)
    : Feature(host), tip_(new CallTip(host.editor, host.highlighter))
{
}

// The label stands after the problems' message in the status line.
void CallTipFeature::windowBuilt()
{
    label_ = new QLabel;
    label_->setObjectName("CallTipLabel");
    host_.statusLine.addWidget(label_, 1);
    tip_->setAnnouncer(label_);
    // The tip is drawn beside the text, where the focus is not: its text and
    // the parameter being written are said.
    ScintillaEditor* editor = &host_.editor;
    connect(tip_, &CallTip::announced, editor,
            [editor](const QString& what) { Announcer::say(editor, what); });
    ProblemsView& problems = host_.features.get<ProblemsFeature>().problems();
    tip_->setProblemAt([&problems](long position) {
        const Checks::Problem* problem = problems.problemAt(position);
        return problem ? QString::fromUtf8(problem->message) : QString();
    });
    connect(host_.completion, &CompletionPopup::completed, tip_, &CallTip::completionInserted);
}

void CallTipFeature::schemeLoaded(const SchemeInUse& scheme)
{
    tip_->setFunctions(scheme.functions, scheme.libraryName);
}

void CallTipFeature::showParameters()
{
    tip_->showAtCaret();
}

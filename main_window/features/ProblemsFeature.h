#pragma once

#include "Feature.h"

class ProblemFixes;
class ProblemsView;
class QLabel;

// The checks as you type and their list: Check as I type and Problems
// (Option menu; Editor/CheckAsIType and Editor/ShowProblems in the settings),
// the list below the text in a pane whose height the author chooses
// (Form/ProblemsHeight), F8 and Shift+F8 from problem to problem with the
// message in the status line, and Ctrl+. (or the context menu's first
// entry) for the fix of the problem at the caret.
class ProblemsFeature : public Feature {
    Q_OBJECT
public:
    explicit ProblemsFeature(FeatureHost& host);

    void goToNext();                // NextProblem1, F8
    void goToPrevious();            // PreviousProblem1, Shift+F8
    void fix();                     // FixProblem1, Ctrl+.
    void checkingToggled(bool on);  // CheckAsIType1
    void listToggled(bool on);      // ShowProblems1

    ProblemsView& problems() const { return *problems_; }
    QLabel& messageLabel() const { return *messageLabel_; }

    void settingsApplied() override;
    void windowShown() override;
    void contextMenuOpening(QMenu& menu, long position) override;

private:
    // The list as tall as the author left it, or as its rows need.
    void fitPane();

    ProblemsView* problems_;
    QLabel* messageLabel_;
    ProblemFixes* fixes_;
};

#pragma once

#include <vector>

#include "Checks.h"
#include "TitledList.h"

class DocumentScan;
class QLabel;
class QListWidget;
class ScintillaEditor;

// Shows what the checks find as the document is written: the problems
// underlined in the text and marked in the gutter, their message for the
// hover (which CallTip shows), and a list of them ("Problems") that goes to
// each one. The checks themselves run in the document's scan (DocumentScan),
// which tells this view when it has new problems; typing never waits for
// them.
class ProblemsView : public TitledList {
    Q_OBJECT
public:
    ProblemsView(ScintillaEditor& editor, DocumentScan& scan, QWidget* parent = nullptr);
    ~ProblemsView() override;

    void setChecking(bool on);
    bool checking() const { return checking_; }

    // The caret goes to the next (or previous) problem after it, round the
    // end of the document; false when there is none.
    bool goToNext();
    bool goToPrevious();

    const std::vector<Checks::Problem>& problems() const { return problems_; }
    // The problem underlined at a position of the component's text, whose
    // message the hover shows (CallTip), or null.
    const Checks::Problem* problemAt(long position) const;
    size_t problemCount() const { return count_; }
    // True once the problems shown are those of the text as it is.
    bool upToDate() const;
    QListWidget* list() const { return list_; }
    // Where the message of the problem gone to is said: the status line
    // shows it, and a screen reader hears it as the label's name.
    void setMessageLabel(QLabel* label) { messageLabel_ = label; }

signals:
    void problemsShown();
    // The caret was put on a problem.
    void wentToProblem();

private:
    void choose(int row) override { goTo(size_t(row)); }
    void textChanged(long earliest);
    void show(std::vector<Checks::Problem> problems, size_t count);
    void goTo(size_t index);
    void showAsCurrent(int row);
    void tell(const Checks::Problem& problem);
    QString rowText(const Checks::Problem& problem) const;

    ScintillaEditor& editor_;
    // The component's underline and gutter mark for a problem, and the
    // gutter's margin they show in.
    const int indicator_, marker_, margin_;
    DocumentScan& scan_;
    QListWidget* list_ = nullptr;
    QLabel* messageLabel_ = nullptr;

    bool checking_ = false;

    std::vector<Checks::Problem> problems_;
    size_t count_ = 0;
    std::vector<long> changedLines_;  // the caret's lines at changes since the last show
};

#pragma once

#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>
#include <memory>
#include <optional>
#include <vector>

#include "Checks.h"

class QLabel;
class QListWidget;
class ScintillaEditor;

// Checks the document as it is written and shows what the checks find: the
// problems underlined in the text and marked in the gutter, their message on
// hover, and a list of them ("Problems") that goes to each one. The checks
// run on the window's thread in slices of a few milliseconds, reading the
// component's text where it lies, and start again from the last place before
// a change that they had passed: typing never waits for them.
class ProblemsView : public QWidget {
    Q_OBJECT
public:
    explicit ProblemsView(ScintillaEditor& editor, QWidget* parent = nullptr);
    ~ProblemsView() override;

    // What the checks know; the next check uses it.
    void setScheme(const Scheme* scheme);
    void addCompletionEntry(const std::string& insert, const std::string& display);

    void setChecking(bool on);
    bool checking() const { return checking_; }

    // The caret goes to the next (or previous) problem after it, round the
    // end of the document; false when there is none.
    bool goToNext();
    bool goToPrevious();

    const std::vector<Checks::Problem>& problems() const { return problems_; }
    size_t problemCount() const { return count_; }
    // True once the problems shown are those of the text as it is.
    bool upToDate() const { return checking_ && !pendingChange_ && !running_; }
    QListWidget* list() const { return list_; }
    // Where the message of the problem gone to is said: the status line
    // shows it, and a screen reader hears it as the label's name.
    void setMessageLabel(QLabel* label) { messageLabel_ = label; }

    // The text waits this long after a change before the checks run again.
    static constexpr int kPauseMs = 150;
    // The longest slice of checking between two events.
    static constexpr int kSliceMs = 4;

signals:
    void problemsShown();
    // The caret was put on a problem.
    void wentToProblem();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void textChanged();
    void start();
    void runSlice();
    void show(std::vector<Checks::Problem> problems, size_t count);
    void goTo(size_t index);
    void tell(const Checks::Problem& problem);
    QString rowText(const Checks::Problem& problem) const;
    void forgetCheckpointsFrom(size_t position);
    void knowledgeChanged();

    ScintillaEditor& editor_;
    QLabel* title_ = nullptr;
    QListWidget* list_ = nullptr;
    QLabel* messageLabel_ = nullptr;

    std::optional<Scheme> scheme_;
    std::vector<TemplateLibrary::CompletionEntry> entries_;
    std::shared_ptr<const Checks::Knowledge> knowledge_;

    bool checking_ = false;
    bool pendingChange_ = false;
    bool running_ = false;
    QTimer pause_, slice_;
    // The check under way, and where it stands in the text.
    std::optional<Checks::Checker> checker_;
    size_t position_ = 0, length_ = 0;
    // Checkers as they stood at points passed, kept to go on from the last
    // one before a change.
    std::vector<Checks::Checker> checkpoints_;
    size_t nextCheckpoint_ = 0;
    size_t earliestChange_ = 0;

    std::vector<Checks::Problem> problems_;
    size_t count_ = 0;
    std::vector<long> changedLines_;  // the caret's lines at changes since the last show
};

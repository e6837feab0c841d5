#include "ProblemsView.h"
#include "Announcer.h"

#include <Qsci/qsciscintillabase.h>

#include <QItemSelectionModel>
#include <QLabel>
#include <QListWidget>
#include <algorithm>
#include <climits>

#include "DocumentScan.h"
#include "ScintillaEditor.h"

namespace {

using Sci = QsciScintillaBase;

constexpr int kMarginWidth = 10;
constexpr int kProblemColour = 0x0000E0;  // BGR: red
// The component gives a document's lines room for gutter marks when the
// first mark is set, all at once: a few milliseconds a million lines. Past
// this many lines a problem is underlined and listed, not marked.
constexpr long kMarkedLines = 1000000;

}  // namespace

ProblemsView::ProblemsView(ScintillaEditor& editor, DocumentScan& scan, QWidget* parent)
    : TitledList("Problems", new QListWidget, QMargins(0, 2, 0, 0), parent),
      editor_(editor),
      indicator_(editor.indicator("problems")),
      marker_(editor.marker("problems")),
      margin_(editor.margin("problems")),
      scan_(scan),
      list_(static_cast<QListWidget*>(view()))
{
    setTitle("Problems (0)");

    editor_.setIndicatorStyleN(indicator_, Sci::INDIC_SQUIGGLE);
    editor_.setIndicatorForeN(indicator_, kProblemColour);
    editor_.defineMarker(marker_, Sci::SC_MARK_SMALLRECT);
    editor_.setMarkerFore(marker_, kProblemColour);
    editor_.setMarkerBack(marker_, kProblemColour);
    editor_.setMarginTypeN(margin_, Sci::SC_MARGIN_SYMBOL);
    editor_.setMarginMaskN(margin_, 1 << marker_);

    connect(&scan_, &DocumentScan::changed, this, &ProblemsView::textChanged);
    connect(&scan_, &DocumentScan::scanned, this, [this] {
        if (checking_) show(scan_.problems(), scan_.problemCount());
    });
}

ProblemsView::~ProblemsView() = default;

void ProblemsView::setChecking(bool on)
{
    if (on == checking_) return;
    checking_ = on;
    editor_.setMarginWidthN(margin_, on ? kMarginWidth : 0);
    scan_.setWanted(DocumentScan::ForProblems, on);
    if (!on)
        show({}, 0);
    else if (scan_.upToDate())
        show(scan_.problems(), scan_.problemCount());
}

const Checks::Problem* ProblemsView::problemAt(long position) const
{
    if (position < 0) return nullptr;
    const auto found =
        std::find_if(problems_.begin(), problems_.end(), [&](const Checks::Problem& p) {
            return size_t(position) >= p.position && size_t(position) < p.position + p.length;
        });
    return found == problems_.end() ? nullptr : &*found;
}

bool ProblemsView::upToDate() const
{
    return checking_ && scan_.upToDate();
}

void ProblemsView::textChanged(long earliest)
{
    if (!checking_) return;
    // A problem's text wholly taken out leaves its mark on the line the
    // change joined.
    if (!problems_.empty() && earliest != LONG_MAX && changedLines_.size() < 64)
        changedLines_.push_back(editor_.lineFromPosition(earliest));
    if (messageLabel_) messageLabel_->hide();
}

QString ProblemsView::rowText(const Checks::Problem& problem) const
{
    const long column = editor_.columnOf(problem.position);
    return QString("Line %1, column %2: %3")
        .arg(problem.line)
        .arg(column + 1)
        .arg(QString::fromUtf8(problem.message));
}

void ProblemsView::show(std::vector<Checks::Problem> problems, size_t count)
{
    const long length = editor_.textLength();
    editor_.setCurrentIndicator(indicator_);
    if (!problems_.empty()) {
        // The marks of the problems shown before, where the text's changes
        // have taken them: each underline's first line holds its gutter mark.
        // (Taking a mark off every line would pass over all of them.)
        long pos = 0;
        while (pos < length) {
            const long end = editor_.indicatorEnd(indicator_, pos);
            if (editor_.indicatorValueAt(indicator_, pos))
                editor_.deleteMarker(editor_.lineFromPosition(pos), marker_);
            if (end <= pos) break;
            pos = end;
        }
        for (const long line : changedLines_) editor_.deleteMarker(int(line), marker_);
        editor_.clearIndicatorSpan(0, length);
    }
    changedLines_.clear();
    problems_ = std::move(problems);
    count_ = count;
    const bool marked = editor_.documentLines() <= kMarkedLines;
    for (const Checks::Problem& p : problems_) {
        const long start = long(std::min<size_t>(p.position, size_t(length)));
        const long span = long(std::min<size_t>(p.length, size_t(length - start)));
        if (span > 0) editor_.fillIndicatorSpan(long(start), long(span));
        if (marked) editor_.addMarker(int(p.line - 1), marker_);
    }
    list_->setUpdatesEnabled(false);
    list_->clear();
    for (const Checks::Problem& p : problems_) list_->addItem(rowText(p));
    list_->setUpdatesEnabled(true);
    const QString title = count_ > problems_.size()
                              ? QString("Problems (%1, the first %2 listed)").arg(count_).arg(problems_.size())
                              : QString("Problems (%1)").arg(count_);
    setTitle(title);
    emit problemsShown();
}

bool ProblemsView::goToNext()
{
    if (problems_.empty()) return false;
    const size_t caret = size_t(editor_.currentPosition());
    const auto after = std::find_if(problems_.begin(), problems_.end(),
                                    [&](const Checks::Problem& p) { return p.position > caret; });
    goTo(after == problems_.end() ? 0 : size_t(after - problems_.begin()));
    return true;
}

bool ProblemsView::goToPrevious()
{
    if (problems_.empty()) return false;
    const size_t caret = size_t(editor_.currentPosition());
    size_t index = problems_.size() - 1;
    for (size_t i = problems_.size(); i-- > 0;)
        if (problems_[i].position < caret) {
            index = i;
            break;
        }
    goTo(index);
    return true;
}

void ProblemsView::goTo(size_t index)
{
    if (index >= problems_.size()) return;
    const Checks::Problem& problem = problems_[index];
    const long length = editor_.textLength();
    const long position = long(std::min<size_t>(problem.position, size_t(length)));
    editor_.goToPosition(position);
    editor_.showCaret();
    showAsCurrent(int(index));
    tell(problem);
    editor_.setFocus(Qt::OtherFocusReason);
    emit wentToProblem();
}

// The row becomes the list's current one without the list hearing of it: Qt's
// list tells a screen reader that its new current row has the focus even
// while the list has none (or is hidden), and the reader would leave the text
// where the keyboard stays.
void ProblemsView::showAsCurrent(int row)
{
    QItemSelectionModel* rows = list_->selectionModel();
    const QModelIndex at = list_->model()->index(row, 0);
    if (list_->hasFocus() || !rows || !at.isValid()) {
        const QSignalBlocker quiet(list_);
        list_->setCurrentRow(row);
        return;
    }
    {
        const QSignalBlocker quiet(rows);
        rows->setCurrentIndex(at, QItemSelectionModel::ClearAndSelect);
    }
    list_->scrollTo(at);
    list_->viewport()->update();
}

void ProblemsView::tell(const Checks::Problem& problem)
{
    const QString text = rowText(problem);
    // Heard whatever has the focus, after the caret's move to the problem.
    Announcer::say(&editor_, text);
    if (!messageLabel_) return;
    messageLabel_->setText(text);
    messageLabel_->setAccessibleName(text);
    messageLabel_->show();
}

#include "DocumentScan.h"

#include <Qsci/qsciscintillabase.h>

#include <QElapsedTimer>
#include <algorithm>
#include <climits>

#include "ScintillaEditor.h"

namespace {

using Sci = QsciScintillaBase;

// The most bytes read in one piece, and how far apart the checkpoints stand.
constexpr size_t kPiece = 128 * 1024;
constexpr size_t kCheckpointBytes = 4 * 1024 * 1024;

}  // namespace

DocumentScan::DocumentScan(ScintillaEditor& editor) : QObject(&editor), editor_(editor)
{
    pause_.setSingleShot(true);
    pause_.setInterval(kPauseMs);
    connect(&pause_, &QTimer::timeout, this, &DocumentScan::start);
    slice_.setSingleShot(true);
    // A millisecond between slices: whatever else waits (a paint, a key, a
    // timer) comes first.
    slice_.setInterval(1);
    slice_.setTimerType(Qt::PreciseTimer);
    connect(&slice_, &QTimer::timeout, this, &DocumentScan::runSlice);
    connect(&editor_, &QsciScintilla::textChanged, this, &DocumentScan::textChanged);
}

DocumentScan::~DocumentScan() = default;

void DocumentScan::setScheme(const Scheme* scheme)
{
    if (scheme)
        scheme_ = *scheme;
    else
        scheme_.reset();
    knowledgeChanged();
}

void DocumentScan::addCompletionEntry(const std::string& insert, const std::string& display)
{
    entries_.push_back({insert, display});
    knowledgeChanged();
}

void DocumentScan::setLibrary(const std::vector<std::string>& lines)
{
    library_ = lines;
    knowledgeChanged();
}

// What the scan knows changed: the next one starts from the top.
void DocumentScan::knowledgeChanged()
{
    knowledge_.reset();
    forgetCheckpointsFrom(0);
    if (wanted()) {
        earliestChange_ = 0;
        pendingChange_ = true;
        pause_.start();
    }
}

void DocumentScan::setWanted(User user, bool on)
{
    const bool before = wanted();
    users_ = on ? users_ | user : users_ & ~unsigned(user);
    if (before == wanted()) return;
    if (wanted()) {
        editor_.takeEarliestChange();
        earliestChange_ = 0;
        forgetCheckpointsFrom(0);
        pendingChange_ = true;
        start();
        return;
    }
    stop();
    forgetCheckpointsFrom(0);
    problems_.clear();
    count_ = 0;
    outerBlocks_.clear();
}

bool DocumentScan::upToDate() const
{
    return wanted() && !pendingChange_ && !running_ && !editor_.changeUnreported();
}

void DocumentScan::stop()
{
    pause_.stop();
    slice_.stop();
    running_ = pendingChange_ = false;
    checker_.reset();
}

void DocumentScan::textChanged()
{
    const long earliest = editor_.takeEarliestChange();
    if (!wanted()) return;
    earliestChange_ = std::min(earliestChange_, earliest == LONG_MAX ? size_t(0) : size_t(earliest));
    pendingChange_ = true;
    if (running_) {
        running_ = false;
        slice_.stop();
        checker_.reset();
    }
    pause_.start();
    emit changed(earliest);
}

void DocumentScan::forgetCheckpointsFrom(size_t position)
{
    while (!checkpoints_.empty() && checkpoints_.back().fed() > position) checkpoints_.pop_back();
}

void DocumentScan::start()
{
    if (!wanted()) return;
    pendingChange_ = false;
    forgetCheckpointsFrom(earliestChange_);
    const size_t change = earliestChange_;
    earliestChange_ = SIZE_MAX;
    if (!knowledge_)
        knowledge_ = std::make_shared<Checks::Knowledge>(scheme_ ? &*scheme_ : nullptr, entries_,
                                                         library_);
    if (checkpoints_.empty())
        checker_.emplace(knowledge_);
    else
        checker_.emplace(checkpoints_.back().copy());
    // What the lines from here on held is read again.
    readTo_ = checker_->line();
    const size_t length = size_t(editor_.textLength());
    unchangedBefore_ =
        change == SIZE_MAX ? readTo_ : 1 + editor_.lineFromPosition(long(std::min(change, length)));
    unchangedBefore_ = std::max(unchangedBefore_, readTo_);
    const auto blockEnd = std::lower_bound(
        outerBlocks_.begin(), outerBlocks_.end(), readTo_,
        [](const Checks::OuterBlock& b, long long line) { return b.line < line; });
    outerBlocks_.erase(blockEnd, outerBlocks_.end());
    depthAtRead_ = checker_->depth();
    position_ = checker_->fed();
    length_ = size_t(editor_.textLength());
    running_ = true;
    runSlice();
}

void DocumentScan::rescan()
{
    if (!wanted()) return;
    stop();
    earliestChange_ = 0;
    pendingChange_ = true;
    start();
}

// Hands on the lines read whole since the last time.
void DocumentScan::take(long long end)
{
    for (const Checks::OuterBlock& b : checker_->takeOuterBlocks()) outerBlocks_.push_back(b);
    const std::vector<Checks::BraceLine> braces = checker_->takeBraceLines();
    if (end > readTo_) {
        emit linesRead(readTo_, end, depthAtRead_, braces);
        readTo_ = end;
    }
    depthAtRead_ = checker_->depth();
}

void DocumentScan::runSlice()
{
    if (!running_ || !checker_) return;
    // A change not reported yet (made outside any event, told at the next
    // turn of the loop) leaves the text shorter or longer than the scan
    // began with: it starts again once the change is told.
    if (size_t(editor_.textLength()) != length_) {
        running_ = false;
        checker_.reset();
        earliestChange_ = 0;
        pendingChange_ = true;
        pause_.start();
        return;
    }
    QElapsedTimer clock;
    clock.start();
    while (position_ < length_ && clock.elapsed() < kSliceMs) {
        size_t end = std::min(length_, position_ + kPiece);
        const size_t gap = size_t(editor_.gapPosition());
        if (position_ < gap && end > gap) end = gap;
        checker_->feed(editor_.storedRange(long(position_), long(end)));
        position_ = end;
        take(checker_->line());
        const size_t last = checkpoints_.empty() ? 0 : checkpoints_.back().fed();
        if (position_ >= last + kCheckpointBytes) checkpoints_.push_back(checker_->copy());
    }
    if (position_ < length_) {
        slice_.start();
        return;
    }
    const long long lastLine = checker_->line();
    problems_ = checker_->finish();
    count_ = checker_->problemCount();
    take(lastLine + 1);
    checker_.reset();
    running_ = false;
    emit scanned();
}

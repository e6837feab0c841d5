#include "DocumentScan.h"

#include <Qsci/qsciscintillabase.h>

#include <QElapsedTimer>
#include <algorithm>
#include <climits>

#include "ScintillaEditor.h"

namespace {

using Sci = QsciScintillaBase;

// The most bytes read in one piece, and how far apart the checkpoints stand:
// a scan after a change can stop at the first one past where the change's
// effect ends, and each holds what the scan had found before it, so there are
// at most so many of them.
constexpr size_t kPiece = 128 * 1024;
constexpr size_t kCheckpointBytes = 512 * 1024;
constexpr size_t kFarCheckpoints = 128;
// Around the last change, this far either side, a checkpoint every so many
// bytes: the next key there reads from one of them. Each holds what the scan
// had found to its place, so they are few.
constexpr size_t kNearSpan = 512 * 1024;
constexpr size_t kNearBytes = 32 * 1024;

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
    forgetAhead();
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
        editor_.takeUnchangedTail();
        earliestChange_ = 0;
        forgetCheckpointsFrom(0);
        forgetAhead();
        pendingChange_ = true;
        start();
        return;
    }
    stop();
    forgetCheckpointsFrom(0);
    forgetAhead();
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
    const long tail = editor_.takeUnchangedTail();
    if (!wanted()) return;
    earliestChange_ =
        std::min(earliestChange_, earliest == LONG_MAX ? size_t(0) : size_t(earliest));
    unchangedTail_ = std::min(unchangedTail_, tail);
    pendingChange_ = true;
    if (running_) {
        // A scan cut short leaves nothing whole to compare the next with.
        running_ = false;
        slice_.stop();
        checker_.reset();
        forgetAhead();
    }
    pause_.start();
    emit changed(earliest);
}

void DocumentScan::forgetCheckpointsFrom(size_t position)
{
    while (!checkpoints_.empty() && checkpoints_.back().checker.fed() > position)
        checkpoints_.pop_back();
}

// The last whole scan's checkpoints past the change, to stop at where this
// scan comes to stand as that one stood.
void DocumentScan::lookAhead(size_t change)
{
    ahead_.clear();
    aheadBlocks_.clear();
    const long tail = std::exchange(unchangedTail_, LONG_MAX);
    const size_t length = size_t(editor_.textLength());
    if (!end_ || change == SIZE_MAX || tail < 0 || size_t(tail) > std::min(endLength_, length) ||
        endLength_ - size_t(tail) < change || length - size_t(tail) < change) {
        end_.reset();
        return;
    }
    shift_.at = change;
    shift_.oldEnd = endLength_ - size_t(tail);
    shift_.bytes = std::ptrdiff_t(length) - std::ptrdiff_t(endLength_);
    shift_.lines = editor_.documentLines() - endLines_;
    shift_.atLine = 1 + editor_.lineFromPosition(long(change));
    shift_.oldEndLine = 1 + editor_.lineFromPosition(long(length - size_t(tail))) - shift_.lines;
    while (!checkpoints_.empty() && checkpoints_.back().checker.fed() > change) {
        if (checkpoints_.back().checker.fed() >= shift_.oldEnd)
            ahead_.push_back(std::move(checkpoints_.back()));
        checkpoints_.pop_back();
    }
    std::reverse(ahead_.begin(), ahead_.end());
}

void DocumentScan::forgetAhead()
{
    end_.reset();
    ahead_.clear();
    aheadBlocks_.clear();
}

// The near checkpoints of an earlier change are let go, but for those
// around this one.
void DocumentScan::keepCheckpointsNear(size_t change)
{
    nearFrom_ = change > kNearSpan ? change - kNearSpan : 0;
    nearTo_ = change == SIZE_MAX ? 0 : change + kNearSpan;
    std::erase_if(checkpoints_,
                  [this](const Checkpoint& c) { return c.near && c.checker.fed() < nearFrom_; });
}

void DocumentScan::start()
{
    if (!wanted()) return;
    pendingChange_ = false;
    const size_t change = earliestChange_;
    earliestChange_ = SIZE_MAX;
    lookAhead(change);
    forgetCheckpointsFrom(change);
    keepCheckpointsNear(change);
    if (!knowledge_)
        knowledge_ =
            std::make_shared<Checks::Knowledge>(scheme_ ? &*scheme_ : nullptr, entries_, library_);
    if (checkpoints_.empty())
        checker_.emplace(knowledge_);
    else
        checker_.emplace(checkpoints_.back().checker.copy());
    // What the lines from here on held is read again.
    readTo_ = checker_->line();
    const size_t length = size_t(editor_.textLength());
    unchangedBefore_ =
        change == SIZE_MAX ? readTo_ : 1 + editor_.lineFromPosition(long(std::min(change, length)));
    unchangedBefore_ = std::max(unchangedBefore_, readTo_);
    const auto blockEnd =
        std::lower_bound(outerBlocks_.begin(), outerBlocks_.end(), readTo_,
                         [](const Checks::OuterBlock& b, long long line) { return b.line < line; });
    if (!ahead_.empty()) aheadBlocks_.assign(blockEnd, outerBlocks_.end());
    outerBlocks_.erase(blockEnd, outerBlocks_.end());
    depthAtRead_ = checker_->depth();
    position_ = checker_->fed();
    length_ = size_t(editor_.textLength());
    running_ = true;
    emit linesRead(readTo_, readTo_, depthAtRead_, {});
    runSlice();
}

void DocumentScan::rescan()
{
    if (!wanted()) return;
    stop();
    forgetAhead();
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

// Where the scan before the change stood at the next checkpoint ahead, in
// the text as it is.
static size_t aheadAt(const Checks::Checker& before, const Checks::Shift& shift)
{
    return size_t(std::ptrdiff_t(before.fed()) + shift.bytes);
}

void DocumentScan::placeCheckpoint()
{
    const bool near = position_ >= nearFrom_ && position_ < nearTo_;
    size_t last = 0;
    for (auto c = checkpoints_.rbegin(); c != checkpoints_.rend(); ++c)
        if (near || !c->near) {
            last = c->checker.fed();
            break;
        }
    const size_t far = std::max(kCheckpointBytes, length_ / kFarCheckpoints);
    if (position_ >= last + (near ? kNearBytes : far))
        checkpoints_.push_back({checker_->copy(), near});
}

// True once the scan stands as the scan before the change stood at one of
// its checkpoints: it takes on what that scan found from there to the end.
bool DocumentScan::catchUp()
{
    std::optional<Checks::Checker> whole;
    while (!ahead_.empty()) {
        const size_t target = aheadAt(ahead_.front().checker, shift_);
        if (target > position_) return false;
        if (target == position_ && checker_->standsAs(ahead_.front().checker, shift_)) {
            whole.emplace(checker_->copy());
            if (whole->goOnAs(ahead_.front().checker, *end_, shift_)) break;
            whole.reset();
        }
        ahead_.erase(ahead_.begin());
    }
    if (!whole) return false;
    const Checks::Checker& here = ahead_.front().checker;
    const long long before = here.line(), line = checker_->line();
    for (const Checkpoint& later : ahead_) {
        Checks::Checker moved = checker_->copy();
        if (moved.goOnAs(here, later.checker, shift_))
            checkpoints_.push_back({std::move(moved), later.near});
    }
    *checker_ = std::move(*whole);
    // The outer blocks from that line on, but the last line's, which the
    // end of the scan hands on again.
    for (const Checks::OuterBlock& b : aheadBlocks_)
        if (b.line >= before && b.line < end_->line())
            outerBlocks_.push_back({b.line + shift_.lines, b.heading + shift_.lines});
    ahead_.clear();
    aheadBlocks_.clear();
    emit caughtUp(line, shift_.lines);
    readTo_ = checker_->line();
    depthAtRead_ = checker_->depth();
    position_ = length_;
    return true;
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
        forgetAhead();
        earliestChange_ = 0;
        pendingChange_ = true;
        pause_.start();
        return;
    }
    QElapsedTimer clock;
    clock.start();
    bool caught = catchUp();
    while (!caught && position_ < length_ && clock.elapsed() < kSliceMs) {
        const bool near = position_ >= nearFrom_ && position_ < nearTo_;
        size_t end = std::min(length_, position_ + (near ? kNearBytes : kPiece));
        const size_t gap = size_t(editor_.gapPosition());
        if (position_ < gap && end > gap) end = gap;
        if (!ahead_.empty()) {
            const size_t target = aheadAt(ahead_.front().checker, shift_);
            if (target > position_ && end > target) end = target;
        }
        checker_->feed(editor_.storedRange(long(position_), long(end)));
        position_ = end;
        take(checker_->line());
        caught = catchUp();
        if (!caught) placeCheckpoint();
    }
    if (position_ < length_) {
        slice_.start();
        return;
    }
    finishScan();
}

void DocumentScan::finishScan()
{
    const long long lastLine = checker_->line();
    end_.emplace(checker_->copy());
    endLength_ = length_;
    endLines_ = editor_.documentLines();
    problems_ = checker_->finish();
    count_ = checker_->problemCount();
    take(lastLine + 1);
    checker_.reset();
    running_ = false;
    emit scanned();
}

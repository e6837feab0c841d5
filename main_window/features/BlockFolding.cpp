#include "BlockFolding.h"

#include <Qsci/qsciscintillabase.h>

#include <QMouseEvent>
#include <algorithm>

#include "DocumentScan.h"
#include "ScintillaEditor.h"

namespace {

using Sci = QsciScintillaBase;

constexpr int kMarginWidth = 14;
// The component's levels stop at 0xFFF; deeper blocks fold as the deepest.
constexpr unsigned kDeepest = 0xFFF - Sci::SC_FOLDLEVELBASE;

// A line's level: the depth it starts at, or, on a line that closes a block
// and opens another ("} else {"), the least it passes through; a header when
// it ends deeper than that.
int braceLevel(const Checks::BraceLine& b)
{
    const bool reopens = b.least < b.start && b.end > b.least;
    const unsigned level = std::min(reopens ? b.least : b.start, kDeepest);
    const bool header = b.end > (reopens ? b.least : b.start);
    return int(Sci::SC_FOLDLEVELBASE + level) | (header ? Sci::SC_FOLDLEVELHEADERFLAG : 0);
}

int levelOfDepth(unsigned depth)
{
    return int(Sci::SC_FOLDLEVELBASE + std::min(depth, kDeepest));
}

}  // namespace

BlockFolding::BlockFolding(ScintillaEditor& editor, DocumentScan& scan)
    : QObject(&editor), editor_(editor), scan_(scan), margin_(editor.margin("folds"))
{
    const int markers[][2] = {
        {Sci::SC_MARKNUM_FOLDEROPEN, Sci::SC_MARK_BOXMINUS},
        {Sci::SC_MARKNUM_FOLDER, Sci::SC_MARK_BOXPLUS},
        {Sci::SC_MARKNUM_FOLDERSUB, Sci::SC_MARK_VLINE},
        {Sci::SC_MARKNUM_FOLDERTAIL, Sci::SC_MARK_LCORNER},
        {Sci::SC_MARKNUM_FOLDEREND, Sci::SC_MARK_BOXPLUSCONNECTED},
        {Sci::SC_MARKNUM_FOLDEROPENMID, Sci::SC_MARK_BOXMINUSCONNECTED},
        {Sci::SC_MARKNUM_FOLDERMIDTAIL, Sci::SC_MARK_TCORNER},
    };
    for (const auto& [number, symbol] : markers) {
        editor_.defineMarker(number, symbol);
        editor_.setMarkerFore(number, 0xFFFFFF);
        editor_.setMarkerBack(number, 0x808080);
    }
    editor_.setMarginTypeN(margin_, Sci::SC_MARGIN_SYMBOL);
    editor_.setMarginMaskN(margin_, int(Sci::SC_MASK_FOLDERS));
    editor_.setMarginSensitiveN(margin_, true);
    editor_.setMarginWidthN(margin_, 0);
    editor_.setFoldFlags(Sci::SC_FOLDFLAG_LINEAFTER_CONTRACTED);
    // A click on a block's mark folds it; lines the component must show (an
    // edit that reaches into a fold) are shown. The component's own care for
    // changed levels is not taken: it reads (and so styles) every line of a
    // block whose first line becomes one, which at a load is every line of
    // the document. applySlice opens a fold whose first line stops opening
    // a block instead.
    editor_.setAutomaticFold(Sci::SC_AUTOMATICFOLD_SHOW | Sci::SC_AUTOMATICFOLD_CLICK);

    connect(&scan_, &DocumentScan::linesRead, this, &BlockFolding::linesRead);
    connect(&scan_, &DocumentScan::caughtUp, this, &BlockFolding::caughtUp);
    connect(&editor_, &QsciScintillaBase::SCN_UPDATEUI, this, [this](int updated) {
        if (!on_) return;
        giveShown();
        if (updated & (Sci::SC_UPDATE_SELECTION | Sci::SC_UPDATE_CONTENT))
            editor_.openFoldsAtCaret();
    });
    // A zoom or a taller window shows lines that no scroll brought.
    connect(&editor_, &QsciScintillaBase::SCN_ZOOM, this, &BlockFolding::giveShown);
    connect(&editor_, &QsciScintillaBase::SCN_PAINTED, this, &BlockFolding::giveShown);
    editor_.viewport()->installEventFilter(this);
}

void BlockFolding::setFolding(bool on)
{
    if (on == on_) return;
    on_ = on;
    editor_.setMarginWidthN(margin_, on ? kMarginWidth : 0);
    if (!on) {
        editor_.foldEveryLine(Sci::SC_FOLDACTION_EXPAND);
        braces_ = {};
        below_ = {};
        read_ = 0;
        allGiven_ = true;
    }
    scan_.setWanted(DocumentScan::ForFolding, on);
    // The levels of every line, from the top.
    if (on) scan_.rescan();
}

bool BlockFolding::upToDate() const
{
    return on_ && scan_.upToDate();
}

int BlockFolding::levelOf(int line) const
{
    const auto after = std::upper_bound(braces_.begin(), braces_.end(), line,
                                        [](int l, const BraceLevel& b) { return l < b.line; });
    if (after == braces_.begin()) return levelOfDepth(0);
    const BraceLevel& b = *std::prev(after);
    return b.line == line ? b.level : levelOfDepth(b.after);
}

void BlockFolding::linesRead(long long first, long long end, unsigned depth,
                             const std::vector<Checks::BraceLine>& braces)
{
    (void)depth;  // the kept brace lines tell it
    if (!on_) return;
    // The lines above the change read as before and keep what was found for
    // them; from there on the scan reads afresh, so what was kept below is
    // let go (a scan hands its lines on in order).
    const int from = int(std::max(first, scan_.unchangedBefore()) - 1);
    const auto cut = std::lower_bound(braces_.begin(), braces_.end(), from,
                                      [](const BraceLevel& b, int l) { return b.line < l; });
    // A scan that starts again keeps what was found below, in case it stops
    // where the text reads as before (caughtUp).
    if (first - 1 < read_) below_.assign(cut, braces_.end());
    braces_.erase(cut, braces_.end());
    for (const Checks::BraceLine& b : braces) {
        if (b.line - 1 < from) continue;
        braces_.push_back({int(b.line - 1), std::uint16_t(braceLevel(b)),
                           std::uint16_t(std::min(b.end, kDeepest))});
    }
    read_ = int(std::min<long long>(end - 1, editor_.documentLines()));
    // While anything is folded every level counts (the component shows and
    // hides whole blocks by them); else only those of the lines in view.
    if (!editor_.everyLineShown()) {
        giveLevels(from, read_);
        return;
    }
    allGiven_ = false;
    giveShown();
}

// The scan stopped at `line`: the brace lines kept from there on are the
// text's, `lineShift` lines further down. The component moved its levels
// with the lines.
void BlockFolding::caughtUp(long long line, long long lineShift)
{
    if (!on_) return;
    const int from = int(line - 1 - lineShift);
    for (const BraceLevel& b : below_)
        if (b.line >= from) braces_.push_back({int(b.line + lineShift), b.level, b.after});
    below_ = {};
    read_ = editor_.documentLines();
}

void BlockFolding::giveLevels(int from, int to)
{
    to = std::min({to, read_, editor_.documentLines()});
    if (from >= to) return;
    auto next = std::upper_bound(braces_.begin(), braces_.end(), from,
                                 [](int l, const BraceLevel& b) { return l < b.line; });
    int depthLevel =
        next == braces_.begin() ? levelOfDepth(0) : levelOfDepth(std::prev(next)->after);
    if (next != braces_.begin() && std::prev(next)->line == from) --next;
    for (int line = from; line < to; ++line) {
        int level = depthLevel;
        if (next != braces_.end() && next->line == line) {
            level = next->level;
            depthLevel = levelOfDepth(next->after);
            ++next;
        }
        const int before = editor_.foldLevel(line);
        if (before == level) continue;
        if ((before & Sci::SC_FOLDLEVELHEADERFLAG) && !(level & Sci::SC_FOLDLEVELHEADERFLAG) &&
            !editor_.foldExpanded(line))
            editor_.foldLineTo(line, Sci::SC_FOLDACTION_EXPAND);
        editor_.setFoldLevel(line, level);
    }
}

// The lines in view and a screenful either side, so that a step or a page
// away shows its marks at once.
void BlockFolding::giveShown()
{
    if (!on_) return;
    const int screen = std::max(1, editor_.linesOnScreen());
    const int top = std::max(0, editor_.firstShownLine() - screen);
    const int from = editor_.documentLineFromShown(top);
    const int to = editor_.documentLineFromShown(top + 3 * screen + 1) + 1;
    giveLevels(from, to);
}

// The outer block around `line`: from the last line at or above it that
// stands at the outer level to the line that closes the block.
void BlockFolding::giveBlockAround(int line)
{
    if (allGiven_) return;
    auto at = std::upper_bound(braces_.begin(), braces_.end(), line,
                               [](int l, const BraceLevel& b) { return l < b.line; });
    int from = 0;
    for (auto b = at; b != braces_.begin();) {
        --b;
        if ((b->level & Sci::SC_FOLDLEVELNUMBERMASK) == Sci::SC_FOLDLEVELBASE) {
            from = b->line;
            break;
        }
    }
    int to = read_;
    for (auto b = at; b != braces_.end(); ++b)
        if (b->after == 0) {
            // and the line after, where the block's fold ends
            to = b->line + 2;
            break;
        }
    giveLevels(from, to);
}

void BlockFolding::giveAll()
{
    if (allGiven_) return;
    giveLevels(0, read_);
    allGiven_ = true;
}

bool BlockFolding::eventFilter(QObject* watched, QEvent* event)
{
    // A click in the margins reaches the component's own folding: the block
    // clicked gets its levels first.
    const auto type = event->type();
    if (on_ && (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick)) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        int margins = 0;
        for (int m = 0; m < editor_.margins(); ++m) margins += editor_.marginWidth(m);
        if (mouse->position().x() < margins) {
            const bool all = (mouse->modifiers() & Qt::ControlModifier) &&
                             (mouse->modifiers() & Qt::ShiftModifier);
            if (all)
                giveAll();
            else {
                const int height = std::max(1, editor_.lineHeightOf(0));
                const int shown = editor_.firstShownLine() + int(mouse->position().y()) / height;
                giveBlockAround(editor_.documentLineFromShown(shown));
            }
        }
    }
    return QObject::eventFilter(watched, event);
}

// The caret, left on a line a fold hides, goes to the end of the first line
// above it that shows: the fold's own first line.
void BlockFolding::caretToShownLine()
{
    int line = editor_.lineFromPosition(editor_.currentPosition());
    if (editor_.lineShown(line)) return;
    while (line > 0 && !editor_.lineShown(line)) line = std::max(0, editor_.foldParent(line));
    editor_.goToPosition(editor_.lineEndPosition(line));
}

bool BlockFolding::foldHere(bool fold)
{
    if (!on_) return false;
    const int line = editor_.lineFromPosition(editor_.currentPosition());
    giveBlockAround(line);
    const int header =
        (editor_.foldLevel(line) & Sci::SC_FOLDLEVELHEADERFLAG) ? line : editor_.foldParent(line);
    if (header < 0) return false;
    editor_.foldLineTo(header, fold ? Sci::SC_FOLDACTION_CONTRACT : Sci::SC_FOLDACTION_EXPAND);
    caretToShownLine();
    return true;
}

void BlockFolding::foldAll(bool fold)
{
    if (!on_) return;
    giveAll();
    editor_.foldEveryLine(fold ? Sci::SC_FOLDACTION_CONTRACT : Sci::SC_FOLDACTION_EXPAND);
    caretToShownLine();
}

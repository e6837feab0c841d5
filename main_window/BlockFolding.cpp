#include "BlockFolding.h"

#include <Qsci/qsciscintillabase.h>

#include <QElapsedTimer>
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
int levelOf(const Checks::BraceLine& b)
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
    : QObject(&editor), editor_(editor), scan_(scan)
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
        editor_.SendScintilla(Sci::SCI_MARKERDEFINE, (unsigned long)number, long(symbol));
        editor_.SendScintilla(Sci::SCI_MARKERSETFORE, (unsigned long)number, 0xFFFFFFL);
        editor_.SendScintilla(Sci::SCI_MARKERSETBACK, (unsigned long)number, 0x808080L);
    }
    editor_.SendScintilla(Sci::SCI_SETMARGINTYPEN, (unsigned long)kMargin, Sci::SC_MARGIN_SYMBOL);
    editor_.SendScintilla(Sci::SCI_SETMARGINMASKN, (unsigned long)kMargin, Sci::SC_MASK_FOLDERS);
    editor_.SendScintilla(Sci::SCI_SETMARGINSENSITIVEN, (unsigned long)kMargin, 1L);
    editor_.SendScintilla(Sci::SCI_SETMARGINWIDTHN, (unsigned long)kMargin, 0L);
    editor_.SendScintilla(Sci::SCI_SETFOLDFLAGS, Sci::SC_FOLDFLAG_LINEAFTER_CONTRACTED);
    // A click on a block's mark folds it; a fold whose first line stops
    // opening a block opens; lines the component must show (an edit that
    // reaches into a fold) are shown.
    editor_.SendScintilla(Sci::SCI_SETAUTOMATICFOLD, Sci::SC_AUTOMATICFOLD_SHOW |
                                                         Sci::SC_AUTOMATICFOLD_CLICK |
                                                         Sci::SC_AUTOMATICFOLD_CHANGE);

    slice_.setSingleShot(true);
    slice_.setInterval(1);
    slice_.setTimerType(Qt::PreciseTimer);
    connect(&slice_, &QTimer::timeout, this, &BlockFolding::applySlice);
    connect(&scan_, &DocumentScan::scanned, this, &BlockFolding::scanned);
    connect(&scan_, &DocumentScan::changed, this, [this] { stale_ = on_; });
    connect(&scan_, &DocumentScan::started, this, [this] {
        // The scan cuts its findings back and reads them again: the levels
        // still to give wait for it.
        if (!on_) return;
        stale_ = true;
        if (applying_) {
            slice_.stop();
            applying_ = false;
        }
    });
    connect(&editor_, &QsciScintillaBase::SCN_UPDATEUI, this, [this](int updated) {
        if (on_ && (updated & (Sci::SC_UPDATE_SELECTION | Sci::SC_UPDATE_CONTENT))) keepCaretShown();
    });
}

void BlockFolding::setFolding(bool on)
{
    if (on == on_) return;
    on_ = on;
    editor_.SendScintilla(Sci::SCI_SETMARGINWIDTHN, (unsigned long)kMargin, long(on ? kMarginWidth : 0));
    if (!on) {
        slice_.stop();
        applying_ = false;
        editor_.SendScintilla(Sci::SCI_FOLDALL, Sci::SC_FOLDACTION_EXPAND);
    }
    from_ = 0;
    stale_ = true;
    scan_.setWanted(DocumentScan::ForFolding, on);
    if (on && scan_.upToDate()) scanned();
}

bool BlockFolding::upToDate() const
{
    return on_ && !applying_ && !stale_ && scan_.upToDate();
}

void BlockFolding::scanned()
{
    if (!on_) return;
    // Where the levels given last stopped, if they had not reached the end,
    // or where the scan read anew.
    const long changed = long(scan_.changedFrom() - 1);
    from_ = applying_ || stale_ ? std::min(from_, changed) : changed;
    stale_ = false;
    const auto& braces = scan_.braceLines();
    const auto at = std::lower_bound(
        braces.begin(), braces.end(), (long long)from_ + 1,
        [](const Checks::BraceLine& b, long long line) { return b.line < line; });
    entry_ = size_t(at - braces.begin());
    depth_ = entry_ > 0 ? braces[entry_ - 1].end : 0;
    applying_ = true;
    applySlice();
}

void BlockFolding::applySlice()
{
    if (!applying_) return;
    const auto& braces = scan_.braceLines();
    const long lines = editor_.SendScintilla(Sci::SCI_GETLINECOUNT);
    QElapsedTimer clock;
    clock.start();
    while (from_ < lines) {
        const long stop = std::min(lines, from_ + 4096);
        for (; from_ < stop; ++from_) {
            int level;
            if (entry_ < braces.size() && braces[entry_].line == from_ + 1) {
                level = levelOf(braces[entry_]);
                depth_ = braces[entry_].end;
                ++entry_;
            } else {
                level = levelOfDepth(depth_);
            }
            editor_.SendScintilla(Sci::SCI_SETFOLDLEVEL, (unsigned long)from_, level);
        }
        if (clock.elapsed() >= kSliceMs) break;
    }
    if (from_ < lines) {
        slice_.start();
        return;
    }
    applying_ = false;
}

void BlockFolding::keepCaretShown()
{
    const long caret = editor_.SendScintilla(Sci::SCI_GETCURRENTPOS);
    const long line = editor_.SendScintilla(Sci::SCI_LINEFROMPOSITION, (unsigned long)caret);
    if (!editor_.SendScintilla(Sci::SCI_GETLINEVISIBLE, (unsigned long)line))
        editor_.SendScintilla(Sci::SCI_ENSUREVISIBLE, (unsigned long)line);
}

// The caret, left on a line a fold hides, goes to the end of the first line
// above it that shows: the fold's own first line.
void BlockFolding::caretToShownLine()
{
    const long caret = editor_.SendScintilla(Sci::SCI_GETCURRENTPOS);
    long line = editor_.SendScintilla(Sci::SCI_LINEFROMPOSITION, (unsigned long)caret);
    if (editor_.SendScintilla(Sci::SCI_GETLINEVISIBLE, (unsigned long)line)) return;
    while (line > 0 && !editor_.SendScintilla(Sci::SCI_GETLINEVISIBLE, (unsigned long)line))
        line = std::max(0L, long(editor_.SendScintilla(Sci::SCI_GETFOLDPARENT, (unsigned long)line)));
    editor_.SendScintilla(Sci::SCI_GOTOPOS,
                          editor_.SendScintilla(Sci::SCI_GETLINEENDPOSITION, (unsigned long)line));
}

bool BlockFolding::foldHere(bool fold)
{
    if (!on_) return false;
    const long caret = editor_.SendScintilla(Sci::SCI_GETCURRENTPOS);
    const long line = editor_.SendScintilla(Sci::SCI_LINEFROMPOSITION, (unsigned long)caret);
    const long level = editor_.SendScintilla(Sci::SCI_GETFOLDLEVEL, (unsigned long)line);
    const long header = (level & Sci::SC_FOLDLEVELHEADERFLAG)
                            ? line
                            : long(editor_.SendScintilla(Sci::SCI_GETFOLDPARENT, (unsigned long)line));
    if (header < 0) return false;
    editor_.SendScintilla(Sci::SCI_FOLDLINE, (unsigned long)header,
                          fold ? Sci::SC_FOLDACTION_CONTRACT : Sci::SC_FOLDACTION_EXPAND);
    caretToShownLine();
    return true;
}

void BlockFolding::foldAll(bool fold)
{
    if (!on_) return;
    editor_.SendScintilla(Sci::SCI_FOLDALL, fold ? Sci::SC_FOLDACTION_CONTRACT : Sci::SC_FOLDACTION_EXPAND);
    caretToShownLine();
}

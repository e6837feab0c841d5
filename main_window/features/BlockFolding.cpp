#include "BlockFolding.h"

#include <Qsci/qsciscintillabase.h>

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
    connect(&editor_, &QsciScintillaBase::SCN_UPDATEUI, this, [this](int updated) {
        if (on_ && (updated & (Sci::SC_UPDATE_SELECTION | Sci::SC_UPDATE_CONTENT))) editor_.openFoldsAtCaret();
    });
}

void BlockFolding::setFolding(bool on)
{
    if (on == on_) return;
    on_ = on;
    editor_.setMarginWidthN(margin_, on ? kMarginWidth : 0);
    if (!on) editor_.foldEveryLine(Sci::SC_FOLDACTION_EXPAND);
    scan_.setWanted(DocumentScan::ForFolding, on);
    // The levels of every line, from the top.
    if (on) scan_.rescan();
}

bool BlockFolding::upToDate() const
{
    return on_ && scan_.upToDate();
}

void BlockFolding::linesRead(long long first, long long end, unsigned depth,
                             const std::vector<Checks::BraceLine>& braces)
{
    if (!on_) return;
    const long lines = editor_.documentLines();
    auto brace = braces.begin();
    // The lines above the change read as before and keep their levels: only
    // their braces are followed, for the depth below them.
    const long long from = std::max(first, scan_.unchangedBefore());
    for (; brace != braces.end() && brace->line < from; ++brace) depth = brace->end;
    for (long line = long(from - 1); line < std::min(long(end - 1), lines); ++line) {
        int level;
        if (brace != braces.end() && brace->line == line + 1) {
            level = levelOf(*brace);
            depth = brace->end;
            ++brace;
        } else {
            level = levelOfDepth(depth);
        }
        const long before = editor_.foldLevel(int(line));
        if (before == level) continue;
        if ((before & Sci::SC_FOLDLEVELHEADERFLAG) && !(level & Sci::SC_FOLDLEVELHEADERFLAG) &&
            !editor_.foldExpanded(int(line)))
            editor_.foldLineTo(int(line), Sci::SC_FOLDACTION_EXPAND);
        editor_.setFoldLevel(int(line), level);
    }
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
    editor_.foldEveryLine(fold ? Sci::SC_FOLDACTION_CONTRACT : Sci::SC_FOLDACTION_EXPAND);
    caretToShownLine();
}

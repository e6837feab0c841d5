/*
 * Gives the window its extra commands and keeps their settings in the shared `all_` object. A
 * toggled action writes its setting there and then tells the view concerned, while
 * applyCheckSettings and applyZoom carry the stored values back to the actions, the views and the
 * editor. The editor must exist before createWayActions, which connects to its zoom signal; the
 * problem list, folding and bracket objects are looked up only when a handler runs.
 * applyCheckSettings needs both sets of actions made first. Recent files and the first dropped
 * file load through the same Documents::fastView call, run under runGuarded.
 */
#include <Qsci/qsciscintillabase.h>

#include <QAction>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QUrl>
#include <algorithm>
#include <optional>

#include "AllEdit.h"
#include "BlockFolding.h"
#include "BlocksView.h"
#include "BracketMatch.h"
#include "Dialogs.h"
#include "Documents.h"
#include "GameLaunch.h"
#include "Guard.h"
#include "Paths.h"
#include "Platform.h"
#include "ProblemsView.h"
#include "RecentFiles.h"
#include "ScintillaEditor.h"
#include "TextTools.h"
#include "Unit1.h"

// The window's ways through a long document, beside what the design's
// commands do: the checks as you type, go to line, the matching bracket,
// folding, the outline of blocks, the text's size, the recent files and
// files dropped on the window.

void TForm1::createCheckActions(QList<QKeySequence>& keys)
{
    CheckAsIType1 = makeAction("CheckAsIType1");
    CheckAsIType1->setText("Check as I type");
    CheckAsIType1->setCheckable(true);
    connect(CheckAsIType1, &QAction::toggled, this, [this](bool on) {
        all_.CheckAsYouType = on;
        Problems1->setChecking(on);
    });
    ShowProblems1 = makeAction("ShowProblems1");
    ShowProblems1->setText("Problems");
    ShowProblems1->setCheckable(true);
    connect(ShowProblems1, &QAction::toggled, this, [this](bool on) {
        all_.ShowProblems = on;
        Problems1->setVisible(on);
    });
    NextProblem1 = makeAction("NextProblem1");
    NextProblem1->setText("Next problem");
    NextProblem1->setShortcut(QKeySequence(Qt::Key_F8));
    PreviousProblem1 = makeAction("PreviousProblem1");
    PreviousProblem1->setText("Previous problem");
    PreviousProblem1->setShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F8));
    // The action belongs to the window itself, so its key works without a menu being open and
    // wherever the focus is in the window. The sequences are also appended to `keys` for the
    // caller.
    for (QAction* act : {NextProblem1, PreviousProblem1}) {
        act->setShortcutContext(Qt::WindowShortcut);
        keys << act->shortcut();
        addAction(act);
    }
    connect(NextProblem1, &QAction::triggered, this, [this] { Problems1->goToNext(); });
    connect(PreviousProblem1, &QAction::triggered, this, [this] { Problems1->goToPrevious(); });
}

void TForm1::createWayActions(QList<QKeySequence>& keys)
{
    GoToLine1 = makeAction("GoToLine1");
    GoToLine1->setText("Go to line...");
    GoToLine1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_G));
    connect(GoToLine1, &QAction::triggered, this, [this] { runGuarded(*dialogs_, [this] { goToLine(); }); });
    ZoomIn1 = makeAction("ZoomIn1");
    ZoomIn1->setText("Larger text");
    // Plus and equals share a key on many keyboards, so Ctrl+= enlarges the text without Shift.
    ZoomIn1->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Plus), QKeySequence(Qt::CTRL | Qt::Key_Equal)});
    ZoomOut1 = makeAction("ZoomOut1");
    ZoomOut1->setText("Smaller text");
    ZoomOut1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Minus));
    MatchBracket1 = makeAction("MatchBracket1");
    MatchBracket1->setText("Matching bracket");
    MatchBracket1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_B));
    connect(MatchBracket1, &QAction::triggered, this, [this] {
        bracketMatch_->goToPartner(false);
        UpdateStatus();
    });
    SelectToBracket1 = makeAction("SelectToBracket1");
    SelectToBracket1->setText("Select to matching bracket");
    SelectToBracket1->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_B));
    connect(SelectToBracket1, &QAction::triggered, this, [this] {
        bracketMatch_->goToPartner(true);
        UpdateStatus();
    });
    ZoomNormal1 = makeAction("ZoomNormal1");
    ZoomNormal1->setText("Normal text size");
    ZoomNormal1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_0));
    connect(ZoomIn1, &QAction::triggered, this, [this] { SynEdit1->zoomIn(); });
    connect(ZoomOut1, &QAction::triggered, this, [this] { SynEdit1->zoomOut(); });
    connect(ZoomNormal1, &QAction::triggered, this, [this] { SynEdit1->zoomTo(0); });
    // Ctrl+wheel zooms in the component itself; every way ends here.
    connect(SynEdit1, &QsciScintillaBase::SCN_ZOOM, this, [this] {
        all_.Zoom = SynEdit1->zoomLevel();
        applyZoom();
    });
    // Must come before the loop below: its braced list copies the four fold pointers as they are
    // at that moment, and each is dereferenced at once.
    createFoldActions();
    for (QAction* act : {GoToLine1, MatchBracket1, SelectToBracket1, ZoomIn1, ZoomOut1, ZoomNormal1,
                         FoldBlock1, UnfoldBlock1, FoldAll1, UnfoldAll1}) {
        act->setShortcutContext(Qt::WindowShortcut);
        // shortcuts() rather than shortcut(), because an action may have several: the ten actions
        // here add eleven sequences, two of them from ZoomIn1.
        keys << act->shortcuts();
        addAction(act);
    }
    // Files dropped on the editor load as the browser loads them (see
    // eventFilter); text dragged within it is moved as before.
    setAcceptDrops(true);
}

void TForm1::createFoldActions()
{
    Folding1 = makeAction("Folding1");
    Folding1->setText("Fold blocks");
    Folding1->setCheckable(true);
    connect(Folding1, &QAction::toggled, this, [this](bool on) {
        all_.Folding = on;
        folding_->setFolding(on);
        for (QAction* act : {FoldBlock1, UnfoldBlock1, FoldAll1, UnfoldAll1}) act->setEnabled(on);
    });
    ShowBlocks1 = makeAction("ShowBlocks1");
    ShowBlocks1->setText("Blocks");
    ShowBlocks1->setCheckable(true);
    connect(ShowBlocks1, &QAction::toggled, this, [this](bool on) {
        all_.ShowBlocks = on;
        Blocks1->setShown(on);
    });
    // The four ways of folding: each hands its caret back to the editor.
    const struct {
        // A reference to the window's own member, so the assignment in the loop below fills
        // FoldBlock1 and its three companions, not a copy in the table.
        QAction*& action;
        const char* name;
        const char* text;
        QKeySequence keys;
        void (*fold)(BlockFolding&);
    } ways[] = {
        {FoldBlock1, "FoldBlock1", "Fold block", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_BracketLeft),
         [](BlockFolding& f) { f.foldHere(true); }},
        {UnfoldBlock1, "UnfoldBlock1", "Unfold block", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_BracketRight),
         [](BlockFolding& f) { f.foldHere(false); }},
        {FoldAll1, "FoldAll1", "Fold all", QKeySequence(Qt::CTRL | Qt::Key_K, Qt::CTRL | Qt::Key_0),
         [](BlockFolding& f) { f.foldAll(true); }},
        {UnfoldAll1, "UnfoldAll1", "Unfold all", QKeySequence(Qt::CTRL | Qt::Key_K, Qt::CTRL | Qt::Key_J),
         [](BlockFolding& f) { f.foldAll(false); }},
    };
    for (const auto& way : ways) {
        way.action = makeAction(way.name);
        way.action->setText(way.text);
        way.action->setShortcut(way.keys);
        // `fold` is captured by value because the table is local and gone by the time the action
        // is triggered. The two "all" commands have two-stroke keys, such as Ctrl+K and then
        // Ctrl+0.
        connect(way.action, &QAction::triggered, this, [this, fold = way.fold] {
            fold(*folding_);
            UpdateStatus();
            SynEdit1->setFocus(Qt::OtherFocusReason);
        });
    }
}

// Serves both directions. With a stored zoom of 3 and the editor at 0, zoomTo(3) raises the zoom
// signal, whose handler stores 3 and calls this again; the levels now match, so the comparison
// ends the round and only the gutter is fitted. After Ctrl+wheel the handler has already stored
// the new level, so nothing is zoomed twice.
void TForm1::applyZoom()
{
    if (SynEdit1->zoomLevel() != all_.Zoom) SynEdit1->zoomTo(all_.Zoom);
    SynEdit1->fitGutterToZoom();
}

void TForm1::goToLine()
{
    // Keeps the range in the prompt from reading "1 to 0" should the editor report no lines.
    const int lines = std::max(1, SynEdit1->lineCount());
    const std::string typed = dialogs_->input(
        "Go to line", "Line number (1 to " + std::to_string(lines) + "):", "");
    if (typed.empty()) return;
    // The user counts from 1 and the editor from 0: an accepted 12 goes on as 11. An entry that
    // gives no line is answered with the allowed range, and the caret stays put.
    const std::optional<int> line = TextTools::lineNumber(typed, lines);
    if (!line) {
        dialogs_->message("\"" + typed + "\" is no line of this document: its lines are 1 to " +
                          std::to_string(lines) + ".");
        return;
    }
    SynEdit1->goToLine(*line - 1);
    SynEdit1->showCaret();
    SynEdit1->setFocus(Qt::OtherFocusReason);
    UpdateStatus();
}

void TForm1::fillRecentMenu()
{
    // The menu is rebuilt from the current list on each call; without clearing it, the entries
    // would pile up.
    RecentMenu->clear();
    if (all_.RecentFiles.empty()) {
        RecentMenu->addAction("No recent files")->setEnabled(false);
        return;
    }
    int number = 0;
    for (const std::string& path : all_.RecentFiles) {
        ++number;
        // A single ampersand in a menu text marks the access key, so those in the path are
        // doubled: "a&b" becomes "a&&b" and shows as "a&b". This is done before the number is put
        // in front, whose own ampersand must stay single.
        const QString shown = shownPath(path, all_.codePage).replace("&", "&&");
        // Entries 1 to 9 take their digit as access key; the tenth shows as 10 and takes 0.
        QAction* act = RecentMenu->addAction(
            (number < 10 ? QString("&%1 ").arg(number) : QString("1&0 ")) + shown);
        // The path is copied into the handler. openRecent may remove that very entry from the list
        // and still names the path in its message, so a reference into the list would not do.
        connect(act, &QAction::triggered, this,
                [this, path] { runGuarded(*dialogs_, [this, path] { openRecent(path); }); });
    }
}

void TForm1::openRecent(const std::string& path)
{
    // Tested when the entry is chosen, since the file may have vanished after the menu was filled.
    if (!Platform::isFile(path)) {
        RecentFiles::remove(all_.RecentFiles, path);
        dialogs_->message("\"" + path + "\" is gone; it is taken off the recent files.");
        return;
    }
    Documents::fastView(all_, path, fileNameOf(path));
}

// Local files only: the first loads here as the browser loads a file, each
// other opens in a second window.
bool TForm1::dropFiles(const QMimeData* data, bool drop)
{
    if (!data || !data->hasUrls()) return false;
    std::vector<std::string> paths;
    for (const QUrl& url : data->urls()) {
        // One address that is not a local file refuses the whole drop, even if the others are
        // files.
        if (!url.isLocalFile()) return false;
        // With the host's separator, as the browser hands a path on.
        paths.push_back(QFile::encodeName(QDir::toNativeSeparators(url.toLocalFile())).toStdString());
    }
    if (paths.empty()) return false;
    // While the drag is only entering, the answer is given without loading anything. Both events
    // pass the same tests, so what is accepted on entry is accepted on dropping.
    if (!drop) return true;
    runGuarded(*dialogs_, [&] { Documents::fastView(all_, paths.front(), fileNameOf(paths.front())); });
    for (size_t i = 1; i < paths.size(); ++i)
        runGuarded(*dialogs_, [&] { GameLaunch::start(GameLaunch::secondWindowCommand(all_, paths[i])); });
    return true;
}

void TForm1::dragEnterEvent(QDragEnterEvent* event)
{
    // Qt delivers the drop only if the entering drag was accepted here.
    if (dropFiles(event->mimeData(), false)) event->acceptProposedAction();
}

void TForm1::dropEvent(QDropEvent* event)
{
    // Acceptance means that the paths were usable; it does not report how the loading went.
    if (dropFiles(event->mimeData(), true)) event->acceptProposedAction();
}

// setChecked emits toggled only when the state changes, so each view is also told directly. With
// ShowBlocks false and a freshly made, unchecked action, no signal comes and the setShown call
// alone hides the outline. When the state does change, the view is told the same value twice.
void TForm1::applyCheckSettings()
{
    ShowProblems1->setChecked(all_.ShowProblems);
    Problems1->setVisible(all_.ShowProblems);
    CheckAsIType1->setChecked(all_.CheckAsYouType);
    Problems1->setChecking(all_.CheckAsYouType);
    Folding1->setChecked(all_.Folding);
    folding_->setFolding(all_.Folding);
    ShowBlocks1->setChecked(all_.ShowBlocks);
    Blocks1->setShown(all_.ShowBlocks);
}


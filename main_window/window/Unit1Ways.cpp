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
#include "CallTip.h"
#include "CodePageChoice.h"
#include "Dialogs.h"
#include "FileBrowser.h"
#include "FindInFiles.h"
#include "Documents.h"
#include "PaneSplitter.h"
#include "GameLaunch.h"
#include "Guard.h"
#include "LineEdits.h"
#include "OpenDocument.h"
#include "Paths.h"
#include "Platform.h"
#include "ProblemFixes.h"
#include "ProblemsView.h"
#include "RecentFiles.h"
#include "ScintillaEditor.h"
#include "SearchBar.h"
#include "TextTools.h"
#include "Unit1.h"

// The window's ways through a long document, beside what the design's
// commands do: the checks as you type, go to line, the matching bracket,
// folding, the outline of blocks, the text's size, the recent files and
// files dropped on the window. Here are their handlers; the commands
// themselves are rows of the command table (CommandTable.cpp).

void TForm1::CheckAsIType1Toggled(bool on)
{
    all_.CheckAsYouType = on;
    Problems1->setChecking(on);
}

void TForm1::ShowProblems1Toggled(bool on)
{
    all_.ShowProblems = on;
    Problems1->setVisible(on);
    if (on) fitProblemsPane();
}

// The Problems list as tall as the author left it, or as its rows need (two
// at least) up to a third of the page.
void TForm1::fitProblemsPane()
{
    int height = all_.ProblemsHeight;
    if (height <= 0) {
        const int rows = std::clamp(int(Problems1->problems().size()), 2, 12);
        height = std::min(Problems1->heightFor(rows), problemsSplit_->height() / 3);
    }
    problemsSplit_->setFirstSize(height);
    problemsSplit_->setKeptSize(height);
}

void TForm1::NextProblem1Execute()
{
    Problems1->goToNext();
}

void TForm1::PreviousProblem1Execute()
{
    Problems1->goToPrevious();
}

void TForm1::FixProblem1Execute()
{
    std::optional<Checks::Fix> fix = fixes_->takeOffered();
    if (!fix) fix = fixes_->fixAt(SynEdit1->currentPosition());
    if (!fix) {
        tell("No fix for a problem at the caret", "No fix");
        return;
    }
    tell(fixes_->apply(*fix), "Fixed");
    UpdateStatus();
}

void TForm1::MatchBracket1Execute()
{
    bracketMatch_->goToPartner(false);
    UpdateStatus();
}

void TForm1::SelectToBracket1Execute()
{
    bracketMatch_->goToPartner(true);
    UpdateStatus();
}

void TForm1::ZoomIn1Execute()
{
    SynEdit1->zoomIn();
}

void TForm1::ZoomOut1Execute()
{
    SynEdit1->zoomOut();
}

void TForm1::ZoomNormal1Execute()
{
    SynEdit1->zoomTo(0);
}

void TForm1::followZoomAndDrops()
{
    // Ctrl+wheel zooms in the component itself; every way ends here.
    connect(SynEdit1, &QsciScintillaBase::SCN_ZOOM, this, [this] {
        all_.Zoom = SynEdit1->zoomLevel();
        applyZoom();
    });
    // Files dropped on the editor load as the browser loads them (see
    // eventFilter); text dragged within it is moved as before.
    setAcceptDrops(true);
}

void TForm1::Folding1Toggled(bool on)
{
    all_.Folding = on;
    folding_->setFolding(on);
    for (QAction* act : {FoldBlock1, UnfoldBlock1, FoldAll1, UnfoldAll1}) act->setEnabled(on);
}

void TForm1::ShowBlocks1Toggled(bool on)
{
    all_.ShowBlocks = on;
    Blocks1->setShown(on);
    if (on) {
        blocksSplit_->setKeptSize(all_.BlocksWidth);
    }
}

// The four ways of folding: each hands its caret back to the editor.
namespace {

void handCaretBack(TForm1& form)
{
    form.UpdateStatus();
    form.SynEdit1->setFocus(Qt::OtherFocusReason);
}

}  // namespace

void TForm1::FoldBlock1Execute()
{
    folding_->foldHere(true);
    handCaretBack(*this);
}

void TForm1::UnfoldBlock1Execute()
{
    folding_->foldHere(false);
    handCaretBack(*this);
}

void TForm1::FoldAll1Execute()
{
    folding_->foldAll(true);
    handCaretBack(*this);
}

void TForm1::UnfoldAll1Execute()
{
    folding_->foldAll(false);
    handCaretBack(*this);
}

void TForm1::applyZoom()
{
    if (SynEdit1->zoomLevel() != all_.Zoom) SynEdit1->zoomTo(all_.Zoom);
    SynEdit1->fitGutterToZoom();
    SynEdit1->fitLinesToMarks();
}

void TForm1::goToLine()
{
    const int lines = std::max(1, SynEdit1->lineCount());
    const std::string typed = dialogs_->input(
        "Go to line", "Line number (1 to " + std::to_string(lines) + "):", "", "");
    if (typed.empty()) return;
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
    RecentMenu->clear();
    if (all_.RecentFiles.empty()) {
        RecentMenu->addAction("No recent files")->setEnabled(false);
        return;
    }
    int number = 0;
    for (const std::string& path : all_.RecentFiles) {
        ++number;
        const QString shown = shownPath(path, all_.codePage).replace("&", "&&");
        QAction* act = RecentMenu->addAction(
            (number < 10 ? QString("&%1 ").arg(number) : QString("1&0 ")) + shown);
        connect(act, &QAction::triggered, this,
                [this, path] { runGuarded(*dialogs_, [this, path] { openRecent(path); }); });
    }
}

void TForm1::openRecent(const std::string& path)
{
    if (!Platform::isFile(path)) {
        RecentFiles::remove(all_.RecentFiles, path);
        dialogs_->message("\"" + shownPathText(path, all_.codePage) +
                          "\" is gone; it is taken off the recent files.");
        return;
    }
    Documents::fastView(all_, path, fileNameOf(path));
}

void TForm1::Indent1Execute()
{
    LineEdits::apply(*SynEdit1, LineEdits::Edit::Indent, lineComment_);
}

void TForm1::Outdent1Execute()
{
    LineEdits::apply(*SynEdit1, LineEdits::Edit::Outdent, lineComment_);
}

void TForm1::ToggleComment1Execute()
{
    if (lineComment_.empty()) {
        tell("Nothing commented: the scheme has no line comment", "No line comment");
        return;
    }
    LineEdits::apply(*SynEdit1, LineEdits::Edit::ToggleComment, lineComment_);
}

void TForm1::createFindInFiles()
{
    FindInFiles::Hooks hooks;
    hooks.browserFolder = [this] { return browser->folder(); };
    hooks.openHit = [this](const std::string& path, int line, int offset) {
        openSearchHit(path, line, offset);
    };
    FilesFound1 = new FindInFiles(all_, *dialogs_, std::move(hooks));
    FilesFound1->hide();
    connect(FilesFound1, &FindInFiles::closed, this, [this] { SynEdit1->setFocus(); });
}

void TForm1::FindInFiles1Execute()
{
    // The selection when it is one line, or else the word at the caret.
    QString text = SynEdit1->selectedText();
    if (text.contains('\n')) text.clear();
    if (text.isEmpty()) {
        int line = 0, index = 0;
        SynEdit1->getCursorPosition(&line, &index);
        text = SynEdit1->wordAtLineIndex(line, index);
    }
    FilesFound1->open(text);
}

void TForm1::openSearchHit(const std::string& path, int line, int offset)
{
    runGuarded(*dialogs_, [&] {
        const bool own = !savePath_.empty() &&
                         Platform::absolutePath(savePath_) == Platform::absolutePath(path);
        if (!own && !Documents::fastView(all_, path, fileNameOf(path))) return;
        SynEdit1->select({line, offset}, {line, offset});
        SynEdit1->setFocus();
        UpdateStatus();
    });
}

void TForm1::FileOpen1Execute()
{
    OpenDocument::open(all_);
}

void TForm1::chooseCodePage(const std::string& name)
{
    runGuarded(*dialogs_, [this, &name] {
        if (!CodePageChoice::choose(all_, name)) return;
        // A name that is not UTF-8 shows through the code page.
        setSavePath(savePath_);
        setDocumentCaption(documentCaption_);
    });
}

// Local files only: the first loads here as the browser loads a file, each
// other opens in a second window.
bool TForm1::dropFiles(const QMimeData* data, bool drop)
{
    if (!data || !data->hasUrls()) return false;
    std::vector<std::string> paths;
    for (const QUrl& url : data->urls()) {
        if (!url.isLocalFile()) return false;
        // With the host's separator, as the browser hands a path on.
        paths.push_back(QFile::encodeName(QDir::toNativeSeparators(url.toLocalFile())).toStdString());
    }
    if (paths.empty()) return false;
    if (!drop) return true;
    runGuarded(*dialogs_, [&] { Documents::fastView(all_, paths.front(), fileNameOf(paths.front())); });
    for (size_t i = 1; i < paths.size(); ++i)
        runGuarded(*dialogs_, [&] { GameLaunch::start(GameLaunch::secondWindowCommand(all_, paths[i])); });
    return true;
}

void TForm1::dragEnterEvent(QDragEnterEvent* event)
{
    if (dropFiles(event->mimeData(), false)) event->acceptProposedAction();
}

void TForm1::dropEvent(QDropEvent* event)
{
    if (dropFiles(event->mimeData(), true)) event->acceptProposedAction();
}

void TForm1::applyCheckSettings()
{
    ShowProblems1->setChecked(all_.ShowProblems);
    Problems1->setVisible(all_.ShowProblems);
    // Before the window shows, its panes have no height yet: the list is
    // fitted when it first shows (showEvent).
    if (all_.ShowProblems && isVisible()) fitProblemsPane();
    CheckAsIType1->setChecked(all_.CheckAsYouType);
    Problems1->setChecking(all_.CheckAsYouType);
    Folding1->setChecked(all_.Folding);
    folding_->setFolding(all_.Folding);
    ShowBlocks1->setChecked(all_.ShowBlocks);
    Blocks1->setShown(all_.ShowBlocks);
    Search1->applySettings();
}

void TForm1::SearchBar1Execute()
{
    Search1->findNext();
}

void TForm1::SearchPrevious1Execute()
{
    Search1->findPrevious();
}

void TForm1::ShowParameters1Execute()
{
    callTip_->showAtCaret();
}

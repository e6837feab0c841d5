#include "Unit1.h"
#include "Announcer.h"

#include "AccessibleViews.h"
#include "QtText.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QListWidget>
#include <QMenuBar>
#include <QMimeData>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <algorithm>
#include <unordered_map>

#include "AllEdit.h"
#include "CompletionPopup.h"
#include "Documents.h"
#include "EditorAccessibility.h"
#include "Error.h"
#include "FileBrowser.h"
#include "Fonts.h"
#include "FreeStructureNames.h"
#include "GameLaunch.h"
#include "Guard.h"
#include "OpenDocument.h"
#include "Paths.h"
#include "Platform.h"
#include "QtDialogs.h"
#include "RecoveryJournal.h"
#include "Scheme.h"
#include "SchemeHighlighter.h"
#include "ScintillaEditor.h"
#include "Settings.h"
#include "StartUp.h"
#include "TextTools.h"
#include "VersionsDialog.h"

TForm1* Form1 = nullptr;

namespace {

// The first line of each block that opens with a comment ("// what it is"),
// the comment marks taken off, by the block's id, from one pass over the
// library.
std::unordered_map<std::string, std::string> freeStructureTitles(const std::vector<std::string>& lines)
{
    std::unordered_map<std::string, std::string> titles;
    for (size_t i = 0; i + 1 < lines.size(); ++i) {
        const std::string& marker = lines[i];
        if (marker.rfind("id_", 0) != 0 || marker.size() == 3) continue;
        std::string_view first = lines[i + 1];
        while (!first.empty() && (first.front() == ' ' || first.front() == '\t')) first.remove_prefix(1);
        if (!first.starts_with("//")) continue;
        first.remove_prefix(2);
        while (!first.empty() && (first.front() == ' ' || first.front() == '/')) first.remove_prefix(1);
        while (!first.empty() && (first.back() == ' ' || first.back() == '\t' || first.back() == '\r'))
            first.remove_suffix(1);
        if (!first.empty()) titles.emplace(marker.substr(3), std::string(first));
    }
    return titles;
}

}  // namespace

TForm1::TForm1(AllEdit& all, Dialogs* dialogs, QWidget* parent)
    : QMainWindow(parent), all_(all), dialogs_(dialogs)
{
    Form1 = this;
    AccessibleViews::install();
    setObjectName("Form1");
    setWindowTitle("JOV Mission Code Editor");
    setFont(classicFont(kWindowFamily, 11));
    setGeometry(153, 65, 880, 629);

    SynEdit1 = new ScintillaEditor;
    SynEdit1->setObjectName("SynEdit1");
    SynEdit1->setAccessibleName("Mission text");
    SynEdit1->setCodePage(all_.codePage);
    // Attached before any text can arrive: attaching styles the whole document
    // at once, which is only cheap while it is empty.
    SynUniSyn1 = new SchemeHighlighter(SynEdit1);
    SynUniSyn1->setDark(SchemeHighlighter::paletteIsDark());
    SynEdit1->setLexer(SynUniSyn1);
    if (!dialogs_) {
        auto boxes = std::make_unique<QtDialogs>(
            this, [this]() -> const CodePage& { return all_.codePage; });
        boxes->setBeforeBox([this] { SynEdit1->accessibility().tellCaretNow(); });
        ownDialogs_ = std::move(boxes);
        dialogs_ = ownDialogs_.get();
    }
    all_.attach(*this, *SynEdit1, *dialogs_);
    new Announcer(this);

    createActions();
    createLayout();
    createMenus();
    wireEditor();
    journal_ = std::make_unique<RecoveryJournal>(all_, *SynEdit1);
    showRecoveryState();
    applyOwnColours();
    applyLeastSize();
    // A person opening an editor types into it.
    SynEdit1->setFocus(Qt::OtherFocusReason);
}

TForm1::~TForm1()
{
    // The application outlives the window, and closing the window moves the
    // focus: its signals must not reach a window whose members are gone.
    disconnect(qApp, nullptr, this, nullptr);
    disconnect(QApplication::clipboard(), nullptr, this, nullptr);
    journal_.reset();
    if (Form1 == this) Form1 = nullptr;
}

QAction* TForm1::makeAction(const QString& name)
{
    auto* act = new QAction(this);
    act->setObjectName(name);
    actions_.insert(name, act);
    return act;
}

void TForm1::runHandler(void (TForm1::*handler)())
{
    runGuarded(*dialogs_, [this, handler] { (this->*handler)(); });
}

void TForm1::updateEditActions()
{
    // While the focus is elsewhere each command keeps what it had when the
    // editor last had the focus.
    if (QApplication::focusWidget() != SynEdit1) return;
    EditUndo1->setEnabled(SynEdit1->isUndoAvailable());
    const bool selected = SynEdit1->hasSelectedText();
    EditCut1->setEnabled(selected);
    EditCopy1->setEnabled(selected);
    EditPaste1->setEnabled(clipboardHasText_);
}

// Asking the clipboard what it holds may ask another program on the desktop,
// so it is asked when the clipboard changes, not at every key.
void TForm1::clipboardChanged()
{
    const QMimeData* data = QApplication::clipboard()->mimeData();
    clipboardHasText_ = data && data->hasText();
    updateEditActions();
}

bool TForm1::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == SynEdit1 || watched == SynEdit1->viewport()) {
        followEditorInput(event);
    } else if (isMainToolBarToolTip(watched, event)) {
        return true;
    } else if (isListCopyKey(watched, event)) {
        // A list would copy its own rows; Ctrl+C is the window's Copy, which
        // copies the editor's selection when it is available and else does
        // nothing.
        event->ignore();
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

// Keys and clicks in the editor move the caret: the status line follows.
void TForm1::followEditorInput(QEvent* event)
{
    switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease: UpdateStatus(); break;
        default: break;
    }
}

bool TForm1::isMainToolBarToolTip(QObject* watched, QEvent* event) const
{
    return event->type() == QEvent::ToolTip && watched->parent() == ToolBar1;
}

bool TForm1::isListCopyKey(QObject* watched, QEvent* event) const
{
    return (watched == FileListBox1 || watched == DirectoryListBox1) &&
           (event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress) &&
           static_cast<QKeyEvent*>(event)->matches(QKeySequence::Copy);
}

void TForm1::OnCreate(const std::vector<std::string>& arguments)
{
    runStartUp(all_, arguments);
    features_.settingsApplied();
    keepOnScreen();
    placeBesideOpener();
    // Where start-up did not move the browser (no game folder, or one that
    // cannot be entered), it shows the folder the program runs in.
    if (browser->folder().empty())
        runGuarded(*dialogs_, [this] { browser->setFolder(Platform::currentFolder()); });
    // Unsaved text that a window left behind when it ended without closing.
    runGuarded(*dialogs_, [this] { journal_->offerRecovery(); });
}

void TForm1::closeEvent(QCloseEvent* event)
{
    bool canClose = true;
    runGuarded(*dialogs_, [&] { canClose = FormClose(); });
    if (canClose) {
        journal_->closed();
        event->accept();
    } else {
        event->ignore();
    }
}

void TForm1::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    // The desktop turned dark or light: the text's looks follow.
    if (event->type() == QEvent::PaletteChange && SynUniSyn1) {
        SynUniSyn1->setDark(SchemeHighlighter::paletteIsDark());
        applyOwnColours();
    }
    if (event->type() != QEvent::ActivationChange || !isActiveWindow() || offeringReload_) return;
    // After the activation is done: the question is a window of its own, and
    // its closing activates this window again.
    QTimer::singleShot(0, this, [this] {
        if (offeringReload_) return;
        offeringReload_ = true;
        runGuarded(*dialogs_, [this] { Documents::offerReload(all_); });
        offeringReload_ = false;
    });
}

bool TForm1::FormClose()
{
    return Documents::closeQuery(all_);
}

void TForm1::FileNew1Execute()
{
    Documents::newDocument(all_);
}
void TForm1::FileSave1Execute()
{
    Documents::save(all_);
}
void TForm1::FileSaveASExecute()
{
    Documents::saveAs(all_);
}
void TForm1::FileOpen1Execute()
{
    OpenDocument::open(all_);
}
void TForm1::FileVersions1Execute()
{
    // Window-modal, not a nested event loop: the dialog goes when it closes.
    auto* dialog = new VersionsDialog(all_, SynEdit1->componentText(), this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
}
void TForm1::FileExit1Execute()
{
    close();
}
void TForm1::Action31Execute()
{
    GameLaunch::runMap(all_);
}
void TForm1::Action30Execute()
{
    Settings::chooseGameFolder(all_);
}
void TForm1::Action32Execute()
{
    Settings::chooseCoreName(all_);
}

void TForm1::Fileclick()
{
    if (!CheckBox1->isChecked()) return;
    Documents::fastView(all_, browser->selectedPath(), browser->selectedName());
}

void TForm1::loadNowOrAfterDoubleClickWait()
{
    pendingClick_->stop();
    // A click that will ask the unsaved-changes question waits to see whether
    // it starts a double click: the box would swallow the second click, and
    // the second window would never start.
    if (CheckBox1->isChecked() && SynEdit1->modified())
        pendingClick_->start(QApplication::doubleClickInterval());
    else
        runHandler(&TForm1::Fileclick);
}

void TForm1::loadWaitingClickThenOpenSecondWindow()
{
    // A double click first delivers its click.
    if (pendingClick_->isActive()) {
        pendingClick_->stop();
        runHandler(&TForm1::Fileclick);
    }
    runHandler(&TForm1::FileDblclick);
}

void TForm1::FileDblclick()
{
    const std::string path = browser->selectedPath();
    if (!path.empty()) GameLaunch::start(GameLaunch::secondWindowCommand(all_, path));
}

void TForm1::OnClickCB1()
{
    const QString id = ComboBox1->currentText();
    const long linesBefore = SynEdit1->documentLines();
    all_.ApplyBlock(id.toInt());
    // The structure goes in while the focus is on its box, where a screen
    // reader takes the insertion for no news of the user's: it is said.
    const long lines = SynEdit1->documentLines() - linesBefore;
    if (lines <= 0) return;
    QString said = "Inserted structure " + id;
    const auto title = structureTitles_.find(id.toStdString());
    if (title != structureTitles_.end()) said += ", " + all_.codePage.toUnicode(title->second);
    said += lines == 1 ? QString(", 1 line") : QString(", %1 lines").arg(lines);
    Announcer::say(SynEdit1, said);
}

void TForm1::ClCB()
{
    Panel1->setVisible(CheckBox2->isChecked());
}
void TForm1::Action33Execute()
{
    TextTools::find(all_);
}
void TForm1::Action34Execute()
{
    TextTools::replace(all_);
}
void TForm1::EditUndo1Execute()
{
    const EditorAccessibility::SaidChange said(SynEdit1->accessibility(), "Undo restored",
                                               "Undo removed");
    SynEdit1->undo();
}
void TForm1::Redo1Execute()
{
    const EditorAccessibility::SaidChange said(SynEdit1->accessibility(), "Redo restored",
                                               "Redo removed");
    SynEdit1->redo();
}
void TForm1::EditCut1Execute()
{
    const EditorAccessibility::SaidChange said(SynEdit1->accessibility(), "", "Cut");
    SynEdit1->cut();
}
void TForm1::EditCopy1Execute()
{
    SynEdit1->copy();
}
void TForm1::EditPaste1Execute()
{
    const EditorAccessibility::SaidChange said(SynEdit1->accessibility(), "Pasted", "");
    SynEdit1->paste();
}
void TForm1::Action26Execute()
{
    SynEdit1->selectAll();
}
void TForm1::Action29Execute()
{
    TextTools::duplicateLine(*SynEdit1);
}
void TForm1::SpellCheck1Click()
{
    TextTools::bracketTest(all_);
}
void TForm1::About1Click()
{
    dialogs_->information("JOV Mission Code Editor by Korvel");
}

void TForm1::showFolder(const std::string& path)
{
    browser->setFolder(path);
}

std::string TForm1::shownFolder() const
{
    return browser->folder();
}

void TForm1::addFreeStructure(const std::string& id)
{
    const QSignalBlocker quiet(ComboBox1);
    ComboBox1->addItem(QString::fromStdString(id));
    // A screen reader hears what the structure is: its block's first line,
    // when that is a comment.
    if (ComboBox1->count() == 1) structureTitles_ = freeStructureTitles(all_.library);
    const auto title = structureTitles_.find(id);
    if (title != structureTitles_.end()) {
        const QString shown = all_.codePage.toUnicode(title->second);
        ComboBox1->setItemData(ComboBox1->count() - 1, QString::fromStdString(id) + ": " + shown,
                               Qt::AccessibleTextRole);
        structureNames_->nameItem(ComboBox1->count() - 1, shown);
    }
    // Nothing is selected until the user picks, so the first pick counts too.
    ComboBox1->setCurrentIndex(-1);
}

void TForm1::addCompletionEntry(const std::string& display, const std::string& insert)
{
    SynCompletionProposal1->addEntry(display, insert);
    features_.completionEntryAdded(display, insert);
}

std::string TForm1::savePath() const
{
    return savePath_;
}
void TForm1::setSavePath(const std::string& path)
{
    savePath_ = path;
    Label1->setText(shownPath(path, all_.codePage));
    Label1->setAccessibleName("Save path: " + (path.empty() ? QString("none") : Label1->text()));
}

std::string TForm1::documentCaption() const
{
    return documentCaption_;
}

void TForm1::setDocumentCaption(const std::string& caption)
{
    documentCaption_ = caption;
    // A tab takes "&" as a mnemonic; the caption shows the path as it is.
    PageControl1->setTabText(0, shownPath(caption, all_.codePage).replace("&", "&&"));
    // The title bar keeps its exact title; a screen reader hears the
    // document's name with it, which tells two windows apart.
    const QString name = shownPath(fileNameOf(caption), all_.codePage);
    setAccessibleName(name.isEmpty() ? windowTitle() : name + QString::fromUtf8(" \u2014 ") + windowTitle());
    // The text is named for its document too: "mission.map text", where
    // "Mission text text" said the role twice.
    SynEdit1->setAccessibleName(name.isEmpty() ? QString("Mission text") : name);
}

void TForm1::loadScheme(const std::string& path)
{
    // A file that cannot be read or parsed leaves the code uncoloured.
    SynUniSyn1->clearScheme();
    features_.schemeLoaded({});
    const Scheme scheme = readSchemeFile(path);
    // The library's functions, as the scheme compares names: coloured, and
    // tipped as they are called.
    auto functions =
        std::make_shared<const CallTips::Functions>(all_.library, scheme.caseSensitive);
    std::vector<std::string> names;
    for (const CallTips::Entry& entry : functions->entries()) names.push_back(entry.signature.name);
    SynUniSyn1->setFunctionNames(std::move(names));
    SynUniSyn1->setScheme(scheme);
    features_.schemeLoaded({&scheme, std::move(functions), fileNameOf(all_.libraryPath())});
}

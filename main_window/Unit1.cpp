#include "Unit1.h"

#include "AccessibleViews.h"
#include "BlockFolding.h"
#include "BlocksView.h"
#include "BracketMatch.h"
#include "DocumentScan.h"
#include "ProblemsView.h"
#include "QtText.h"

#include <QAbstractItemView>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QListWidget>
#include <QMenuBar>
#include <QMimeData>
#include <QPainter>
#include <QProxyStyle>
#include <QScreen>
#include <QScrollBar>
#include <QStatusBar>
#include <QStyleFactory>
#include <QTabBar>
#include <QTabWidget>
#include <QTextDocument>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <unordered_map>

#include "AllEdit.h"
#include "CaseKeys.h"
#include "CommandTable.h"
#include "CompletionPopup.h"
#include "Documents.h"
#include "EditorAccessible.h"
#include "Error.h"
#include "FileBrowser.h"
#include "FlowLayout.h"
#include "Fonts.h"
#include "GameLaunch.h"
#include "Guard.h"
#include "Icons.h"
#include "Paths.h"
#include "Platform.h"
#include "RecentFiles.h"
#include "QtDialogs.h"
#include "RecoveryJournal.h"
#include "Scheme.h"
#include "SchemeHighlighter.h"
#include "ScintillaEditor.h"
#include "StartUp.h"
#include "StatusNote.h"
#include "TextTools.h"
#include "WindowPlace.h"

TForm1* Form1 = nullptr;

namespace {

// The save path in one line: a path too long for the panel loses its middle,
// and the tooltip shows it whole. A path has no blanks to wrap at, and a
// wrapping label costs a text layout on every measuring.
class PathLabel : public QLabel {
public:
    PathLabel() { setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed); }

    // One line high, empty or not, so that the panel below never moves.
    QSize sizeHint() const override
    {
        const QMargins m = contentsMargins();
        return {m.left() + m.right(), fontMetrics().height() + m.top() + m.bottom()};
    }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    bool event(QEvent* event) override
    {
        if (event->type() == QEvent::ToolTip)
            setToolTip(Qt::convertFromPlainText(text(), Qt::WhiteSpaceNoWrap));
        return QLabel::event(event);
    }
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        const QRect room = contentsRect();
        painter.drawText(room, Qt::AlignLeft | Qt::AlignVCenter,
                         fontMetrics().elidedText(text(), Qt::ElideMiddle, room.width()));
    }
};

// The status line's panels: caret and line count, "Modified", and an empty one.
constexpr int kStatusPanelWidths[3] = {80, 60, 50};
// What the status line says of the recovery record.
const QString kUnprotectedText = QStringLiteral("Unsaved text is not protected");
const QString kProtectedAgainText = QStringLiteral("Unsaved text is protected again");
const QString kUnprotectedBrief = QStringLiteral("Unprotected");
const QString kProtectedAgainBrief = QStringLiteral("Protected");

// A combo box with a 10 px arrow and a 2 px margin before its text, so that
// three digits fit in 40 px.
class NarrowComboStyle : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;

    QRect subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl part,
                         const QWidget* widget) const override
    {
        if (control == CC_ComboBox && (part == SC_ComboBoxArrow || part == SC_ComboBoxEditField)) {
            constexpr int arrow = 10;
            const QRect r = option->rect;
            const QRect rect =
                part == SC_ComboBoxArrow
                    ? QRect(r.right() - arrow, r.top(), arrow, r.height())
                    : QRect(r.left() + 2, r.top() + 2, r.width() - arrow - 3, r.height() - 4);
            return visualRect(option->direction, r, rect);
        }
        return QProxyStyle::subControlRect(control, option, part, widget);
    }
};

// A tool bar drawn flat, in the window's own colour: no gradient and no rims.
class FlatToolBarStyle : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;

    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override
    {
        if (element == CE_ToolBar) return;
        QProxyStyle::drawControl(element, option, painter, widget);
    }
};

// Gives the widget a style of its own, over the application's, that the
// widget owns.
template <class Style>
void giveOwnStyle(QWidget* widget)
{
    auto* style = new Style(QStyleFactory::create(QApplication::style()->name()));
    style->setParent(widget);
    widget->setStyle(style);
}

// Screen readers on Linux name a combo box by its current item and find what
// it is for in the label that names it as its buddy; the window shows no such
// label, so the box gets a hidden one (and its own accessible name, which the
// other systems read).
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

void nameForAssistiveTools(QComboBox* box, const QString& name)
{
    box->setAccessibleName(name);
    box->view()->setAccessibleName(name);
    auto* label = new QLabel(name, box->parentWidget());
    label->setBuddy(box);
    label->hide();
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
    SynEdit1->setLexer(SynUniSyn1);
    bracketMatch_ = new BracketMatch(*SynEdit1, *SynUniSyn1);
    scan_ = new DocumentScan(*SynEdit1);
    folding_ = new BlockFolding(*SynEdit1, *scan_);
    SynEdit1->setMatchedBraceBackgroundColor(QColor(0xC8, 0xE0, 0xFF));
    SynEdit1->setUnmatchedBraceBackgroundColor(QColor(0xFF, 0xD0, 0xD0));
    SynEdit1->setUnmatchedBraceForegroundColor(QColor(0xC0, 0x00, 0x00));
    if (!dialogs_) {
        auto boxes = std::make_unique<QtDialogs>(
            this, [this]() -> const CodePage& { return all_.codePage; });
        boxes->setBeforeBox([this] { SynEdit1->accessibility().tellCaretNow(); });
        ownDialogs_ = std::move(boxes);
        dialogs_ = ownDialogs_.get();
    }
    all_.attach(*this, *SynEdit1, *dialogs_);

    createActions();
    createLayout();
    createMenus();
    wireEditor();
    journal_ = std::make_unique<RecoveryJournal>(all_, *SynEdit1);
    showRecoveryState();
    setMinimumSize(leastSize());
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

void TForm1::createActions()
{
    QList<QKeySequence> keys;
    for (const CommandRow& row : commandTable()) {
        QAction* act = makeAction(fromUtf8(row.name));
        this->*row.member = act;
        act->setText(fromUtf8(row.caption));
        act->setProperty("category", fromUtf8(row.category));
        const QString hint = fromUtf8(row.hint);
        act->setToolTip(hint.section('|', 0, 0));
        act->setStatusTip(hint.section('|', -1));
        act->setShortcut(QKeySequence(fromUtf8(row.shortcut), QKeySequence::PortableText));
        act->setShortcutContext(Qt::WindowShortcut);
        act->setIcon(commandIcon(fromUtf8(row.name)));
        if (!act->shortcut().isEmpty()) keys << act->shortcut();
        if (row.handler) {
            const Handler handler = row.handler;
            connect(act, &QAction::triggered, this, [this, handler] { runHandler(handler); });
        }
        addAction(act);
    }
    for (const TemplateRow& row : templateTable()) {
        QAction* act = makeAction(fromUtf8(row.name));
        act->setText(fromUtf8(row.caption));
        act->setToolTip(fromUtf8(row.caption));
        act->setStatusTip(fromUtf8(row.caption));
        act->setIcon(templateIcon(fromUtf8(row.caption), row.blockId));
        const int id = row.blockId;
        connect(act, &QAction::triggered, this,
                [this, id] { runGuarded(*dialogs_, [this, id] { all_.ApplyBlock(id); }); });
    }
    createCheckActions(keys);
    createWayActions(keys);
    // The component keeps none of the window's keys, nor the completion
    // list's, nor the case keys.
    keys << CompletionPopup::openKey() << CaseKeys::keys();
    SynEdit1->releaseKeys(keys);
}

void TForm1::createMenus()
{
    auto fill = [this](QMenu* menu, std::span<const std::string_view> layout) {
        for (const std::string_view name : layout) {
            if (name == "-")
                menu->addSeparator();
            else if (name == "Template...")
                menu->addMenu(TemplateMenu);
            else
                menu->addAction(action(fromUtf8(name)));
        }
    };
    for (const std::string_view entry : menuBarLayout()) {
        const auto layout = menuLayout(entry);
        if (layout.empty())
            menuBar()->addAction(action(fromUtf8(entry)));
        else
            fill(menuBar()->addMenu(fromUtf8(entry)), layout);
    }

    for (QAction* entry : menuBar()->actions()) {
        QMenu* menu = entry->menu();
        if (!menu) continue;
        if (entry->text() == "&Option") {
            menu->addSeparator();
            menu->addAction(CheckAsIType1);
            menu->addAction(ShowProblems1);
            menu->addAction(Folding1);
            menu->addAction(ShowBlocks1);
            menu->addSeparator();
            menu->addAction(ZoomIn1);
            menu->addAction(ZoomOut1);
            menu->addAction(ZoomNormal1);
        } else if (entry->text() == "&Edit") {
            menu->addSeparator();
            menu->addAction(GoToLine1);
            menu->addAction(MatchBracket1);
            menu->addAction(SelectToBracket1);
            menu->addAction(NextProblem1);
            menu->addAction(PreviousProblem1);
            menu->addSeparator();
            menu->addAction(FoldBlock1);
            menu->addAction(UnfoldBlock1);
            menu->addAction(FoldAll1);
            menu->addAction(UnfoldAll1);
        } else if (entry->text() == "&File") {
            RecentMenu = new QMenu("Recent files", menu);
            RecentMenu->setObjectName("RecentMenu");
            connect(RecentMenu, &QMenu::aboutToShow, this, &TForm1::fillRecentMenu);
            menu->insertMenu(FileExit1, RecentMenu);
            menu->insertSeparator(FileExit1);
        }
    }

    TemplateMenu = new QMenu("Template...", this);
    for (const TemplateRow* row : templatesInOrder(&TemplateRow::submenuPosition))
        TemplateMenu->addAction(action(fromUtf8(row->name)));

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName("PopupMenu1");
    fill(PopupMenu1, popupLayout());
}

void TForm1::createLayout()
{
    createToolBar1();
    auto* central = new QWidget;
    auto* row = new QHBoxLayout(central);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    createBrowserPanel();
    createDocumentPage();
    row->addWidget(Panel1);
    row->addWidget(Panel2, 1);
    setCentralWidget(central);
    wireBrowser();
}

void TForm1::createToolBar1()
{
    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName("ToolBar1");
    ToolBar1->setAccessibleName("Commands");
    ToolBar1->setMovable(false);
    ToolBar1->setFixedHeight(33);
    ToolBar1->setToolButtonStyle(Qt::ToolButtonIconOnly);
    ToolBar1->setIconSize(QSize(20, 20));
    giveOwnStyle<FlatToolBarStyle>(ToolBar1);
    addToolBar(Qt::TopToolBarArea, ToolBar1);
    for (const std::string_view name : mainToolBarLayout()) {
        if (name == "-") {
            ToolBar1->addSeparator();
            continue;
        }
        QAction* command = action(fromUtf8(name));
        ToolBar1->addAction(command);
        if (auto* button = qobject_cast<QToolButton*>(ToolBar1->widgetForAction(command))) {
            button->setFixedWidth(25);
            // This tool bar shows no tooltips; a button takes its action's
            // tooltip back whenever the action changes, so the event goes.
            button->installEventFilter(this);
        }
    }
    CheckBox2 = new QCheckBox("Browser");
    CheckBox2->setObjectName("CheckBox2");
    CheckBox2->setChecked(true);
    ToolBar1->addWidget(CheckBox2);
}

void TForm1::createBrowserPanel()
{
    Panel1 = new QFrame;
    Panel1->setObjectName("Panel1");
    Panel1->setFixedWidth(185);
    auto* panel1Layout = new QVBoxLayout(Panel1);
    panel1Layout->setContentsMargins(2, 2, 2, 2);
    panel1Layout->setSpacing(2);
    Label1 = new PathLabel;
    Label1->setObjectName("Label1");
    Label1->setAccessibleName("Save path: none");
    DriveComboBox1 = new QComboBox;
    AccessibleViews::manage(DriveComboBox1->view());
    DriveComboBox1->setObjectName("DriveComboBox1");
    DirectoryListBox1 = new QListWidget;
    AccessibleViews::manage(DirectoryListBox1);
    DirectoryListBox1->setObjectName("DirectoryListBox1");
    DirectoryListBox1->setAccessibleName("Folders");
    FileListBox1 = new QListWidget;
    AccessibleViews::manage(FileListBox1);
    FileListBox1->setObjectName("FileListBox1");
    FileListBox1->setAccessibleName("Files");
    CheckBox1 = new QCheckBox("Fast view");
    CheckBox1->setObjectName("CheckBox1");
    // Where both families have the same stand-in, the browser simply keeps
    // the window's font.
    const QFont browserFont = classicFont(kBrowserFamily, 11);
    if (browserFont != font()) {
        for (QWidget* w :
             {static_cast<QWidget*>(DriveComboBox1), static_cast<QWidget*>(DirectoryListBox1),
              static_cast<QWidget*>(FileListBox1), static_cast<QWidget*>(CheckBox1)})
            w->setFont(browserFont);
    }
    // Looks are set through palettes, delegates and a style, not style
    // sheets: a style sheet makes every widget under it slower to lay out and
    // paint.
    QPalette drives = DriveComboBox1->palette();
    drives.setColor(QPalette::Button, drives.color(QPalette::Light));
    DriveComboBox1->setPalette(drives);
    // The file list's light green ("money green").
    QPalette files = FileListBox1->palette();
    files.setColor(QPalette::Base, QColor(0xC0, 0xDC, 0xC0));
    FileListBox1->setPalette(files);
    panel1Layout->addWidget(Label1);
    panel1Layout->addWidget(DriveComboBox1);
    panel1Layout->addWidget(DirectoryListBox1, 1);
    panel1Layout->addWidget(FileListBox1, 1);
    panel1Layout->addWidget(CheckBox1);
    nameForAssistiveTools(DriveComboBox1, "Drive");
}

void TForm1::createDocumentPage()
{
    Panel2 = new QWidget;
    Panel2->setObjectName("Panel2");
    auto* panel2Layout = new QVBoxLayout(Panel2);
    panel2Layout->setContentsMargins(0, 0, 0, 0);
    PageControl1 = new QTabWidget;
    PageControl1->setDocumentMode(true);
    PageControl1->setObjectName("PageControl1");
    TabSheet1 = new QWidget;
    TabSheet1->setObjectName("TabSheet1");
    PageControl1->addTab(TabSheet1, QString());
    panel2Layout->addWidget(PageControl1);

    auto* page = new QVBoxLayout(TabSheet1);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);
    createTemplateBar();
    page->addWidget(ToolBar2);
    auto* editorRow = new QHBoxLayout;
    editorRow->setContentsMargins(0, 0, 0, 0);
    editorRow->setSpacing(0);
    editorRow->addWidget(SynEdit1, 1);
    Blocks1 = new BlocksView(*SynEdit1, *scan_);
    Blocks1->setFixedWidth(220);
    Blocks1->hide();
    editorRow->addWidget(Blocks1);
    page->addLayout(editorRow, 1);
    connect(Blocks1, &BlocksView::wentToBlock, this, [this] { UpdateStatus(); });
    Problems1 = new ProblemsView(*SynEdit1, *scan_);
    Problems1->hide();
    page->addWidget(Problems1);
    createStatusLine();
    page->addWidget(StatusBar1);
    ProblemLabel = new QLabel;
    ProblemLabel->setObjectName("ProblemLabel");
    ProblemLabel->hide();
    StatusBar1->addWidget(ProblemLabel, 1);
    Problems1->setMessageLabel(ProblemLabel);
    connect(Problems1, &ProblemsView::wentToProblem, this, [this] { UpdateStatus(); });
}

void TForm1::createTemplateBar()
{
    // A tool bar would hide what does not fit behind a menu button (the
    // free-structure list among it); this bar wraps instead.
    ToolBar2 = new QWidget;
    ToolBar2->setObjectName("ToolBar2");
    ToolBar2->setAccessibleName("Templates");
    auto* templateRows = new FlowLayout(ToolBar2);
    templateRows->setContentsMargins(2, 1, 2, 1);
    for (const TemplateRow* r : templatesInOrder(&TemplateRow::toolBarPosition)) {
        auto* button = new QToolButton;
        button->setDefaultAction(action(fromUtf8(r->name)));
        button->setAutoRaise(true);
        button->setIconSize(QSize(20, 20));
        button->setFocusPolicy(Qt::NoFocus);
        templateRows->addWidget(button);
    }
    auto* separator = new QFrame;
    separator->setFrameShape(QFrame::VLine);
    separator->setFrameShadow(QFrame::Sunken);
    separator->setFixedSize(8, 22);
    templateRows->addWidget(separator);
    ComboBox1 = new QComboBox;
    AccessibleViews::manage(ComboBox1->view());
    ComboBox1->setObjectName("ComboBox1");
    ComboBox1->setEditable(false);
    ComboBox1->setFixedWidth(40);
    // Narrow as it is, the box still shows its three digits, and its list is
    // wide enough to read.
    giveOwnStyle<NarrowComboStyle>(ComboBox1);
    ComboBox1->view()->setMinimumWidth(60);
    // A thousand structures must not cost a measuring pass over every item.
    ComboBox1->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    if (auto* list = qobject_cast<QListView*>(ComboBox1->view())) list->setUniformItemSizes(true);
    ComboBox1->setToolTip("Free struc");
    // The tooltip is cut short; what a screen reader says of the box is whole.
    ComboBox1->setAccessibleDescription("Free structures: the one chosen is inserted into the document");
    // Every item the user passes over (mouse, arrow keys, wheel) inserts its
    // structure; filling the list is silent.
    connect(ComboBox1, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index >= 0) runHandler(&TForm1::OnClickCB1);
    });
    templateRows->addWidget(ComboBox1);
    nameForAssistiveTools(ComboBox1, "Free structures");
}

void TForm1::createStatusLine()
{
    StatusBar1 = new QStatusBar;
    StatusBar1->setObjectName("StatusBar1");
    StatusBar1->setSizeGripEnabled(false);
    for (int i = 0; i < 3; ++i) {
        StatusPanels[i] = new QLabel;
        StatusPanels[i]->setFixedWidth(kStatusPanelWidths[i]);
        StatusPanels[i]->setFrameShape(QFrame::Panel);
        StatusPanels[i]->setFrameShadow(QFrame::Sunken);
        // A panel of a fixed size takes a new text without laying out the
        // status bar and the window again, as it does at every key.
        StatusPanels[i]->setFixedHeight(StatusPanels[i]->sizeHint().height());
        // An opaque panel repaints alone: the bar beneath it is not drawn
        // again for each new caret place.
        StatusPanels[i]->setAutoFillBackground(true);
        StatusBar1->addWidget(StatusPanels[i]);
    }
    StatusPanels[0]->setAccessibleName("Line, column and line count");
    StatusPanels[1]->setAccessibleName("Not modified");
    // The third panel is blank: it has no name to say.
    StatusPanels[2]->setAccessibleName(QString());
}

// The browser's clicks reach the handlers here. Each load waits, when it would
// ask about unsaved text, to see whether the click begins a double click
// (see loadNowOrAfterDoubleClickWait).
void TForm1::wireBrowser()
{
    // Moving through folders moves the process's current folder along.
    browser = new FileBrowser(DriveComboBox1, DirectoryListBox1, FileListBox1, all_.codePage,
                              &Platform::setCurrentFolder, this);
    pendingClick_ = new QTimer(this);
    pendingClick_->setSingleShot(true);
    connect(pendingClick_, &QTimer::timeout, this, [this] { runHandler(&TForm1::Fileclick); });
    connect(browser, &FileBrowser::fileChosenWithKeys, this, [this] {
        pendingClick_->stop();
        runHandler(&TForm1::Fileclick);
    });
    connect(browser, &FileBrowser::fileChosenWithMouse, this,
            &TForm1::loadNowOrAfterDoubleClickWait);
    connect(browser, &FileBrowser::fileOpenAsked, this,
            &TForm1::loadWaitingClickThenOpenSecondWindow);
    DirectoryListBox1->installEventFilter(this);
    FileListBox1->installEventFilter(this);
    connect(CheckBox2, &QCheckBox::clicked, this, [this] { runHandler(&TForm1::ClCB); });
}

void TForm1::wireEditor()
{
    SynEdit1->installEventFilter(this);
    SynEdit1->viewport()->installEventFilter(this);
    SynEdit1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(SynEdit1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { PopupMenu1->popup(SynEdit1->mapToGlobal(at)); });
    new CaseKeys(SynEdit1);
    SynCompletionProposal1 = new CompletionPopup(SynEdit1);

    connect(SynEdit1, &QsciScintilla::selectionChanged, this, &TForm1::updateEditActions);
    connect(SynEdit1, &QsciScintilla::textChanged, this, &TForm1::updateEditActions);
    connect(QApplication::clipboard(), &QClipboard::dataChanged, this, &TForm1::clipboardChanged);
    connect(qApp, &QApplication::focusChanged, this, &TForm1::updateEditActions);
    // Until the editor first has the focus, only what is true everywhere holds.
    EditUndo1->setEnabled(false);
    EditCut1->setEnabled(false);
    EditCopy1->setEnabled(false);
    clipboardChanged();
}

void TForm1::showRecoveryState()
{
    // Unsaved text that cannot be kept safe on the disk is said in the status
    // line, with the reason in its tooltip, until it is safe again.
    auto* state = recoveryState = new StatusNote;
    state->setObjectName("RecoveryState");
    // It takes the room the panels leave, and the window's least size keeps
    // room for it: a warning no one can see warns no one.
    state->setBriefForms({kUnprotectedBrief, kProtectedAgainBrief});
    QPalette red = state->palette();
    red.setColor(QPalette::WindowText, Qt::darkRed);
    state->setPalette(red);
    // A permanent widget, which the status tips of the menus do not hide.
    StatusBar1->addPermanentWidget(state, 1);
    auto* clear = new QTimer(state);
    clear->setSingleShot(true);
    connect(clear, &QTimer::timeout, state, [state] { state->setNote({}, {}); });
    connect(journal_.get(), &RecoveryJournal::protectionChanged, state,
            [state, clear](const QString& problem) {
                const bool wasShown = !state->note().isEmpty();
                if (!problem.isEmpty()) {
                    clear->stop();
                    state->setNote(kUnprotectedText, kUnprotectedBrief, problem);
                } else if (wasShown) {
                    state->setNote(kProtectedAgainText, kProtectedAgainBrief);
                    clear->start(5000);
                }
            });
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
        if (watched == SynEdit1->viewport()) {
            const QEvent::Type type = event->type();
            if (type == QEvent::DragEnter || type == QEvent::DragMove || type == QEvent::Drop) {
                auto* drag = static_cast<QDropEvent*>(event);
                if (dropFiles(drag->mimeData(), type == QEvent::Drop)) {
                    drag->acceptProposedAction();
                    return true;
                }
            }
        }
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
    applyCheckSettings();
    applyZoom();
    keepOnScreen();
    placeBesideOpener();
    // Where start-up did not move the browser (no game folder, or one that
    // cannot be entered), it shows the folder the program runs in.
    if (browser->folder().empty())
        runGuarded(*dialogs_, [this] { browser->setFolder(Platform::currentFolder()); });
    // Unsaved text that a window left behind when it ended without closing.
    runGuarded(*dialogs_, [this] { journal_->offerRecovery(); });
}

// A saved place off every screen (a monitor that is gone) would leave the
// window running where nobody sees it.
void TForm1::keepOnScreen()
{
    std::vector<WindowPlace::Rect> screens;
    for (const QScreen* screen : QGuiApplication::screens()) {
        const QRect r = screen->availableGeometry();
        screens.push_back({r.x(), r.y(), r.width(), r.height()});
    }
    const QSize outer = outerSize();
    const WindowPlace::Rect now{pos().x(), pos().y(), outer.width(), outer.height()};
    const WindowPlace::Rect placed = WindowPlace::ontoScreens(now, screens);
    if (!(placed == now)) move(placed.left, placed.top);
}

void TForm1::placeBesideOpener()
{
    const QByteArray from = qgetenv(GameLaunch::kCascadeVariable);
    // Read once: a game or a window that this one starts is told its own.
    qunsetenv(GameLaunch::kCascadeVariable);
    const auto origin = GameLaunch::cascadeOrigin(from.toStdString());
    if (!origin) return;
    // One step down and right of the window that started this one, as
    // windows cascade; a window that would leave the screen starts again
    // from its corner.
    constexpr int kCascadeStep = 30;
    const QPoint opener(origin->first, origin->second);
    const QScreen* screen = QGuiApplication::screenAt(opener);
    if (!screen) screen = QGuiApplication::primaryScreen();
    if (!screen) return;
    const QRect room = screen->availableGeometry();
    const QSize outer = outerSize();
    QPoint at = opener + QPoint(kCascadeStep, kCascadeStep);
    if (at.x() + outer.width() > room.right() + 1 || at.x() < room.left()) at.setX(room.left());
    if (at.y() + outer.height() > room.bottom() + 1 || at.y() < room.top()) at.setY(room.top());
    move(at);
}

void TForm1::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    if (shownOnce_) return;
    shownOnce_ = true;
    // Without a window manager nothing activates a new window: typed letters
    // would reach the editor, but no key of the menus and tool bars would
    // work until a click.
    QTimer::singleShot(0, this, [this] {
        activateWindow();
        raise();
    });
    watchForFrame();
}

// The window manager frames the window some time after it shows, and says
// nothing when it has; without one there is never a frame. The frame is
// looked for for two seconds, and taken off the size once found, so that the
// outer size is the one the settings gave.
void TForm1::watchForFrame()
{
    auto* watch = new QTimer(this);
    watch->setInterval(50);
    connect(watch, &QTimer::timeout, this, [this, watch, ticks = 0]() mutable {
        const QSize frame = frameGeometry().size() - size();
        const bool framed = frame.width() > 0 || frame.height() > 0;
        if (!framed && ++ticks < 40) return;
        const QSize outer = size();
        framePending_ = false;
        if (framed) resizeOuter(outer);
        watch->deleteLater();
    });
    watch->start();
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
    GameLaunch::chooseGameFolder(all_);
}
void TForm1::Action32Execute()
{
    GameLaunch::chooseCoreName(all_);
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
    all_.ApplyBlock(ComboBox1->currentText().toInt());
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
    SynEdit1->undo();
}
void TForm1::Redo1Execute()
{
    SynEdit1->redo();
}
void TForm1::EditCut1Execute()
{
    SynEdit1->cut();
}
void TForm1::EditCopy1Execute()
{
    SynEdit1->copy();
}
void TForm1::EditPaste1Execute()
{
    SynEdit1->paste();
}
void TForm1::Action26Execute()
{
    SynEdit1->selectAll();
}
void TForm1::Action29Execute()
{
    TextTools::duplicateLine(all_);
}
void TForm1::SpellCheck1Click()
{
    TextTools::bracketTest(all_);
}
void TForm1::About1Click()
{
    dialogs_->information("JOV Mission Code Editor by Korvel");
}

void TForm1::UpdateStatus()
{
    // Called on every key down and up and every click: a panel whose text
    // stays is left alone, so that nothing is measured, laid out, painted or
    // announced for it.
    const int line = SynEdit1->caretLine(), column = SynEdit1->caretColumn();
    const int lines = SynEdit1->lineCount();
    const bool modified = SynEdit1->modified();
    const QString place = QString("  %1: %2: %3").arg(line).arg(column).arg(lines);
    if (StatusPanels[0]->text() != place) {
        StatusPanels[0]->setText(place);
        fitStatusPanel(StatusPanels[0], kStatusPanelWidths[0]);
        // What a screen reader says of the panels: their text in words.
        StatusPanels[0]->setAccessibleName(
            QString("Line %1, column %2, %3 lines").arg(line).arg(column).arg(lines));
    }
    const QString mark = modified ? "Modified" : "";
    if (StatusPanels[1]->text() != mark) {
        StatusPanels[1]->setText(mark);
        StatusPanels[1]->setAccessibleName(modified ? "Modified" : "Not modified");
    }
}

// Position and size are the frame's, as the settings file means them. The
// frame is only known once the window is shown and framed; until then the
// size given is the window's own, and it is what comes back (see
// watchForFrame), so that a size survives a run whatever frames the window.
QSize TForm1::outerSize() const
{
    return framePending_ ? size() : frameGeometry().size();
}

void TForm1::resizeOuter(QSize outer)
{
    const QSize frame = framePending_ ? QSize(0, 0) : frameGeometry().size() - size();
    resize(outer - frame);
}

int TForm1::top() const
{
    return pos().y();
}
int TForm1::left() const
{
    return pos().x();
}
int TForm1::width() const
{
    return outerSize().width();
}
int TForm1::height() const
{
    return outerSize().height();
}

void TForm1::setTop(int top)
{
    move(pos().x(), top);
}
void TForm1::setLeft(int left)
{
    move(left, pos().y());
}
void TForm1::setWidth(int width)
{
    resizeOuter(QSize(width, outerSize().height()));
}
void TForm1::setHeight(int height)
{
    resizeOuter(QSize(outerSize().width(), height));
}

// A panel keeps the width it is laid out with at least, and is as wide as its
// text needs in the font it is drawn with, which may be wider than the font
// it was laid out for. The caret's place changes at every key, its form (how
// many digits stand where) seldom: the text is measured with every digit as
// wide as the widest, and only when the form or the font has changed.
void TForm1::fitStatusPanel(QLabel* panel, int least)
{
    QString form = panel->text();
    for (QChar& c : form)
        if (c.isDigit()) c = u'0';
    if (form == fittedForm_ && panel->font() == fittedFont_) return;
    fittedForm_ = form;
    fittedFont_ = panel->font();
    const QFontMetrics metrics = panel->fontMetrics();
    QChar widest = u'0';
    for (char16_t d = u'1'; d <= u'9'; ++d)
        if (metrics.horizontalAdvance(QChar(d)) > metrics.horizontalAdvance(widest)) widest = QChar(d);
    form.replace(u'0', widest);
    const QMargins m = panel->contentsMargins();
    const int needed = metrics.horizontalAdvance(form) +
                       2 * (panel->frameWidth() + panel->margin()) + m.left() + m.right() + 4;
    const int width = std::max(least, needed);
    if (panel->width() == width && panel->minimumWidth() == width) return;
    panel->setFixedWidth(width);
    setMinimumSize(leastSize());
}

// The least size at which nothing overlaps and every control shows: the
// main tool bar and the menu bar whole; beside the browser, the status
// panels and the template bar in as many rows as it needs, over an editor
// with room for a few lines; the browser's lists a few rows each.
QSize TForm1::leastSize() const
{
    const int browserWidth = Panel1->width();
    const int pageWidth = std::max({PageControl1->minimumSizeHint().width(),
                                    StatusBar1->minimumSizeHint().width(), ComboBox1->width() + 8});
    const int width = std::max(
        {ToolBar1->sizeHint().width(), menuBar()->sizeHint().width(), browserWidth + pageWidth});
    const int templateRows = ToolBar2->layout()->heightForWidth(width - browserWidth);
    const QTabBar* tabs = PageControl1->tabBar();
    const int editorLines = 5 * SynEdit1->textHeight(0) +
                            SynEdit1->horizontalScrollBar()->sizeHint().height() +
                            2 * SynEdit1->frameWidth();
    const int page =
        tabs->sizeHint().height() + templateRows + editorLines + StatusBar1->sizeHint().height();
    const int listRows =
        4 * std::max(FileListBox1->sizeHintForRow(0), 16) + 2 * FileListBox1->frameWidth();
    const QMargins m = Panel1->layout()->contentsMargins();
    const int browser = m.top() + m.bottom() + Label1->sizeHint().height() +
                        DriveComboBox1->sizeHint().height() + 2 * listRows +
                        CheckBox1->sizeHint().height() + 4 * Panel1->layout()->spacing();
    const int height =
        menuBar()->sizeHint().height() + ToolBar1->height() + std::max(page, browser);
    return QSize(width, height).expandedTo(QMainWindow::minimumSizeHint());
}

void TForm1::showFolder(const std::string& path)
{
    browser->setFolder(path);
}

void TForm1::addFreeStructure(const std::string& id)
{
    const QSignalBlocker quiet(ComboBox1);
    ComboBox1->addItem(QString::fromStdString(id));
    // A screen reader hears what the structure is: its block's first line,
    // when that is a comment.
    if (ComboBox1->count() == 1) structureTitles_ = freeStructureTitles(all_.library);
    const auto title = structureTitles_.find(id);
    if (title != structureTitles_.end())
        ComboBox1->setItemData(ComboBox1->count() - 1,
                               QString::fromStdString(id) + ": " +
                                   all_.codePage.toUnicode(title->second),
                               Qt::AccessibleTextRole);
    // Nothing is selected until the user picks, so the first pick counts too.
    ComboBox1->setCurrentIndex(-1);
}

void TForm1::addCompletionEntry(const std::string& display, const std::string& insert)
{
    SynCompletionProposal1->addEntry(display, insert);
    scan_->addCompletionEntry(insert, display);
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
}

void TForm1::refreshStatus()
{
    UpdateStatus();
}

void TForm1::loadScheme(const std::string& path)
{
    // A file that cannot be read or parsed leaves the code uncoloured.
    SynUniSyn1->clearScheme();
    scan_->setScheme(nullptr);
    const Scheme scheme = readSchemeFile(path);
    SynUniSyn1->setScheme(scheme);
    scan_->setScheme(&scheme);
}

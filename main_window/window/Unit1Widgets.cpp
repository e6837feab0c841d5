// The window's widgets, actions and menus as they are made, and the signals
// that tie them to the handlers.
#include "Unit1.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QListWidget>
#include <QMenuBar>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "AccessibleViews.h"
#include "AllEdit.h"
#include "CaseKeys.h"
#include "CommandTable.h"
#include "CompletionPopup.h"
#include "Documents.h"
#include "Feature.h"
#include "FileBrowser.h"
#include "FlowLayout.h"
#include "Fonts.h"
#include "FreeStructureNames.h"
#include "GameLaunch.h"
#include "Guard.h"
#include "Icons.h"
#include "OwnStyles.h"
#include "PaneSplitter.h"
#include "PathLabel.h"
#include "Platform.h"
#include "QtText.h"
#include "SchemeHighlighter.h"
#include "ScintillaEditor.h"
#include "SearchBar.h"
#include "StatusNote.h"

namespace {

// The box is named for what it chooses, and so is its list; screen readers on
// Linux also look for a label that names it as its buddy, which the window
// does not show, so the box gets a hidden one.
void nameForAssistiveTools(QComboBox* box, const QString& name)
{
    box->setAccessibleName(name);
    box->view()->setAccessibleName(name);
    auto* label = new QLabel(name, box->parentWidget());
    label->setBuddy(box);
    label->hide();
}

}  // namespace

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
        if (!row.shortcut.empty())
            act->setShortcuts(
                QKeySequence::listFromString(fromUtf8(row.shortcut), QKeySequence::PortableText));
        act->setShortcutContext(Qt::WindowShortcut);
        act->setIcon(commandIcon(fromUtf8(row.name)));
        act->setCheckable(row.check != Check::None);
        act->setChecked(row.check == Check::On);
        keys << act->shortcuts();
        if (row.handler) {
            const Handler handler = row.handler;
            connect(act, &QAction::triggered, this, [this, handler] {
                runGuarded(*dialogs_, [this, &handler] { handler(*this); });
            });
        }
        if (row.toggled) {
            const Toggle toggled = row.toggled;
            connect(act, &QAction::toggled, this, [this, toggled](bool on) { toggled(*this, on); });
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
    // The component keeps none of the window's keys, nor the completion
    // list's, nor the case keys.
    keys << CompletionPopup::openKey() << CaseKeys::keys();
    SynEdit1->releaseKeys(keys);
}

void TForm1::createTemplateMenu()
{
    TemplateMenu = new QMenu(fromUtf8(kTemplateSubmenu), this);
    for (const TemplateRow* row : templatesInOrder(&TemplateRow::submenuPosition))
        TemplateMenu->addAction(action(fromUtf8(row->name)));
}

void TForm1::createMenus()
{
    createTemplateMenu();
    auto fill = [this](QMenu* menu, std::span<const std::string_view> layout) {
        for (const std::string_view name : layout) {
            if (name == "-")
                menu->addSeparator();
            else if (name == kTemplateSubmenu)
                menu->addMenu(TemplateMenu);
            else if (QMenu* submenu = features_.submenu(name, *menu))
                menu->addMenu(submenu);
            else
                menu->addAction(action(fromUtf8(name)));
        }
    };
    for (const MenuBarEntry& entry : menuBarLayout()) {
        if (entry.items.empty())
            menuBar()->addAction(action(fromUtf8(entry.name)));
        else
            fill(menuBar()->addMenu(fromUtf8(entry.name)), entry.items);
    }
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName("PopupMenu1");
    fill(PopupMenu1, popupLayout());
    // Qt's accessibility makes a menu that stands alone a child of the
    // application, not of the window, so a screen reader back from it in
    // the text says the window's title as if the author came from another
    // program. Held, unseen, by the menu bar, the context menu is the
    // window's own, as the menu bar's menus are.
    QAction* holder = PopupMenu1->menuAction();
    holder->setVisible(false);
    menuBar()->addAction(holder);
}

void TForm1::createLayout()
{
    createToolBar1();
    createBrowserPanel();
    createDocumentPage();
    browserSplit_ = new PaneSplitter(Qt::Horizontal, 0);
    browserSplit_->setObjectName("BrowserSplit");
    browserSplit_->setAccessibleName("Browser and document");
    browserSplit_->addWidget(Panel1);
    browserSplit_->addWidget(Panel2);
    browserSplit_->setStretchFactor(0, 0);
    browserSplit_->setStretchFactor(1, 1);
    browserSplit_->setFirstSize(185);
    browserSplit_->setSizes({all_.BrowserWidth, 10000});
    browserSplit_->onChosen([this](int width) { all_.BrowserWidth = width; });
    setCentralWidget(browserSplit_);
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
    Panel1->setMinimumWidth(100);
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
    blocksSplit_ = new PaneSplitter(Qt::Horizontal, 1);
    blocksSplit_->setObjectName("BlocksSplit");
    blocksSplit_->setAccessibleName("Editor and blocks");
    blocksSplit_->addWidget(SynEdit1);
    // The editor and what stands right below it, above the Problems list.
    auto* upper = new QWidget;
    auto* upperColumn = new QVBoxLayout(upper);
    upperColumn->setContentsMargins(0, 0, 0, 0);
    upperColumn->setSpacing(0);
    upperColumn->addWidget(blocksSplit_, 1);
    problemsSplit_ = new PaneSplitter(Qt::Vertical, 1);
    problemsSplit_->setObjectName("ProblemsSplit");
    problemsSplit_->setAccessibleName("Editor and problems");
    problemsSplit_->addWidget(upper);
    problemsSplit_->setStretchFactor(0, 1);
    page->addWidget(problemsSplit_, 1);
    createStatusLine();
    createFeatures(page, upperColumn);
    page->addWidget(StatusBar1);
}

void TForm1::createFeatures(QVBoxLayout* page, QVBoxLayout* belowEditor)
{
    featureHost_.reset(new FeatureHost{
        .window = *this,
        .shell = *this,
        .editor = *SynEdit1,
        .highlighter = *SynUniSyn1,
        .all = all_,
        .dialogs = *dialogs_,
        .features = features_,
        .action = [this](std::string_view name) { return action(fromUtf8(name)); },
        .besideEditor = *blocksSplit_,
        .belowEditor = *belowEditor,
        .belowText = *problemsSplit_,
        .pageFoot = *page,
        .statusLine = *StatusBar1,
    });
    features_.build(*featureHost_);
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
    structureNames_ = new FreeStructureNames(ComboBox1);
    // Every item the user passes over (mouse, arrow keys, wheel) inserts its
    // structure; filling the list is silent.
    connect(ComboBox1, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index >= 0) runHandler(&TForm1::OnClickCB1);
    });
    templateRows->addWidget(ComboBox1);
    nameForAssistiveTools(ComboBox1, "Free structures");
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
    connect(SynEdit1, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        features_.contextMenuOpening(*PopupMenu1, SynEdit1->positionAtPoint(at.x(), at.y()));
        PopupMenu1->popup(SynEdit1->mapToGlobal(at));
    });
    new CaseKeys(SynEdit1);
    SynCompletionProposal1 = new CompletionPopup(SynEdit1);
    featureHost_->completion = SynCompletionProposal1;

    connect(SynEdit1, &QsciScintilla::selectionChanged, this, &TForm1::updateEditActions);
    connect(SynEdit1, &QsciScintilla::textChanged, this, &TForm1::updateEditActions);
    connect(QApplication::clipboard(), &QClipboard::dataChanged, this, &TForm1::clipboardChanged);
    connect(qApp, &QApplication::focusChanged, this, &TForm1::updateEditActions);
    // Until the editor first has the focus, only what is true everywhere holds.
    EditUndo1->setEnabled(false);
    EditCut1->setEnabled(false);
    EditCopy1->setEnabled(false);
    clipboardChanged();
    features_.windowBuilt();
}

// The file list's light green ("money green"), with black names on it; on a
// dark desktop a dark green with the desktop's light text, as the desktop's
// light names would not read on the light green. The recovery warning is dark
// red on a light window and a light red on a dark one: either way it stands
// out from the window by 4.5 to 1 at least.
void TForm1::applyOwnColours()
{
    if (!FileListBox1 || !recoveryState) return;  // not yet made
    const bool dark = SchemeHighlighter::paletteIsDark();
    const QPalette desktop = QApplication::palette();
    QPalette files = FileListBox1->palette();
    files.setColor(QPalette::Base, dark ? QColor(0x2C, 0x44, 0x2C) : QColor(0xC0, 0xDC, 0xC0));
    files.setColor(QPalette::Text, dark ? desktop.color(QPalette::Text) : QColor(Qt::black));
    FileListBox1->setPalette(files);
    QPalette red = recoveryState->palette();
    red.setColor(QPalette::WindowText, dark ? QColor(0xFF, 0x8A, 0x80) : QColor(Qt::darkRed));
    recoveryState->setPalette(red);
}

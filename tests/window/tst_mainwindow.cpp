#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDesktopServices>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QFontDatabase>
#include <QFontInfo>
#include <QHelpEvent>
#include <QImage>
#include <QInputDialog>
#include <QLabel>
#include <QLayout>
#include <QListWidget>
#include <QMap>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QSet>
#include <QSplitter>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QToolTip>
#include <QTreeView>
#include <QTreeWidget>
#include <QUrl>
#include <QWidgetAction>

#include "AllEdit.h"
#include "BlocksFeature.h"
#include "BlocksView.h"
#include "CaseKeys.h"
#include "CommandTable.h"
#include "DocumentCodec.h"
#include "Documents.h"
#include "FindInFiles.h"
#include "FindInFilesFeature.h"
#include "Fonts.h"
#include "PaneSplitter.h"
#include "Platform.h"
#include "ProblemsFeature.h"
#include "ProblemsView.h"
#include "QtDialogs.h"
#include "QtText.h"
#include "RecentFilesFeature.h"
#include "ScintillaEditor.h"
#include "ScriptedDialogs.h"
#include "SearchBar.h"
#include "SearchBarFeature.h"
#include "Unit1.h"
#include "StatusNote.h"
#include "VectorIcon.h"
#include "WindowTest.h"

namespace {

QStringList names(const QList<QAction*>& actions)
{
    QStringList out;
    for (QAction* a : actions) {
        if (a->isSeparator())
            out << "-";
        else if (a->menu() && a->objectName().isEmpty())
            out << a->menu()->title();
        else
            out << a->objectName();
    }
    return out;
}

// Gives a layout table the same form as the result of names(), so that one QCOMPARE checks
// members, order and separators together.
QStringList expectedNames(std::span<const std::string_view> layout)
{
    QStringList out;
    for (auto name : layout) out << fromUtf8(name);
    return out;
}

// The white pixels of an icon's glyph at the tool bar's size.
// The pixels of an icon at 20 px that `counts` takes.
int pixelsOf(const QIcon& icon, bool (*counts)(QRgb))
{
    const QImage image =
        icon.pixmap(QSize(20, 20)).toImage().convertToFormat(QImage::Format_ARGB32);
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (counts(image.pixel(x, y))) ++count;
    return count;
}
// A template's pictogram is drawn light on its colour.
bool light(QRgb p)
{
    return qAlpha(p) > 200 && qRed(p) > 200 && qGreen(p) > 200 && qBlue(p) > 200;
}
bool painted(QRgb p)
{
    return qAlpha(p) > 128;
}

// A title's width in the title bar's font (bold, as window managers draw it),
// beside room for an icon and three buttons.
int titleWidth(const QString& title)
{
    // The system's title font may be reported in normal weight, so bold is set before measuring;
    // otherwise the width would come out too small.
    QFont font = QFontDatabase::systemFont(QFontDatabase::TitleFont);
    font.setBold(true);
    const QFontMetrics metrics(font);
    // The icon and each button are reckoned as squares as high as the font. A title 120 px wide in
    // a font 15 px high therefore asks for 120 + 4 * 15 = 180 px.
    return metrics.horizontalAdvance(title) + 4 * metrics.height();
}

// Finds a menu by its exact title, including the ampersand of the mnemonic. The result is nullptr
// when no title matches, and callers go straight on to actions(), so they must pass a title the
// bar has.
QMenu* topMenu(QMenuBar* bar, const QString& title)
{
    for (QAction* a : bar->actions())
        if (a->menu() && a->menu()->title() == title) return a->menu();
    return nullptr;
}

}  // namespace

class MainWindowTest : public WindowTest {
    Q_OBJECT

    ScintillaEditor* editor() { return form->SynEdit1; }
    // The template bar's buttons in the order they stand.
    QList<QToolButton*> templateButtons() const
    {
        // Follows the layout's item order, which is the order under test, rather than that of the
        // child widgets. qobject_cast gives null both for an item without a widget and for a
        // widget of another kind, so neither gets into the list.
        QList<QToolButton*> buttons;
        QLayout* rows = form->ToolBar2->layout();
        for (int i = 0; i < rows->count(); ++i)
            if (auto* b = qobject_cast<QToolButton*>(rows->itemAt(i)->widget())) buttons << b;
        return buttons;
    }
    void typeInEditor(const QString& text)
    {
        // Keystrokes are used instead of setText() so that the text passes through key handling
        // and builds undo steps as real typing does. The focus matters too, since the availability
        // of the edit commands depends on it.
        editor()->setFocus();
        QTest::keyClicks(editor(), text);
    }

public slots:
    // Stands in for the system's browser.
    void openUrl(const QUrl& url) { opened << url; }

private:
    QList<QUrl> opened;

private slots:
    // The features' widgets stand where the list puts them: the Blocks list
    // beside the editor, the search bar right below it, the Problems list
    // below both, Find in files at the page's foot above the status line;
    // and Tab reaches them in that order after the editor.
    void theFeaturesStandInTheirPlaces()
    {
        QWidget* blocks = &form->feature<BlocksFeature>().blocks();
        QWidget* bar = &form->feature<SearchBarFeature>().bar();
        QWidget* problems = &form->feature<ProblemsFeature>().problems();
        QWidget* panel = &form->feature<FindInFilesFeature>().panel();
        auto* beside = qobject_cast<QSplitter*>(blocks->parentWidget());
        QVERIFY(beside);
        QCOMPARE(beside->indexOf(form->SynEdit1), 0);
        QCOMPARE(beside->indexOf(blocks), 1);
        QLayout* column = bar->parentWidget()->layout();
        QCOMPARE(column->indexOf(beside), 0);
        QCOMPARE(column->indexOf(bar), 1);
        auto* below = qobject_cast<QSplitter*>(problems->parentWidget());
        QVERIFY(below);
        QCOMPARE(below->indexOf(bar->parentWidget()), 0);
        QCOMPARE(below->indexOf(problems), 1);
        QLayout* page = form->TabSheet1->layout();
        QCOMPARE(page->indexOf(below), page->indexOf(panel) - 1);
        QCOMPARE(page->indexOf(form->StatusBar1), page->indexOf(panel) + 1);
        // The first stop of each in the focus chain, from the editor on.
        QList<QWidget*> order;
        for (QWidget* w = form->SynEdit1->nextInFocusChain(); w != form->SynEdit1;
             w = w->nextInFocusChain()) {
            for (QWidget* part : {blocks, bar, problems, panel})
                if ((w == part || part->isAncestorOf(w)) && !order.contains(part)) order << part;
        }
        QCOMPARE(order, (QList<QWidget*>{blocks, bar, problems, panel}));
    }

    void init()
    {
        openWindow();
        // A failed check inside openWindow() returns from that function alone. The failure has to
        // be looked for here, before form is used.
        if (QTest::currentTestFailed()) return;
        form->activateWindow();
        editor()->setFocus();
        // Activation and focus arrive through the event loop, so this waits for them. Tests can
        // then send keys at once.
        QTRY_VERIFY(editor()->hasFocus());
    }
    void cleanup() { closeWindow(); }

    // The window is opened without its start-up, so every switch still
    // stands as its row has it.
    void everyCommandIsBuiltFromItsRow()
    {
        const QList<QAction*> toolBar = form->ToolBar1->actions();
        QMenuBar* bar = form->menuBar();
        const QHash<unsigned, QList<QAction*>> containers = {
            {InFileMenu, topMenu(bar, "&File")->actions()},
            {InEditMenu, topMenu(bar, "&Edit")->actions()},
            {InOptionMenu, topMenu(bar, "&Option")->actions()},
            {InHelpMenu, topMenu(bar, "&Help")->actions()},
            {OnMenuBar, bar->actions()},
            {OnToolBar, toolBar},
            {InPopup, form->PopupMenu1->actions()},
        };
        for (const CommandRow& row : commandTable()) {
            QAction* act = form->action(fromUtf8(row.name));
            QVERIFY2(act, row.name.data());
            QCOMPARE(act, form.get()->*row.member);
            QCOMPARE(act->text(), fromUtf8(row.caption));
            const QList<QKeySequence> keys =
                row.shortcut.empty() ? QList<QKeySequence>{}
                                     : QKeySequence::listFromString(fromUtf8(row.shortcut));
            QCOMPARE(act->shortcuts(), keys);
            QCOMPARE(act->property("category").toString(), fromUtf8(row.category));
            QCOMPARE(act->isCheckable(), row.check != Check::None);
            QCOMPARE(act->isChecked(), row.check == Check::On);
            // The window holds every command, so that its keys work wherever
            // the focus is.
            QVERIFY2(form->actions().contains(act), row.name.data());
            for (auto it = containers.begin(); it != containers.end(); ++it) {
                const bool placed = it.value().contains(act);
                QVERIFY2(placed == bool(placementOf(row.name) & it.key()),
                         qPrintable(
                             QString("%1 in container %2").arg(fromUtf8(row.name)).arg(it.key())));
            }
        }
    }

    // The keys written as text in the table are the keys the commands had
    // when they were built from key codes, several keys and chords included;
    // and the switches are the ones the Option menu had.
    void commandKeysAndSwitchesAreTheKnownOnes()
    {
        const struct {
            QAction* action;
            QList<QKeySequence> keys;
        } cases[] = {
            {form->GoToLine1, {QKeySequence(Qt::CTRL | Qt::Key_G)}},
            {form->MatchBracket1, {QKeySequence(Qt::CTRL | Qt::Key_B)}},
            {form->SelectToBracket1, {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_B)}},
            {form->NextProblem1, {QKeySequence(Qt::Key_F8)}},
            {form->PreviousProblem1, {QKeySequence(Qt::SHIFT | Qt::Key_F8)}},
            {form->FoldBlock1, {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_BracketLeft)}},
            {form->UnfoldBlock1, {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_BracketRight)}},
            {form->FoldAll1, {QKeySequence(Qt::CTRL | Qt::Key_K, Qt::CTRL | Qt::Key_0)}},
            {form->UnfoldAll1, {QKeySequence(Qt::CTRL | Qt::Key_K, Qt::CTRL | Qt::Key_J)}},
            {form->ZoomIn1,
             {QKeySequence(Qt::CTRL | Qt::Key_Plus), QKeySequence(Qt::CTRL | Qt::Key_Equal)}},
            {form->ZoomOut1, {QKeySequence(Qt::CTRL | Qt::Key_Minus)}},
            {form->ZoomNormal1, {QKeySequence(Qt::CTRL | Qt::Key_0)}},
            {form->FileExit1, {QKeySequence(Qt::CTRL | Qt::Key_F12)}},
            {form->Action27, {QKeySequence(Qt::CTRL | Qt::Key_Delete)}},
            {form->CheckAsIType1, {}},
        };
        for (const auto& c : cases) {
            QVERIFY(c.action);
            QCOMPARE(c.action->shortcuts(), c.keys);
            QCOMPARE(c.action->shortcutContext(), Qt::WindowShortcut);
        }
        // The Option menu's four switches are the window's only ones.
        QList<QAction*> switches;
        for (const CommandRow& row : commandTable())
            if (QAction* act = form->action(fromUtf8(row.name)); act->isCheckable())
                switches << act;
        QCOMPARE(switches, (QList<QAction*>{form->CheckAsIType1, form->ShowProblems1,
                                            form->Folding1, form->ShowBlocks1}));
    }

    // Every entry of every menu and of the main tool bar stands where its
    // layout puts it, and every entry a layout names is a row of the table:
    // nothing is added beside them.
    void everyMenuEntryIsARowOfTheTable()
    {
        QSet<QString> rows;
        for (const CommandRow& row : commandTable()) rows << fromUtf8(row.name);
        const auto checkLayout = [&rows](std::span<const std::string_view> layout) {
            for (const std::string_view name : layout) {
                if (name == "-" || name == kTemplateSubmenu || name == kRecentSubmenu) continue;
                QVERIFY2(rows.contains(fromUtf8(name)), name.data());
            }
        };
        QMenuBar* bar = form->menuBar();
        // Beside the layout's entries the bar holds the context menu, unseen
        // (so that it is the window's own to a screen reader).
        QList<QAction*> entries;
        for (QAction* a : bar->actions()) {
            if (a->isVisible())
                entries << a;
            else
                QCOMPARE(a, form->PopupMenu1->menuAction());
        }
        QCOMPARE(entries.size(), int(menuBarLayout().size()));
        for (int i = 0; i < entries.size(); ++i) {
            const MenuBarEntry& entry = menuBarLayout()[size_t(i)];
            if (entry.items.empty()) {
                QVERIFY(!entries[i]->menu());
                QCOMPARE(entries[i]->objectName(), fromUtf8(entry.name));
                QVERIFY(rows.contains(fromUtf8(entry.name)));
                continue;
            }
            QMenu* menu = entries[i]->menu();
            QVERIFY(menu);
            QCOMPARE(menu->title(), fromUtf8(entry.name));
            QCOMPARE(names(menu->actions()), expectedNames(entry.items));
            checkLayout(entry.items);
        }
        QStringList menuBarTitles;
        for (QAction* a : entries) menuBarTitles << (a->menu() ? a->menu()->title() : a->text());
        QCOMPARE(menuBarTitles, (QStringList{"&File", "Run map!", "&Edit", "&Option", "&Help"}));
        QCOMPARE(names(form->PopupMenu1->actions()), expectedNames(popupLayout()));
        checkLayout(popupLayout());
        // The tool bar ends in the "Browser" box, which is no command.
        const QList<QAction*> toolBar = form->ToolBar1->actions();
        QCOMPARE(names(toolBar.mid(0, int(mainToolBarLayout().size()))),
                 expectedNames(mainToolBarLayout()));
        QCOMPARE(toolBar.size(), int(mainToolBarLayout().size()) + 1);
        QCOMPARE(form->ToolBar1->widgetForAction(toolBar.last()), form->CheckBox2);
        checkLayout(mainToolBarLayout());
        // The window's own actions, whose keys work everywhere, are rows too.
        for (QAction* act : form->actions())
            QVERIFY2(rows.contains(act->objectName()), qPrintable(act->objectName()));
        // The File menu keeps Recent files before Exit, and Option its
        // switches, as the keys of the menus count on.
        QCOMPARE(names(topMenu(bar, "&File")->actions()),
                 (QStringList{"FileNew1", "FileSave1", "FileSaveAS", "FileVersions1",
                              "Recent files", "FileOpen1", "-", "FileExit1"}));
        QCOMPARE(names(topMenu(bar, "&Option")->actions()),
                 (QStringList{"Action30", "Action32", "-", "CheckAsIType1", "ShowProblems1",
                              "Folding1", "ShowBlocks1", "-", "ZoomIn1", "ZoomOut1", "ZoomNormal1",
                              "-", "CodePage1"}));
        QCOMPARE(topMenu(bar, "&File")->actions().at(4)->menu(),
                 form->feature<RecentFilesFeature>().menu());
    }

    void templateCommandsStandInTheirOrders()
    {
        QStringList toolBar, submenu;
        std::vector<const TemplateRow*> rows;
        for (const TemplateRow& row : templateTable()) {
            QAction* act = form->action(fromUtf8(row.name));
            QVERIFY(act);
            QCOMPARE(act->text(), fromUtf8(row.caption));
            QCOMPARE(act->toolTip(), fromUtf8(row.caption));
            rows.push_back(&row);
        }
        // Pins the size of the table, so that a row added or lost shows up here as a wrong count
        // and not merely as a long list difference.
        QCOMPARE(int(rows.size()), 26);
        const QStringList expectedToolBar = {
            "Header",     "AIGoal",        "Team",       "Model",           "Ship",
            "SingleShip", "Path",          "Beacons",    "Messages",        "Dialog",
            "Objective",  "Music",         "Execute",    "Camera",          "FreeCamera",
            "Viewer",     "ObjectPos",     "Properties", "OverRideControl", "Subtitles",
            "Animation",  "AsteroidField", "Boom",       "ParticleSystem",  "CustomCue",
            "Mission End"};
        QStringList expectedSubmenu = expectedToolBar;
        // The submenu differs from the bar in one place. Boom stands at index 22 and AsteroidField
        // at 21, so move(22, 21) puts Boom in front and pushes AsteroidField to 22.
        expectedSubmenu.move(expectedSubmenu.indexOf("Boom"),
                             expectedSubmenu.indexOf("AsteroidField"));
        // The button's text is read through its default action, which ties the bar to the same
        // actions that the submenu and the table use.
        for (QToolButton* b : templateButtons()) toolBar << b->defaultAction()->text();
        for (QAction* a : form->TemplateMenu->actions()) submenu << a->text();
        QCOMPARE(toolBar, expectedToolBar);
        QCOMPARE(submenu, expectedSubmenu);
        QCOMPARE(form->ComboBox1->width(), 40);
        QCOMPARE(form->ComboBox1->toolTip(), QString("Free struc"));
        QVERIFY(!form->ComboBox1->isEditable());
    }

    void everyTemplateAndDrawnCommandShowsItsGlyph()
    {
        // A picture missing or unreadable would leave a blank square.
        for (const TemplateRow& row : templateTable()) {
            const QIcon icon = form->action(fromUtf8(row.name))->icon();
            QVERIFY2(!icon.isNull(), row.name.data());
            QVERIFY2(pixelsOf(icon, light) >= 10, row.name.data());
        }
        for (const QAction* drawn :
             {form->FileNew1, form->FileSave1, form->FileSaveAS, form->FileExit1, form->EditUndo1,
              form->Redo1, form->EditCut1, form->EditCopy1, form->EditPaste1, form->Action33,
              form->Action34}) {
            const QByteArray name = drawn->objectName().toUtf8();
            const QIcon icon = drawn->icon();
            QVERIFY2(!icon.isNull(), name);
            if (QIcon::hasThemeIcon(icon.name())) continue;  // the desktop's own
            QVERIFY2(pixelsOf(icon, painted) >= 10, name);
        }
        // Undo and redo point opposite ways, not the same picture.
        const QIcon undo = form->EditUndo1->icon();
        const QIcon redo = form->Redo1->icon();
        if (undo.name().isEmpty())
            QVERIFY(undo.pixmap(QSize(20, 20)).toImage() != redo.pixmap(QSize(20, 20)).toImage());
    }

    void classicFamiliesStandInWithInstalledOnes()
    {
        const QStringList installed = QFontDatabase::families();
        for (const char* family : {"MS Sans Serif", "Arial", "Courier New"}) {
            const QString chosen = installedFamily(family);
            QVERIFY2(installed.contains(chosen, Qt::CaseInsensitive), qPrintable(chosen));
            if (installed.contains(family, Qt::CaseInsensitive)) QCOMPARE(chosen, QString(family));
        }
        QVERIFY(QFontInfo(QFont(installedFamily("Courier New"))).fixedPitch());
        QCOMPARE(form->font().family(), installedFamily("MS Sans Serif"));
        QCOMPARE(form->font().pixelSize(), 11);
        QCOMPARE(form->FileListBox1->font().family(), installedFamily("Arial"));
        QCOMPARE(form->FileListBox1->palette().color(QPalette::Base), QColor(0xC0, 0xDC, 0xC0));
        // sizeHintForRow() returns -1 for a row that does not exist, so the list needs an item
        // before the row height can be measured.
        form->FileListBox1->addItem("a.map");
        QCOMPARE(form->FileListBox1->sizeHintForRow(0), 16);
    }

    // A family stands in for a classic one only where it is whole: there,
    // drawn from outlines, monospaced for the editor, with ink in 'I', '!'
    // and 'Ä' at the sizes the window draws it.
    void aStandInIsTheFirstWholeFamily_data()
    {
        QTest::addColumn<QStringList>("candidates");
        QTest::addColumn<bool>("monospaced");
        QTest::addColumn<QString>("chosen");
        QTest::newRow("not installed")
            << QStringList{"No Such Family", "Liberation Sans"} << false << "Liberation Sans";
        QTest::newRow("the first whole one")
            << QStringList{"Liberation Mono", "Liberation Sans"} << false << "Liberation Mono";
        QTest::newRow("proportional, for the editor")
            << QStringList{"Liberation Sans", "Liberation Mono"} << true << "Liberation Mono";
        QTest::newRow("nothing whole") << QStringList{"No Such Family", ""} << false << "";
    }
    void aStandInIsTheFirstWholeFamily()
    {
        QFETCH(QStringList, candidates);
        QFETCH(bool, monospaced);
        QFETCH(QString, chosen);
        for (const QString& family : candidates)
            if (family.startsWith("Liberation") && !QFontDatabase::families().contains(family))
                QSKIP(qPrintable(family + " is not installed"));
        QCOMPARE(firstWholeFamily(candidates, monospaced), chosen);
    }

    // Every family the window draws in is whole, and the classic one is
    // taken wherever it is.
    void theWindowsFamiliesAreWhole()
    {
        for (const char* family : {"MS Sans Serif", "Arial", "Courier New"}) {
            const bool monospaced = QString(family) == "Courier New";
            if (isWholeFamily(family, monospaced))
                QCOMPARE(installedFamily(family), QString(family));
            QVERIFY2(isWholeFamily(installedFamily(family), monospaced),
                     qPrintable(installedFamily(family) + " stands in for " + family));
        }
    }

    // The marks are measured as they are drawn: a family whose marks rise
    // above its ascent gives them room, one whose marks stay below needs none.
    void marksOverCapitalsAreMeasuredAsDrawn()
    {
        QFont rising("DejaVu Math TeX Gyre");
        rising.setPixelSize(19);
        if (QFontInfo(rising).family() != rising.family())
            QSKIP("DejaVu Math TeX Gyre is not installed");
        QVERIFY(marksAboveAscent(rising) > 0);
        QFont tall = rising;
        tall.setPixelSize(40);
        QVERIFY(marksAboveAscent(tall) > marksAboveAscent(rising));
        QFont level("DejaVu Sans Mono");
        level.setPixelSize(13);
        if (QFontInfo(level).family() == level.family()) QCOMPARE(marksAboveAscent(level), 0);
    }

    // Marks over capitals rise above some fonts' ascent, and the component
    // draws each line within its own height: the lines keep room above for
    // them at every zoom, in the bold of a keyword too.
    void theLinesKeepRoomForMarksOverCapitalsAtEveryZoom()
    {
        for (int zoom : {0, 6, -3, 0}) {
            editor()->zoomTo(zoom);
            QCOMPARE(editor()->zoomLevel(), zoom);
            QFont bold = textFontAtZoom(zoom);
            bold.setBold(true);
            const int needed =
                std::max(marksAboveAscent(textFontAtZoom(zoom)), marksAboveAscent(bold));
            QVERIFY2(editor()->roomAboveAscent() == needed,
                     qPrintable(QString("zoom %1: room %2, the marks rise %3")
                                    .arg(zoom)
                                    .arg(editor()->roomAboveAscent())
                                    .arg(needed)));
        }
    }

    void layoutSizes()
    {
        QCOMPARE(form->Panel1->width(), 185);
        QCOMPARE(form->ToolBar1->height(), 33);
        QCOMPARE(form->StatusPanels[0]->width(), 80);
        QCOMPARE(form->StatusPanels[1]->width(), 60);
        QCOMPARE(form->StatusPanels[2]->width(), 50);
        QVERIFY(form->CheckBox2->isChecked());
        QVERIFY(!form->CheckBox1->isChecked());
        QCOMPARE(form->windowTitle(), QString("JOV Mission Code Editor"));
        // A long save path stays on one line and leaves the panel's width alone.
        const std::string longPath =
            "/home/author/games/jov/data/MISSIONS/campaign_two/"
            "mission_with_a_very_long_name_indeed.map";
        // savePath() must give back the full path however little of it the label has room for,
        // since a shortened path would name another file.
        form->setSavePath(longPath);
        QCOMPARE(form->savePath(), longPath);
        QTRY_COMPARE(form->Panel1->width(), 185);
        // A wrapped label would be at least two text lines high, so staying below that shows that
        // the path was kept on one line.
        QVERIFY(form->Label1->height() < 2 * form->Label1->fontMetrics().height());
        // The width is taken before the click. Unchecking the box hides Panel1 and Panel2 takes
        // over the room, but the layout follows in a later event, hence the waiting checks.
        const int before = form->Panel2->width();
        form->CheckBox2->click();
        QTRY_VERIFY(!form->Panel1->isVisible());
        QTRY_VERIFY(form->Panel2->width() > before);
    }

    void editorShortcutsWorkWithTheFocusElsewhere()
    {
        typeInEditor("abc");
        QCOMPARE(editor()->text(), QString("abc"));
        form->FileListBox1->setFocus();
        QTRY_VERIFY(form->FileListBox1->hasFocus());
        // The key goes to the file list, yet the selection must appear in the editor. Undo and
        // redo are sent the same way below: "abc" was typed in one run, so a single Ctrl+Z empties
        // the text and a single Ctrl+Y restores it.
        QTest::keyClick(form->FileListBox1, Qt::Key_A, Qt::ControlModifier);
        QVERIFY(editor()->hasSelectedText());
        QTest::keyClick(form->FileListBox1, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(editor()->text(), QString());
        QTest::keyClick(form->FileListBox1, Qt::Key_Y, Qt::ControlModifier);
        QCOMPARE(editor()->text(), QString("abc"));
    }

    void availabilityFollowsTheEditorAndIsKeptWhileAway()
    {
        QAction* undo = form->EditUndo1;
        QAction* copy = form->EditCopy1;
        QAction* cut = form->EditCut1;
        QAction* paste = form->EditPaste1;
        // The clipboard may still hold text from elsewhere, which would enable Paste. Its change
        // notice comes through the event loop, so the next line waits.
        QApplication::clipboard()->clear();
        QTRY_VERIFY(!paste->isEnabled());
        QVERIFY(!undo->isEnabled());
        QVERIFY(!copy->isEnabled() && !cut->isEnabled());
        typeInEditor("word");
        QVERIFY(undo->isEnabled());
        editor()->selectAll();
        QVERIFY(copy->isEnabled() && cut->isEnabled());
        QTest::keyClick(editor(), Qt::Key_C, Qt::ControlModifier);
        QTRY_VERIFY(paste->isEnabled());

        // Away from the editor each command keeps what it had.
        form->FileListBox1->setFocus();
        QTRY_VERIFY(form->FileListBox1->hasFocus());
        QVERIFY(copy->isEnabled() && undo->isEnabled() && paste->isEnabled());
        // Replaces the "word" copied earlier, so that finding "word" again proves that Ctrl+C in
        // the list copied the editor's selection anew.
        QApplication::clipboard()->setText("other");
        QTest::keyClick(form->FileListBox1, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QApplication::clipboard()->text(), QString("word"));

        // Back in the editor with nothing selected: Copy and Cut are unavailable.
        editor()->setFocus();
        QTRY_VERIFY(editor()->hasFocus());
        // Setting the caret drops the selection left by selectAll(), and with it the reason for
        // Copy and Cut to be available.
        editor()->setCursorPosition(0, 0);
        QVERIFY(!copy->isEnabled() && !cut->isEnabled());
        QApplication::clipboard()->setText("kept");
        QTest::keyClick(editor(), Qt::Key_C, Qt::ControlModifier);  // unavailable: does nothing
        QCOMPARE(QApplication::clipboard()->text(), QString("kept"));
    }

    // Each row changes the middle word alone; the words on either side check that the command
    // stops at the word's bounds.
    void caseKeysChangeTheWordAtTheCaret_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("expected");
        QTest::newRow("Alt+Up upper-cases") << int(Qt::Key_Up) << "one MIXEDWORD two";
        QTest::newRow("Alt+Down lower-cases") << int(Qt::Key_Down) << "one mixedword two";
        QTest::newRow("Alt+T title-cases") << int(Qt::Key_T) << "one Mixedword two";
    }
    void caseKeysChangeTheWordAtTheCaret()
    {
        QFETCH(int, key);
        QFETCH(QString, expected);
        editor()->setText("one mIxEdWoRd two");
        // Without this, setText() could remain as an undo step. With the buffer empty, the single
        // undo() at the end has to revert exactly the case change, which shows that it forms one
        // step.
        editor()->sci(QsciScintillaBase::SCI_EMPTYUNDOBUFFER);
        // The word starts at column 4, so column 7 lies inside it, just after "mIx". The caret
        // must still be there afterwards, with nothing selected.
        editor()->setCursorPosition(0, 7);
        QTest::keyClick(editor(), Qt::Key(key), Qt::AltModifier);
        QCOMPARE(editor()->text(), expected);
        int line = -1, index = -1;
        editor()->getCursorPosition(&line, &index);
        QCOMPARE(index, 7);
        QVERIFY(!editor()->hasSelectedText());
        editor()->undo();
        QCOMPARE(editor()->text(), QString("one mIxEdWoRd two"));
    }

    void windowKeysBeatTheComponentsOwnBindings()
    {
        // The answers are queued in the order the boxes come up. Replace asks for both phrases,
        // gets nullopt for each and then reports that there is nothing to look up.
        dialogs->expect(ScriptedDialogs::Input{"Find", "Enter a word or phrase", "", std::nullopt})
            .expect(ScriptedDialogs::Input{"Replace", "Enter a word or phrase", "", std::nullopt})
            .expect(ScriptedDialogs::Message{"Error, there is no phrase for looking up"});
        // Ctrl+D is the component's line duplication by default; here it is
        // "counterpart", and Ctrl+Del is bound to nothing.
        editor()->setText("A\nB\nC");
        editor()->setCursorPosition(2, 0);
        QTest::keyClick(editor(), Qt::Key_D, Qt::ControlModifier);
        QCOMPARE(editor()->text(), QString("A\nB\nB\nC"));
        QCOMPARE(editor()->caretLine(), 3);
        editor()->setCursorPosition(0, 0);
        QTest::keyClick(editor(), Qt::Key_Delete, Qt::ControlModifier);
        QTest::keyClick(editor(), Qt::Key_F1);
        QCOMPARE(editor()->text(), QString("A\nB\nB\nC"));
        // Every key of the command table reaches its command, not the component.
        editor()->selectAll();
        QTest::keyClick(editor(), Qt::Key_H, Qt::ControlModifier);  // Replace asks first
        QCOMPARE(editor()->text(), QString("A\nB\nB\nC"));
    }

    void aboutShowsTheInformationBox()
    {
        dialogs->expect(ScriptedDialogs::Information{"JOV Mission Code Editor by Korvel"});
        form->About1Click();
    }

    void theTemplateBarWrapsSoThatEverythingOnItShows_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("first run") << QSize(600, 600);
        QTest::newRow("the window's own size") << QSize(880, 629);
        QTest::newRow("narrow") << QSize(500, 600);
    }
    void theTemplateBarWrapsSoThatEverythingOnItShows()
    {
        QFETCH(QSize, size);
        form->resize(size);
        // The window system may apply a new size later, and the geometry below is worth measuring
        // only once it has.
        QTRY_COMPARE(form->size(), size);
        QList<QWidget*> items;
        for (QToolButton* b : templateButtons()) items << b;
        QCOMPARE(items.size(), 26);
        items << form->ComboBox1;
        const QRect page = form->TabSheet1->rect();
        int bottom = 0;
        for (QWidget* w : items) {
            QTRY_VERIFY(w->isVisible());
            // Button positions are relative to their parent. Mapping them to the tab page puts
            // buttons, combo box and editor into one coordinate system.
            const QRect at(w->mapTo(form->TabSheet1, QPoint(0, 0)), w->size());
            QVERIFY2(page.contains(at), qPrintable(w->toolTip()));
            // QRect::bottom() is the last pixel row inside the rectangle. An item at y 60 with
            // height 24 has bottom 83, so an editor starting at 84 passes the strict comparison
            // below.
            bottom = std::max(bottom, at.bottom());
        }
        // The editor starts below the last row of the bar.
        QVERIFY(form->SynEdit1->mapTo(form->TabSheet1, QPoint(0, 0)).y() > bottom);
        QVERIFY(form->SynEdit1->height() > 100);
    }

    // At the least size the window can be given, every control shows whole,
    // none covers another, and every command of the tool bar and the menu
    // bar is on screen.
    void atTheLeastSizeEveryControlShowsWholeAndApart_data()
    {
        QTest::addColumn<bool>("browser");
        QTest::newRow("with the browser") << true;
        QTest::newRow("without the browser") << false;
    }
    void atTheLeastSizeEveryControlShowsWholeAndApart()
    {
        QFETCH(bool, browser);
        if (!browser) form->CheckBox2->click();
        form->resize(1, 1);
        QTRY_COMPARE(form->size(), form->minimumSize());
        QTest::qWait(50);
        QList<QWidget*> controls;
        for (QWidget* w : form->findChildren<QWidget*>()) {
            if (!w->isVisible() || w->isWindow()) continue;
            // Controls a person sees and uses; not the parts inside them.
            const bool control = qobject_cast<QAbstractButton*>(w) || qobject_cast<QComboBox*>(w) ||
                                 qobject_cast<QListWidget*>(w) || qobject_cast<QLabel*>(w) ||
                                 w == editor() || qobject_cast<QTabBar*>(w) ||
                                 qobject_cast<QMenuBar*>(w);
            bool inner = false;
            for (QWidget* up = w->parentWidget(); up && up != form.get(); up = up->parentWidget())
                inner |= qobject_cast<QComboBox*>(up) || qobject_cast<QAbstractScrollArea*>(up) ||
                         qobject_cast<QTabBar*>(up) || qobject_cast<QMenuBar*>(up);
            if (control && !inner) controls << w;
        }
        QVERIFY(controls.size() > 40);
        auto name = [](QWidget* w) {
            return QString("%1 '%2' %3")
                .arg(w->metaObject()->className(), w->objectName(), w->toolTip());
        };
        const QRect window = form->rect();
        QHash<QWidget*, QRect> at;
        for (QWidget* w : controls) {
            at[w] = QRect(w->mapTo(form.get(), QPoint(0, 0)), w->size());
            QVERIFY2(window.contains(at[w]), qPrintable(name(w)));
            // Nothing above it clips it.
            QVERIFY2(w->visibleRegion().boundingRect() == w->rect() || w->size().isEmpty(),
                     qPrintable(name(w)));
        }
        for (int i = 0; i < controls.size(); ++i)
            for (int j = i + 1; j < controls.size(); ++j) {
                QWidget* a = controls[i];
                QWidget* b = controls[j];
                if (a->isAncestorOf(b) || b->isAncestorOf(a)) continue;
                QVERIFY2(!at[a].intersects(at[b]), qPrintable(name(a) + " overlaps " + name(b)));
            }
        for (QAction* a : form->ToolBar1->actions()) {
            QWidget* w = form->ToolBar1->widgetForAction(a);
            QVERIFY2(!w || w->isVisible(), qPrintable(a->objectName()));
        }
        for (QAction* a : form->menuBar()->actions())
            QVERIFY2(!a->isVisible() ||
                         form->menuBar()->rect().contains(form->menuBar()->actionGeometry(a)),
                     qPrintable(a->text()));
        // The editor keeps room for a few lines.
        QVERIFY(editor()->height() >= 5 * editor()->textHeight(0));
    }

    // Panel 0 keeps its 80 px at least, and widens to its text in the font
    // it is drawn with: a long file's last line shows whole.
    void theCaretPanelIsAsWideAsItsText()
    {
        QString text;
        for (int i = 1; i < 20001; ++i) text += "x\n";
        editor()->setText(text);
        editor()->setCursorPosition(20000, 0);
        form->UpdateStatus();
        QLabel* panel = form->StatusPanels[0];
        QCOMPARE(panel->text(), QString("  20001: 1: 20001"));
        // contentsRect() leaves out the label's frame and margins, which is the room the text
        // really has; width() alone could pass with the last digits cut off.
        QTRY_VERIFY(panel->contentsRect().width() >=
                    panel->fontMetrics().horizontalAdvance(panel->text()));
        editor()->setText("");
        form->UpdateStatus();
        QCOMPARE(panel->width(), 80);
    }

    // The real box names a file in a Cyrillic folder as the system does,
    // whether the documents are shown in windows-1251 or windows-1252.
    void aQuestionShowsACyrillicPathWhole_data()
    {
        QTest::addColumn<QString>("codePage");
        QTest::newRow("windows-1251") << "windows-1251";
        QTest::newRow("windows-1252") << "windows-1252";
    }
    void aQuestionShowsACyrillicPathWhole()
    {
        QFETCH(QString, codePage);
        QTemporaryDir dir;
        const QString folder =
            dir.filePath(QString::fromUtf8("\u041C\u0438\u0441\u0441\u0438\u0438"));
        QVERIFY(QDir().mkpath(folder));
        const QString file =
            QDir::toNativeSeparators(folder + QString::fromUtf8("/\u00DCbung.map"));
        const std::string path = Platform::pathFromQt(file);
        Platform::writeFile(path, "first\n");

        all->codePage = CodePage(codePage.toStdString());
        QtDialogs real(form.get(), [this]() -> const CodePage& { return all->codePage; });
        AllEdit asking;
        asking.codePage = all->codePage;
        asking.attach(*form, *editor(), real);
        asking.seenFile.rememberRead(path, Platform::identityOf(path));
        Platform::writeFile(path, "changed by another program\n");

        QString shown;
        QTimer::singleShot(0, this, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            QVERIFY(box);
            shown = box->text();
            box->button(QMessageBox::No)->click();
        });
        QVERIFY(!Documents::mayOverwrite(asking, path));
        QCOMPARE(shown, file + " has been changed on disk since it was opened. Overwrite it?");
    }

    // The error box reads the file a failure names as a path: UTF-8 as it
    // is, other bytes as the host's rule has them (on Windows its ANSI code
    // page, elsewhere the documents').
    void theErrorBoxShowsTheFileItNamesAsAPath_data()
    {
        QTest::addColumn<QString>("codePage");
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("shown");
        const QByteArray legacy = "/m/\xC8\xE3\xF0\xFB.map";
#ifdef _WIN32
        const QString legacyShown = QString::fromLocal8Bit(legacy);
#else
        const QString legacyShown = QString::fromUtf8("/m/\u0418\u0433\u0440\u044B.map");
#endif
        QTest::newRow("UTF-8, windows-1251") << "windows-1251"
                                             << QByteArray(
                                                    "/m/\xC3\x9C"
                                                    "bung.map")
                                             << QString::fromUtf8("/m/\u00DCbung.map");
        QTest::newRow("UTF-8, windows-1252") << "windows-1252" << QByteArray("/m/\xD0\x98.map")
                                             << QString::fromUtf8("/m/\u0418.map");
        QTest::newRow("not UTF-8, windows-1251") << "windows-1251" << legacy << legacyShown;
    }
    void theErrorBoxShowsTheFileItNamesAsAPath()
    {
        QFETCH(QString, codePage);
        QFETCH(QByteArray, file);
        QFETCH(QString, shown);
        all->codePage = CodePage(codePage.toStdString());
        QtDialogs real(form.get(), [this]() -> const CodePage& { return all->codePage; });
        QString text;
        QTimer::singleShot(0, this, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            QVERIFY(box);
            text = box->text();
            box->button(QMessageBox::Ok)->click();
        });
        real.error("Cannot open file \"" + file.toStdString() + "\".");
        QCOMPARE(text, "Cannot open file \"" + shown + "\".");
    }

    // With no folder to start from, the picker has nothing selected and OK
    // is off: Enter cannot make "/" the game folder.
    void theFolderPickerWithoutAStartFolderTakesNoFolderOnEnter()
    {
        QtDialogs real(form.get(), [this]() -> const CodePage& { return all->codePage; });
        // Both start as true, the value that fails, so the checks at the end hold only if the
        // timer's function really looked at the box.
        bool okEnabled = true;
        bool current = true;
        // pickFolder() does not return while its box is open. The timer is set beforehand and
        // fires inside the box's own event loop, where the box is the active modal widget.
        QTimer::singleShot(0, this, [&] {
            QWidget* box = QApplication::activeModalWidget();
            QVERIFY(box);
            auto* tree = box->findChild<QTreeView*>();
            QTRY_VERIFY(tree->hasFocus());
            QTest::qWait(100);  // the model lists the drives meanwhile
            current = tree->currentIndex().isValid();
            okEnabled =
                box->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->isEnabled();
            QTest::keyClick(tree, Qt::Key_Return);
            // If Enter did not close the box, it has to be rejected here; otherwise pickFolder()
            // would never return and the test would hang.
            if (box->isVisible()) qobject_cast<QDialog*>(box)->reject();
        });
        QVERIFY(!real.pickFolder("Indicate a path up to a folder JOV", "").has_value());
        QVERIFY(!current);
        QVERIFY(!okEnabled);
    }

    void theEditorHasTheFocusWhenTheWindowFirstShows()
    {
        // init() has already set the focus by hand, which would hide what is tested. Opening the
        // window again shows where the focus falls by itself.
        openWindow();
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(editor()));
        // The keys go to whichever widget has the focus, not to the editor by name, so the text
        // arrives only if the focus is right.
        QTest::keyClicks(QApplication::focusWidget(), "typed");
        QCOMPARE(editor()->text(), QString("typed"));
        QVERIFY(form->CheckBox2->isChecked());
    }

    void ctrlCInTheBrowserListsCopiesOnlyTheEditorsSelection()
    {
        // Item views have a Ctrl+C of their own that copies the current row. Both lists get a
        // current row, so a list that kept the key would leave its row's text on the clipboard.
        form->FileListBox1->addItem("file.map");
        form->FileListBox1->setCurrentRow(0);
        form->DirectoryListBox1->setCurrentRow(0);
        for (QListWidget* list : {form->FileListBox1, form->DirectoryListBox1}) {
            // Copy unavailable when the editor last had the focus: nothing.
            editor()->setFocus();
            editor()->setText("some text");
            // Leaves nothing selected, so Copy is unavailable at the moment the focus leaves the
            // editor, and the clipboard must keep "before".
            editor()->setCursorPosition(0, 0);
            QApplication::clipboard()->setText("before");
            list->setFocus();
            QTRY_VERIFY(list->hasFocus());
            QTest::keyClick(list, Qt::Key_C, Qt::ControlModifier);
            QCOMPARE(QApplication::clipboard()->text(), QString("before"));
            // Copy available: the editor's selection.
            editor()->setFocus();
            QTRY_VERIFY(editor()->hasFocus());
            // Selects columns 0 to 4 of the first line, the word "some", while the editor has the
            // focus, so that Copy becomes available before the list takes over.
            editor()->setSelection(0, 0, 0, 4);
            list->setFocus();
            QTRY_VERIFY(list->hasFocus());
            QTest::keyClick(list, Qt::Key_C, Qt::ControlModifier);
            QCOMPARE(QApplication::clipboard()->text(), QString("some"));
        }
    }

    void theMainToolBarNeverShowsTooltipsAndNoBarOffersAMenu()
    {
        // Availability changes make a button take its action's tooltip again.
        typeInEditor("word");
        editor()->selectAll();
        QTest::keyClick(editor(), Qt::Key_C, Qt::ControlModifier);
        // Sends the tooltip event directly, so the result does not depend on a hovering mouse or
        // the usual delay.
        auto tooltipShown = [](QWidget* w) {
            QToolTip::hideText();
            QHelpEvent help(QEvent::ToolTip, QPoint(2, 2), w->mapToGlobal(QPoint(2, 2)));
            QApplication::sendEvent(w, &help);
            return QToolTip::isVisible();
        };
        int buttons = 0;
        for (QToolButton* b : form->ToolBar1->findChildren<QToolButton*>()) {
            // Skips buttons that belong to no command, such as the tool bar's own extension
            // button, which has no default action.
            if (!b->defaultAction() || b->defaultAction()->isSeparator()) continue;
            ++buttons;
            QVERIFY2(!tooltipShown(b), qPrintable(b->defaultAction()->objectName()));
        }
        // Shows that the loop met the nine command buttons and did not pass for lack of any. The
        // template button checked next proves that the helper can detect a tooltip at all.
        QCOMPARE(buttons, 9);
        // The template bar does show its tooltips.
        QVERIFY(tooltipShown(templateButtons().front()));
        QToolTip::hideText();

        for (QWidget* bar : {static_cast<QWidget*>(form->menuBar()),
                             static_cast<QWidget*>(form->ToolBar1), form->ToolBar2}) {
            // A main window by default answers a right click on its bars with a menu that can hide
            // them. No popup may open here, and the tool bar must still be visible at the end.
            QContextMenuEvent menu(QContextMenuEvent::Mouse, QPoint(1, 1),
                                   bar->mapToGlobal(QPoint(1, 1)));
            QApplication::sendEvent(bar, &menu);
            QCOMPARE(QApplication::activePopupWidget(), nullptr);
        }
        QVERIFY(form->ToolBar1->isVisible());
    }

    void undoStepsFollowTheKindOfChange()
    {
        typeInEditor("abc");
        QTest::keyClick(editor(), Qt::Key_Return);
        QTest::keyClicks(editor(), "def");
        QTest::keyClick(editor(), Qt::Key_Backspace);
        QTest::keyClick(editor(), Qt::Key_Backspace);
        QCOMPARE(editor()->text(), QString("abc\nd"));
        // Four runs of one kind were made: "abc", the line break, "def" and two deletions. Each
        // undo takes back a whole run, so the first restores both deleted letters at once and the
        // fourth leaves the text empty.
        const QStringList steps = {"abc\ndef", "abc\n", "abc", ""};
        for (const QString& expected : steps) {
            editor()->undo();
            QCOMPARE(editor()->text(), expected);
        }
    }

    void altWithALetterTypesNothing()
    {
        typeInEditor("a");
        QTest::keyClick(editor(), Qt::Key_O, Qt::AltModifier);
        QTest::keyClick(editor(), Qt::Key_X, Qt::AltModifier | Qt::ShiftModifier);
        QCOMPARE(editor()->text(), QString("a"));
    }

    // AltGr comes as Ctrl+Alt on Windows: with the character it makes, that
    // character is typed; Ctrl+Alt with a control character or none types
    // nothing.
    void altGrCharactersAreTyped()
    {
        typeInEditor("a");
        const Qt::KeyboardModifiers altGr = Qt::ControlModifier | Qt::AltModifier;
        const struct {
            Qt::Key key;
            const char16_t* text;
        } keys[] = {{Qt::Key_7, u"{"},       {Qt::Key_0, u"}"},      {Qt::Key_Q, u"@"},
                    {Qt::Key_ssharp, u"\\"}, {Qt::Key_E, u"\u20ac"}, {Qt::Key_T, u"\x14"},
                    {Qt::Key_A, u""}};
        for (const auto& k : keys) {
            QKeyEvent press(QEvent::KeyPress, k.key, altGr, QString::fromUtf16(k.text));
            QApplication::sendEvent(editor(), &press);
        }
        QCOMPARE(editor()->text(), QString::fromUtf16(u"a{}@\\\u20ac"));
    }

    void aNulByteInAnInsertedLineStaysInIt()
    {
        // The length is given because a string built from the literal alone would end at the NUL
        // and hold just "A".
        const std::string nulLine("A\0B", 3);
        // The first and last entries mark the start and end of block 1, and the line between them
        // is what ApplyBlock(1) inserts.
        all->library = {"id_1", nulLine, "1_id"};
        editor()->setText("x\ny");
        editor()->setCursorPosition(0, 0);
        all->ApplyBlock(1);
        // After the block the lines are x, the NUL line and y, so the caret is put on y. The
        // command then copies the line above it, which gives the second NUL line expected in the
        // file. The NUL has thus to survive insertion, copying and saving.
        editor()->setCursorPosition(2, 0);
        form->Action29Execute();
        QTemporaryDir dir;
        const std::string path = dir.filePath("with a nul.map").toStdString();
        editor()->writeFile(path);
        QCOMPARE(DocumentCodec::readFileBytes(path),
                 "x\r\n" + nulLine + "\r\n" + nulLine + "\r\ny\r\n");
    }

    void theRealBoxesCarryTheirTitlesToTheLetter()
    {
        QtDialogs real(form.get(), [this]() -> const CodePage& { return all->codePage; });
        QString seen;
        QString labels;
        // Looks at the box once it is up, then closes it.
        auto whenShown = [&](const std::function<void(QWidget*)>& close) {
            QTimer::singleShot(0, this, [&, close] {
                QWidget* box = QApplication::activeModalWidget();
                QVERIFY(box);
                seen = box->windowTitle();
                labels.clear();
                for (QLabel* l : box->findChildren<QLabel*>()) labels += l->text() + "|";
                QVERIFY2(box->width() >= titleWidth(seen), qPrintable(seen));
                close(box);
            });
        };
        auto reject = [](QWidget* box) { qobject_cast<QDialog*>(box)->reject(); };
        auto pressNo = [](QWidget* box) {
            auto* m = qobject_cast<QMessageBox*>(box);
            m->button(QMessageBox::No)->click();
        };
        whenShown(pressNo);
        QCOMPARE(real.question("The Document is not saved.\nSave?\n", "Confirm termination",
                               QuestionButtons::YesNoCancel),
                 Answer::No);
        QCOMPARE(seen, QString("Confirm termination"));
        whenShown(pressNo);
        real.question(" Want to find a following word ", " To prolong looking up ",
                      QuestionButtons::YesNo);
        QCOMPARE(seen, QString(" To prolong looking up "));
        whenShown(reject);
        real.input("Find", "Enter a word or phrase", "", "");
        QCOMPARE(seen, QString("Find"));
        whenShown(reject);
        real.message("The word is not retrieved");
        QCOMPARE(seen, QApplication::applicationName());
        whenShown(reject);
        real.error("broken");
        QCOMPARE(seen, QApplication::applicationName());

        // The folder picker: the instruction inside the box, the start selected.
        QTemporaryDir dir;
        const QString start = QDir(dir.path()).absolutePath();
        QString selected;
        whenShown([&](QWidget* box) {
            auto* tree = box->findChild<QTreeView*>();
            QVERIFY(tree);
            selected = tree->currentIndex().data(QFileSystemModel::FilePathRole).toString();
            // Assistive tools see a tree of names, introduced by the instruction.
            QCOMPARE(tree->model()->columnCount(), 1);
            QLabel* instruction = nullptr;
            for (QLabel* l : box->findChildren<QLabel*>())
                if (l->buddy() == tree) instruction = l;
            QVERIFY(instruction);
            QCOMPARE(instruction->text(), QString("Indicate a path up to a folder JOV"));
            qobject_cast<QDialog*>(box)->accept();
        });
        const auto chosen =
            real.pickFolder("Indicate a path up to a folder JOV", start.toStdString());
        QVERIFY(labels.contains("Indicate a path up to a folder JOV|"));
        QCOMPARE(selected, start);
        QVERIFY(chosen.has_value());
        QCOMPARE(QString::fromStdString(*chosen), QDir::toNativeSeparators(start));
        QVERIFY(!seen.contains(QString::fromUtf8("\u2014")));
    }

    // The real save dialog: a name typed without a suffix takes ".MAP", and a
    // file that does not exist yet is asked about; No goes back to the dialog.
    void theRealSaveDialogAsksBeforeANewFileAndAddsTheSuffix()
    {
        QtDialogs real(form.get(), [this]() -> const CodePage& { return all->codePage; });
        QTemporaryDir dir;
        const QString typed = QDir(dir.path()).absoluteFilePath("fresh");
        const QString made = QDir::toNativeSeparators(typed + ".MAP");
        QStringList seen;
        // The name typed into the dialog's field, and Return.
        const auto typeName = [&](QFileDialog* dialog) {
            auto* field = dialog->findChild<QLineEdit*>("fileNameEdit");
            QVERIFY(field);
            field->setText(typed);
            QTest::keyClick(field, Qt::Key_Return);
        };
        // Each box in turn, as it comes up: the dialog, its question, the
        // dialog again, the question again.
        std::vector<std::function<void(QWidget*)>> steps = {
            [&](QWidget* box) {
                auto* dialog = qobject_cast<QFileDialog*>(box);
                QVERIFY(dialog);
                QCOMPARE(dialog->defaultSuffix(), QString("MAP"));
                typeName(dialog);
            },
            [&](QWidget* box) {
                seen << qobject_cast<QMessageBox*>(box)->text();
                qobject_cast<QMessageBox*>(box)->button(QMessageBox::No)->click();
            },
            [&](QWidget* box) {
                typeName(qobject_cast<QFileDialog*>(box));
            },
            [&](QWidget* box) {
                seen << qobject_cast<QMessageBox*>(box)->text();
                qobject_cast<QMessageBox*>(box)->button(QMessageBox::Yes)->click();
            },
        };
        size_t next = 0;
        // Each box once: a box made after another is gone may take its address.
        QPointer<QWidget> last;
        QTimer poll;
        connect(&poll, &QTimer::timeout, this, [&] {
            QWidget* box = QApplication::activeModalWidget();
            if (!box || box == last || next == steps.size() || !box->isVisible()) return;
            last = box;
            steps[next++](box);
        });
        poll.start(10);
        const auto chosen = real.saveFileName();
        poll.stop();
        QCOMPARE(next, steps.size());
        const QString question = made + "\nThis file does not exist.\nCreate the file?";
        QCOMPARE(seen, QStringList({question, question}));
        QVERIFY(chosen.has_value());
        QCOMPARE(QString::fromStdString(*chosen), made);
    }

    // Help: the guide found as the data files are and handed to the system's
    // browser, or said missing; the list of keys is the command table's.
    void theHelpMenuOpensTheGuideAndListsEveryCommandWithItsKeys()
    {
        QTemporaryDir dir;
        const QString guide = QDir(dir.path()).absoluteFilePath("guide.html");
        QFile file(guide);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("<html></html>");
        file.close();
        all->ExeDir = QDir::toNativeSeparators(dir.path() + "/").toStdString();
        QDesktopServices::setUrlHandler("file", this, "openUrl");
        form->UserGuide1->trigger();
        QCOMPARE(opened, QList<QUrl>{QUrl::fromLocalFile(guide)});
        QVERIFY(QFile::remove(guide));
        dialogs->expect(ScriptedDialogs::Error{"The user guide could not be opened"});
        form->UserGuide1->trigger();
        QDesktopServices::unsetUrlHandler("file");
        QCOMPARE(opened.size(), 1);
        QCOMPARE(QString::fromStdString(dialogs->problems()), QString());

        QMap<QString, QString> listed;
        QString accessible;
        QTimer::singleShot(0, this, [&] {
            QWidget* box = QApplication::activeModalWidget();
            QVERIFY(box);
            QCOMPARE(box->windowTitle(), QString("Keyboard shortcuts"));
            auto* list = box->findChild<QTreeWidget*>();
            QVERIFY(list);
            QCOMPARE(list->accessibleName(), QString("Keyboard shortcuts"));
            for (int i = 0; i < list->topLevelItemCount(); ++i) {
                QTreeWidgetItem* row = list->topLevelItem(i);
                listed.insert(row->text(0), row->text(1));
                if (row->text(0) == "Go to line...")
                    accessible = row->data(0, Qt::AccessibleTextRole).toString();
            }
            qobject_cast<QDialog*>(box)->reject();
        });
        form->KeyboardShortcuts1->trigger();
        int captioned = 0;
        for (const CommandRow& row : commandTable()) {
            if (row.caption.empty()) continue;
            ++captioned;
            QVERIFY2(listed.contains(fromUtf8(row.caption).remove('&')), row.name.data());
        }
        QCOMPARE(listed.size(), captioned);
        QCOMPARE(listed.value("Go to line..."), QString("Ctrl+G"));
        QCOMPARE(listed.value("Larger text"), QString("Ctrl++ or Ctrl+="));
        QCOMPARE(listed.value("Fold all"), QString("Ctrl+K, Ctrl+0"));
        QCOMPARE(listed.value("Run map!"), QString("F9"));
        QCOMPARE(listed.value("Save as..."), QString());
        QCOMPARE(accessible, QString("Go to line..., Ctrl+G"));
    }

    // The icons are drawn from their SVG files at the size asked for: every
    // template and tool bar command has its picture, and the reader draws
    // what a file says, or nothing for a file it cannot read.
    void theIconsAreDrawnFromTheirPictures()
    {
        const auto render = [](const QByteArray& svg, int side) {
            QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::transparent);
            const std::optional<VectorPicture> picture = VectorPicture::fromSvg(svg);
            if (picture) {
                QPainter painter(&image);
                picture->paint(painter, QRectF(0, 0, side, side));
            }
            return std::make_pair(picture.has_value(), image);
        };
        struct Case {
            const char* svg;
            bool read;
            QPoint at;
            QRgb colour;  // at `at`, on a picture 20 px wide
        };
        const Case cases[] = {
            {R"(<svg viewBox="0 0 10 10"><path d="M1 1h8v8H1z" fill="#ff0000"/></svg>)", true,
             {10, 10}, qRgb(255, 0, 0)},
            // Relative moves, implicit lines after a move, a group's fill.
            {R"(<svg viewBox="0 0 10 10"><g fill="#00ff00"><path d="m1 1 8 0 0 8-8 0z"/></g></svg>)",
             true, {10, 10}, qRgb(0, 255, 0)},
            // A stroke alone: its line drawn, nothing filled beside it.
            {R"(<svg viewBox="0 0 10 10"><line x1="0" y1="5" x2="10" y2="5" stroke="#0000ff" stroke-width="2"/></svg>)",
             true, {10, 10}, qRgb(0, 0, 255)},
            {R"(<svg viewBox="0 0 10 10"><line x1="0" y1="5" x2="10" y2="5" stroke="#0000ff" stroke-width="2"/></svg>)",
             true, {10, 3}, qRgba(0, 0, 0, 0)},
            // A curve: the circle's middle, drawn with cubic segments.
            {R"(<svg viewBox="0 0 10 10"><path d="M5 1C7.2 1 9 2.8 9 5S7.2 9 5 9 1 7.2 1 5 2.8 1 5 1z" fill="#ff0000"/></svg>)",
             true, {10, 10}, qRgb(255, 0, 0)},
            {R"(<html><body/></html>)", false, {10, 10}, qRgba(0, 0, 0, 0)},
            {R"(<svg><rect width="10" height="10"/></svg>)", false, {10, 10}, qRgba(0, 0, 0, 0)},
            {R"(<svg viewBox="0 0 10 10"><rect width="10")", false, {10, 10}, qRgba(0, 0, 0, 0)},
        };
        for (const Case& c : cases) {
            const auto [read, image] = render(c.svg, 20);
            QVERIFY2(read == c.read, c.svg);
            QVERIFY2(image.pixel(c.at) == c.colour, c.svg);
        }

        // Every picture the window uses is there and draws something, sharp at
        // twice the size.
        QStringList files;
        for (const TemplateRow& row : templateTable())
            files << ":/icons/templates/" + fromUtf8(row.caption).remove(' ') + ".svg";
        for (QAction* act : form->ToolBar1->actions())
            if (!act->isSeparator() && !act->objectName().isEmpty())
                files << ":/icons/commands/" + act->objectName() + ".svg";
        QVERIFY(files.size() >= 26 + 9);
        for (const QString& name : files) {
            QFile file(name);
            QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(name));
            const auto [read, image] = render(file.readAll(), 40);
            QVERIFY2(read, qPrintable(name));
            int painted = 0;
            for (int y = 0; y < 40; ++y)
                for (int x = 0; x < 40; ++x) painted += qAlpha(image.pixel(x, y)) > 0;
            QVERIFY2(painted > 100, qPrintable(name));
        }
        const QIcon icon = vectorIcon(":/icons/templates/Execute.svg");
        QVERIFY(!icon.isNull());
        const QPixmap doubled = icon.pixmap(QSize(20, 20), 2.0);
        QCOMPARE(doubled.size(), QSize(40, 40));
        QVERIFY(vectorIcon(":/icons/templates/NoSuchTemplate.svg").isNull());
    }

    // On a dark window every tool bar picture still shows: its lines stand
    // out from the window's colour by 3 to 1, as on a light one, where the
    // pictures are drawn exactly as their files say. The icons drawn for the
    // tool bar follow the application's palette.
    void theIconsShowOnADarkWindowAsOnALightOne()
    {
        const QColor dark(49, 54, 59), light(239, 239, 239);
        const auto drawn = [](const VectorPicture& picture, const QColor& background) {
            QImage image(40, 40, QImage::Format_RGB32);
            image.fill(background);
            QPainter painter(&image);
            picture.paint(painter, QRectF(0, 0, 40, 40));
            return image;
        };
        const auto standingOut = [](const QImage& image, const QColor& background) {
            int count = 0;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    count += contrastRatio(image.pixelColor(x, y), background) >= 3.0;
            return count;
        };
        QStringList files;
        for (QAction* act : form->ToolBar1->actions())
            if (!act->isSeparator() && !act->objectName().isEmpty())
                files << ":/icons/commands/" + act->objectName() + ".svg";
        for (const TemplateRow& row : templateTable())
            files << ":/icons/templates/" + fromUtf8(row.caption).remove(' ') + ".svg";
        for (const QString& path : files) {
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly)) continue;
            const std::optional<VectorPicture> picture = VectorPicture::fromSvg(file.readAll());
            QVERIFY(picture);
            const QByteArray name = path.toUtf8();
            QVERIFY2(drawn(picture->onBackground(light), light) == drawn(*picture, light),
                     name.constData());
            QVERIFY2(standingOut(drawn(picture->onBackground(dark), dark), dark) >= 60,
                     name.constData());
        }
        // Undo's grey arrow, drawn for a light window, all but vanishes on a
        // dark one as its file has it.
        QFile undo(":/icons/commands/EditUndo1.svg");
        QVERIFY(undo.open(QIODevice::ReadOnly));
        const VectorPicture arrow = *VectorPicture::fromSvg(undo.readAll());
        QVERIFY(standingOut(drawn(arrow, dark), dark) < 10);

        const QPalette before = QApplication::palette();
        QPalette night = before;
        night.setColor(QPalette::Window, dark);
        QApplication::setPalette(night);
        QImage shown = vectorIcon(":/icons/commands/EditUndo1.svg").pixmap(QSize(40, 40)).toImage();
        QApplication::setPalette(before);
        QImage onWindow(shown.size(), QImage::Format_RGB32);
        onWindow.fill(dark);
        QPainter(&onWindow).drawImage(0, 0, shown);
        QVERIFY(standingOut(onWindow, dark) >= 60);
    }

    // The window's own colours follow the desktop: on a dark palette the
    // file list's names and the recovery warning read (4.5 to 1 at least
    // against what is behind them), and back on a light one the list is
    // money green with black names again.
    void theWindowsOwnColoursReadOnADarkDesktop()
    {
        const QPalette before = QApplication::palette();
        QPalette night = before;
        for (const auto role : {QPalette::Window, QPalette::Base, QPalette::Button})
            night.setColor(role, QColor(35, 38, 41));
        for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
            night.setColor(role, QColor(239, 240, 241));
        QApplication::setPalette(night);
        QCoreApplication::processEvents();
        const QPalette files = form->FileListBox1->palette();
        const QPalette warning = form->recoveryState->palette();
        QApplication::setPalette(before);
        QCoreApplication::processEvents();
        QVERIFY(contrastRatio(files.color(QPalette::Text), files.color(QPalette::Base)) >= 4.5);
        QVERIFY(contrastRatio(warning.color(QPalette::WindowText), night.color(QPalette::Window)) >=
                4.5);
        QCOMPARE(form->FileListBox1->palette().color(QPalette::Base), QColor(0xC0, 0xDC, 0xC0));
        QCOMPARE(form->FileListBox1->palette().color(QPalette::Text), QColor(Qt::black));
        QVERIFY(contrastRatio(form->recoveryState->palette().color(QPalette::WindowText),
                              before.color(QPalette::Window)) >= 4.5);
    }

    // The panes are sized by dragging their handles, start at the sizes the
    // settings keep, and a double click gives the first size back.
    void thePanesAreSizedByTheirHandlesAndKeptInTheSettings()
    {
        form->resize(900, 640);
        QApplication::processEvents();
        auto* browser = form->findChild<PaneSplitter*>("BrowserSplit");
        QVERIFY(browser);
        QCOMPARE(form->Panel1->width(), 185);
        QSplitterHandle* handle = browser->handle(1);
        const QPoint middle = handle->rect().center();
        QTest::mousePress(handle, Qt::LeftButton, {}, middle);
        QMouseEvent drag(QEvent::MouseMove, QPointF(middle + QPoint(100, 0)),
                         handle->mapToGlobal(QPointF(middle + QPoint(100, 0))), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(handle, &drag);
        QTest::mouseRelease(handle, Qt::LeftButton, {}, middle + QPoint(100, 0));
        QTRY_COMPARE(form->Panel1->width(), 285);
        QCOMPARE(all->BrowserWidth, 285);
        QTest::mouseDClick(handle, Qt::LeftButton, {}, middle);
        QTRY_COMPARE(form->Panel1->width(), 185);
        QCOMPARE(all->BrowserWidth, 185);

        // The Blocks list comes at the width the settings keep.
        all->BlocksWidth = 260;
        form->ShowBlocks1->setChecked(true);
        QTRY_COMPARE(form->feature<BlocksFeature>().blocks().width(), 260);
        // The Problems list is as tall as two rows (or as little as it can be),
        // not the 190 px it took before.
        form->ShowProblems1->setChecked(true);
        QTRY_VERIFY(form->feature<ProblemsFeature>().problems().isVisible());
        QCOMPARE(form->feature<ProblemsFeature>().problems().height(),
                 std::max(form->feature<ProblemsFeature>().problems().heightFor(2),
                          form->feature<ProblemsFeature>().problems().minimumSizeHint().height()));
        QVERIFY(form->feature<ProblemsFeature>().problems().height() < 120);
    }

    void tabMovesTheFocusInsteadOfTyping()
    {
        typeInEditor("x");
        // Tab leaves the editor like any other field, so the text gains no tab character and the
        // focus passes on.
        QTest::keyClick(editor(), Qt::Key_Tab);
        QCOMPARE(editor()->text(), QString("x"));
        QVERIFY(!editor()->hasFocus());
    }
};

// Supplies main() with a QApplication, which the widgets need. The .moc file is included after it
// because the Q_OBJECT class is defined in this .cpp, so its generated code must be compiled here.
QTEST_MAIN(MainWindowTest)
#include "tst_mainwindow.moc"

#include <QAction>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>

#include "AllEdit.h"
#include "Announcer.h"
#include "BlocksFeature.h"
#include "BlocksView.h"
#include "DocumentCodec.h"
#include "HostPaths.h"
#include "ProblemsFeature.h"
#include "ProblemsView.h"
#include "ScintillaEditor.h"
#include "StatusNote.h"
#include "Unit1.h"
#include "WindowTest.h"

// The checks as you type at the real window, with the starter library and
// scheme: the list, the keys that go to each problem, the Option menu's
// switches and the settings that keep them.
class ProblemsTest : public WindowTest {
    Q_OBJECT

    QTemporaryDir dir;

    ScintillaEditor* editor() { return form->SynEdit1; }
    ProblemsView* problems() { return &form->feature<ProblemsFeature>().problems(); }
    QStringList rows()
    {
        QStringList out;
        for (int i = 0; i < problems()->list()->count(); ++i)
            out << problems()->list()->item(i)->text();
        return out;
    }
    void type(const QString& text)
    {
        editor()->setFocus();
        const QStringList lines = text.split('\n');
        for (int i = 0; i < lines.size(); ++i) {
            if (i > 0) QTest::keyClick(editor(), Qt::Key_Return);
            QTest::keyClicks(editor(), lines[i]);
        }
        QTRY_VERIFY(problems()->upToDate());
    }

private slots:
    void initTestCase()
    {
        for (const char* name : {"Allperemen.txt", "C.hgl"})
            QVERIFY(QFile::copy(kDataFolder + "/" + name, dir.filePath(name)));
    }
    void init()
    {
        QFile::remove(dir.filePath("jovedit.INI"));
        openWindow(
            {.prepare =
                 [this](AllEdit& a) { a.executablePath = dir.filePath("jovedit").toStdString(); },
             .arguments = std::vector<std::string>{}});
    }
    void cleanup() { closeWindow(); }

    void typedMistakesAreListedInTextOrderAndFollowEdits()
    {
        QVERIFY(form->CheckAsIType1->isChecked());
        QVERIFY(!problems()->isVisible());
        type("Say(\"Alpha\", 2);\nSpwan(x);\nWin(]");
        QCOMPARE(rows(),
                 (QStringList{
                     "Line 1, column 1: Say takes 3 arguments (speaker, text, seconds); 2 given",
                     "Line 2, column 1: Unknown function Spwan; did you mean Spawn?",
                     "Line 3, column 5: ']' closes the '(' opened on line 3",
                 }));
        QCOMPARE(problems()->list()->accessibleName(), QString("Problems (3)"));
        // Mended, the problem goes at once.
        editor()->setText("Say(\"Alpha\", \"Hello\", 2);");
        QTRY_COMPARE(problems()->problemCount(), size_t(0));
        QVERIFY(rows().isEmpty());
    }

    void theKeysGoFromProblemToProblemAndSayIt()
    {
        type("a = 1;\nWin(1);\nb = (;\n");
        QCOMPARE(problems()->problemCount(), size_t(2));
        editor()->setCursorPosition(0, 0);
        form->NextProblem1->trigger();
        int line = -1, column = -1;
        editor()->getCursorPosition(&line, &column);
        QCOMPARE(line, 1);
        QCOMPARE(form->feature<ProblemsFeature>().messageLabel().accessibleName(),
                 QString("Line 2, column 1: Win takes no arguments; 1 given"));
        QCOMPARE(problems()->list()->currentRow(), 0);
        form->NextProblem1->trigger();
        editor()->getCursorPosition(&line, &column);
        QCOMPARE(QPair(line, column), QPair(2, 4));
        form->NextProblem1->trigger();  // round the end, back to the first
        editor()->getCursorPosition(&line, &column);
        QCOMPARE(line, 1);
        form->PreviousProblem1->trigger();
        editor()->getCursorPosition(&line, &column);
        QCOMPARE(line, 2);
        QCOMPARE(form->NextProblem1->shortcut(), QKeySequence(Qt::Key_F8));
        QCOMPARE(form->PreviousProblem1->shortcut(), QKeySequence(Qt::SHIFT | Qt::Key_F8));
    }

    // Ctrl+. makes the fix of the problem at the caret, or of the one on its
    // line, as one undo step, and the status line says what it changed.
    void ctrlPeriodMakesTheFixAtTheCaretAsOneUndoStep()
    {
        QCOMPARE(form->FixProblem1->shortcut(), QKeySequence("Ctrl+."));
        struct Case {
            QString text;
            int line, column;  // the caret, from 0
            QString fixed, said;
        };
        const Case cases[] = {
            {"Win();\nSpwan(x);", 0, 0, "Win();\nSpawn(x);", "Replaced Spwan with Spawn on line 2"},
            {"s = \"abc;", 0, 6, "s = \"abc\";", "Closed the string on line 1"},
            {"Trigger {\n\tSpawn(\"A\";\n}", 1, 0, "Trigger {\n\tSpawn(\"A\");\n}",
             "Inserted ')' before the ';' on line 2"},
        };
        for (const Case& c : cases) {
            editor()->setText(c.text);
            QTRY_VERIFY(problems()->upToDate());
            QCOMPARE(problems()->problemCount(), size_t(1));
            editor()->setCursorPosition(c.line, c.column);
            if (c.line == 0 && c.column == 0) QTest::keyClick(editor(), Qt::Key_F8);
            QTest::keyClick(editor(), Qt::Key_Period, Qt::ControlModifier);
            QCOMPARE(editor()->text(), c.fixed);
            QCOMPARE(form->recoveryState->note(), c.said);
            QCOMPARE(form->recoveryState->accessibleName(), c.said);
            QTRY_VERIFY(problems()->upToDate());
            QCOMPARE(problems()->problemCount(), size_t(0));
            form->EditUndo1->trigger();
            QCOMPARE(editor()->text(), c.text);
        }
        // Where there is nothing to fix, nothing changes and that is said.
        editor()->setText("Win();");
        QTRY_VERIFY(problems()->upToDate());
        QTest::keyClick(editor(), Qt::Key_Period, Qt::ControlModifier);
        QCOMPARE(editor()->text(), QString("Win();"));
        QCOMPARE(form->recoveryState->note(), QString("No fix for a problem at the caret"));
    }

    // The editor's context menu opened on a problem offers its fix first,
    // titled by what it does; elsewhere it has no such entry, and the Edit
    // menu's entry reads as before once the menu is closed.
    void theContextMenuOffersTheFixOfTheProblemItOpensOn()
    {
        editor()->setText("Win();\nSpwan(x);");
        QTRY_VERIFY(problems()->upToDate());
        const auto pointOf = [this](long position) {
            return QPoint(editor()->pointXOf(position) + 2, editor()->pointYOf(position) + 2);
        };
        editor()->setCursorPosition(0, 0);
        emit editor()->customContextMenuRequested(pointOf(9));
        QTRY_VERIFY(form->PopupMenu1->isVisible());
        QVERIFY(form->FixProblem1->isVisible());
        QCOMPARE(form->FixProblem1->text(), QString("Replace with Spawn"));
        QCOMPARE(form->PopupMenu1->actions().first(), form->FixProblem1);
        // A choice closes the menu, then makes its fix.
        form->PopupMenu1->hide();
        form->FixProblem1->trigger();
        QCOMPARE(editor()->text(), QString("Win();\nSpawn(x);"));
        QTRY_COMPARE(form->FixProblem1->text(), QString("Fix problem"));
        QVERIFY(form->FixProblem1->isVisible());

        QTRY_VERIFY(problems()->upToDate());
        emit editor()->customContextMenuRequested(pointOf(1));
        QTRY_VERIFY(form->PopupMenu1->isVisible());
        QVERIFY(!form->FixProblem1->isVisible());
        form->PopupMenu1->hide();
        QTRY_VERIFY(form->FixProblem1->isVisible());
    }

    void goingToAProblemLeavesTheFocusInTheTextAndSaysTheProblem()
    {
        // (That no focus is told on the list's row is heard over the
        // accessibility bus, end to end: offscreen no event leaves Qt.)
        type("a = 1;\nWin(1);\n");
        editor()->setCursorPosition(0, 0);
        auto* announcer = form->findChild<Announcer*>();
        QVERIFY(announcer);
        for (const bool shown : {false, true}) {
            if (shown) form->ShowProblems1->trigger();
            announcer->setAccessibleName({});
            form->NextProblem1->trigger();
            QCoreApplication::processEvents();
            QVERIFY(editor()->hasFocus());
            QCOMPARE(problems()->list()->currentRow(), 0);
            QVERIFY(problems()->list()->selectionModel()->isRowSelected(0, {}));
            // Heard whatever has the focus, each time: the second time the
            // row is already the current one.
            QCOMPARE(announcer->lastSaid(),
                     QString("Line 2, column 1: Win takes no arguments; 1 given"));
        }
    }

    void returnOnARowPutsTheCaretThere()
    {
        form->ShowProblems1->trigger();
        QVERIFY(problems()->isVisible());
        type("x = 1;\n\ny = 2);");
        problems()->list()->setFocus();
        problems()->list()->setCurrentRow(0);
        QTest::keyClick(problems()->list(), Qt::Key_Return);
        int line = -1, column = -1;
        editor()->getCursorPosition(&line, &column);
        QCOMPARE(QPair(line, column), QPair(2, 5));
        QVERIFY(editor()->hasFocus());
    }

    // Shown from the start by the settings, the Problems list is as tall as
    // when it is turned on (two rows, or the height the settings keep), and
    // the Blocks list beside the editor as wide (220 px, or the width kept).
    void listsShownAtStartAreSizedAsWhenTurnedOn()
    {
        const struct {
            const char* form;
            int height;  // 0: two rows
            int width;
        } cases[] = {{"", 0, 220},
                     {"[Form]\r\nProblemsHeight=150\r\nBlocksWidth=260\r\n", 150, 260}};
        for (const auto& c : cases) {
            closeWindow();
            QFile ini(dir.filePath("jovedit.INI"));
            QVERIFY(ini.open(QIODevice::WriteOnly));
            ini.write(QByteArray("[Editor]\r\nShowProblems=1\r\nShowBlocks=1\r\n") + c.form);
            ini.close();
            openWindow({.prepare =
                            [this](AllEdit& a) {
                                a.executablePath = dir.filePath("jovedit").toStdString();
                            },
                        .arguments = std::vector<std::string>{}});
            QVERIFY(problems()->isVisible());
            const int expected = c.height ? c.height
                                          : std::max(problems()->heightFor(2),
                                                     problems()->minimumSizeHint().height());
            QTRY_COMPARE(problems()->height(), expected);
            QTRY_COMPARE(form->feature<BlocksFeature>().blocks().width(), c.width);
        }
    }

    void switchedOffNothingIsCheckedAndBothSwitchesAreKept()
    {
        type("Win(1);");
        QCOMPARE(problems()->problemCount(), size_t(1));
        // Switching off must clear the problem already listed, with no further edit.
        form->CheckAsIType1->trigger();
        QCOMPARE(problems()->problemCount(), size_t(0));
        QVERIFY(rows().isEmpty());
        form->ShowProblems1->trigger();
        all->SaveSettings();
        const std::string saved = DocumentCodec::readFileBytes(all->settingsPath());
        QVERIFY2(saved.find("CheckAsIType=0") != std::string::npos, saved.c_str());
        QVERIFY2(saved.find("ShowProblems=1") != std::string::npos, saved.c_str());
        // Reads both switches back from the file just written, the other half of the round trip.
        all->LoadSettings();
        QVERIFY(!all->CheckAsYouType);
        QVERIFY(all->ShowProblems);
    }
};

// The class is defined in a .cpp, so its .moc file has to be included below.
QTEST_MAIN(ProblemsTest)
#include "tst_problems.moc"

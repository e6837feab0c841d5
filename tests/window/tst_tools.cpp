/*
 * Runs the editor's insertion and text tools in a real window, with the starter library copied to
 * a temporary folder. Modal questions are answered by a script that a test fills before it
 * triggers the action, so the action runs through to its end and the results can be read straight
 * afterwards. Most checks compare the whole text, the caret and the modified flag, often followed
 * by undo to see how many steps a command took. Rows and columns that are set count from zero,
 * while caretLine and caretColumn count from one.
 */
#include <QAbstractItemView>
#include <QComboBox>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QWheelEvent>

#include "AllEdit.h"
#include "DocumentCodec.h"
#include "FreeStructureNames.h"
#include "HostPaths.h"
#include "ScintillaEditor.h"
#include "ScriptedDialogs.h"
#include "TemplateLibrary.h"
#include "Unit1.h"
#include "WindowTest.h"

using SD = ScriptedDialogs;

// Templates, free structures, Find, Replace and counterpart on the real window
// with the starter library.
class ToolsTest : public WindowTest {
    Q_OBJECT

    QTemporaryDir dir;

    ScintillaEditor* editor() { return form->SynEdit1; }
    // Loads the text and makes it the unmodified state. A later modified flag then comes from the
    // tool under test, and undoing back to this text clears it again.
    void setDocument(const QString& text)
    {
        editor()->setText(text);
        editor()->setModified(false);
    }

private slots:
    void initTestCase()
    {
        // Copied once for all tests of the class. QFile::copy does not overwrite, and a missing
        // source makes it return false, so the check stops the run before the tests.
        for (const char* name : {"Allperemen.txt", "C.hgl"})
            QVERIFY(QFile::copy(kDataFolder + "/" + name, dir.filePath(name)));
    }
    void init()
    {
        // The program's path is set inside the temporary folder, next to the copied files, so the
        // window works with those and not with the ones in the source folder.
        openWindow({.prepare = [this](AllEdit& a) {
                        a.executablePath = dir.filePath("jovedit").toStdString();
                    },
                    .arguments = std::vector<std::string>{}});
    }
    void cleanup() { closeWindow(); }

    void theStarterLibraryFillsEveryList()
    {
        QVERIFY(form->ComboBox1->count() > 0);
        QCOMPARE(form->ComboBox1->itemText(0), QString("100"));
        // A screen reader hears what each structure is: its block's first comment.
        QCOMPARE(form->ComboBox1->itemData(0, Qt::AccessibleTextRole).toString(),
                 QString("100: Patrol loop: a pirate guard flies a path until it is hit, then goes "
                         "for the player"));
        // Nothing is chosen at first. Choosing an entry inserts its structure, so a preselected
        // one would have put text into the document, which must still be empty; the editor counts
        // that as 0 lines.
        QCOMPARE(form->ComboBox1->currentIndex(), -1);
        QVERIFY(editor()->lineCount() == 0);
    }

    void eachTemplateButtonInsertsItsBlock()
    {
        for (const char* name : {"Action1", "Action5", "Action25", "Action28"}) {
            // The number in the action's name is its block's number, so "Action5" gives 5 and
            // "Action25" gives 25. "Action28" is the exception and inserts block 26.
            const int id = QString(name) == "Action28" ? 26 : QString(name).mid(6).toInt();
            std::vector<std::string> block;
            TemplateLibrary::forEachBlock(all->library, id, [&](int first, int end) {
                // first and end are indexes into the library's lines, with end just past the
                // block. The lines are copied to compare them with the document one by one.
                block.assign(all->library.begin() + first, all->library.begin() + end);
            });
            QVERIFY2(!block.empty(), name);
            setDocument("top\nmiddle\nbottom");
            editor()->setCursorPosition(0, 2);
            form->action(name)->trigger();
            // The block goes in below the caret's line: "top" stays in row 0, the block starts in
            // row 1, and "middle" follows straight after its last line.
            QCOMPARE(editor()->line(0), std::string("top"));
            for (size_t k = 0; k < block.size(); ++k) QCOMPARE(editor()->line(int(k) + 1), block[k]);
            QCOMPARE(editor()->line(int(block.size()) + 1), std::string("middle"));
            QVERIFY(editor()->modified());
            QCOMPARE(editor()->caretLine(), 1);
            QCOMPARE(editor()->caretColumn(), 3);
            editor()->undo();
            QCOMPARE(editor()->text(), QString("top\nmiddle\nbottom"));
        }
    }

    void everyFreeStructurePassedIsInserted()
    {
        setDocument("a\nb\nc");
        editor()->setCursorPosition(0, 0);
        form->ComboBox1->setFocus();
        // From no choice, Down selects the first entry and inserts it at once. The second Down
        // adds another structure and leaves the first where it is, so the line count keeps
        // growing.
        QTest::keyClick(form->ComboBox1, Qt::Key_Down);
        const int afterOne = editor()->lineCount();
        QVERIFY(afterOne > 3);
        QTest::keyClick(form->ComboBox1, Qt::Key_Down);
        QVERIFY(editor()->lineCount() > afterOne);
        QCOMPARE(form->ComboBox1->currentText(), QString("101"));
        const int afterTwo = editor()->lineCount();
        // An angle of -120 is one notch of an ordinary wheel turned down, which moves the box from
        // "101" to "102" and must insert just as the key does.
        QWheelEvent wheel(QPointF(5, 5), form->ComboBox1->mapToGlobal(QPointF(5, 5)), QPoint(),
                          QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(form->ComboBox1, &wheel);
        QCOMPARE(form->ComboBox1->currentText(), QString("102"));
        QVERIFY(editor()->lineCount() > afterTwo);
    }

    void theStructuresListNamesEachStructureAndTheBoxKeepsItsNumber()
    {
        QComboBox* box = form->ComboBox1;
        // The list draws its rows through the names, not the box's own texts.
        auto* names = qobject_cast<FreeStructureNames*>(box->view()->itemDelegate());
        QVERIFY(names);
        const QModelIndex first = box->model()->index(0, 0);
        QCOMPARE(FreeStructureNames::shownText(first), QString("100: Patrol loop"));
        QCOMPARE(FreeStructureNames::shownText(box->model()->index(7, 0)),
                 QString("107: Mission-fail condition"));
        QStyleOptionViewItem option;
        option.initFrom(box->view());
        // The row is measured by the delegate, as the list does it. The view must be at least as
        // wide as the row, or the name would be cut off after the short number that the box shows.
        const QSize row = names->sizeHint(option, first);
        QVERIFY(row.width() >= box->view()->fontMetrics().horizontalAdvance("100: Patrol loop"));
        QVERIFY(box->view()->minimumWidth() >= row.width());
        // The closed box, what is inserted and what it reports stay the number.
        QCOMPARE(box->toolTip(), QString("Free struc"));
        setDocument("a");
        // A choice made by code inserts the structure as well, and the tool tip then gains the
        // number and the name.
        box->setCurrentIndex(0);
        QCOMPARE(box->currentText(), QString("100"));
        QCOMPARE(box->toolTip(), QString("Free struc 100: Patrol loop"));
        QVERIFY(editor()->lineCount() > 1);
    }

    // Supplies the rows for the test of the same name without "_data". The title is cut at the
    // first colon and then trimmed, so "  Wave spawner  : waves" gives "Wave spawner" and a title
    // that starts with a colon gives an empty name.
    void aStructuresNameIsItsTitleUpToTheFirstColon_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("name");
        QTest::newRow("name and description") << "Patrol loop: a guard flies a path" << "Patrol loop";
        QTest::newRow("two colons") << "Convoy: A: B" << "Convoy";
        QTest::newRow("no colon") << "Escort wing" << "Escort wing";
        QTest::newRow("blanks around") << "  Wave spawner  : waves" << "Wave spawner";
        QTest::newRow("colon first") << ": only a description" << "";
    }
    void aStructuresNameIsItsTitleUpToTheFirstColon()
    {
        QFETCH(QString, title);
        QFETCH(QString, name);
        QCOMPARE(FreeStructureNames::nameOf(title), name);
    }

    void findShowsTheRedLineBehindItsQuestion()
    {
        setDocument("alpha\nbeta SHIP\ngamma\nship");
        bool redWhileAsked = false;
        dialogs->expect(SD::Input{"Find", "Enter a word or phrase", "", "ship"})
            .expect(SD::Question{" Want to find a following word ", " To prolong looking up ",
                                 QuestionButtons::YesNo, Answer::Yes,
                                 [&] {
                                     // Runs while the question is open. The caret line has to be
                                     // drawn even without focus, since the dialog has it then, and
                                     // so the "always" flag is checked too. The variable starts as
                                     // false, so the test also fails if this never runs.
                                     redWhileAsked = editor()->caretLine() == 2 &&
                                                     editor()->sci(QsciScintillaBase::SCI_GETCARETLINEVISIBLE) &&
                                                     editor()->sci(QsciScintillaBase::SCI_GETCARETLINEVISIBLEALWAYS);
                                 }})
            .expect(SD::Question{" Want to find a following word ", " To prolong looking up ",
                                 QuestionButtons::YesNo, Answer::No});
        form->Action33->trigger();
        QVERIFY(redWhileAsked);
        QCOMPARE(editor()->caretLine(), 4);
        // A screen reader hears each hit's line with the question.
        QCOMPARE(dialogs->described, (std::vector<std::string>{"Line 2: beta SHIP", "Line 4: ship"}));
        // The highlight belongs to the search and must be gone once the user answers No.
        QVERIFY(!editor()->sci(QsciScintillaBase::SCI_GETCARETLINEVISIBLE));
    }

    void undoAfterReplaceAndCounterpartRestoresTheText()
    {
        const QString original = "one ab two\n\xC3\xA9t\xC3\xA9 AB\nlast";
        setDocument(original);
        // Each question comes after a hit has been replaced. Yes goes on to "AB", which matches
        // "ab" without regard to case, and No after it only ends the run, so both words are
        // changed.
        dialogs->expect(SD::Input{"Find", "Enter a word or phrase", "", "ab"})
            .expect(SD::Input{"Replace", "Enter a word or phrase", "", "xyz"})
            .expect(SD::Question{" Want to find and to exchange a following word ",
                                 " To prolong replacement ", QuestionButtons::YesNo, Answer::Yes})
            .expect(SD::Question{" Want to find and to exchange a following word ",
                                 " To prolong replacement ", QuestionButtons::YesNo, Answer::No});
        form->Action34->trigger();
        QCOMPARE(editor()->text(), QString("one xyz two\n\xC3\xA9t\xC3\xA9 xyz\nlast"));
        QVERIFY(editor()->modified());
        editor()->setCursorPosition(2, 2);
        editor()->setFocus();
        QTest::keyClick(editor(), Qt::Key_D, Qt::ControlModifier);
        QCOMPARE(editor()->text(), QString("one xyz two\n\xC3\xA9t\xC3\xA9 xyz\n\xC3\xA9t\xC3\xA9 xyz\nlast"));
        QCOMPARE(editor()->caretLine(), 3);
        editor()->undo();
        QCOMPARE(editor()->text(), QString("one xyz two\n\xC3\xA9t\xC3\xA9 xyz\nlast"));
        // Each of the two replacements is an undo step of its own, so two more calls are needed
        // after the one that removed the copied line.
        editor()->undo();
        editor()->undo();
        QCOMPARE(editor()->text(), original);
        QVERIFY(!editor()->modified());
    }

    // Ctrl+], Ctrl+/ and Ctrl+[ at the real editor: the selected line, not
    // the next one the selection ends at the start of; the same text stays
    // selected (an offset counted in the document's bytes, not UTF-8's);
    // each key one undo step.
    void indentCommentAndOutdentKeepTheSelectionAndUndoOneByOne()
    {
        const QString original = "a\n\xC3\xA9t\xC3\xA9 x\nlast";
        setDocument(original);
        // The selection starts inside the word, at "é x", so the inserted tab and slashes land
        // before it and its offsets have to move along.
        editor()->setSelection(1, 2, 2, 0);
        const QString selected = editor()->selectedText();
        editor()->setFocus();
        QTest::keyClick(editor(), Qt::Key_BracketRight, Qt::ControlModifier);
        QCOMPARE(editor()->text(), QString("a\n\t\xC3\xA9t\xC3\xA9 x\nlast"));
        QCOMPARE(editor()->selectedText(), selected);
        QTest::keyClick(editor(), Qt::Key_Slash, Qt::ControlModifier);
        QCOMPARE(editor()->text(), QString("a\n\t//\xC3\xA9t\xC3\xA9 x\nlast"));
        QCOMPARE(editor()->selectedText(), selected);
        // Outdent removes the tab in front of the slashes and leaves the comment mark. The next
        // Ctrl+/ finds the line commented and takes the mark off.
        QTest::keyClick(editor(), Qt::Key_BracketLeft, Qt::ControlModifier);
        QCOMPARE(editor()->text(), QString("a\n//\xC3\xA9t\xC3\xA9 x\nlast"));
        QCOMPARE(editor()->selectedText(), selected);
        QTest::keyClick(editor(), Qt::Key_Slash, Qt::ControlModifier);
        QCOMPARE(editor()->text(), original);
        // The texts before each key, newest first. The document already equals the original here,
        // yet four steps lie behind it and each Ctrl+Z must take back just one.
        for (const QString& before : {QString("a\n//\xC3\xA9t\xC3\xA9 x\nlast"),
                                      QString("a\n\t//\xC3\xA9t\xC3\xA9 x\nlast"),
                                      QString("a\n\t\xC3\xA9t\xC3\xA9 x\nlast"), original}) {
            QTest::keyClick(editor(), Qt::Key_Z, Qt::ControlModifier);
            QCOMPARE(editor()->text(), before);
        }
        QVERIFY(!editor()->modified());
    }

    void bracketTestReadsOnly()
    {
        setDocument("f(a(b))\n{\n");
        editor()->setCursorPosition(1, 0);
        dialogs->expect(SD::Message{"There are errors, check up text."});
        form->SpellCheck1Click();
        QCOMPARE(editor()->caretLine(), 2);
        QVERIFY(!editor()->modified());
    }
};

QTEST_MAIN(ToolsTest)
#include "tst_tools.moc"

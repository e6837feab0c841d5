#include <QCheckBox>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "AllEdit.h"
#include "DocumentCodec.h"
#include "FindInFiles.h"
#include "FindInFilesFeature.h"
#include "HostPaths.h"
#include "Paths.h"
#include "Platform.h"
#include "ScintillaEditor.h"
#include "ScriptedDialogs.h"
#include "Unit1.h"
#include "WindowTest.h"

using SD = ScriptedDialogs;

// Find in files at the real window: the panel, the worker's results as rows,
// a row that loads its file through the unsaved-changes gate, and the
// documents' code page.
class FindInFilesTest : public WindowTest {
    Q_OBJECT

    QTemporaryDir dir;
    std::string folder;

    ScintillaEditor* editor() { return form->SynEdit1; }
    FindInFiles* panel() { return &form->feature<FindInFilesFeature>().panel(); }
    std::string path(const std::string& name) { return joinPath(folder, name); }
    void write(const std::string& name, const std::string& bytes)
    {
        Platform::writeFile(path(name), bytes);
    }
    // Opens the panel with Ctrl+Shift+F, searches the folder for `text` and
    // waits for the search to end.
    void search(const QString& text)
    {
        editor()->setFocus();
        QTest::keyClick(editor(), Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier);
        QVERIFY(panel()->isVisible());
        QCOMPARE(QApplication::focusWidget(), panel()->textField());
        panel()->textField()->setText(text);
        panel()->folderField()->setText(Platform::pathToQt(folder));
        QSignalSpy ended(panel(), &FindInFiles::searchEnded);
        QTest::keyClick(panel()->textField(), Qt::Key_Return);
        QVERIFY(ended.wait(10000));
    }
    QStringList rows()
    {
        QStringList texts;
        for (int i = 0; i < panel()->results()->count(); ++i)
            texts << panel()->results()->item(i)->text();
        return texts;
    }
    // Return on a row of the list, as the keyboard chooses one.
    void choose(int row)
    {
        panel()->results()->setFocus();
        panel()->results()->setCurrentRow(row);
        QTest::keyClick(panel()->results(), Qt::Key_Return);
    }

private slots:
    void init()
    {
        folder = Platform::absolutePath(nativePath(dir.filePath("missions").toStdString()));
        QDir().mkpath(dir.filePath("missions/sub"));
        write("M01.MAP", "wave a\r\nnothing\r\n\twave b\r\n");
        write("M02.MAP", "nothing here\r\n");
        write(joinPath("sub", "M03_BELT.MAP"), "x\r\ny\r\nWave c\r\n");
        write("binary.map", std::string("wave\0", 5));
        write("notes.bak", "wave");
        openWindow({.prepare = [this](AllEdit& a) {
            a.executablePath = dir.filePath("jovedit").toStdString();
            a.settingsLoaded = true;
        }});
    }
    void cleanup() { closeWindow(); }

    void resultsAreGroupedByFileAndNamedForScreenReaders()
    {
        search("wave");
        QCOMPARE(rows(),
                 (QStringList{"M01.MAP (2)", "    Line 1: wave a", "    Line 3: wave b",
                              QString("sub/M03_BELT.MAP (1)").replace('/', QChar(kPathSeparator)),
                              "    Line 3: Wave c"}));
        QCOMPARE(panel()->results()->accessibleName(),
                 QString("Find in files results: 3 matches in 2 files"));
        QCOMPARE(panel()->statusLabel()->text(),
                 QString("3 matches in 2 files (4 searched); passed over 1 binary file"));
        QCOMPARE(panel()->statusLabel()->accessibleName(), panel()->statusLabel()->text());
        for (QWidget* named : std::initializer_list<QWidget*>{
                 panel()->textField(), panel()->folderField(), panel()->maskField()})
            QVERIFY(!named->accessibleName().isEmpty());

        // Each match is marked in its row, whatever blanks the row left off
        // the line's start, and the mark is painted; the row's text (what a
        // screen reader reads) stays the plain line.
        for (int row : {1, 2, 4}) {
            const QListWidgetItem* item = panel()->results()->item(row);
            const QPoint mark = item->data(FindInFiles::kMatchRole).toPoint();
            QCOMPARE(item->text().mid(mark.x(), mark.y()).toLower(), QString("wave"));
        }
        QVERIFY(!panel()->results()->item(0)->data(FindInFiles::kMatchRole).isValid());
        panel()->results()->setCurrentRow(0);
        const QImage marked = panel()->results()->viewport()->grab().toImage();
        panel()->results()->item(2)->setData(FindInFiles::kMatchRole, QVariant());
        QCOMPARE(panel()->results()->item(2)->text(), QString("    Line 3: wave b"));
        QVERIFY(panel()->results()->viewport()->grab().toImage() != marked);

        // The options narrow it: the case as typed, a whole word.
        panel()->matchCaseBox()->setChecked(true);
        search("Wave");
        QCOMPARE(rows().size(), 2);
        panel()->matchCaseBox()->setChecked(false);
        panel()->wholeWordBox()->setChecked(true);
        search("wav");
        QCOMPARE(panel()->statusLabel()->text().left(10), QString("No matches"));
    }

    // Return on a match loads its file as Fast view does and puts the caret
    // on the match; a file's own row goes to its first match.
    void aRowLoadsItsFileWithTheCaretOnTheMatch()
    {
        search("wave");
        choose(2);
        QCOMPARE(form->savePath(), path("M01.MAP"));
        QCOMPARE(all->MapName, std::string("M01.MAP"));
        QCOMPARE(editor()->caretLine(), 3);
        QCOMPARE(editor()->selectionCaret(), (TextPlace{3, 1}));
        QCOMPARE(QApplication::focusWidget(), editor());
        choose(3);
        QCOMPARE(form->savePath(), path(joinPath("sub", "M03_BELT.MAP")));
        QCOMPARE(editor()->selectionCaret(), (TextPlace{3, 0}));
    }

    // Unsaved text is asked about first; Yes with the save dialog cancelled
    // keeps the text and loads nothing, No loads the file.
    void aRowAsksAboutUnsavedTextFirst()
    {
        search("wave");
        editor()->setFocus();
        QTest::keyClicks(editor(), "mine");
        QVERIFY(editor()->modified());
        const SD::Question unsaved{"The Document is not saved.\nSave?\n", "Confirm termination",
                                   QuestionButtons::YesNo, Answer::Yes};
        dialogs->expect(unsaved).expect(SD::SaveFileName{std::nullopt});
        choose(1);
        QCOMPARE(QString::fromStdString(dialogs->problems()), QString());
        QCOMPARE(editor()->text(), QString("mine"));
        QCOMPARE(form->savePath(), std::string());

        SD::Question no = unsaved;
        no.answer = Answer::No;
        dialogs->expect(no);
        choose(1);
        QCOMPARE(form->savePath(), path("M01.MAP"));
        QCOMPARE(editor()->caretLine(), 1);
    }

    void aBadPatternIsSaidInThePanel()
    {
        panel()->patternBox()->setChecked(true);
        editor()->setFocus();
        QTest::keyClick(editor(), Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier);
        panel()->textField()->setText("wave(");
        panel()->folderField()->setText(Platform::pathToQt(folder));
        QTest::keyClick(panel()->textField(), Qt::Key_Return);
        QVERIFY(!panel()->searching());
        QVERIFY(panel()->statusLabel()->text().startsWith("Not a regular expression"));
        QCOMPARE(panel()->results()->count(), 0);
        // A pattern with groups finds as it should.
        search("w(a)ve\\s+(b|c)");
        QCOMPARE(rows(),
                 (QStringList{"M01.MAP (1)", "    Line 3: wave b",
                              QString("sub/M03_BELT.MAP (1)").replace('/', QChar(kPathSeparator)),
                              "    Line 3: Wave c"}));
    }

    // Escape closes the panel and hands the keyboard back to the editor;
    // the mask is kept for the settings.
    void escapeClosesThePanelAndTheMaskIsKept()
    {
        search("wave");
        panel()->maskField()->setText("*.bak");
        QSignalSpy ended(panel(), &FindInFiles::searchEnded);
        QTest::keyClick(panel()->maskField(), Qt::Key_Return);
        QVERIFY(ended.wait(10000));
        QCOMPARE(rows(), (QStringList{"notes.bak (1)", "    Line 1: wave"}));
        QCOMPARE(all->FindInFilesMask, std::string("*.bak"));
        QTest::keyClick(panel()->results(), Qt::Key_Escape);
        QVERIFY(!panel()->isVisible());
        QCOMPARE(QApplication::focusWidget(), editor());
    }

    // A folder the author chose is kept for the settings and is the next
    // window's, while it is still there; else the browser's folder is.
    void aChosenFolderIsKeptForTheNextWindow()
    {
        const std::string sub = path("sub");
        editor()->setFocus();
        QTest::keyClick(editor(), Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier);
        panel()->textField()->setText("wave");
        panel()->folderField()->clear();
        QTest::keyClicks(panel()->folderField(), Platform::pathToQt(sub));
        QSignalSpy ended(panel(), &FindInFiles::searchEnded);
        QTest::keyClick(panel()->textField(), Qt::Key_Return);
        QVERIFY(ended.wait(10000));
        QCOMPARE(all->FindInFilesFolder, sub);
        const auto reopenWith = [this](const std::string& kept) {
            closeWindow();
            openWindow({.prepare = [this, kept](AllEdit& a) {
                a.executablePath = dir.filePath("jovedit").toStdString();
                a.settingsLoaded = true;
                a.FindInFilesFolder = kept;
            }});
            form->showFolder(folder);
            editor()->setFocus();
            QTest::keyClick(editor(), Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier);
            return Platform::pathFromQt(panel()->folderField()->text());
        };
        QCOMPARE(reopenWith(sub), sub);
        QCOMPARE(reopenWith(path("gone")), folder);
    }

    // Ctrl+Shift+F starts with the word at the caret and the browser's folder.
    void thePanelOpensWithTheWordAtTheCaretAndTheBrowsersFolder()
    {
        form->showFolder(folder);
        editor()->setText("spawn ship");
        editor()->setCursorPosition(0, 8);
        editor()->setFocus();
        QTest::keyClick(editor(), Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(panel()->textField()->text(), QString("ship"));
        QCOMPARE(panel()->folderField()->text(), Platform::pathToQt(folder));
        QCOMPARE(panel()->maskField()->text(), QString("*.map;*.txt"));
    }

    // The documents' code page: what is typed is found as the author sees
    // it, and the rows show it so.
    void cyrillicIsFoundInWindows1251()
    {
        // "Волна" and "ВОЛНА" in windows-1251.
        write("RU.MAP", "\xC2\xEE\xEB\xED\xE0 1\r\n\xC2\xCE\xCB\xCD\xC0 2");
        openWindow({.prepare = [this](AllEdit& a) {
            a.executablePath = dir.filePath("jovedit").toStdString();
            a.codePage = CodePage("windows-1251");
            a.settingsLoaded = true;
        }});
        FindInFiles* panel = &form->feature<FindInFilesFeature>().panel();
        panel->open(QString::fromUtf8("\xD0\xB2\xD0\xBE\xD0\xBB\xD0\xBD\xD0\xB0"));
        panel->folderField()->setText(Platform::pathToQt(folder));
        QSignalSpy ended(panel, &FindInFiles::searchEnded);
        panel->start();
        QVERIFY(ended.wait(10000));
        QCOMPARE(panel->results()->item(0)->text(), QString("RU.MAP (2)"));
        QCOMPARE(panel->results()->item(1)->text(),
                 QString::fromUtf8("    Line 1: \xD0\x92\xD0\xBE\xD0\xBB\xD0\xBD\xD0\xB0 1"));
        QCOMPARE(panel->results()->item(2)->text(),
                 QString::fromUtf8("    Line 2: \xD0\x92\xD0\x9E\xD0\x9B\xD0\x9D\xD0\x90 2"));
    }
};

QTEST_MAIN(FindInFilesTest)

#include "tst_findinfiles.moc"

#ifndef _WIN32
#include <sys/resource.h>
#endif
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QScreen>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>

#include "AllEdit.h"
#include "CodePage.h"
#include "CodePageFeature.h"
#include "CodePageMenu.h"
#include "DocumentCodec.h"
#include "Documents.h"
#include "FileBrowser.h"
#include "HostPaths.h"
#include "Platform.h"
#include "ScintillaEditor.h"
#include "ScriptedDialogs.h"
#include "StatusNote.h"
#include "Unit1.h"
#include "WindowTest.h"
#include "WindowTestSupport.h"

using SD = ScriptedDialogs;

// The document commands, the close query and the status line on the real window.
class DocumentsTest : public WindowTest {
    Q_OBJECT

    QTemporaryDir dir;

    // As the program names it, with the host's separator.
    std::string path(const char* name) { return nativePath(dir.filePath(name).toStdString()); }
    ScintillaEditor* editor() { return form->SynEdit1; }
    // Panel 0 shows the caret position and line count, panel 1 the word Modified or nothing.
    QString status(int panel) { return form->StatusPanels[panel]->text(); }
    void press(Qt::Key key)
    {
        // The panels are refreshed by key and mouse events, so tests press a key before they read
        // them.
        editor()->setFocus();
        QTest::keyClick(editor(), key);
    }
    // Loads a file as a browser click does, so that Save has a path.
    void browse(const std::string& file)
    {
        editor()->readFile(file);
        form->setSavePath(file);
    }
    // Sends the close event straight to the window and reads back the handler's verdict. A
    // QCloseEvent starts out accepted, so false means that the handler refused it. The window
    // object survives either way, which lets one test ask several times.
    bool tryClose()
    {
        QCloseEvent event;
        QApplication::sendEvent(form.get(), &event);
        return event.isAccepted();
    }

    // A window through the whole start-up, with the given [Form] keys, in a
    // program folder of its own.
    void startWindow(const std::string& form, const std::vector<std::string>& arguments = {})
    {
        closeWindow();
        const QString program = dir.filePath("started");
        QDir(program).removeRecursively();
        QVERIFY(QDir().mkpath(program));
        for (const char* data : {"Allperemen.txt", "C.hgl"})
            QVERIFY(QFile::copy(kDataFolder + "/" + data, program + "/" + data));
        Platform::writeFile(
            (program + "/jovedit.INI").toStdString(),
            "[Form]\r\n" + form + "\r\n[Path]\r\nJOV=" + program.toStdString() + "\r\n");
        openWindow(
            {.prepare =
                 [&](AllEdit& a) { a.executablePath = (program + "/jovedit").toStdString(); },
             .arguments = arguments});
    }

private slots:
    void init()
    {
        openWindow({.prepare = [this](AllEdit& a) {
            a.executablePath = path("jovedit");
            a.InitExeDir();
            // GamePath and MapName together give the default path that the tab shows after New.
            a.GamePath = nativePath("/games/jov");
            a.MapName = "jovtemp.map";
            a.CoreName = "corejov.exe";
            a.settingsLoaded = true;
        }});
    }
    void cleanup() { closeWindow(); }

    // A window started on a file (a second window, "Open with") has it as its
    // file: Ctrl+S writes it, the status line says so, and the map name is
    // the file's.
    void aWindowStartedOnAFileSavesToIt()
    {
        const std::string file = path("given.map");
        Platform::writeFile(file, "alpha\r\n");
        startWindow("", {file});
        QCOMPARE(form->savePath(), file);
        QCOMPARE(all->MapName, std::string("given.map"));
        editor()->setFocus();
        QTest::keyClicks(editor(), "x");
        QTest::keyClick(editor(), Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(DocumentCodec::readFileBytes(file), std::string("xalpha\r\n"));
        QCOMPARE(form->recoveryState->note(), QString("Saved given.map"));
        QCOMPARE(form->recoveryState->accessibleName(), QString("Saved given.map"));
        // Saving again with nothing changed writes nothing and says so.
        QTest::keyClick(editor(), Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(form->recoveryState->note(),
                 QString("Nothing to save: given.map has no unsaved changes"));
    }

    // Ctrl+O reaches a file in a folder the browser never showed: it loads
    // as the document's file, the browser moves to its folder, and Ctrl+S
    // writes it there.
    void openReachesAFolderTheBrowserHasNotShown()
    {
        QVERIFY(QDir(dir.path()).mkpath("deep/MISSIONS"));
        const std::string file = path("deep/MISSIONS/M03_BELT.MAP");
        Platform::writeFile(file, "wave c\r\n");
        const std::string folder = path("deep/MISSIONS");
        QVERIFY(form->browser->folder() != folder);
        // The document has no file and the game has no missions folder here:
        // the dialog starts in the browser's folder.
        dialogs->expect(SD::OpenFileName{form->browser->folder(), file});
        editor()->setFocus();
        QTest::keyClick(editor(), Qt::Key_O, Qt::ControlModifier);
        QCOMPARE(QString::fromStdString(dialogs->problems()), QString());
        QCOMPARE(editor()->line(0), std::string("wave c"));
        QCOMPARE(form->savePath(), file);
        QCOMPARE(all->MapName, std::string("M03_BELT.MAP"));
        QCOMPARE(form->browser->folder(), folder);
        QCOMPARE(form->FileListBox1->findItems("M03_BELT.MAP", Qt::MatchExactly).size(), 1);
        QTest::keyClicks(editor(), "x");
        QTest::keyClick(editor(), Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(DocumentCodec::readFileBytes(file), std::string("xwave c\r\n"));
        // The next Open starts beside the document.
        dialogs->expect(SD::OpenFileName{folder, std::nullopt});
        QTest::keyClick(editor(), Qt::Key_O, Qt::ControlModifier);
    }

    // The Option menu's Code page reads the document again in the code page
    // chosen, and a save of it unchanged keeps every byte; a choice declined
    // at the unsaved-changes question keeps the text and the item checked.
    void theCodePageChosenReadsTheDocumentAgain()
    {
        const std::string file = path("russian.map");
        // "Миссия: Оборона" in windows-1251.
        const std::string bytes = "\xCC\xE8\xF1\xF1\xE8\xFF: \xCE\xE1\xEE\xF0\xEE\xED\xE0\r\n";
        Platform::writeFile(file, bytes);
        all->codePage = CodePage("windows-1252");
        Documents::fastView(*all, file, "russian.map");
        QCOMPARE(editor()->text(),
                 QString::fromUtf8("\u00CC\u00E8\u00F1\u00F1\u00E8\u00FF: "
                                   "\u00CE\u00E1\u00EE\u00F0\u00EE\u00ED\u00E0\n"));
        const auto item = [this](const char* name) -> QAction* {
            for (QAction* a : form->feature<CodePageFeature>().menu().actions())
                if (a->data().toString() == name) return a;
            return nullptr;
        };
        QVERIFY(item("windows-1251") && item("windows-1252"));
        QCOMPARE(form->CodePage1->menu(),
                 static_cast<QMenu*>(&form->feature<CodePageFeature>().menu()));
        QVERIFY(item("windows-1252")->isChecked());

        item("windows-1251")->trigger();
        const QString russian = QString::fromUtf8(
            "\u041C\u0438\u0441\u0441\u0438\u044F: \u041E\u0431\u043E\u0440\u043E\u043D\u0430\n");
        QCOMPARE(editor()->text(), russian);
        QCOMPARE(all->codePage.name(), std::string("windows-1251"));
        QVERIFY(item("windows-1251")->isChecked());
        QVERIFY(!item("windows-1252")->isChecked());
        QVERIFY(!editor()->modified());

        // Typed on a Russian keyboard, saved in the code page chosen.
        editor()->setFocus();
        QKeyEvent typed(QEvent::KeyPress, 0, Qt::NoModifier, QString::fromUtf8("\u0416"));
        QApplication::sendEvent(editor(), &typed);
        QVERIFY(editor()->modified());
        dialogs->expect(unsaved(QuestionButtons::YesNoCancel, Answer::Cancel));
        item("windows-1252")->trigger();
        QCOMPARE(all->codePage.name(), std::string("windows-1251"));
        QVERIFY(item("windows-1251")->isChecked());
        QVERIFY(!item("windows-1252")->isChecked());
        QTest::keyClick(editor(), Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(DocumentCodec::readFileBytes(file), "\xC6" + bytes);
    }

    void statusLineOfAFreshEditor()
    {
        QCOMPARE(status(0), QString());
        press(Qt::Key_Down);
        QCOMPARE(status(0), QString("  1: 1: 0"));
        QCOMPARE(status(1), QString());
        QCOMPARE(status(2), QString());
        QTest::keyClicks(editor(), "ab");
        QCOMPARE(status(0), QString("  1: 3: 1"));
        QCOMPARE(status(1), QString("Modified"));
    }

    void statusWaitsForTheNextKeyOrMouseEvent()
    {
        Platform::writeFile(path("s.map"), "a\nb");
        browse(path("s.map"));
        press(Qt::Key_Down);
        const QString before = status(0);
        all->library = {"id_1", "x", "1_id"};
        // Block 1 is the text between id_1 and 1_id, here the single line x. It is added after
        // "a\nb", yet both panels keep their old text because no key or mouse event has followed.
        all->ApplyBlock(1);
        QCOMPARE(status(0), before);
        QCOMPARE(status(1), QString());
        form->FileSave1Execute();
        // The first event after the change comes after the save, so the panel goes from empty to
        // empty.
        press(Qt::Key_Right);
        QCOMPARE(status(1), QString());  // saved
        QCOMPARE(DocumentCodec::readFileBytes(path("s.map")), std::string("a\nb\nx"));
    }

    void aFinalBreakShowsAsAnExtraLineAndIsKept()
    {
        Platform::writeFile(path("final.map"), "one\r\ntwo\r\n");
        browse(path("final.map"));
        press(Qt::Key_Up);
        // Two breaks make three lines, the last one empty.
        QCOMPARE(status(0), QString("  1: 1: 3"));
        // Sets the flag without touching the text, so a difference in the saved bytes could come
        // only from reading or writing.
        editor()->setModified(true);
        form->FileSave1Execute();
        QCOMPARE(DocumentCodec::readFileBytes(path("final.map")), std::string("one\r\ntwo\r\n"));
    }

    void newTextGetsTheBreakStyleOfTheLastFileRead()
    {
        Platform::writeFile(path("lf.map"), "a\nb");
        browse(path("lf.map"));
        editor()->setFocus();
        QTest::keyClick(editor(), Qt::Key_End);
        QTest::keyClick(editor(), Qt::Key_Return);
        QTest::keyClicks(editor(), "c");
        form->FileSave1Execute();
        // End and Return open a line after "a", and its break is the LF found in the file.
        QCOMPARE(QByteArray::fromStdString(DocumentCodec::readFileBytes(path("lf.map"))),
                 QByteArray("a\nc\nb"));

        // The save above cleared the flag, so it is set again to make New ask. Answering No drops
        // the text.
        dialogs->expect(unsaved(QuestionButtons::YesNoCancel, Answer::No));
        editor()->setModified(true);
        form->FileNew1Execute();
        QCOMPARE(editor()->lineCount(), 0);
        QCOMPARE(editor()->caretLine(), 1);
        // The dropped text cannot be brought back with undo.
        QVERIFY(!editor()->isUndoAvailable());
        change(editor(), "x\ny");
        form->FileSave1Execute();
        // New kept both the save path and the LF style: the fresh text lands in lf.map with LF
        // breaks.
        QCOMPARE(DocumentCodec::readFileBytes(path("lf.map")), std::string("x\ny"));
    }

    void newOnAnUnmodifiedDocumentShowsTheDefaultPath()
    {
        form->setSavePath(path("kept.map"));
        editor()->setText("text");
        // With the flag clear, New asks nothing, and no dialog is queued here.
        editor()->setModified(false);
        form->FileNew1Execute();
        // The tab shows the default path while Label1 goes on showing the save path; the two are
        // separate.
        QCOMPARE(form->PageControl1->tabText(0),
                 QString::fromStdString(nativePath("/games/jov/data/MISSIONS/jovtemp.map")));
        QCOMPARE(form->Label1->text(), QString::fromStdString(path("kept.map")));
        QCOMPARE(editor()->text(), QString());
        QVERIFY(editor()->hasFocus());
    }

    void undoAndRedoMoveTheModifiedFlag()
    {
        editor()->setFocus();
        QTest::keyClicks(editor(), "ab");
        // Puts the save point after "ab". The first undo takes back "c" and lands on it, the
        // second goes past it and marks the text modified again, and the redo returns to it.
        editor()->setModified(false);
        QTest::keyClicks(editor(), "c");
        QVERIFY(editor()->modified());
        form->EditUndo1Execute();
        QVERIFY(!editor()->modified());
        form->EditUndo1Execute();
        QVERIFY(editor()->modified());
        form->Redo1Execute();
        QVERIFY(!editor()->modified());
    }

    void closeQueryOnTheWindow()
    {
        change(editor(), "unsaved");
        // The document has no save path yet, so Yes leads on to the file name dialog.
        dialogs->expect(unsaved(QuestionButtons::YesNoCancel, Answer::Yes))
            .expect(SD::SaveFileName{path("out.map")});
        // The bytes reach out.map, but the close is still refused and the flag stays set, so the
        // next attempt asks again.
        QVERIFY(!tryClose());
        QVERIFY(editor()->modified());
        QCOMPARE(DocumentCodec::readFileBytes(path("out.map")), std::string("unsaved"));
        QVERIFY(QFile::exists(QString::fromStdString(all->settingsPath())));

        dialogs->expect(unsaved(QuestionButtons::YesNoCancel, Answer::Cancel));
        QVERIFY(!tryClose());
        // nullopt stands for a file dialog that was dismissed; that too keeps the window open.
        dialogs->expect(unsaved(QuestionButtons::YesNoCancel, Answer::Yes))
            .expect(SD::SaveFileName{std::nullopt});
        QVERIFY(!tryClose());
        dialogs->expect(unsaved(QuestionButtons::YesNoCancel, Answer::No));
        QVERIFY(tryClose());
    }

#ifndef _WIN32
    // The write is cut short by a file-size limit, which is POSIX's.
    void aFailedWriteKeepsTheOldFileAndSaysWhich()
    {
        const std::string big(64 * 1024, 'n');
        Platform::writeFile(path("old.map"), "old content");
        browse(path("old.map"));
        change(editor(), QString::fromStdString(big));
        dialogs->expect(SD::Error{path("old.map")});
        struct rlimit saved {};
        getrlimit(RLIMIT_FSIZE, &saved);
        // Going over the limit raises SIGXFSZ, which by default ends the process. When it is
        // ignored, the write fails with an error instead.
        auto previous = std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit small = saved;
        // 64 KB of text meets a limit of 1024 bytes. Only the soft limit drops, because an
        // unprivileged process could not raise a lowered hard limit again.
        small.rlim_cur = 1024;
        setrlimit(RLIMIT_FSIZE, &small);
        form->FileSave1->trigger();
        // The limit holds for the whole process, so it is lifted before the checks below, which
        // may return early.
        setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, previous);
        QCOMPARE(DocumentCodec::readFileBytes(path("old.map")), std::string("old content"));
        QVERIFY(editor()->modified());
    }
#endif

    void comingBackToTheWindowOffersToReloadAChangedFile()
    {
        const std::string file = path("watched.map");
        Platform::writeFile(file, "first\n");
        Documents::fastView(*all, file, "watched.map");
        form->activateWindow();
        // Waits for the real activation to pass before the file changes, so that the question
        // comes from the event sent below.
        QTRY_VERIFY(form->isActiveWindow());
        Platform::writeFile(file, "changed elsewhere\n");
        dialogs->expect(SD::Question{file + " has been changed on disk. Reload it?",
                                     "Changed on disk", QuestionButtons::YesNo, Answer::Yes});
        // The window is already active, so the event is delivered by hand in place of leaving and
        // coming back.
        QEvent activation(QEvent::ActivationChange);
        QApplication::sendEvent(form.get(), &activation);
        QTRY_COMPARE(editor()->text(), QString("changed elsewhere\n"));
        QVERIFY(!editor()->modified());
        // The same change is not asked about again.
        QApplication::sendEvent(form.get(), &activation);
        // Gives a late second question time to appear. None is queued, so it would be listed in
        // problems().
        QTest::qWait(50);
        QCOMPARE(QString::fromStdString(dialogs->problems()), QString());
    }

    void windowBoundsComeBackTheSameAfterARun()
    {
        const std::string ini = "[Form]\r\nTop=50\r\nLeft=60\r\nWidth=700\r\nHeight=500\r\n";
        Platform::writeFile(all->settingsPath(), ini);
        all->LoadSettings();
        // Left is x and Top is y, hence 60 before 50.
        QTRY_COMPARE(form->pos(), QPoint(60, 50));
        all->SaveSettings();
        const std::string saved = DocumentCodec::readFileBytes(all->settingsPath());
        // Searching backwards from position 0 tests for a prefix; further settings may follow the
        // [Form] keys.
        QVERIFY2(saved.rfind(ini, 0) == 0, saved.c_str());
        // The folder is shared, so a settings file left here would still be around for later
        // tests.
        QFile::remove(QString::fromStdString(all->settingsPath()));
    }

    // The settings' sizes are the window's outer size: once the frame is
    // known it is taken off, and what is saved is the frame's size again.
    void theOuterSizeComesBackTheSameOnceTheWindowIsFramed()
    {
        startWindow("Top=40\r\nLeft=30\r\nWidth=640\r\nHeight=480");
        if (QTest::currentTestFailed()) return;
        // frameGeometry() includes the title bar and borders. With a frame 30 pixels taller than
        // its content, the content would be 450 high and 480 would still be saved.
        QTRY_COMPARE(form->frameGeometry().size(), QSize(640, 480));
        QTest::qWait(2100);  // past the time the frame is looked for
        QCOMPARE(form->frameGeometry().size(), QSize(640, 480));
        all->SaveSettings();
        const std::string saved = DocumentCodec::readFileBytes(all->settingsPath());
        QVERIFY2(saved.find("Width=640\r\nHeight=480\r\n") != std::string::npos, saved.c_str());
    }

    // A window started from the browser is told where its opener stands and
    // opens a step down and right of it, on the screen; one started by the
    // user opens where the settings say.
    void aWindowFromTheBrowserOpensBesideItsOpener_data()
    {
        QTest::addColumn<QByteArray>("origin");
        QTest::addColumn<QPoint>("expected");
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        // A null array means that the variable is not set at all, so the place comes from Left and
        // Top.
        QTest::newRow("started by the user") << QByteArray() << QPoint(70, 60);
        // The step is 30 pixels each way: 70,60 becomes 100,90.
        QTest::newRow("from the browser") << QByteArray("70,60") << QPoint(100, 90);
        // A 600 by 500 window does not fit within 100 pixels of the corner, so it starts over at
        // the top left of the usable area.
        QTest::newRow("opener at the screen's far corner")
            << QByteArray::number(screen.right() - 100) + "," +
                   QByteArray::number(screen.bottom() - 100)
            << screen.topLeft();
        // Without the comma the value is ignored and the settings decide.
        QTest::newRow("not a place") << QByteArray("70;60") << QPoint(70, 60);
    }
    void aWindowFromTheBrowserOpensBesideItsOpener()
    {
        QFETCH(QByteArray, origin);
        QFETCH(QPoint, expected);
        // Has to be set before startWindow(), because start-up reads the variable and removes it.
        if (!origin.isNull()) qputenv("JOVEDIT_CASCADE_FROM", origin);
        startWindow("Top=60\r\nLeft=70\r\nWidth=600\r\nHeight=500");
        if (QTest::currentTestFailed()) return;
        QTRY_COMPARE(form->pos(), expected);
        // The settings file is the same whichever way the window started.
        QTRY_COMPARE(form->frameGeometry().size(), QSize(600, 500));
        // Nothing this window starts inherits the place.
        QVERIFY(!qEnvironmentVariableIsSet("JOVEDIT_CASCADE_FROM"));
    }

    // A place saved on a monitor that is gone opens on the screen there is,
    // wholly.
    void aPlaceSavedOffEveryScreenOpensOnTheScreen()
    {
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        // On a 1920 by 1080 screen at the origin, bottom() is 1079 and right() is 1919, which
        // gives Top=1379 and Left=2419.
        startWindow("Top=" + std::to_string(screen.bottom() + 300) + "\r\nLeft=" +
                    std::to_string(screen.right() + 500) + "\r\nWidth=600\r\nHeight=500");
        if (QTest::currentTestFailed()) return;
        QTRY_VERIFY2(screen.contains(form->frameGeometry()),
                     qPrintable(QString("%1,%2").arg(form->x()).arg(form->y())));
    }

    void aSizeSavedLargerThanTheScreenIsCutToIt()
    {
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        startWindow("Top=100\r\nLeft=100\r\nWidth=100000\r\nHeight=100000");
        if (QTest::currentTestFailed()) return;
        QTRY_VERIFY2(screen.contains(form->frameGeometry()),
                     qPrintable(QString("%1,%2 %3x%4")
                                    .arg(form->x())
                                    .arg(form->y())
                                    .arg(form->frameGeometry().width())
                                    .arg(form->frameGeometry().height())));
        QCOMPARE(form->frameGeometry().size(), screen.size());
    }

    // The cut is for this screen at this scale: the settings get back the
    // size the author left, unless the author resized the window since.
    void aSizeCutToTheScreenIsSavedAsTheAuthorLeftIt_data()
    {
        // How many pixels the author takes off each side after the cut.
        QTest::addColumn<int>("narrower");
        QTest::addColumn<int>("lower");
        QTest::newRow("left as it was cut") << 0 << 0;
        QTest::newRow("made narrower by the author") << 20 << 0;
        QTest::newRow("resized both ways by the author") << 20 << 10;
    }
    void aSizeCutToTheScreenIsSavedAsTheAuthorLeftIt()
    {
        QFETCH(int, narrower);
        QFETCH(int, lower);
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        startWindow("Top=10\r\nLeft=10\r\nWidth=3000\r\nHeight=2000");
        if (QTest::currentTestFailed()) return;
        form->show();
        QTRY_COMPARE(form->frameGeometry().size(), screen.size());
        form->resize(form->size() - QSize(narrower, lower));
        QTRY_COMPARE(form->frameGeometry().size(), screen.size() - QSize(narrower, lower));
        QVERIFY(tryClose());
        const int width = narrower ? screen.width() - narrower : 3000;
        const int height = lower ? screen.height() - lower : 2000;
        const std::string saved =
            "Width=" + std::to_string(width) + "\r\nHeight=" + std::to_string(height) + "\r\n";
        const std::string written = DocumentCodec::readFileBytes(all->settingsPath());
        QVERIFY2(written.find(saved) != std::string::npos, written.c_str());
    }

    void aSettingsFileThatCannotBeWrittenStillLetsTheWindowClose()
    {
        // mkpath cannot create a folder where a file already stands.
        QFile::remove(QString::fromStdString(all->settingsPath()));
        QVERIFY(
            QDir().mkpath(QString::fromStdString(all->settingsPath())));  // a folder in its place
        dialogs->expect(SD::Error{all->settingsPath()});
        // The text is unmodified, so the settings error is the only dialog, and the close goes
        // through after it.
        QVERIFY(tryClose());
    }
};

QTEST_MAIN(DocumentsTest)
#include "tst_documents.moc"

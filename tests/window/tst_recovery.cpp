#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QDateTime>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <atomic>
#include <chrono>
#include <thread>

#ifndef _WIN32
#include <signal.h>
#include <sys/resource.h>
#endif

#include "AllEdit.h"
#include "DocumentCodec.h"
#include "Documents.h"
#include "GameLaunch.h"
#include "HostPaths.h"
#include "Paths.h"
#include "Platform.h"
#include "QtDialogs.h"
#include "Recovery.h"
#include "RecoveryJournal.h"
#include "ScintillaEditor.h"
#include "ScriptedDialogs.h"
#include "StatusNote.h"
#include "TextTools.h"
#include "Unit1.h"
#include "WindowTest.h"
#include "WindowTestSupport.h"

using SD = ScriptedDialogs;

// The unsaved text's recovery record on the real window: written as the user
// edits, gone when nothing is left unsaved, offered back at the next start
// when the window died.
class RecoveryTest : public WindowTest {
    Q_OBJECT

    QTemporaryDir dir;

    // As the program names it, with the host's separator.
    std::string path(const char* name) { return nativePath(dir.filePath(name).toStdString()); }
    ScintillaEditor* editor() { return form->SynEdit1; }
    RecoveryJournal& journal() { return form->journal(); }
    QString record() { return QString::fromStdString(journal().recordFolder()); }

    // The default document path of these windows.
    std::string defaultShown()
    {
        return nativePath(dir.path().toStdString() + "/data/MISSIONS/jovtemp.map");
    }
    // With the program's data files beside it and the game folder there, a
    // start-up shows nothing but what recovery has to say.
    Opening opening(bool startUp = false)
    {
        for (const char* name : {"Allperemen.txt", "C.hgl"})
            if (!QFile::exists(dir.filePath(name)))
                QFile::copy(kDataFolder + "/" + name, dir.filePath(name));
        Opening o{.prepare = [this](AllEdit& a) {
            a.executablePath = path("jovedit");
            a.InitExeDir();
            a.GamePath = nativePath(dir.path().toStdString());
            a.MapName = "jovtemp.map";
            a.settingsLoaded = true;
        }};
        if (startUp) o.arguments = std::vector<std::string>{};
        return o;
    }
    // A window without the start-up sequence, showing the path start-up
    // would give it.
    void openPlain()
    {
        openWindow(opening());
        form->setDocumentCaption(defaultShown());
    }
    // Loads a file as a browser click does.
    void browse(const std::string& file)
    {
        Documents::fastView(*all, file,
                            QFileInfo(QString::fromStdString(file)).fileName().toStdString());
    }
    // Key presses with their text, as a keyboard layout with the characters
    // on it sends them.
    void type(const char* text)
    {
        editor()->setFocus();
        for (const QChar c : QString::fromUtf8(text)) {
            QKeyEvent press(QEvent::KeyPress, c.unicode() < 128 ? QChar(c).toUpper().unicode() : 0,
                            Qt::NoModifier, QString(c));
            QApplication::sendEvent(editor(), &press);
            QKeyEvent release(QEvent::KeyRelease, press.key(), Qt::NoModifier, QString(c));
            QApplication::sendEvent(editor(), &release);
        }
    }
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        editor()->setFocus();
        QTest::keyClick(editor(), key, modifiers);
    }
    bool tryClose()
    {
        QCloseEvent event;
        QApplication::sendEvent(form.get(), &event);
        return event.isAccepted();
    }
    // What the record on disk would bring back now.
    std::string recovered()
    {
        journal().drain();
        // A copy of the folder is read, as the window still holds its own.
        const QString copy = dir.filePath("copy");
        QDir(copy).removeRecursively();
        const QString from = record();
        QDir().mkpath(copy + "/r");
        for (const QString& name : QDir(from).entryList(QDir::Files))
            if (name != "lock") QFile::copy(from + "/" + name, copy + "/r/" + name);
        Recovery::Scan scan = Recovery::scan(copy.toStdString(), 0);
        if (scan.found.size() != 1) return "<no record>";
        return scan.found.front().document.text;
    }
    // The question for the record in `folder`, as it was last written,
    // answered with `answer`.
    static SD::Question recoverQuestion(const QString& folder, const std::string& shown,
                                        Answer answer)
    {
        QDateTime newest;
        for (const QFileInfo& file : QDir(folder).entryInfoList(QDir::Files))
            if (file.fileName() != "lock" && file.lastModified() > newest)
                newest = file.lastModified();
        return SD::Question{"Recover \"" + shown + "\" as it was at " +
                                newest.toString("yyyy-MM-dd HH:mm:ss").toStdString() + "?",
                            "Recovery", QuestionButtons::YesNo, answer};
    }
    // The window dies and leaves its record, whose folder this returns.
    QString crashWithRecord()
    {
        const QString folder = record();
        crashWindow();
        return folder;
    }
    static QString discarded()
    {
        return QString::fromStdString(Recovery::discardedFolder(RecoveryJournal::root()));
    }

private slots:
    void init() { openPlain(); }
    void cleanup() { closeWindow(); }

    void theRecordFollowsEveryKindOfChange()
    {
        Platform::writeFile(path("m.map"), "alpha\r\nbeta\r\n");
        browse(path("m.map"));
        QCOMPARE(record(), QString());
        press(Qt::Key_End);
        type(" one");
        QVERIFY(!record().isEmpty());
        press(Qt::Key_Return);
        type("\xc3\xa4two");
        press(Qt::Key_Backspace);
        press(Qt::Key_Left);
        press(Qt::Key_Delete);
        all->library = {"id_1", "; header", "\tTEAM 1", "1_id"};
        all->ApplyBlock(1);
        press(Qt::Key_Z, Qt::ControlModifier);
        press(Qt::Key_Y, Qt::ControlModifier);
        editor()->selectAll();
        editor()->copy();
        press(Qt::Key_Down, Qt::ControlModifier);
        editor()->paste();
        TextTools::duplicateLine(all->editor());
        QCOMPARE(QByteArray::fromStdString(recovered()),
                 QByteArray::fromStdString(editor()->componentText()));
    }

    void aJournalStartsFromTheFileOrNothingAndASnapshotComesWhenItPays()
    {
        // An empty document: the journal starts from nothing, and pauses
        // take no copy of the text.
        type("first");
        const QString folder = record();
        QTest::qWait(RecoveryJournal::kPauseMs + 300);
        journal().drain();
        QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList({"extent", "journal-1", "lock"}));
        QCOMPARE(recovered(), std::string("first"));

        // Once the journal holds more than its share of the text, the next
        // pause puts the text in a snapshot and the journal starts again.
        QApplication::clipboard()->setText(QString(RecoveryJournal::kSnapshotFloorBytes + 10, 'x'));
        editor()->paste();
        journal().pauseReached();
        journal().drain();
        QCOMPARE(QDir(folder).entryList(QDir::Files),
                 QStringList({"extent", "journal-2", "lock", "snapshot-2"}));
        type(" second");
        QCOMPARE(QByteArray::fromStdString(recovered()),
                 QByteArray::fromStdString(editor()->componentText()));

        // A document read from a file: the first change writes a journal
        // entry, and the file's copy is made off the window's thread.
        openPlain();
        std::string big(300 * 1024, 'a');
        Platform::writeFile(path("big.map"), big);
        browse(path("big.map"));
        type("b");
        const QString second = record();
        journal().drain();
        QCOMPARE(QDir(second).entryList(QDir::Files), QStringList({"base-1", "journal-1", "lock"}));
        QVERIFY(QFileInfo(second + "/journal-1").size() < 4096);
        QCOMPARE(recovered(), "b" + big);
    }

    void theJournalReachesTheDiskWithinTwoSeconds()
    {
        // Time is the event loop's own, as the journal's timer sees it: a
        // loaded machine that is late for one is late for the other. Every
        // stretch of the deadline and a tenth of a second holds a sync.
        const int stretch = RecoveryJournal::kFlushMs + 100;
        // The wait ends at its deadline without a last look at the events: a
        // process put to sleep past it would miss a timer that came due.
        const auto waitStretch = [](int ms) {
            QTest::qWait(ms);
            QCoreApplication::processEvents();
        };
        type("a");
        type("b");
        const int before = journal().syncCount();
        waitStretch(stretch);
        journal().drain();
        QVERIFY(journal().syncCount() > before);

        // Typing that never pauses long enough for a snapshot is still synced
        // in every stretch.
        for (int round = 0; round < 3; ++round) {
            const int syncs = journal().syncCount();
            QElapsedTimer typing;
            typing.start();
            while (typing.elapsed() < stretch) {
                type("x");
                waitStretch(100);
            }
            journal().drain();
            QVERIFY2(journal().syncCount() > syncs, qPrintable(QString("round %1").arg(round)));
        }
    }

    void nothingUnsavedKeepsNoRecord()
    {
        Platform::writeFile(path("s.map"), "saved");
        Platform::writeFile(path("other.map"), "other");
        struct Case {
            const char* what;
            std::function<void()> act;
        };
        const Case cases[] = {
            {"Save", [&] { form->FileSave1Execute(); }},
            {"New answered No",
             [&] {
                 dialogs->expect(unsaved(QuestionButtons::YesNoCancel, Answer::No));
                 form->FileNew1Execute();
             }},
            {"a file loaded",
             [&] {
                 dialogs->expect(unsaved(QuestionButtons::YesNo, Answer::No));
                 browse(path("other.map"));
             }},
            {"undone to the saved text", [&] { press(Qt::Key_Z, Qt::ControlModifier); }},
            {"a normal close",
             [&] {
                 dialogs->expect(unsaved(QuestionButtons::YesNoCancel, Answer::No));
                 QVERIFY(tryClose());
             }},
        };
        for (const Case& c : cases) {
            browse(path("s.map"));
            type("!");
            const QString folder = record();
            QVERIFY2(QDir(folder).exists(), c.what);
            c.act();
            QTRY_VERIFY2(!QDir(folder).exists() || (journal().drain(), !QDir(folder).exists()),
                         c.what);
            QCOMPARE(record(), QString());
            QCOMPARE(QString::fromStdString(dialogs->problems()), QString());
            if (form->isHidden()) openPlain();
        }
    }

    void aClosedWindowLeavesNothingToOffer()
    {
        type("dropped");
        dialogs->expect(unsaved(QuestionButtons::YesNoCancel, Answer::No));
        QVERIFY(tryClose());
        openWindow(opening(true));  // no question
    }

    void aGoneWindowsTextComesBackWhenAskedFor()
    {
        Platform::writeFile(path("m.map"), "one\ntwo");
        browse(path("m.map"));
        press(Qt::Key_Down);
        press(Qt::Key_End);
        type(" more");
        const std::string text = editor()->componentText();
        const QString folder = crashWithRecord();

        Opening again = opening(true);
        again.script = {recoverQuestion(folder, path("m.map"), Answer::Yes)};
        openWindow(again);
        QCOMPARE(editor()->componentText(), text);
        QVERIFY(editor()->modified());
        QCOMPARE(editor()->caretLine(), 2);
        QCOMPARE(editor()->caretColumn(), 9);
        QCOMPARE(form->savePath(), path("m.map"));
        QCOMPARE(form->PageControl1->tabText(0), QString::fromStdString(path("m.map")));
        QCOMPARE(all->MapName, std::string("m.map"));
        // The record is this window's now: it goes with the save.
        QCOMPARE(record(), folder);
        type("!");
        form->FileSave1Execute();
        QCOMPARE(DocumentCodec::readFileBytes(path("m.map")), std::string("one\ntwo more!"));
        QTRY_VERIFY(!QDir(folder).exists());
    }

    void aGoneWindowsFileChangedSinceIsNotOverwrittenSilently()
    {
        Platform::writeFile(path("m.map"), "one");
        browse(path("m.map"));
        type("my ");
        const QString folder = crashWithRecord();
        Platform::writeFile(path("m.map"), "theirs");

        Opening again = opening(true);
        again.script = {recoverQuestion(folder, path("m.map"), Answer::Yes)};
        openWindow(again);
        dialogs->expect(SD::Question{
            path("m.map") + " has been changed on disk since it was opened. Overwrite it?",
            Documents::kChangedOnDiskTitle, QuestionButtons::YesNo, Answer::No});
        form->FileSave1Execute();
        QCOMPARE(DocumentCodec::readFileBytes(path("m.map")), std::string("theirs"));
        QVERIFY(editor()->modified());
    }

    void twoWindowsKeepTwoRecordsAndNoAsidesOne()
    {
        type("first window");
        auto firstForm = std::move(form);
        auto firstAll = std::move(all);
        auto firstDialogs = std::move(dialogs);
        openPlain();
        type("second window");
        QVERIFY(record() != QString::fromStdString(firstForm->journal().recordFolder()));
        // Neither start-up may take a record of a window still running.
        {
            AllEdit thirdAll;
            ScriptedDialogs thirdDialogs;
            opening().prepare(thirdAll);
            TForm1 third(thirdAll, &thirdDialogs);
            third.OnCreate({});
            QCOMPARE(QString::fromStdString(thirdDialogs.problems()), QString());
            third.journal().closed();
        }
        const QString firstFolder = QString::fromStdString(firstForm->journal().recordFolder());
        firstForm.reset();
        const QString secondFolder = crashWithRecord();

        // One box, oldest first: the second chosen, the first set aside.
        Opening again = opening(true);
        again.script = {SD::ChooseRecords{{defaultShown(), defaultShown()}, {}, {1}}};
        openWindow(again);
        QCOMPARE(editor()->text(), QString("second window"));
        QVERIFY(!QDir(firstFolder).exists());
        const QStringList aside = QDir(discarded()).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        QCOMPARE(aside.size(), 1);
        QVERIFY(aside.front().endsWith(QFileInfo(firstFolder).fileName()));
    }

    void aDamagedRecordIsReportedOnceAndStartUpGoesOn()
    {
        type("text");
        const QString folder = crashWithRecord();
        QFile journalFile(folder + "/journal-1");
        QVERIFY(journalFile.open(QIODevice::ReadWrite));
        journalFile.write("garbage");
        journalFile.close();

        // The box lists it with its reason and where it went, and asks
        // nothing.
        Opening again = opening(true);
        std::string where;
        again.script = {SD::ChooseRecords{
            {},
            {{folder.toStdString(), "it holds no text that can be read."}},
            {},
            [&](const RecordsFound& found) { where = found.damaged.front().where; }}};
        openWindow(again);
        QVERIFY2(
            where.rfind("It was moved to \"" + joinPath(discarded().toStdString(), ""), 0) == 0,
            where.c_str());
        QCOMPARE(editor()->text(), QString());
        openWindow(opening(true));  // said once
    }

    void aRecordThatCannotBeWrittenLeavesTheWindowWorking()
    {
#ifdef _WIN32
        QSKIP(
            "POSIX only: Windows removes no file a running window holds open, so the record "
            "cannot be taken from under it");
#endif
        type("text");
        const QString folder = record();
        journal().drain();
        QVERIFY(QDir(folder).removeRecursively());
        // The next snapshot cannot make its journal: the window goes on, and
        // the text is still the user's to save.
        type(" more");
        journal().pauseReached();
        journal().drain();
        QCOMPARE(editor()->text(), QString("text more"));
        QVERIFY(editor()->modified());
        // The record is made again, and holds the text.
        QVERIFY(!record().isEmpty());
        QVERIFY(record() != folder);
        QCOMPARE(recovered(), std::string("text more"));
        QCOMPARE(journal().problem(), std::string());
    }

#ifndef _WIN32
    // A full disk (here a file size limit, which POSIX systems have) tears a
    // journal write: what comes back is never text the window did not hold,
    // the loss is said, the window says the text is not protected, and once
    // the disk takes writes again the record is whole again.
    void aFullDiskNeverGivesBackWrongText()
    {
        type("first");
        const QString folder = record();
        journal().drain();
        rlimit old{};
        QCOMPARE(getrlimit(RLIMIT_FSIZE, &old), 0);
        struct sigaction ignore {
        }, oldAction{};
        ignore.sa_handler = SIG_IGN;
        sigaction(SIGXFSZ, &ignore, &oldAction);
        rlimit small = old;
        small.rlim_cur = 2048;
        setrlimit(RLIMIT_FSIZE, &small);
        QApplication::clipboard()->setText(QString(10000, 'p'));
        press(Qt::Key_End, Qt::ControlModifier);
        editor()->paste();
        press(Qt::Key_Home, Qt::ControlModifier);
        type("XYZ");
        journal().drain();
        setrlimit(RLIMIT_FSIZE, &old);
        sigaction(SIGXFSZ, &oldAction, nullptr);
        QTRY_VERIFY(!journal().problem().empty());
        QCOMPARE(form->recoveryState->note(), QString("Unsaved text is not protected"));

        // Were the window to die now: the text up to the torn write, and
        // every change after it counted as lost.
        {
            const QString copy = dir.filePath("full");
            QDir(copy).removeRecursively();
            QDir().mkpath(copy + "/r");
            for (const QString& name : QDir(folder).entryList(QDir::Files))
                if (name != "lock") QFile::copy(folder + "/" + name, copy + "/r/" + name);
            Recovery::Scan scan = Recovery::scan(copy.toStdString(), 0);
            QCOMPARE(scan.found.size(), size_t(1));
            QCOMPARE(scan.found.front().document.text, std::string("first"));
            QVERIFY(scan.found.front().lostMore);
            QCOMPARE(scan.found.front().lostChanges, 3LL);
        }

        // The disk takes writes again: the record heals, and holds it all.
        QTRY_VERIFY_WITH_TIMEOUT(journal().problem().empty(), 2 * RecoveryJournal::kProbeMs + 1000);
        QCOMPARE(form->recoveryState->note(), QString("Unsaved text is protected again"));
        QCOMPARE(QByteArray::fromStdString(recovered()),
                 QByteArray::fromStdString(editor()->componentText()));
    }
#endif

    // Undo and redo after a recovery, and Save As over the document's own
    // file followed by undo, reach texts that look saved but are on no disk
    // as they are: the record stays, and brings back exactly the window's
    // text.
    void undoNeverLeavesTheRecordBehindTheText()
    {
        std::string original;
        for (int i = 0; i < 200; ++i) original += "line " + std::to_string(i) + "\r\n";
        Platform::writeFile(path("u.map"), original);
        browse(path("u.map"));
        type("hello");
        const QString folder = crashWithRecord();
        Opening again = opening(true);
        again.script = {recoverQuestion(folder, path("u.map"), Answer::Yes)};
        openWindow(again);
        const std::string restored = editor()->componentText();
        press(Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(editor()->componentText(), restored);
        QVERIFY(editor()->modified());
        type("x");
        press(Qt::Key_Z, Qt::ControlModifier);
        QVERIFY(editor()->modified());
        QCoreApplication::processEvents();
        QCOMPARE(record(), folder);
        press(Qt::Key_Y, Qt::ControlModifier);
        type("y");
        QCOMPARE(QByteArray::fromStdString(recovered()),
                 QByteArray::fromStdString(editor()->componentText()));

        // Save As over the file: the save point's text is no longer on disk.
        openPlain();
        browse(path("u.map"));
        const std::string loaded = editor()->componentText();
        type("hello");
        dialogs->expect(SD::SaveFileName{path("u.map")});
        form->FileSaveASExecute();
        QVERIFY(editor()->modified());
        for (int i = 0; i < 5; ++i) press(Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(editor()->componentText(), loaded);
        // That text is on no disk any more: closing would ask.
        QVERIFY(editor()->modified());
        QCoreApplication::processEvents();
        QVERIFY(!record().isEmpty());
        type("x");
        QCOMPARE(QByteArray::fromStdString(recovered()), QByteArray::fromStdString("x" + loaded));
    }

    // A file replaced while it is read: the window holds the old text, the
    // file counts as changed on disk, and the record never takes the new
    // file for the text.
    void aFileReplacedWhileItIsReadIsNeverTheBase()
    {
        Platform::writeFile(path("r.map"), "read\r\n");
        struct Swap : ChangeWatcher {
            std::function<void()> act;
            void changeComing(long, long, std::string_view) override {}
            void changesDone() override {}
            void documentReplacing() override { std::exchange(act, nullptr)(); }
        } swap;
        swap.act = [&] { Platform::writeFile(path("r.map"), "theirs\r\n"); };
        editor()->setAccessibilityWatcher(&swap);
        browse(path("r.map"));
        editor()->setAccessibilityWatcher(nullptr);
        QCOMPARE(editor()->text(), QString("read\n"));
        QVERIFY(all->seenFile.worthReloading());
        type("my ");
        QCOMPARE(QByteArray::fromStdString(recovered()), QByteArray("my read\n"));
    }

    // Another program takes the record's files away, its folder left: the
    // next sync notices, and the record is made again with the whole text.
    void aRecordWhoseFilesAreTakenAwayIsMadeAgain()
    {
#ifdef _WIN32
        QSKIP("POSIX only: Windows removes no file a running window holds open");
#endif
        type("first");
        const QString folder = record();
        journal().drain();
        for (const QString& name : QDir(folder).entryList(QDir::Files))
            QVERIFY(QFile::remove(folder + "/" + name));
        type(" second");
        QTRY_VERIFY_WITH_TIMEOUT(!record().isEmpty() && record() != folder,
                                 2 * RecoveryJournal::kFlushMs + 1000);
        type(" third");
        QCOMPARE(recovered(), std::string("first second third"));
    }

    // The journal's sync never waits behind the copy of a large base file.
    void aSyncDoesNotWaitForTheBaseCopy()
    {
        Platform::writeFile(path("b.map"), std::string(100000, 'b'));
        auto hold = std::make_shared<std::atomic<bool>>(true);
        struct Release {
            std::shared_ptr<std::atomic<bool>> hold;
            ~Release() { *hold = false; }
        } release{hold};
        journal().copier().post([hold] {
            while (*hold) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        });
        browse(path("b.map"));
        type("a");
        const int syncs = journal().syncCount();
        QTRY_VERIFY_WITH_TIMEOUT(journal().syncCount() > syncs, 2 * RecoveryJournal::kFlushMs);
        QVERIFY(!QFileInfo::exists(record() + "/base-1"));
        *hold = false;
        journal().drain();
        QVERIFY(QFileInfo::exists(record() + "/base-1"));
    }

    // The status line's note on protection shows, whole or in brief, inside
    // the status line and clear of its panels, at the least size and at the
    // sizes a first run and the window's own settings give.
    void theProtectionNoteShowsAtEverySize_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("whole");
        QTest::newRow("least") << QSize(1, 1) << false;
        QTest::newRow("first run") << QSize(600, 600) << true;
        QTest::newRow("the window's own size") << QSize(880, 629) << true;
    }
    void theProtectionNoteShowsAtEverySize()
    {
        QFETCH(QSize, size);
        QFETCH(bool, whole);
        for (const bool unprotected : {true, false}) {
            emit journal().protectionChanged(unprotected ? "the reason" : "");
            form->resize(size);
            QTRY_COMPARE(form->size(), size.expandedTo(form->minimumSize()));
            StatusNote* note = form->recoveryState;
            QTRY_VERIFY(note->isVisible());
            QCoreApplication::processEvents();
            const QString text = note->text();
            QVERIFY(!text.isEmpty());
            if (whole) QCOMPARE(text, note->note());
            QCOMPARE(note->accessibleName(), note->note());
            QVERIFY(note->fontMetrics().horizontalAdvance(text) <= note->contentsRect().width());
            const QRect at(note->mapTo(form->StatusBar1, QPoint(0, 0)), note->size());
            QVERIFY(form->StatusBar1->rect().contains(at));
            for (QWidget* panel : form->StatusPanels) {
                const QRect p(panel->mapTo(form->StatusBar1, QPoint(0, 0)), panel->size());
                QVERIFY(!p.intersects(at));
            }
            QCOMPARE(note->visibleRegion().boundingRect(), note->rect());
        }
    }

    // The state folder refuses the record (a file in the recovery folder's
    // place, a link where the state folder should be): the status line says
    // the text is not protected and why, nothing is written through the
    // link, and within two seconds of the fault going the record is made,
    // whether the fault lasted or went at once.
    void protectionComesBackWithinTwoSecondsOfTheDiskAllowingIt_data()
    {
        QTest::addColumn<bool>("link");
        QTest::addColumn<int>("refusedMs");
        QTest::newRow("a file in the recovery folder's place, for long") << false << 2500;
        QTest::newRow("a file in the recovery folder's place, gone at once") << false << 0;
#ifndef _WIN32
        QTest::newRow("the state folder a link") << true << 2500;
#endif
    }
    void protectionComesBackWithinTwoSecondsOfTheDiskAllowingIt()
    {
        QFETCH(bool, link);
        QFETCH(int, refusedMs);
        const QString state = QString::fromStdString(Platform::stateFolder());
        const QString root = QString::fromStdString(RecoveryJournal::root());
        const QString elsewhere = dir.filePath("elsewhere");
        // The rows share the test's state folder: each starts without one.
        QVERIFY(QDir(state).removeRecursively());
        QVERIFY(QDir().mkpath(elsewhere));
        if (link) {
            QVERIFY(QFile::link(elsewhere, state));
        } else {
            QVERIFY(QDir().mkpath(state));
            Platform::writeFile(root.toStdString(), "not a folder");
        }
        type("unsaved");
        const QString refused = link ? state : root;
        const QString why = "\"" + refused + "\" is " + (link ? "a link" : "a file") +
                            ", not a folder of this program's own.";
        QCOMPARE(QString::fromStdString(journal().problem()), why);
        QCOMPARE(form->recoveryState->note(), QString("Unsaved text is not protected"));
        QCOMPARE(form->recoveryState->toolTip(), why);
        QTest::qWait(refusedMs);
        QCOMPARE(record(), QString());
        QVERIFY(QDir(elsewhere).isEmpty());

        QVERIFY(QFile::remove(refused));
        QElapsedTimer sinceAllowed;
        sinceAllowed.start();
        QTRY_VERIFY_WITH_TIMEOUT(journal().problem().empty(), 4000);
        QVERIFY2(sinceAllowed.elapsed() < 2000,
                 qPrintable(QString::number(sinceAllowed.elapsed())));
        QCOMPARE(form->recoveryState->note(), QString("Unsaved text is protected again"));
        QVERIFY(record().startsWith(root + "/") || record().startsWith(root + "\\"));
        QCOMPARE(recovered(), std::string("unsaved"));
    }

    // Three windows' records: one box lists them, the first and the third
    // are chosen. The first comes back here, the second is set aside, and
    // the third goes to a window of its own, which brings it back without
    // asking; a name that is a path brings back nothing.
    void oneBoxForManyRecordsAndEachChosenOneComesBack()
    {
        std::vector<QString> folders;
        for (const char* text : {"first", "second", "third"}) {
            openPlain();
            type(text);
            folders.push_back(crashWithRecord());
        }
        AllEdit starting;
        opening().prepare(starting);
        ScriptedDialogs asked;
        RecordsFound listed;
        asked.expect(SD::ChooseRecords{{defaultShown(), defaultShown(), defaultShown()},
                                       {},
                                       {2, 0, 7},
                                       [&](const RecordsFound& found) { listed = found; }});
        std::vector<std::pair<std::string, int>> started;
        {
            TForm1 window(starting, &asked);
            window.journal().setWindowStarter(
                [&](const std::string& record, int step) { started.emplace_back(record, step); });
            window.OnCreate({});
            QCOMPARE(QString::fromStdString(asked.problems()), QString());
            QCOMPARE(window.SynEdit1->text(), QString("first"));
            QCOMPARE(QString::fromStdString(window.journal().recordFolder()), folders[0]);
            window.journal().closed();
        }
        const auto sizes = {listed.records[0].size, listed.records[1].size, listed.records[2].size};
        QCOMPARE(std::vector<std::string>(sizes),
                 (std::vector<std::string>{"5 bytes", "6 bytes", "5 bytes"}));
        QVERIFY(!listed.records[0].changedAt.empty());
        QVERIFY(!QDir(folders[1]).exists());
        QCOMPARE(QDir(discarded()).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size(), 1);
        const std::string third = QFileInfo(folders[2]).fileName().toStdString();
        QCOMPARE(started, (std::vector<std::pair<std::string, int>>{{third, 1}}));
        QVERIFY(QDir(folders[2]).exists());

        // Only a record's own name is taken, never a path to one.
        const std::string root = RecoveryJournal::root();
        for (const std::string& hostile : {"../recovery/" + third, root + "/" + third,
                                           std::string("discarded"), std::string("..")}) {
            qputenv(GameLaunch::kRecoverVariable, QByteArray::fromStdString(hostile));
            openWindow(opening(true));
            QCOMPARE(editor()->text(), QString());
            QVERIFY(QDir(folders[2]).exists());
        }
        qputenv(GameLaunch::kRecoverVariable, QByteArray::fromStdString(third));
        openWindow(opening(true));
        QCOMPARE(editor()->text(), QString("third"));
        QCOMPARE(record(), folders[2]);
        QVERIFY(qgetenv(GameLaunch::kRecoverVariable).isEmpty());
    }

    // The real box: its lists named, each row read whole, check boxes
    // reached and set by the keyboard, and Esc sets nothing aside.
    void theRecordsBoxIsReadAndAnsweredByKeyboard()
    {
        QtDialogs real(form.get(), [this]() -> const CodePage& { return all->codePage; });
        RecordsFound found;
        found.records = {{"/m/a.map", "2027-01-03 10:00:00", "12 bytes"},
                         {"/m/b.map", "2027-01-03 11:00:00", "1.5 KB"}};
        found.damaged = {
            {"/m/c.map", "it holds no text that can be read.", "It was left where it is."}};
        QStringList names, rows;
        bool stillShownAfterEscape = false;
        QTimer::singleShot(0, this, [&] {
            auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            QVERIFY(box);
            for (QListWidget* list : box->findChildren<QListWidget*>()) {
                names << list->accessibleName();
                QVERIFY(list->focusPolicy() & Qt::TabFocus);
                QAccessibleInterface* view = QAccessible::queryAccessibleInterface(list);
                for (int i = 0; i < list->count(); ++i)
                    rows << view->child(i)->text(QAccessible::Name);
            }
            auto* records = box->findChild<QListWidget*>();
            QTRY_VERIFY(records->hasFocus());
            QTest::keyClick(records, Qt::Key_Down);
            QTest::keyClick(records, Qt::Key_Space);
            QTest::keyClick(box, Qt::Key_Escape);
            stillShownAfterEscape = box->isVisible();
            for (QPushButton* button : box->findChildren<QPushButton*>())
                if (button->text() == "Recover &checked" && button->isEnabled()) button->click();
            if (box->isVisible()) box->done(QDialog::Accepted);
        });
        QCOMPARE(real.chooseRecords(found), std::vector<size_t>{1});
        QCOMPARE(names, QStringList({"Documents to recover", "Damaged records"}));
        QCOMPARE(rows, QStringList({"/m/a.map (as it was at 2027-01-03 10:00:00, 12 bytes)",
                                    "/m/b.map (as it was at 2027-01-03 11:00:00, 1.5 KB)",
                                    "/m/c.map: it holds no text that can be read. It was left "
                                    "where it is."}));
        QVERIFY(stillShownAfterEscape);
    }

    void aTornLastChangeIsSaid()
    {
        type("kept");
        const QString folder = crashWithRecord();
        QFile journalFile(folder + "/journal-1");
        QVERIFY(journalFile.open(QIODevice::Append));
        journalFile.write("C\x02\x00", 3);
        journalFile.close();

        Opening again = opening(true);
        again.script = {recoverQuestion(folder, defaultShown(), Answer::Yes),
                        SD::Message{"At least one change to \"" + defaultShown() +
                                    "\" could not be recovered."}};
        openWindow(again);
        QCOMPARE(editor()->text(), QString("kept"));
    }
};

QTEST_MAIN(RecoveryTest)
#include "tst_recovery.moc"

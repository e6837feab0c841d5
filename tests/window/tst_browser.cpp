/*
 * Tests the folder and file lists of the main window, and what leads out of them: loading a file,
 * opening a second window, starting the game. The usual test opens a window on a temporary folder
 * of small maps, queues the dialogs it expects, acts through mouse, keys, drops or direct calls,
 * then compares the text, captions, map name and bytes on disk. Programs to be started are
 * replaced by a stub copied to where the editor, the game or wine would stand; it leaves a record
 * file that the test waits for and compares. Dialogs have to be queued before the action that
 * raises them, and the temporary folder is shared by the tests, so what one changes there has to
 * be put back for the next.
 */
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QMimeData>
#include <QUrl>
#include <QDragEnterEvent>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#endif

#include "AllEdit.h"
#include "DocumentCodec.h"
#include "Error.h"
#include "FileBrowser.h"
#include "HostPaths.h"
#include "Platform.h"
#include "ScintillaEditor.h"
#include "ScopedEnvironment.h"
#include "ScriptedDialogs.h"
#include "Unit1.h"
#include "WindowTest.h"
#include "WindowTestSupport.h"

using SD = ScriptedDialogs;

namespace {

// Creates the parent folder first, so a test can name a file in a folder that does not exist yet.
// The path goes through a QString, so a name that is not valid UTF-8 has to be written with
// Platform::writeFile instead.
void write(const QString& path, const std::string& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    Platform::writeFile(path.toStdString(), bytes);
}

const QString kStubProgram = wholeBuildPath(JOV_STUB_PROGRAM);

// A program that writes its working folder and arguments beside itself (see
// tools/stub_program.cpp), copied to `path`.
QString makeStub(const QString& path)
{
    // The result is where the stub's record will appear: for ".../program/jovedit" it is
    // ".../program/record.txt". An old record is not removed here; waitForRecord does that after
    // reading it.
    QDir().mkpath(QFileInfo(path).absolutePath());
    // QFile::copy refuses to overwrite, and several tests put a stub at the same path.
    QFile::remove(path);
    if (!QFile::copy(kStubProgram, path)) qFatal("cannot copy the stub program");
    // The execute bit has to be there for the copy to be started as a program on POSIX systems.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return QFileInfo(path).absolutePath() + "/record.txt";
}

// The editor's own name on this system, for a stub standing in for it.
QString editorStub(const QTemporaryDir& dir)
{
#ifdef _WIN32
    return dir.filePath("program/jovedit.exe");
#else
    return dir.filePath("program/jovedit");
#endif
}

// A path as the program hands it to another one: with the host's separator.
QString handed(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

#ifndef _WIN32  // for the listing of links and special files
// Keeps the order of the entries, so comparing the result checks the sorting as well as the
// contents.
QStringList shownNames(const std::vector<FileBrowser::Entry>& entries)
{
    QStringList names;
    for (const auto& entry : entries) names << entry.shown;
    return names;
}
#endif

#ifndef _WIN32
// Opens the writing end of a FIFO, and closes it again, if the test is still
// running five seconds on: a read of the FIFO that blocks the window then
// ends, and the test fails instead of hanging.
class FifoWatch {
public:
    // The path is kept as encoded bytes, so the thread needs nothing from the caller's string. The
    // thread starts in the constructor's body, when the mutex, the condition and both flags
    // already exist.
    explicit FifoWatch(const QString& fifo) : fifo_(QFile::encodeName(fifo))
    {
        thread_ = std::thread([this] {
            std::unique_lock lock(mutex_);
            // Returns true as soon as the destructor has set over_, and false when the five
            // seconds run out first. The predicate also covers a spurious wake-up and a destructor
            // that ran before this wait began.
            if (done_.wait_for(lock, std::chrono::seconds(5), [this] { return over_; })) return;
            // Set before the FIFO is opened: a reader released by that open then finds the flag
            // already true when the test asks blocked().
            blocked_ = true;
            // With O_NONBLOCK, opening for writing fails at once when nobody is reading, so this
            // thread cannot hang in its turn. When there is a reader, the open lets it go on and
            // the close gives it end of file.
            const int end = ::open(fifo_.constData(), O_WRONLY | O_NONBLOCK);
            if (end >= 0) ::close(end);
        });
    }
    // Sets the flag under the mutex so the waiting thread cannot miss it, and then joins:
    // destroying a std::thread that is still joinable ends the process.
    ~FifoWatch()
    {
        {
            std::lock_guard lock(mutex_);
            over_ = true;
        }
        done_.notify_one();
        thread_.join();
    }
    bool blocked() const { return blocked_; }

private:
    QByteArray fifo_;
    std::mutex mutex_;
    std::condition_variable done_;
    // Read and written only with mutex_ held.
    bool over_ = false;
    // Atomic because the test reads it without taking the mutex.
    std::atomic<bool> blocked_{false};
    std::thread thread_;
};

// The complete message for a path that is not an ordinary file, with the path in the host's
// separators.
std::string notOrdinary(const QString& path)
{
    return "Cannot open file \"" + QDir::toNativeSeparators(path).toStdString() +
           "\". It is not an ordinary file.";
}

// lstat looks at the entry itself, neither following a link nor opening the FIFO, so the check
// cannot block. A path that is gone gives false.
bool isFifo(const QString& path)
{
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISFIFO(st.st_mode);
}
#endif

// Gives the record as lines: the working folder first, then one line for each thing handed over,
// such as "[+run]" and "[m.map]".
QStringList waitForRecord(const QString& record)
{
    // qWaitFor keeps the event loop running while it waits, up to ten seconds. On a timeout the
    // marker list is returned, which matches no expected record, so the caller's comparison fails
    // with a readable reason.
    if (!QTest::qWaitFor([&] { return QFile::exists(record); }, 10000)) return {"<never started>"};
    QFile file(record);
    file.open(QIODevice::ReadOnly);
    // Splitting "a\nb\n" would give an empty third part after the last newline; skipping empty
    // parts leaves just "a" and "b".
    const QStringList lines = QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
    // Left in place, the record would satisfy the next wait at the same path before the new
    // program had written anything.
    file.remove();
    return lines;
}

}  // namespace

// One object serves the whole run: initTestCase fills the folder once, while init and cleanup open
// and close a window around each test and each data row. Slots ending in _data supply the rows for
// the slot of the same name.
class BrowserTest : public WindowTest {
    Q_OBJECT

    // What a second window is told of where this one stands.
    QString fromHere() const { return QString("from %1,%2").arg(form->x()).arg(form->y()); }

    // Lives as long as the test object, so files made by one test are still there for the next.
    QTemporaryDir dir;

    QString missions() const { return dir.filePath("missions"); }
    // Gives -1 for a name that is not listed. mouseClick needs a listed name, since there is no
    // item to aim at for -1.
    int rowOf(const QString& name) const
    {
        const auto items = form->FileListBox1->findItems(name, Qt::MatchExactly);
        return items.isEmpty() ? -1 : form->FileListBox1->row(items.front());
    }
    // Moves the current row without any mouse event. On the row that is already current nothing
    // changes and no signal comes, so a repeated choice has to be tested with mouseClick.
    void click(const QString& name) { form->FileListBox1->setCurrentRow(rowOf(name)); }
    // A click with the mouse on the row, whether or not it is selected.
    void mouseClick(const QString& name)
    {
        // visualItemRect is in the viewport's coordinates, so the click goes to the viewport and
        // not to the list itself.
        QListWidget* list = form->FileListBox1;
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier,
                          list->visualItemRect(list->item(rowOf(name))).center());
    }
    QString text() const { return form->SynEdit1->text(); }

private slots:
    void initTestCase()
    {
        // The contents differ from file to file, so the text in the editor tells which one was
        // loaded. Only a.map ends in a newline.
        write(missions() + "/a.map", "alpha\n");
        write(missions() + "/b.map", "bravo");
        write(missions() + "/c.map", "charlie");
        write(missions() + "/with blank \xC3\xA9.map", "blank");
        write(missions() + "/.hidden.map", "hidden");
        QDir().mkpath(missions() + "/sub");
    }
    void init()
    {
        // The map name is set to a known value, so a test can tell that nothing was loaded by
        // finding "jovtemp.map" still there.
        openWindow({.prepare = [](AllEdit& a) { a.MapName = "jovtemp.map"; }});
        // A check that fails inside a helper returns only from the helper. The failure has to be
        // asked for here, before the form is used.
        if (QTest::currentTestFailed()) return;
        form->showFolder(missions().toStdString());
        form->CheckBox1->setChecked(true);
    }
    void cleanup() { closeWindow(); }

    void listsTheOrdinaryFilesAndFolders()
    {
        QStringList files;
        for (int i = 0; i < form->FileListBox1->count(); ++i)
            files << form->FileListBox1->item(i)->text();
        // The exact list also shows what is left out: neither the folder "sub" nor ".hidden.map"
        // may be among the files.
        QCOMPARE(files, (QStringList{"a.map", "b.map", "c.map", "with blank \xC3\xA9.map"}));
        QVERIFY(!form->DirectoryListBox1->findItems("sub", Qt::MatchEndsWith).isEmpty());
        // Showing a folder also makes it the current folder of the process, which other tests have
        // to reckon with.
        QCOMPARE(QDir::currentPath(), QDir(missions()).absolutePath());
#ifdef _WIN32
        // The folder's drive is among the drives, each a letter and a colon.
        const std::vector<std::string> drives = Platform::drives();
        // The first two characters, in upper case: "c:/x/missions" gives "C:".
        const std::string drive = missions().left(2).toUpper().toStdString();
        QVERIFY(std::find(drives.begin(), drives.end(), drive) != drives.end());
#else
        QCOMPARE(Platform::drives().front(), std::string("/"));
#endif
        // A folder that does not exist is reported by an exception to the caller; no dialog is
        // queued for it.
        QVERIFY_THROWS_EXCEPTION(AppError, form->showFolder(dir.filePath("gone").toStdString()));
    }

#ifndef _WIN32
    // Symbolic links, hidden dot files and named pipes are POSIX's.
    void theListingFollowsLinksAndLeavesOutHiddenAndSpecialEntries()
    {
        // A folder of its own, so the extra entries do not turn up in the list of maps that other
        // tests compare.
        const QString folder = dir.filePath("kinds");
        write(folder + "/b.map", "b");
        write(folder + "/A.map", "a");
        write(folder + "/c.MAP", "c");
        write(folder + "/.hidden.map", "h");
        QDir().mkpath(folder + "/Zeta");
        QDir().mkpath(folder + "/alpha");
        QDir().mkpath(folder + "/.git");
        QVERIFY(QFile::link(folder + "/b.map", folder + "/link to b.map"));
        QVERIFY(QFile::link(folder + "/alpha", folder + "/link to alpha"));
        // The target is not there, so this link leads to neither a file nor a folder and is
        // expected in neither list.
        QVERIFY(QFile::link(folder + "/nowhere", folder + "/broken.map"));
        QCOMPARE(::mkfifo(QFile::encodeName(folder + "/pipe.map").constData(), 0600), 0);

        const FileBrowser::Listing listing =
            FileBrowser::listFolder(folder.toStdString(), all->codePage);
        QCOMPARE(shownNames(listing.files),
                 (QStringList{"A.map", "b.map", "c.MAP", "link to b.map"}));
        // The order ignores case: by plain character codes "Zeta" would come before "alpha". A
        // link to a folder counts as a folder and is sorted under its own name.
        QCOMPARE(shownNames(listing.folders), (QStringList{"alpha", "link to alpha", "Zeta"}));

        form->showFolder(folder.toStdString());
        QStringList shown;
        for (int i = 0; i < form->FileListBox1->count(); ++i)
            shown << form->FileListBox1->item(i)->text();
        QCOMPARE(shown, shownNames(listing.files));
        QCOMPARE(form->FileListBox1->sizeHintForRow(0), 16);
        QCOMPARE(form->DirectoryListBox1->findItems("Zeta", Qt::MatchEndsWith).size(), 1);
        QVERIFY(form->DirectoryListBox1->findItems(".git", Qt::MatchEndsWith).isEmpty());
    }
#endif

    void fastViewUncheckedChangesNothing()
    {
        // With the box unticked a choice in the list must leave the text, the label and the map
        // name as init set them up.
        form->CheckBox1->setChecked(false);
        click("a.map");
        QCOMPARE(text(), QString());
        QCOMPARE(form->Label1->text(), QString());
        QCOMPARE(all->MapName, std::string("jovtemp.map"));
    }

    void fastViewLoadsTheClickedFile()
    {
        click("a.map");
        const QString path = handed(missions() + "/a.map");
        QCOMPARE(text(), QString("alpha\n"));
        QCOMPARE(form->Label1->text(), path);
        QCOMPARE(form->PageControl1->tabText(0), path);
        QCOMPARE(all->MapName, std::string("a.map"));
        QVERIFY(!form->SynEdit1->modified());
        QCOMPARE(form->StatusPanels[1]->text(), QString());
        QCOMPARE(form->StatusPanels[0]->text(), QString("  1: 1: 2"));
        // Save writes back to the file the browser loaded.
        form->SynEdit1->setFocus();
        // The caret stands at the start after a load, so the "x" lands before "alpha" and the
        // saved file reads "xalpha\n".
        QTest::keyClicks(form->SynEdit1, "x");
        form->FileSave1Execute();
        QCOMPARE(DocumentCodec::readFileBytes(path.toStdString()), std::string("xalpha\n"));
        // Puts the shared file back, since later tests expect "alpha\n" from it.
        write(path, "alpha\n");
    }

    // The answer travels as an int and is cast back to Answer in the test. The column "loads" says
    // whether the clicked file ends up in the editor.
    void fastViewWithChanges_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("saveConfirmed");
        QTest::addColumn<bool>("loads");
        QTest::newRow("No drops the changes") << int(Answer::No) << false << true;
        QTest::newRow("Yes and saved") << int(Answer::Yes) << true << true;
        QTest::newRow("Yes and the save dialog cancelled keeps the text")
            << int(Answer::Yes) << false << false;
    }
    void fastViewWithChanges()
    {
        QFETCH(int, answer);
        QFETCH(bool, saveConfirmed);
        QFETCH(bool, loads);
        change(form->SynEdit1, "my work");
        QVERIFY(form->SynEdit1->modified());
        const QString savedAs = dir.filePath("saved-as.map");
        // Queued before the click, because the dialog is answered while the click is being
        // handled. The save dialog follows only after a Yes, and std::nullopt stands for
        // cancelling it.
        dialogs->expect(unsaved(QuestionButtons::YesNo, Answer(answer)));
        if (Answer(answer) == Answer::Yes)
            dialogs->expect(SD::SaveFileName{saveConfirmed ? std::optional(savedAs.toStdString())
                                                           : std::nullopt});
        click("b.map");
        QCOMPARE(text(), loads ? QString("bravo") : QString("my work"));
        // A loaded file is unmodified and kept text is still modified, so the flag is the opposite
        // of "loads". In the cancelled row the text stays "my work", modified, and the map name
        // stays "jovtemp.map".
        QCOMPARE(form->SynEdit1->modified(), !loads);
        QCOMPARE(all->MapName, loads ? std::string("b.map") : std::string("jovtemp.map"));
        if (saveConfirmed)
            QCOMPARE(DocumentCodec::readFileBytes(savedAs.toStdString()), std::string("my work"));
    }

    void aFileThatCannotBeReadChangesNothing()
    {
        click("a.map");
        change(form->SynEdit1, "edited");
        // Two dialogs in this order: the question about the unsaved text, then the error. The No
        // allows the text to be dropped, yet it must survive because the read fails afterwards.
        dialogs->expect(unsaved(QuestionButtons::YesNo, Answer::No)).expect(SD::Error{"gone.map"});
        // The file exists just long enough to be listed; removing it without showing the folder
        // again leaves a row whose file is gone.
        write(missions() + "/gone.map", "x");
        form->showFolder(missions().toStdString());
        QFile::remove(missions() + "/gone.map");
        click("gone.map");
        QCOMPARE(text(), QString("edited"));
        QVERIFY(form->SynEdit1->modified());
        QCOMPARE(form->Label1->text(), handed(missions() + "/a.map"));
        QCOMPARE(all->MapName, std::string("a.map"));
        QCOMPARE(form->PageControl1->tabText(0), handed(missions() + "/a.map"));
    }

#ifndef _WIN32
    // A FIFO put in a listed file's place, or dropped on the editor, is no
    // document: it is refused before the unsaved text is asked about, no
    // second window starts for it, and the text and the FIFO stay as they were.
    void aFifoChosenOrDroppedIsRefusedAndChangesNothing()
    {
        const QString stub = editorStub(dir);
        makeStub(stub);
        // The stub takes the editor's place, and InitExeDir is called after the path is set and
        // before anything could start a second window.
        all->executablePath = stub.toStdString();
        all->InitExeDir();
        click("a.map");
        change(form->SynEdit1, "edited");
        const QString fifo = missions() + "/swapped.map";
        // The listing leaves out FIFOs, so an ordinary file is listed first and then exchanged for
        // a FIFO of the same name.
        write(fifo, "x");
        form->showFolder(missions().toStdString());
        QFile::remove(fifo);
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        // Starts once the FIFO exists and before the first action that could read it. It stays
        // alive to the end of the test.
        const FifoWatch watch(fifo);

        // Only the error is queued although the text is modified, so a question about unsaved text
        // would be an unexpected dialog.
        dialogs->expect(SD::Error{notOrdinary(fifo)});
        click("swapped.map");
        dialogs->expect(SD::Error{notOrdinary(fifo)});
        // Return takes the other route, the one that opens the file in a second window; it has to
        // refuse the FIFO too.
        QTest::keyClick(form->FileListBox1, Qt::Key_Return);
        // Dropped: the first would load here, the second open beside.
        QMimeData data;
        // The same FIFO twice sends one through loading here and one through opening beside, which
        // is why two errors are expected for the drop.
        data.setUrls({QUrl::fromLocalFile(fifo), QUrl::fromLocalFile(fifo)});
        QWidget* target = form->SynEdit1->viewport();
        QDragEnterEvent enter(QPoint(20, 20), Qt::CopyAction, &data, Qt::LeftButton,
                              Qt::NoModifier);
        QApplication::sendEvent(target, &enter);
        dialogs->expect(SD::Error{notOrdinary(fifo)}).expect(SD::Error{notOrdinary(fifo)});
        QDropEvent drop(QPointF(20, 20), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &drop);

        QVERIFY2(!watch.blocked(), "the window waited on the FIFO");
        QCOMPARE(dialogs->problems(), std::string());
        QCOMPARE(text(), QString("edited"));
        QVERIFY(form->SynEdit1->modified());
        QCOMPARE(form->Label1->text(), handed(missions() + "/a.map"));
        QCOMPARE(all->MapName, std::string("a.map"));
        QVERIFY(isFifo(fifo));
        QFile::remove(fifo);
    }
#endif

    void arrowKeysLoadEveryFilePassed()
    {
        click("a.map");
        form->FileListBox1->setFocus();
        QTest::keyClick(form->FileListBox1, Qt::Key_Down);
        QCOMPARE(text(), QString("bravo"));
        QTest::keyClick(form->FileListBox1, Qt::Key_Down);
        QCOMPARE(text(), QString("charlie"));
        // A letter typed in the list jumps to the next row that begins with it, and "with blank"
        // is the only one with a w. A row reached that way has to load like one reached by an
        // arrow.
        QTest::keyClick(form->FileListBox1, Qt::Key_W);
        QCOMPARE(text(), QString("blank"));
        QCOMPARE(all->MapName, std::string("with blank \xC3\xA9.map"));
    }

    void everyMouseClickLoadsTheClickedFileEvenWhenItIsSelected()
    {
        // After New.
        mouseClick("a.map");
        QCOMPARE(text(), QString("alpha\n"));
        // New empties the text but leaves a.map selected, so the next click changes no selection
        // and must load all the same.
        form->FileNew1Execute();
        QCOMPARE(text(), QString());
        mouseClick("a.map");
        QCOMPARE(text(), QString("alpha\n"));

        // After a Yes whose save was cancelled: the next click asks again.
        change(form->SynEdit1, "mine");
        dialogs->expect(unsaved(QuestionButtons::YesNo, Answer::Yes))
            .expect(SD::SaveFileName{std::nullopt});
        mouseClick("a.map");
        // The macro keeps running the event loop, as the question may come only after mouseClick
        // has returned.
        QTRY_VERIFY(dialogs->done());
        QCOMPARE(text(), QString("mine"));
        dialogs->expect(unsaved(QuestionButtons::YesNo, Answer::No));
        mouseClick("a.map");
        QTRY_COMPARE(text(), QString("alpha\n"));

        // After a read that failed.
        write(missions() + "/late.map", "x");
        // Lists late.map and then removes it, so the first click fails. The file is written again
        // without a new listing, and the second click falls on the row that is already selected.
        form->showFolder(missions().toStdString());
        QFile::remove(missions() + "/late.map");
        dialogs->expect(SD::Error{"late.map"});
        mouseClick("late.map");
        QVERIFY(dialogs->done());
        write(missions() + "/late.map", "late");
        mouseClick("late.map");
        QCOMPARE(text(), QString("late"));
        QFile::remove(missions() + "/late.map");

        // After ticking "Fast view" with the row already selected.
        form->CheckBox1->setChecked(false);
        mouseClick("b.map");
        QCOMPARE(text(), QString("late"));
        form->CheckBox1->setChecked(true);
        mouseClick("b.map");
        QCOMPARE(text(), QString("bravo"));
    }

    void aDoubleClickWhoseClickAsksStillStartsTheSecondWindow()
    {
        const QString stub = editorStub(dir);
        const QString record = makeStub(stub);
        all->executablePath = stub.toStdString();
        all->InitExeDir();
        // The modified text makes the first click raise a question, which must not swallow the
        // double click that follows.
        change(form->SynEdit1, "my work");
        dialogs->expect(unsaved(QuestionButtons::YesNo, Answer::No));
        QListWidget* list = form->FileListBox1;
        // Worked out once, so all four mouse events fall on the same row and the two clicks count
        // as one double click.
        const QPoint at = list->visualItemRect(list->item(rowOf("c.map"))).center();
        // What a mouse sends for a double click: a click, then the double click.
        QTest::mousePress(list->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        QTest::mouseRelease(list->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        QTest::mouseRelease(list->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        QCOMPARE(waitForRecord(record),
                 (QStringList{dir.filePath("program"), "[" + handed(missions() + "/c.map") + "]",
                              fromHere()}));
        // The first click also loaded the file here, as the No allowed it, so c.map is in both
        // windows.
        QCOMPARE(text(), QString("charlie"));
    }

    void theFocusComingInIsNoChoiceAndReturnOpensTheFileInASecondWindow()
    {
        const QString stub = editorStub(dir);
        const QString record = makeStub(stub);
        all->executablePath = stub.toStdString();
        all->InitExeDir();
        // A load would ask about this text: no box may come.
        change(form->SynEdit1, "my work");
        // A widget gets keyboard focus only in an active window. Activation can take a moment,
        // hence the retrying check below.
        QApplication::setActiveWindow(form.get());
        form->FileListBox1->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(form->FileListBox1->hasFocus());
        // The list made its first row current on its own.
        QCOMPARE(form->FileListBox1->currentRow(), 0);
        QCOMPARE(text(), QString("my work"));
        // The text is still modified, but a second window leaves it alone, so no question is
        // expected here.
        QTest::keyClick(form->FileListBox1, Qt::Key_Return);
        QCOMPARE(waitForRecord(record),
                 (QStringList{dir.filePath("program"), "[" + handed(missions() + "/a.map") + "]",
                              fromHere()}));
        QCOMPARE(text(), QString("my work"));
    }

    void withNoGameFolderTheListsShowTheCurrentFolder_data()
    {
        // The "missing" row names a game folder that does not exist and expects it to be reported;
        // the "empty" row has nothing to report. Both must end in the current folder.
        QTest::addColumn<QString>("jov");
        QTest::addColumn<bool>("reported");
        QTest::newRow("empty") << "" << false;
        QTest::newRow("missing") << "/no/such/folder" << true;
    }
    void withNoGameFolderTheListsShowTheCurrentFolder()
    {
        QFETCH(QString, jov);
        QFETCH(bool, reported);
        const QString program = dir.filePath("portable");
        QDir().mkpath(program);
        for (const char* data : {"Allperemen.txt", "C.hgl"}) {
            // The test runs once for each row in the same folder, and QFile::copy does not
            // overwrite the copies from the row before.
            QFile::remove(program + "/" + data);
            QVERIFY(QFile::copy(kDataFolder + "/" + data, program + "/" + data));
        }
        write(program + "/jovedit.INI", "[Path]\nJOV=" + jov.toStdString() + "\n");
        endWindow();  // which goes back to the folder the tests started in
        // Has to come after endWindow, which changes the current folder; the new window is then
        // expected to list the missions folder.
        QVERIFY(QDir::setCurrent(missions()));
        openWindow(
            {.prepare =
                 [&](AllEdit& a) { a.executablePath = (program + "/jovedit").toStdString(); },
             .arguments = std::vector<std::string>{},
             .errors = reported ? std::vector<std::string>{"/no/such/folder"}
                                : std::vector<std::string>{},
             .show = false});
        QVERIFY(dialogs->done());
        QCOMPARE(QString::fromStdString(form->browser->folder()),
                 handed(QDir(missions()).absolutePath()));
        QVERIFY(!form->DirectoryListBox1->findItems("sub", Qt::MatchEndsWith).isEmpty());
        QVERIFY(!form->FileListBox1->findItems("a.map", Qt::MatchExactly).isEmpty());
    }

    void aNameThatIsNotUtf8IsListedLoadedSavedAndPassedOnAsItsBytes()
    {
        if (std::string(Platform::name()) == "portable")
            QSKIP("the portable layer takes names to be UTF-8");
        // Kept as std::string throughout: the single byte E9 is not valid UTF-8 and would not
        // survive the way through a QString.
        const std::string folder = dir.filePath("latin").toStdString();
        QDir().mkpath(QString::fromStdString(folder));
        const std::string name = "caf\xE9.MAP";  // made on a windows-1252 system
        const std::string path = folder + "/" + name;
        Platform::writeFile(path, "old\n");
        form->showFolder(folder);
        // In windows-1252 the byte E9 is the letter é, which UTF-8 writes as C3 A9. The lists and
        // captions show this decoded name, while savePath and MapName have to keep the original
        // byte.
        const QString shown = QString::fromUtf8("caf\xC3\xA9.MAP");
        QCOMPARE(form->FileListBox1->count(), 1);
        QCOMPARE(form->FileListBox1->item(0)->text(), shown);

        mouseClick(shown);
        QCOMPARE(text(), QString("old\n"));
        QCOMPARE(form->savePath(), path);
        QCOMPARE(all->MapName, name);
        QCOMPARE(form->Label1->text(), QString::fromStdString(folder) + "/" + shown);
        QCOMPARE(form->PageControl1->tabText(0), QString::fromStdString(folder) + "/" + shown);
        form->SynEdit1->setFocus();
        QTest::keyClicks(form->SynEdit1, "x");
        form->FileSave1Execute();
        QCOMPARE(DocumentCodec::readFileBytes(path), std::string("xold\n"));

        const QString stub = editorStub(dir);
        const QString record = makeStub(stub);
        all->executablePath = stub.toStdString();
        all->InitExeDir();
        form->FileDblclick();
        // waitForRecord would decode the record as UTF-8 and lose the byte in question, so the
        // file is awaited and compared here as raw bytes.
        QVERIFY(QTest::qWaitFor([&] { return QFile::exists(record); }, 10000));
        const std::string recorded = DocumentCodec::readFileBytes(record.toStdString());
        QFile::remove(record);
        QCOMPARE(recorded, dir.filePath("program").toStdString() + "\n[" + path + "]\nfrom " +
                               std::to_string(form->x()) + "," + std::to_string(form->y()) + "\n");

        // Run map hands the game the map's name as its bytes.
        if (QStandardPaths::findExecutable("wine").isEmpty()) {
            const QString game = dir.filePath("latin game");
            const QString gameRecord = makeStub(game + "/bin/corejov.exe");
            all->GamePath = game.toStdString();
            all->CoreName = "corejov.exe";
            form->Action31Execute();
            QVERIFY(QTest::qWaitFor([&] { return QFile::exists(gameRecord); }, 10000));
            QCOMPARE(DocumentCodec::readFileBytes(gameRecord.toStdString()),
                     (game + "/bin").toStdString() + "\n[+run]\n[" + name + "]\n");
            QFile::remove(gameRecord);
        }
        ::unlink(path.c_str());
    }

    void secondWindowGetsTheExactPath()
    {
        const QString stub = editorStub(dir);
        const QString record = makeStub(stub);
        all->executablePath = stub.toStdString();
        all->InitExeDir();
        // Unticked so that the choice only makes the row current; FileDblclick then works on that
        // row without a load here first.
        form->CheckBox1->setChecked(false);
        click("with blank \xC3\xA9.map");
        form->FileDblclick();
        // It is told where this window stands, to open beside it.
        QCOMPARE(
            waitForRecord(record),
            (QStringList{dir.filePath("program"),
                         "[" + handed(missions() + "/with blank \xC3\xA9.map") + "]", fromHere()}));
    }

    // Files dropped on the editor: the first loads here, each other opens in
    // a second window, as a double click in the browser opens it.
    void aDropOfTwoFilesLoadsTheFirstAndOpensTheSecondBeside()
    {
        const QString stub = editorStub(dir);
        const QString record = makeStub(stub);
        all->executablePath = stub.toStdString();
        all->InitExeDir();
        const QString first = dir.filePath("first.map"), second = dir.filePath("second.map");
        write(first, "first\n");
        write(second, "second\n");
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(first), QUrl::fromLocalFile(second)});
        QWidget* target = form->SynEdit1->viewport();
        // A drop is preceded by a drag entering the widget, and Qt delivers the drop only where
        // that was accepted. sendEvent returns after the handling, so the results can be checked
        // straight away.
        QDragEnterEvent enter(QPoint(20, 20), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &enter);
        QVERIFY(enter.isAccepted());
        QDropEvent drop(QPointF(20, 20), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &drop);
        QCOMPARE(form->SynEdit1->text(), QString("first\n"));
        QCOMPARE(QString::fromStdString(form->savePath()), handed(first));
        QCOMPARE(waitForRecord(record),
                 (QStringList{dir.filePath("program"), "[" + handed(second) + "]", fromHere()}));
    }

    // An answer of -1 goes with unmodified text, for which no question is queued. "arguments"
    // lists what the stub should record after its working folder, each in brackets.
    void runMapStartsTheGame_data()
    {
        QTest::addColumn<QString>("mapName");
        QTest::addColumn<bool>("modified");
        QTest::addColumn<int>("answer");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("throughWine");
        QTest::newRow("default") << "jovtemp.map" << false << -1
                                 << QStringList{"[+run]", "[jovtemp.map]"} << false;
        // Windows hands the game one command line, which the game splits at
        // blanks: the name goes on it quoted. Elsewhere it is one argument.
        QTest::newRow("blanks stay one argument")
            << "my map.map" << false << -1 << QStringList{"[+run]", "[my map.map]"} << false;
        QTest::newRow("letters beyond ASCII and blanks stay one argument")
            << QString::fromUtf8("\u00DCbung Stra\u00DFe.map") << false << -1
            << QStringList{"[+run]", QString::fromUtf8("[\u00DCbung Stra\u00DFe.map]")} << false;
        QTest::newRow("quotes and backslashes come through as they are")
            << "say \"hi\" \\\"x\\" << false << -1 << QStringList{"[+run]", "[say \"hi\" \\\"x\\]"}
            << false;
#ifndef _WIN32
        // Where wine is on the PATH, a game whose name ends in ".exe" is
        // started through it, the game's path its first argument.
        QTest::newRow("a .exe through wine")
            << "m.map" << false << -1 << QStringList{"[+run]", "[m.map]"} << true;
#endif
        // An empty name is left off altogether: the game gets "+run" alone, not an empty second
        // argument.
        QTest::newRow("empty map name") << "" << false << -1 << QStringList{"[+run]"} << false;
        QTest::newRow("Cancel still starts")
            << "m.map" << true << int(Answer::Cancel) << QStringList{"[+run]", "[m.map]"} << false;
        // No save dialog is queued for this row, and the text must still be modified after the
        // start.
        QTest::newRow("Yes without a save path saves nothing")
            << "m.map" << true << int(Answer::Yes) << QStringList{"[+run]", "[m.map]"} << false;
    }
    void runMapStartsTheGame()
    {
        QFETCH(QString, mapName);
        QFETCH(bool, modified);
        QFETCH(int, answer);
        QFETCH(QStringList, arguments);
        QFETCH(bool, throughWine);
        const QString game = dir.filePath("game dir");
        const QString bin = game + "/bin";
        QString record = makeStub(bin + "/corejov.exe");
#ifndef _WIN32
        // The PATH holds a wine only where the row asks for one: the machine's
        // own would start in the stub's place.
        const QString tools = dir.filePath(throughWine ? "with wine" : "without wine");
        // Created even when it stays empty, so the PATH names an existing folder with no wine in
        // it.
        QDir().mkpath(tools);
        if (throughWine) {
            // Now wine's record is awaited, and its arguments begin with the game's path:
            // "[.../bin/corejov.exe]", "[+run]", "[m.map]".
            record = makeStub(tools + "/wine");
            arguments.prepend("[" + bin + "/corejov.exe]");
        }
        // Declared outside the inner block, so it is still in force when the game is started
        // further down.
        const ScopedEnvironment path("PATH", QFile::encodeName(tools));
#endif
        all->GamePath = game.toStdString();
        all->CoreName = "corejov.exe";
        all->MapName = mapName.toStdString();
        // The change comes before the start, which then asks with a Cancel button, unlike the Yes
        // or No question of the file list.
        if (modified) {
            change(form->SynEdit1, "changed");
            dialogs->expect(unsaved(QuestionButtons::YesNoCancel, Answer(answer)));
        }
        form->Action31Execute();
        // The working folder is the game's "bin" in each row, even when wine, which stands
        // elsewhere, is the program started.
        QCOMPARE(waitForRecord(record), QStringList{bin} + arguments);
        QCOMPARE(form->SynEdit1->modified(), modified);
    }

    void coreNameCancelledIsTheDefault()
    {
        all->CoreName = "other.exe";
        // The box offers the default and not the current "other.exe". Cancelling puts that default
        // in place instead of keeping the old name.
        dialogs->expect(SD::Input{"Core Name", "Full name with .exe", "corejov.exe", std::nullopt});
        form->Action32Execute();
        QCOMPARE(all->CoreName, std::string("corejov.exe"));
        dialogs->expect(SD::Input{"Core Name", "Full name with .exe", "corejov.exe", "x.exe"});
        form->Action32Execute();
        QCOMPARE(all->CoreName, std::string("x.exe"));
    }

    void gameFolderPicker()
    {
        all->GamePath = dir.filePath("gone").toStdString();
        // The stored folder is gone, so the picker starts with an empty path, and cancelling it
        // clears GamePath.
        dialogs->expect(SD::PickFolder{"Indicate a path up to a folder JOV", "", std::nullopt});
        form->Action30Execute();
        QCOMPARE(all->GamePath, std::string());
        all->GamePath = missions().toStdString();
        // An existing folder is handed to the picker as its starting point, and the one chosen
        // replaces it.
        dialogs->expect(SD::PickFolder{"Indicate a path up to a folder JOV",
                                       missions().toStdString(), dir.path().toStdString()});
        form->Action30Execute();
        QCOMPARE(all->GamePath, dir.path().toStdString());
    }
};

// Supplies main with a QApplication. The moc output is included below because the Q_OBJECT class
// is defined in this source file and not in a header.
QTEST_MAIN(BrowserTest)
#include "tst_browser.moc"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <functional>
#include <optional>
#include <grp.h>
#include <random>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "AllEdit.h"
#include "DocumentCodec.h"
#include "Platform.h"
#include "ScintillaEditor.h"
#include "ScriptedDialogs.h"
#include "Unit1.h"
#include "WindowTest.h"

using SD = ScriptedDialogs;

// Saves that fail on the way to the disk, through the window's own commands:
// the old file stays whole, the error names the file once, and the command
// stops where it was (a document stays modified).
namespace {

constexpr uid_t kNobody = 65534;
constexpr gid_t kNoGroup = 65534;
// Larger than the size limit, and two of them do not fit on the small disk.
constexpr size_t kTextBytes = 600 * 1024;
constexpr rlim_t kFileSizeLimit = 64 * 1024;

bool isRoot() { return geteuid() == 0; }

// Every byte value but CR: LF breaks only, so the editor writes it back as read.
std::string randomText(unsigned seed)
{
    std::mt19937 random(seed);
    std::string bytes(kTextBytes, '\0');
    for (char& c : bytes) {
        const unsigned value = random() % 255;
        c = char(value == '\r' ? 255 : value);
    }
    return bytes;
}

// Permissions do not bind root, so a root run takes the identity of the
// unprivileged user while the save runs. The saved set-user-ID stays root,
// which lets the identity come back afterwards within this same process, where
// the window and its scripted dialogs live.
class AsNobody {
public:
    AsNobody() : active_(isRoot())
    {
        if (!active_) return;
        groups_.resize(size_t(getgroups(0, nullptr)));
        getgroups(int(groups_.size()), groups_.data());
        failed_ = setgroups(0, nullptr) != 0 || setresgid(kNoGroup, kNoGroup, 0) != 0 ||
                  setresuid(kNobody, kNobody, 0) != 0;
        if (failed_) restore();
    }
    ~AsNobody() { restore(); }
    AsNobody(const AsNobody&) = delete;
    AsNobody& operator=(const AsNobody&) = delete;
    bool failed() const { return failed_; }

private:
    void restore()
    {
        if (!active_) return;
        active_ = false;
        if (setresuid(0, 0, 0) != 0 || setresgid(0, 0, 0) != 0 ||
            setgroups(groups_.size(), groups_.data()) != 0)
            qFatal("cannot become root again: %s", strerror(errno));
    }

    bool active_;
    bool failed_ = false;
    std::vector<gid_t> groups_;
};

// A file-size limit as a full disk shows it to the writer; the process's own
// limit and signal handling come back with the end of the scope.
class FileSizeLimit {
public:
    FileSizeLimit()
    {
        getrlimit(RLIMIT_FSIZE, &old_);
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        sigaction(SIGXFSZ, &ignore, &oldAction_);
        rlimit small = old_;
        small.rlim_cur = kFileSizeLimit;
        setrlimit(RLIMIT_FSIZE, &small);
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &old_);
        sigaction(SIGXFSZ, &oldAction_, nullptr);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit old_{};
    struct sigaction oldAction_ {};
};

// Mounts made by this test stay in a mount namespace of its own, so that
// nothing is left mounted on the machine, even when the test dies.
bool ownMountNamespace(QString* why)
{
    static int state = 0;  // 0 not tried, 1 ready, -1 refused
    if (state == 0) {
        const bool ok = unshare(CLONE_NEWNS) == 0 &&
                        mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
        state = ok ? 1 : -1;
        if (!ok) *why = QString::fromLocal8Bit(strerror(errno));
    }
    return state == 1;
}

enum class Fault {
    ReadOnlyFolder,
    ReadOnlyFile,
    RefusedRename,
    FolderInItsPlace,
    SizeLimit,
    FullDisk,
};

enum class Command { Save, SaveAs, CloseSavingTheDocument, SaveSettings };

const char* faultName(Fault fault)
{
    switch (fault) {
        case Fault::ReadOnlyFolder: return "read-only folder and no room for a backup";
        case Fault::ReadOnlyFile: return "read-only file";
        case Fault::RefusedRename: return "rename refused";
        case Fault::FolderInItsPlace: return "non-empty folder in the file's place";
        case Fault::SizeLimit: return "file-size limit";
        case Fault::FullDisk: return "full disk";
    }
    return "";
}

// What the error must say beside the file's name: why the save failed.
const char* reasonOf(Fault fault)
{
    switch (fault) {
        // The file itself is writable and would be written in place, behind
        // a backup that the state folder (the build's, not the user's) has
        // no room for.
        case Fault::ReadOnlyFolder: return "No backup of it could be made";
        case Fault::ReadOnlyFile: return "is not writable";
        case Fault::RefusedRename: return "Operation not permitted";
        case Fault::FolderInItsPlace: return Platform::kNotOrdinaryFile;
        case Fault::SizeLimit: return "File too large";
        case Fault::FullDisk: return "No space left on device";
    }
    return "";
}

const char* commandName(Command command)
{
    switch (command) {
        case Command::Save: return "Save";
        case Command::SaveAs: return "Save as";
        case Command::CloseSavingTheDocument: return "close, saving";
        case Command::SaveSettings: return "settings on close";
    }
    return "";
}

}  // namespace

class SaveFaultsTest : public WindowTest {
    Q_OBJECT

    QTemporaryDir dir;
    // The folder the failing save writes into, and what must be undone there.
    QString site;
    std::vector<std::function<void()>> undo;

    const std::string oldText = randomText(11);
    const std::string newText = randomText(12);

    QString path(const QString& name) const { return dir.filePath(name); }
    static std::string local(const QString& path) { return path.toLocal8Bit().toStdString(); }
    ScintillaEditor* editor() const { return form->SynEdit1; }

    bool tryClose()
    {
        QCloseEvent event;
        QApplication::sendEvent(form.get(), &event);
        return event.isAccepted();
    }

    static void chmodOrFail(const QString& path, mode_t mode)
    {
        if (chmod(QFile::encodeName(path).constData(), mode) != 0)
            qFatal("chmod %s: %s", qPrintable(path), strerror(errno));
    }
    // Hands the file to the unprivileged user, who runs the save.
    static void giveToNobody(const QString& path)
    {
        if (isRoot() && chown(QFile::encodeName(path).constData(), kNobody, kNoGroup) != 0)
            qFatal("chown %s: %s", qPrintable(path), strerror(errno));
    }

    // Sets up the site so that saving `name` in it fails with `fault`, the old
    // text already in place. Returns where the old text must stay, or a reason
    // to skip.
    QString prepare(Fault fault, const QString& name, QString* skip)
    {
        if (!QDir().mkpath(site)) qFatal("cannot make %s", qPrintable(site));
        const QString file = site + "/" + name;
        switch (fault) {
            case Fault::ReadOnlyFolder: {
                Platform::writeFile(local(file), oldText);
                giveToNobody(file);
                chmodOrFail(site, 0555);
                undo.push_back([this] { chmodOrFail(site, 0755); });
                // Nor is there room for the backup of an in-place write.
                const QString state = site + "-state";
                if (!QDir().mkpath(state)) qFatal("cannot make %s", qPrintable(state));
                chmodOrFail(state, 0555);
                const QByteArray previous = qgetenv("XDG_STATE_HOME");
                qputenv("XDG_STATE_HOME", QFile::encodeName(state));
                undo.push_back([state, previous] {
                    qputenv("XDG_STATE_HOME", previous);
                    chmodOrFail(state, 0755);
                });
                return file;
            }
            case Fault::ReadOnlyFile:
                Platform::writeFile(local(file), oldText);
                chmodOrFail(file, 0444);
                chmodOrFail(site, 0777);
                giveToNobody(site);
                undo.push_back([file] { chmodOrFail(file, 0644); });
                return file;
            case Fault::RefusedRename:
                // A folder with the sticky bit, as /tmp is: the unprivileged
                // user may create files in it and write the file, but not
                // replace a file of another user.
                if (!isRoot()) {
                    *skip = "needs root to own a file that the saving user may not replace";
                    return {};
                }
                Platform::writeFile(local(file), oldText);
                chmodOrFail(file, 0666);
                chmodOrFail(site, 01777);
                return file;
            case Fault::FolderInItsPlace:
                if (!QDir().mkpath(file)) qFatal("cannot make %s", qPrintable(file));
                Platform::writeFile(local(file + "/inside.map"), oldText);
                return file + "/inside.map";
            case Fault::SizeLimit:
                Platform::writeFile(local(file), oldText);
                return file;
            case Fault::FullDisk:
                if (!isRoot()) {
                    *skip = "mounting a small disk needs root";
                    return {};
                }
                if (QString why; !ownMountNamespace(&why)) {
                    *skip = "no mount namespace of our own here: " + why;
                    return {};
                }
                if (mount("tmpfs", QFile::encodeName(site).constData(), "tmpfs", 0, "size=1m") !=
                    0) {
                    *skip = QString("mounting a 1 MB tmpfs is not allowed here: ") +
                            strerror(errno);
                    return {};
                }
                undo.push_back(
                    [this] { umount2(QFile::encodeName(site).constData(), MNT_DETACH); });
                Platform::writeFile(local(file), oldText);
                return file;
        }
        return {};
    }

    // Runs the command with the fault armed. Returns whether the window took
    // the close, or nothing when the fault cannot be armed here.
    std::optional<bool> run(Fault fault, Command command)
    {
        std::optional<AsNobody> nobody;
        std::optional<FileSizeLimit> limit;
        switch (fault) {
            case Fault::ReadOnlyFolder:
            case Fault::ReadOnlyFile:
            case Fault::RefusedRename: nobody.emplace(); break;
            case Fault::SizeLimit: limit.emplace(); break;
            default: break;
        }
        if (nobody && nobody->failed()) return std::nullopt;
        switch (command) {
            case Command::Save: form->FileSave1->trigger(); break;
            case Command::SaveAs: form->FileSaveAS->trigger(); break;
            case Command::CloseSavingTheDocument:
            case Command::SaveSettings: return tryClose();
        }
        return false;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        // The unprivileged user must reach the sites inside.
        chmodOrFail(dir.path(), 0755);
    }

    void init()
    {
        site = path(QString("site-%1").arg(QTest::currentDataTag()).replace(' ', '_'));
        // The program folder is open to the unprivileged user, so that the
        // settings saved on close go through while a document save fails.
        const QString program = path("program");
        QVERIFY(QDir().mkpath(program));
        chmodOrFail(program, 0777);
        openWindow({.prepare = [&](AllEdit& a) {
            a.executablePath = local(program + "/jovedit");
            a.InitExeDir();
            a.GamePath = local(dir.path());
            a.MapName = "jovtemp.map";
            a.CoreName = "corejov.exe";
            a.settingsLoaded = true;
        }});
    }

    void cleanup()
    {
        closeWindow();
        for (auto it = undo.rbegin(); it != undo.rend(); ++it) (*it)();
        undo.clear();
        QFile::remove(path("program/jovedit.INI"));
    }

    void aFailedSaveKeepsTheOldFileAndSaysWhich_data()
    {
        QTest::addColumn<Fault>("fault");
        QTest::addColumn<Command>("command");
        for (Fault fault : {Fault::ReadOnlyFolder, Fault::ReadOnlyFile, Fault::RefusedRename,
                            Fault::FolderInItsPlace, Fault::SizeLimit, Fault::FullDisk})
            for (Command command : {Command::Save, Command::SaveAs,
                                    Command::CloseSavingTheDocument, Command::SaveSettings})
                QTest::addRow("%s, %s", faultName(fault), commandName(command)) << fault << command;
    }

    void aFailedSaveKeepsTheOldFileAndSaysWhich()
    {
        QFETCH(Fault, fault);
        QFETCH(Command, command);
        const bool settings = command == Command::SaveSettings;
        const QString name = settings ? "jovedit.INI" : "mission.map";
        QString skip;
        const QString kept = prepare(fault, name, &skip);
        if (!skip.isEmpty()) QSKIP(qPrintable(skip));
        const QString target = site + "/" + name;
        const QStringList before = QDir(site).entryList(QDir::AllEntries | QDir::Hidden);

        if (settings) {
            all->executablePath = local(site + "/jovedit");
        } else {
            // The new text comes from a file of its own; the editor then holds
            // it as changed text of the document at `target`.
            const QString source = path("new.map");
            Platform::writeFile(local(source), newText);
            editor()->readFile(local(source));
            form->setSavePath(local(target));
            editor()->setModified(true);
        }
        if (command == Command::CloseSavingTheDocument)
            dialogs->expect(SD::Question{"The Document is not saved.\nSave?\n",
                                         "Confirm termination", QuestionButtons::YesNoCancel,
                                         Answer::Yes});
        if (command == Command::SaveAs || command == Command::CloseSavingTheDocument)
            dialogs->expect(SD::SaveFileName{local(target)});
        dialogs->expect(SD::Error{local(target)});

        const std::optional<bool> closed = run(fault, command);
        if (!closed) QSKIP("cannot take the identity of the unprivileged user (65534) here");
        // Only the settings' failure lets the window close.
        QCOMPARE(*closed, settings);

        QCOMPARE(dialogs->errorsShown.size(), size_t(1));
        QVERIFY2(dialogs->errorsShown[0].find(reasonOf(fault)) != std::string::npos,
                 dialogs->errorsShown[0].c_str());
        QVERIFY2(DocumentCodec::readFileBytes(local(kept)) == oldText,
                 "the old file did not stay whole");
        QCOMPARE(QDir(site).entryList(QDir::AllEntries | QDir::Hidden), before);
        if (!settings) {
            QVERIFY(editor()->modified());
            QCOMPARE(form->Label1->text(), target);
            QVERIFY2(editor()->documentBytes("") == newText, "the editor lost its text");
            // Once the fault is gone, the same command writes the whole text.
            if (command == Command::Save && fault != Fault::FolderInItsPlace) {
                for (auto it = undo.rbegin(); it != undo.rend(); ++it) (*it)();
                undo.clear();
                form->FileSave1->trigger();
                QCOMPARE(dialogs->errorsShown.size(), size_t(1));
                QVERIFY(!editor()->modified());
                QVERIFY(DocumentCodec::readFileBytes(local(target)) == newText);
            }
        }
    }
};

QTEST_MAIN(SaveFaultsTest)
#include "tst_savefaults.moc"

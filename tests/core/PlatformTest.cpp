#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QSysInfo>
#include <QTemporaryDir>

#ifndef _WIN32
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "CodePage.h"
#include "DocumentCodec.h"
#include "Error.h"
#include "Paths.h"
#include "Platform.h"
#include "ScopedEnvironment.h"

// Files as the user has them: names are bytes, a save keeps the file's mode,
// owner and other names, and a file in a folder that refuses new files is
// written in place behind a backup.
namespace {

#ifndef _WIN32
bool isRoot()
{
    return geteuid() == 0;
}
bool portable()
{
    return std::string(Platform::name()) == "portable";
}

struct stat statOf(const std::string& path)
{
    struct stat st {};
    EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
    return st;
}
#endif

std::string read(const std::string& path)
{
    return DocumentCodec::readFileBytes(path);
}

// A state folder of the test's own, so that backups and notes land there.
class OwnStateHome {
public:
    std::string root() const { return dir_.path().toStdString(); }
    std::string backups() const { return Platform::backupFolder(); }
    std::vector<std::string> leftOver() const
    {
        QDir dir(QString::fromStdString(backups()));
        std::vector<std::string> names;
        for (const QString& name : dir.entryList(QDir::Files)) names.push_back(name.toStdString());
        return names;
    }

private:
    QTemporaryDir dir_;
    ScopedEnvironment variable_{"XDG_STATE_HOME", dir_.path().toLocal8Bit()};
};

class PlatformTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    OwnStateHome state;
    std::string at(const std::string& name) const { return dir.path().toStdString() + "/" + name; }
};

}  // namespace

// A lock is judged by whether a live process holds it, never by the process
// id in its file: ids are reused (under Wine the first program of a session
// always gets the same one), so a file naming this very process, left by one
// that died, is free.
TEST_F(PlatformTest, ALockIsFreeOnceItsHolderIsGoneWhateverItsFileNames)
{
#ifndef _WIN32
    if (portable()) GTEST_SKIP() << "the portable layer's stand-in on this host goes by process id";
#endif
    const std::string path = at("lock");
    Platform::writeFile(path, std::to_string(QCoreApplication::applicationPid()) +
                                            "\njovedit\n" + QSysInfo::machineHostName().toStdString() + "\n");
    auto lock = Platform::OwnerLock::take(path, false);
    ASSERT_TRUE(lock);
    EXPECT_FALSE(Platform::OwnerLock::take(path, false)) << "held";
    lock.reset();
    EXPECT_TRUE(Platform::OwnerLock::take(path, false)) << "let go";
    EXPECT_FALSE(Platform::OwnerLock::take(at("missing"), false));
}

// A save goes through while the file is still open for reading elsewhere in
// the program (the recovery copy reads it on a thread of its own), and leaves
// no backup behind.
TEST_F(PlatformTest, AFileBeingReadCanBeSavedOver)
{
    const std::string path = at("mission.map");
    Platform::writeFile(path, "old bytes");
    Platform::FileReader reader(path);
    char first[4] = {};
    ASSERT_EQ(reader.read(first, 4), 4u);
    Platform::writeFile(path, "new");
    EXPECT_EQ(read(path), "new");
    EXPECT_TRUE(state.leftOver().empty());
}

#ifdef _WIN32
// Windows refuses to replace a file whose read-only attribute is set; the
// file keeps its bytes and the refusal names it.
TEST_F(PlatformTest, AReadOnlyFileIsRefusedAndKeepsItsBytes)
{
    const std::string path = at("mission.map");
    Platform::writeFile(path, "old");
    const QString file = QString::fromStdString(path);
    ASSERT_TRUE(QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::ReadUser));
    try {
        Platform::writeFile(path, "new");
        ADD_FAILURE() << "a read-only file was written";
    } catch (const AppError& error) {
        EXPECT_EQ(std::string(error.what()).rfind("Cannot write file \"" + path + "\"", 0), 0u)
            << error.what();
    }
    QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    EXPECT_EQ(read(path), "old");
    EXPECT_TRUE(state.leftOver().empty());
}

// A path with a drive letter and either separator is made whole with "\".
TEST_F(PlatformTest, DriveLetterPathsAreMadeAbsoluteWithTheHostsSeparator)
{
    EXPECT_EQ(Platform::absolutePath("C:/jov/missions/../a.map"), "C:\\jov\\a.map");
    EXPECT_EQ(Platform::absolutePath("C:\\jov\\.\\b.map"), "C:\\jov\\b.map");
    const std::vector<std::string> drives = Platform::drives();
    ASSERT_FALSE(drives.empty());
    for (const std::string& drive : drives)
        EXPECT_TRUE(drive.size() == 2 && drive[1] == ':') << drive;
}
#else
// Modes, owners, hard and symbolic links, file-size limits and kills are
// POSIX's own behaviour.
TEST_F(PlatformTest, ANameThatIsNotUtf8StaysItsBytesAndShowsWhole)
{
    if (portable()) GTEST_SKIP() << "the portable layer takes names to be UTF-8";
    const std::string name = "caf\xE9.MAP";  // windows-1252
    const std::string path = at(name);
    Platform::writeFile(path, "first");
    EXPECT_TRUE(Platform::isFile(path));
    EXPECT_EQ(read(path), "first");
    Platform::writeFile(path, "second");
    EXPECT_EQ(read(path), "second");

    const Platform::Listing listing = Platform::listFolder(dir.path().toStdString());
    EXPECT_EQ(listing.files, std::vector<std::string>{name});
    const CodePage codePage;
    EXPECT_EQ(shownPath(name, codePage), QString::fromUtf8("caf\xC3\xA9.MAP"));
    EXPECT_EQ(shownPath("caf\xC3\xA9.MAP", codePage), QString::fromUtf8("caf\xC3\xA9.MAP"));
    EXPECT_EQ(Platform::absolutePath(path + "/../" + name), path);
    ::unlink(path.c_str());  // a name the temporary folder's own clean-up cannot spell
}

TEST_F(PlatformTest, ASaveKeepsTheModeOwnerAndGroup)
{
    const std::string path = at("mission.map");
    struct Case {
        mode_t mode;
        bool otherOwner;
    };
    for (const Case c : {Case{0444, false}, Case{0640, false}, Case{0604, true}}) {
        SCOPED_TRACE(c.mode);
        if (c.otherOwner && !isRoot()) continue;  // only root may give a file away
        ::unlink(path.c_str());
        Platform::writeFile(path, "old");
        ASSERT_EQ(::chmod(path.c_str(), c.mode), 0);
        if (c.otherOwner) {
            ASSERT_EQ(::chown(path.c_str(), 65534, 65534), 0);
        }
        const struct stat before = statOf(path);
        if (!isRoot() && !(c.mode & 0200)) {
            EXPECT_THROW(Platform::writeFile(path, "new"), AppError);
            continue;
        }
        Platform::writeFile(path, "new");
        EXPECT_EQ(read(path), "new");
        const struct stat after = statOf(path);
        EXPECT_EQ(after.st_mode & 07777, c.mode);
        if (portable()) continue;  // Qt alone cannot give a file its owner
        EXPECT_EQ(after.st_uid, before.st_uid);
        EXPECT_EQ(after.st_gid, before.st_gid);
    }
    // A new file is made as any other: 0666 less the umask.
    const mode_t mask = ::umask(022);
    Platform::writeFile(at("new.map"), "x");
    ::umask(mask);
    EXPECT_EQ(statOf(at("new.map")).st_mode & 0777, 0644u);
}

TEST_F(PlatformTest, AFileWithSeveralNamesIsWrittenInPlaceAndALinkStaysALink)
{
    if (portable()) GTEST_SKIP() << "hard links are not seen by the portable layer";
    const std::string path = at("a.map"), other = at("b.map");
    Platform::writeFile(path, "old text");
    ASSERT_EQ(::link(path.c_str(), other.c_str()), 0);
    const ino_t inode = statOf(path).st_ino;
    Platform::writeFile(path, "the new, longer text");
    EXPECT_EQ(read(other), "the new, longer text");
    EXPECT_EQ(statOf(path).st_ino, inode);
    EXPECT_EQ(statOf(path).st_nlink, 2u);
    Platform::writeFile(other, "short");
    EXPECT_EQ(read(path), "short");
    EXPECT_TRUE(state.leftOver().empty());

    const std::string link = at("link.map");
    ASSERT_EQ(::symlink("a.map", link.c_str()), 0);
    Platform::writeFile(link, "through the link");
    EXPECT_TRUE(S_ISLNK(statOf(link).st_mode));
    EXPECT_EQ(read(path), "through the link");
}

TEST_F(PlatformTest, AWritableFileInAFolderThatRefusesNewFilesIsWrittenInPlace)
{
    // Root ignores a folder's permissions, so a root run writes as the
    // unprivileged user, who owns the file but not the folder.
    const bool asNobody = isRoot();
    const std::string folder = at("locked");
    ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
    const std::string path = folder + "/mission.map";
    Platform::writeFile(path, "old");
    ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
    if (asNobody) {
        ASSERT_EQ(::chown(path.c_str(), 65534, 65534), 0);
        ASSERT_EQ(::chmod(dir.path().toLocal8Bit().constData(), 0755), 0);
        ASSERT_EQ(::chmod(state.root().c_str(), 0777), 0);
    }
    ASSERT_EQ(::chmod(folder.c_str(), 0555), 0);
    std::string failure;
    if (asNobody && ::seteuid(65534) != 0) GTEST_SKIP() << "cannot take another identity here";
    try {
        Platform::writeFile(path, "new text");
        Platform::writeFile(path, "");
    } catch (const AppError& error) {
        failure = error.what();
    }
    // A file that is there and may not be written is written, not created.
    std::string refusal;
    ::chmod(path.c_str(), 0440);
    try {
        Platform::writeFile(path, "x");
    } catch (const AppError& error) {
        refusal = error.what();
    }
    if (asNobody) {
        ASSERT_EQ(::seteuid(0), 0);
    }
    ::chmod(folder.c_str(), 0755);

    EXPECT_EQ(failure, "");
    EXPECT_EQ(read(path), "");
    EXPECT_EQ(statOf(path).st_mode & 0777, 0440u);
    EXPECT_EQ(QDir(QString::fromStdString(folder)).entryList(QDir::Files | QDir::Hidden).size(), 1);
    EXPECT_TRUE(state.leftOver().empty());
    EXPECT_EQ(refusal.rfind("Cannot write file \"" + path + "\"", 0), 0u) << refusal;
}

TEST_F(PlatformTest, AnInPlaceWriteCutShortPutsTheOldBytesBack)
{
    if (portable()) GTEST_SKIP() << "hard links are not seen by the portable layer";
    const std::string path = at("a.map"), other = at("b.map");
    const std::string old(10000, 'o');
    Platform::writeFile(path, old);
    ASSERT_EQ(::link(path.c_str(), other.c_str()), 0);

    // The child writes past its file-size limit; the system refuses the rest.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{20000, 20000};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        try {
            Platform::writeFile(path, std::string(50000, 'n'));
        } catch (const AppError& error) {
            const std::string message = error.what();
            const bool named = message.find("\"" + path + "\"") != std::string::npos &&
                               message.find("keeps its old text") != std::string::npos;
            ::_exit(named ? 0 : 3);
        }
        ::_exit(4);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(read(other), old);
    EXPECT_TRUE(state.leftOver().empty());
}

TEST_F(PlatformTest, AKilledInPlaceWriteLeavesTheOldOrNewBytesOrAWholeBackupThatIsNamed)
{
    if (portable()) GTEST_SKIP() << "hard links are not seen by the portable layer";
    const std::string path = at("a.map"), other = at("b.map");
    const std::string old(4 << 20, 'o');
    std::string fresh(5 << 20, 'n');
    fresh[0] = 'N';

    auto reset = [&] {
        ::unlink(other.c_str());
        ::unlink(path.c_str());
        Platform::writeFile(path, old);
        ASSERT_EQ(::link(path.c_str(), other.c_str()), 0);
        QDir(QString::fromStdString(state.backups())).removeRecursively();
    };
    // How long a whole write takes, so that the kills spread over it.
    reset();
    const auto start = std::chrono::steady_clock::now();
    Platform::writeFile(path, fresh);
    const auto whole = std::chrono::steady_clock::now() - start;
    const long span = std::max<long>(
        1000, long(std::chrono::duration_cast<std::chrono::microseconds>(whole).count()) * 3 / 2);

    std::mt19937 random(7);
    int sawOld = 0, sawNew = 0, sawBackup = 0;
    constexpr int kKills = 60;
    for (int round = 0; round < kKills; ++round) {
        reset();
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            Platform::writeFile(path, fresh);
            ::_exit(0);
        }
        std::this_thread::sleep_for(std::chrono::microseconds(random() % span));
        ::kill(child, SIGKILL);
        int status;
        ::waitpid(child, &status, 0);

        const std::string now = read(other);
        const auto notes = Platform::interruptedWrites();
        if (notes.empty()) {
            EXPECT_TRUE(now == old || now == fresh)
                << "round " << round << ": a mix without a backup";
            (now == old ? sawOld : sawNew)++;
            continue;
        }
        ++sawBackup;
        ASSERT_EQ(notes.size(), 1u) << "round " << round;
        EXPECT_EQ(notes.front().file, path);
        EXPECT_EQ(read(notes.front().backup), old) << "round " << round;
        Platform::forget(notes.front());
        EXPECT_TRUE(Platform::interruptedWrites().empty());
    }
    // The kills must have landed on both sides of the write for the test to
    // have shown anything.
    EXPECT_GT(sawOld + sawBackup, 0);
    EXPECT_GT(sawNew + sawBackup, 0);
    std::printf("in-place kills: %d old, %d new, %d with the backup named\n", sawOld, sawNew,
                sawBackup);
}
#endif

// The program writes in its state folder only where each folder on the way is
// its own: a link, a file in a folder's place or (POSIX) another user's
// folder is refused with the reason, and nothing is made through it.
TEST_F(PlatformTest, OnlyFoldersOfTheProgramsOwnAreWrittenIn)
{
    namespace fs = std::filesystem;
    const std::string stateFolder = Platform::stateFolder();
    const std::string recovery = joinPath(stateFolder, "recovery");
    const std::string elsewhere = at("elsewhere");
    const auto linkTo = [&](const std::string& place) {
        fs::create_directories(elsewhere);
        fs::create_directories(fs::path(place).parent_path());
        std::error_code error;
        fs::create_directory_symlink(elsewhere, place, error);
        return !error;
    };
    const auto made = [](const std::string& place) { return fs::create_directories(place), true; };
    struct Case {
        const char* what;
        std::function<bool()> arrange;
        bool own;
        std::string why;
    };
    const std::string notOwn = ", not a folder of this program's own.";
    std::vector<Case> cases = {
        {"recovery is a link", [&] { return linkTo(recovery); }, false,
         "\"" + recovery + "\" is a link" + notOwn},
        {"the state folder is a link", [&] { return linkTo(stateFolder); }, false,
         "\"" + stateFolder + "\" is a link" + notOwn},
        {"a file in recovery's place",
         [&] { return made(stateFolder) && (Platform::writeFile(recovery, "mine"), true); }, false,
         "\"" + recovery + "\" is a file" + notOwn},
        {"missing, made", [] { return true; }, true, ""},
        {"its own folder", [&] { return made(recovery); }, true, ""},
    };
#ifndef _WIN32
    if (!portable()) {
        cases.push_back({"writable by others",
                         [&] { return made(recovery) && ::chmod(recovery.c_str(), 0777) == 0; },
                         false, "\"" + recovery + "\" may be written by other users" + notOwn});
        if (isRoot())
            cases.push_back(
                {"another user's",
                 [&] { return made(recovery) && ::chown(recovery.c_str(), 65534, 65534) == 0; },
                 false, "\"" + recovery + "\" belongs to another user" + notOwn});
    }
#endif
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(stateFolder);
        fs::remove_all(elsewhere);
        if (!c.arrange()) {
            std::printf("skipped \"%s\": it cannot be arranged here\n", c.what);
            continue;
        }
        std::string why;
        EXPECT_EQ(Platform::makeOwnFolder(joinPath(recovery, "record"), &why), c.own);
        EXPECT_EQ(why, c.why);
        EXPECT_EQ(Platform::isFolder(joinPath(recovery, "record")), c.own);
        // What a link points to is left as it was.
        EXPECT_TRUE(!fs::exists(elsewhere) || fs::is_empty(elsewhere));
        const std::string what = c.what;
        if (what == "a file in recovery's place") {
            EXPECT_EQ(read(recovery), "mine");
        }
#ifndef _WIN32
        if (what == "missing, made") {
            EXPECT_EQ(statOf(stateFolder).st_mode & 0777, 0700u);
            EXPECT_EQ(statOf(recovery).st_mode & 0777, 0700u);
        }
#endif
    }
}

#ifndef _WIN32
// A write in place needs a backup in the state folder: where the backup
// folder is a link, none is made through it, and the write fails whole.
TEST_F(PlatformTest, AnInPlaceWriteWhoseBackupFolderIsALinkFailsAndKeepsTheFile)
{
    if (portable()) GTEST_SKIP() << "hard links are not seen by the portable layer";
    const std::string path = at("a.map"), other = at("b.map"), elsewhere = at("elsewhere");
    Platform::writeFile(path, "old text");
    ASSERT_EQ(::link(path.c_str(), other.c_str()), 0);
    ASSERT_TRUE(Platform::makeFolders(Platform::stateFolder()));
    ASSERT_EQ(::mkdir(elsewhere.c_str(), 0700), 0);
    ASSERT_EQ(::symlink(elsewhere.c_str(), Platform::backupFolder().c_str()), 0);
    std::string failure;
    try {
        Platform::writeFile(path, "new text");
    } catch (const AppError& error) {
        failure = error.what();
    }
    EXPECT_EQ(failure, "Cannot write file \"" + path + "\". No backup of it could be made in \"" +
                           Platform::backupFolder() + "\": \"" + Platform::backupFolder() +
                           "\" is a link, not a folder of this program's own.");
    EXPECT_EQ(read(path), "old text");
    EXPECT_TRUE(std::filesystem::is_empty(elsewhere));
}
#endif

// A note is judged by whether its writer still runs, the same on every host.
// This process's number on a note it is not writing means an earlier process
// had the number (as Wine gives it again), died, and left the write undone.
TEST_F(PlatformTest, AnInterruptedWriteIsReportedOnceItsWriterIsGone)
{
    ASSERT_TRUE(Platform::makeOwnFolder(state.backups(), nullptr));
    const std::string own = std::to_string(QCoreApplication::applicationPid());
    const auto note = [&](const std::string& name) {
        const std::string path = state.backups() + "/" + name + ".writing";
        std::FILE* file = std::fopen(path.c_str(), "wb");
        EXPECT_NE(file, nullptr);
        const std::string text = Platform::writeNoteText(at(name + ".map"), at(name + ".old"));
        std::fwrite(text.data(), 1, text.size(), file);
        std::fclose(file);
    };
    note(own + "-7-left");
    note(own + "-8-under-way");
    Platform::noteWriting(own + "-8-under-way.writing");
    note("999999999-1-dead");
    std::vector<std::string> expected = {at(own + "-7-left.map"), at("999999999-1-dead.map")};
#if !defined(_WIN32) && !defined(JOV_PORTABLE_PLATFORM)
    // The first process of the system runs as long as the system does.
    note("1-1-running");
#endif
    std::vector<std::string> reported;
    for (const auto& write : Platform::interruptedWrites()) reported.push_back(write.file);
    std::sort(reported.begin(), reported.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(reported, expected);

    Platform::noteWritten(own + "-8-under-way.writing");
    EXPECT_EQ(Platform::interruptedWrites().size(), expected.size() + 1);
}

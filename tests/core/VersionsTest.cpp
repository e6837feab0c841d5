/*
 * Checks that a save keeps the bytes it replaces, that kept versions are listed and read back, and
 * that the limits pick the right ones to remove. Most tests save real files under a temporary
 * state folder; the settings tests take the same limits through the settings file. A keep can
 * start a removal that goes on after the save has returned, so it has to be waited for before the
 * folders it reads are deleted. The limits are shared by the whole process and are put back to
 * their defaults after each test. Tests that need inodes, links or permissions are built for POSIX
 * systems only, and some expect less of the portable platform layer.
 */
#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <string>
#include <vector>

#include "AllEdit.h"
#include "DocumentCodec.h"
#include "DocumentFile.h"
#include "MemoryEditor.h"
#include "Platform.h"
#include "RecordingWindow.h"
#include "ScopedEnvironment.h"
#include "ScriptedDialogs.h"
#include "Versions.h"

// Every save keeps the version of the file it replaces, in the state folder,
// and the versions beyond the limits go, oldest first.
namespace {

// 86,400,000,000,000 does not fit in 32 bits, so the product has to be made in long long from its
// first factor.
constexpr long long kDayNs = 86400LL * 1000000000LL;

// All 256 values, with the zero byte, CR, LF and those above 127 among them, so a text conversion
// or a stop at a zero anywhere on the way shows up.
std::string everyByte()
{
    std::string bytes;
    for (int i = 0; i < 256; ++i) bytes += char(i);
    return bytes;
}

std::string read(const std::string& path)
{
    return DocumentCodec::readFileBytes(path);
}

// The portable layer does not write a file in place because it has a second name, so the rows that
// rely on this are skipped there.
bool portable()
{
    return std::string(Platform::name()) == "portable";
}

#ifndef _WIN32
// The inode tells a file from its name: a rename or a hard link keeps it, a copy has another. If
// stat fails, the test is marked as failed and the result is 0, as the struct starts zeroed.
ino_t inodeOf(const std::string& path)
{
    struct stat st {};
    EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
    return st.st_ino;
}
#endif

// A state folder of the test's own, and a folder for the documents.
class VersionsTest : public ::testing::Test {
protected:
    // Declared ahead of `stateHome`, which takes its path from `state` when it is constructed.
    QTemporaryDir documents, state;
    ScopedEnvironment stateHome{"XDG_STATE_HOME", state.path().toLocal8Bit()};

    // Runs before the members are destroyed, so the folder is still there while the removal
    // finishes.
    void TearDown() override
    {
        // The removal a keep started reads this test's folder.
        Versions::waitForRemoval();
        Versions::setLimits({});
    }

    std::string at(const std::string& name) const
    {
        return documents.path().toStdString() + "/" + name;
    }

    // A save of the editor's text over `path`, as the window makes it.
    static DocumentFile::Written save(const std::string& path, const std::string& text)
    {
        return DocumentFile::write(path, text, CodePage(), BreakStyle::LF);
    }

    // Keeps the order of Versions::of, newest first: the text replaced last comes first.
    static std::vector<std::string> keptBytes(const std::string& path)
    {
        std::vector<std::string> out;
        for (const Versions::Version& version : Versions::of(path))
            out.push_back(Versions::read(version));
        return out;
    }
};

}  // namespace

TEST_F(VersionsTest, EachKindOfWriteKeepsExactlyTheBytesItReplaced)
{
    struct Case {
        const char* name;
        bool posixOnly;
        // Makes the file as the user has it; gives the path saved over.
        std::function<std::string()> make;
    };
    // The functions run in the loop, not when the table is built, so a skipped row makes no files.
    // Each row saves over a path of its own and must end with exactly one version there.
    const Case cases[] = {
        {"a new file renamed over the old one", false,
         [this] {
             Platform::writeFile(at("rename.map"), everyByte());
             return at("rename.map");
         }},
#ifndef _WIN32
        {"in place behind a backup, as the file has a second name", true,
         [this] {
             Platform::writeFile(at("linked.map"), everyByte());
             // A rename over linked.map would leave the other name on the old file and part the
             // two; writing in place keeps them one file.
             EXPECT_EQ(::link(at("linked.map").c_str(), at("other-name.map").c_str()), 0);
             return at("linked.map");
         }},
#endif
        {"Save As over another file that is there", false,
         [this] {
             Platform::writeFile(at("first.map"), "the first document");
             Platform::writeFile(at("second.map"), everyByte());
             return at("second.map");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.posixOnly && portable()) continue;
        const std::string path = c.make();
        const DocumentFile::Written written = save(path, "the new text");
        EXPECT_TRUE(written.versionKept);
        EXPECT_EQ(written.versionProblem, "");
        EXPECT_EQ(read(path), "the new text");
        EXPECT_EQ(keptBytes(path), std::vector<std::string>{everyByte()});
    }
    // Save As wrote over the second file only.
    EXPECT_TRUE(Versions::of(at("first.map")).empty());
    // The in-place write's backup became the version: none is left over.
    EXPECT_TRUE(QDir(QString::fromStdString(Platform::backupFolder())).isEmpty(QDir::Files));
}

TEST_F(VersionsTest, ANewFileKeepsNothing)
{
    const DocumentFile::Written written = save(at("new.map"), "text");
    // Having nothing to keep is no failure: the flag is false, yet the problem stays empty.
    EXPECT_FALSE(written.versionKept);
    EXPECT_EQ(written.versionProblem, "");
    EXPECT_EQ(read(at("new.map")), "text");
    EXPECT_TRUE(Versions::files().empty());
}

TEST_F(VersionsTest, EverySaveKeepsOneMoreVersionNewestFirst)
{
    Platform::writeFile(at("m.map"), "one");
    save(at("m.map"), "two");
    save(at("m.map"), "three");
    save(at("m.map"), "four");
    // "four" is in the file and is no version yet; three saves give the three texts they replaced.
    EXPECT_EQ(keptBytes(at("m.map")), (std::vector<std::string>{"three", "two", "one"}));
    EXPECT_EQ(Versions::files(), std::vector<std::string>{Platform::absolutePath(at("m.map"))});
}

#ifndef _WIN32
TEST_F(VersionsTest, ARenameOverKeepsTheOldFileItselfByALink)
{
    const std::string path = at("big.map");
    Platform::writeFile(path, everyByte());
    const ino_t old = inodeOf(path);
    EXPECT_TRUE(save(path, "new").versionKept);
    const auto versions = Versions::of(path);
    ASSERT_EQ(versions.size(), 1u);
    // The version has the old inode, so it is the old file and not a copy; the document's name now
    // leads to a new one.
    EXPECT_EQ(inodeOf(versions[0].path), old);
    EXPECT_NE(inodeOf(path), old);
}

TEST_F(VersionsTest, AVersionLeftLinkedToTheFileByADeadSaveIsNotWrittenOver)
{
    const std::string path = at("m.map");
    Platform::writeFile(path, everyByte());
    const ino_t old = inodeOf(path);
    // The link of a save that died before its rename.
    const std::string stale = Versions::folderOf(path, true) + "/" + Versions::versionName(1);
    // Now the document and the stale version are one file with two names. Writing it in place, as
    // for any file with a second name, would change the bytes of the version too.
    ASSERT_EQ(::link(path.c_str(), stale.c_str()), 0);
    EXPECT_TRUE(save(path, "new").versionKept);
    EXPECT_EQ(read(path), "new");
    // The portable layer sees no file numbers, and writes no file in place
    // for its links: the stale name stays there, with the old bytes.
    const std::vector<std::string> kept = keptBytes(path);
    EXPECT_EQ(kept.size(), portable() ? 2u : 1u);
    for (const std::string& bytes : kept) EXPECT_EQ(bytes, everyByte());
    // Whichever layer ran, the newest version is the old file itself, not a copy.
    EXPECT_EQ(inodeOf(Versions::of(path)[0].path), old);
}

TEST_F(VersionsTest, AFileOnAnotherDiskIsKeptByACopy)
{
    // The state folder on a memory file system, the document on the disk.
    QTemporaryDir memory("/dev/shm/jov-versions-XXXXXX");
    struct stat a {
    }, b{};
    // A hard link cannot cross file systems, so the test means something only where the two
    // folders report different devices.
    if (!memory.isValid() || ::stat(memory.path().toLocal8Bit().constData(), &a) != 0 ||
        ::stat(documents.path().toLocal8Bit().constData(), &b) != 0 || a.st_dev == b.st_dev)
        GTEST_SKIP() << "no second file system here";
    // Overrides the fixture's state folder until the end of this test.
    const ScopedEnvironment elsewhere("XDG_STATE_HOME", memory.path().toLocal8Bit());
    const std::string path = at("m.map");
    std::string old;
    // 20000 times 256 bytes is 5,120,000, enough to show a copy that is cut short or loses a
    // piece.
    for (int i = 0; i < 20000; ++i) old += everyByte();
    Platform::writeFile(path, old);
    const ino_t inode = inodeOf(path);
    const DocumentFile::Written written = save(path, "new");
    EXPECT_TRUE(written.versionKept);
    EXPECT_EQ(written.versionProblem, "");
    const auto versions = Versions::of(path);
    ASSERT_EQ(versions.size(), 1u);
    // Another inode with the same bytes: a copy was made.
    EXPECT_NE(inodeOf(versions[0].path), inode);
    EXPECT_EQ(Versions::read(versions[0]), old);
    EXPECT_EQ(read(path), "new");
    // `memory` is deleted when this body ends, before TearDown runs, so the wait there would come
    // too late for a removal that reads this folder.
    Versions::waitForRemoval();
}

// The in-place write both platforms make: the folder takes no new file.
// (As root, the run as an unprivileged user makes it.)
TEST_F(VersionsTest, AFileInAFolderThatRefusesNewFilesKeepsItsBackupAsTheVersion)
{
    if (::geteuid() == 0) GTEST_SKIP() << "permissions do not bind root";
    const std::string folder = at("locked"), path = folder + "/m.map";
    ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
    Platform::writeFile(path, everyByte());
    const ino_t inode = inodeOf(path);
    // Without write permission the folder takes no new name and no rename, while m.map itself can
    // still be written.
    ASSERT_EQ(::chmod(folder.c_str(), 0555), 0);
    // The mode is put back right after the save, ahead of the checks, so that the temporary folder
    // can be deleted even if one of them fails.
    const DocumentFile::Written written = save(path, "new");
    ::chmod(folder.c_str(), 0755);
    EXPECT_TRUE(written.versionKept);
    EXPECT_EQ(written.versionProblem, "");
    EXPECT_EQ(inodeOf(path), inode);
    EXPECT_EQ(read(path), "new");
    EXPECT_EQ(keptBytes(path), std::vector<std::string>{everyByte()});
    EXPECT_TRUE(QDir(QString::fromStdString(Platform::backupFolder())).isEmpty(QDir::Files));
}

TEST_F(VersionsTest, ALinksVersionsAreTheBytesOfItsFileKeptUnderTheLinksPath)
{
    Platform::writeFile(at("real.map"), everyByte());
    // The target is relative and is resolved from the link's own folder.
    ASSERT_EQ(::symlink("real.map", at("link.map").c_str()), 0);
    EXPECT_TRUE(save(at("link.map"), "through the link").versionKept);
    EXPECT_EQ(read(at("real.map")), "through the link");
    EXPECT_EQ(keptBytes(at("link.map")), std::vector<std::string>{everyByte()});
    // Versions go by the path that was saved to, so the target's own path has none.
    EXPECT_TRUE(Versions::of(at("real.map")).empty());
}
#endif

TEST_F(VersionsTest, AVersionThatCannotBeKeptIsReportedAndTheSaveIsDone)
{
    Platform::writeFile(at("m.map"), "old");
    // The state folder's place holds a file: no folder can be made there.
    const std::string blocked = at("not-a-folder");
    Platform::writeFile(blocked, "x");
    const ScopedEnvironment nowhere("XDG_STATE_HOME", QByteArray::fromStdString(blocked));
    const DocumentFile::Written written = save(at("m.map"), "new");
    EXPECT_FALSE(written.versionKept);
    // rfind from position 0 asks whether the text starts with this; what follows may differ
    // between systems.
    EXPECT_EQ(written.versionProblem.rfind("The old version could not be kept", 0), 0u)
        << written.versionProblem;
    EXPECT_EQ(read(at("m.map")), "new");
}

#ifndef _WIN32
// A link in the place of the versions folder (or of one file's) is never
// written through: the save is done and says that its version was not kept.
TEST_F(VersionsTest, NothingIsKeptThroughALinkInTheVersionsPlace)
{
    QTemporaryDir elsewhere;
    Platform::writeFile(at("m.map"), "old");
    // Only the state folder is made, which leaves the name of the versions folder free for the
    // link.
    ASSERT_TRUE(Platform::makeFolders(Platform::stateFolder()));
    ASSERT_TRUE(QFile::link(elsewhere.path(), QString::fromStdString(Versions::versionsFolder())));
    const DocumentFile::Written written = save(at("m.map"), "new");
    EXPECT_FALSE(written.versionKept);
    EXPECT_FALSE(written.versionProblem.empty());
    EXPECT_EQ(read(at("m.map")), "new");
    EXPECT_TRUE(QDir(elsewhere.path()).isEmpty());
}
#endif

TEST_F(VersionsTest, TheLimitsRemoveTheOldestBeyondTheCountAndDaysThenBeyondTheTotal)
{
    // Versions of files by index, each `ageDays` old and `size` bytes.
    struct Kept {
        int file;
        double ageDays;
        long long size;
    };
    struct Case {
        const char* name;
        Versions::Limits limits;
        std::vector<Kept> kept;
        std::vector<int> gone;  // indexes into kept
    };
    // Ages grow with the index: many(0, 23, 30, 1, 10) gives 30 to 52 days, so indexes 20 to 22
    // are the oldest.
    const auto many = [](int file, int n, double firstAge, double step, long long size) {
        std::vector<Kept> out;
        for (int i = 0; i < n; ++i) out.push_back({file, firstAge + i * step, size});
        return out;
    };
    // Takes `a` by value and appends to that copy. The second list's indexes go on from the first:
    // after 22 entries they are 22 and 23.
    const auto join = [](std::vector<Kept> a, const std::vector<Kept>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    // With {20, 7, 100}, four versions of 40 bytes make 160. The oldest, index 0, goes and leaves
    // 120, then index 3 leaves 80. With {2, 1, 35}, indexes 2 and 3 are beyond the count and older
    // than a day. The 40 bytes left are still over 35, so index 1, now the oldest, goes as well
    // and leaves 30.
    const Case cases[] = {
        {"20 or fewer stay however old", {}, many(0, 20, 30, 1, 10), {}},
        {"beyond 20 and older than 7 days go", {}, many(0, 23, 30, 1, 10), {20, 21, 22}},
        {"beyond 20 but of the last 7 days stay", {}, many(0, 25, 0.1, 0.1, 10), {}},
        {"beyond 20, only the older than 7 days go",
         {},
         join(many(0, 22, 0.1, 0.1, 10), many(0, 2, 8, 1, 10)),
         {22, 23}},
        {"each file counts its own",
         {},
         join(many(0, 21, 30, 1, 10), many(1, 20, 40, 1, 10)),
         {20}},
        {"over the total the oldest of any file go first, recent or not",
         {20, 7, 100},
         {{0, 0.5, 40}, {1, 0.2, 40}, {0, 0.1, 40}, {1, 0.3, 40}},
         {0, 3}},
        {"the total counts only what the count and days leave",
         {2, 1, 35},
         {{0, 1, 10}, {0, 2, 10}, {0, 3, 10}, {0, 4, 10}, {1, 0.5, 20}},
         {2, 3, 1}},
        {"a version bigger than the total goes too", {20, 7, 100}, {{0, 0, 101}}, {0}},
    };
    // Day 1000 lies well past the greatest age in the table, 59 days, so every time stays
    // positive.
    const long long now = 1000LL * kDayNs;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::vector<Versions::Version>> perFile(2);
        for (size_t i = 0; i < c.kept.size(); ++i) {
            const Kept& k = c.kept[i];
            // The path is just the index as text: no file is needed, and the result can be matched
            // with `gone`.
            perFile[size_t(k.file)].push_back(
                {std::to_string(i), now - (long long)(k.ageDays * double(kDayNs)), k.size});
        }
        std::vector<std::string> gone;
        for (const Versions::Version& v : Versions::beyondLimits(perFile, c.limits, now))
            gone.push_back(v.path);
        std::vector<std::string> expected;
        for (int i : c.gone) expected.push_back(std::to_string(i));
        // The order counts too: those beyond the count and days come first, then those over the
        // total.
        EXPECT_EQ(gone, expected);
    }
}

TEST_F(VersionsTest, ADeletedFilesVersionsAreKeptByTheSameRules)
{
    const std::string path = at("gone.map");
    Platform::writeFile(path, "one");
    save(path, "two");
    save(path, "three");
    // The removal started by the last save must be over before the file is deleted and the limits
    // are applied by hand below.
    Versions::waitForRemoval();
    ASSERT_TRUE(Platform::removeFile(path));

    // A month on, the two versions are within the last 20 of their file.
    Versions::removeBeyondLimits({}, Versions::of(path)[0].timeNs + 30 * kDayNs);
    EXPECT_EQ(keptBytes(path), (std::vector<std::string>{"two", "one"}));
    EXPECT_EQ(Versions::files(), std::vector<std::string>{Platform::absolutePath(path)});

    // Only the total removes them; the folder with nothing left goes with them.
    Versions::removeBeyondLimits({20, 7, 1}, Versions::of(path)[0].timeNs);
    EXPECT_TRUE(Versions::of(path).empty());
    EXPECT_TRUE(Versions::files().empty());
    EXPECT_TRUE(QDir(QString::fromStdString(Versions::versionsFolder())).isEmpty());
}

TEST_F(VersionsTest, TheRemovalAfterAKeepKeepsToTheLimitsSet)
{
    // One version, no days of grace, and a total too large to matter. The save of "three" keeps
    // "two" and drops "one"; the save of "four" keeps "three" and drops "two".
    Versions::setLimits({1, 0, 1LL << 30});
    Platform::writeFile(at("m.map"), "one");
    for (const char* text : {"two", "three", "four"}) {
        EXPECT_TRUE(save(at("m.map"), text).versionKept);
        // Waiting in each round lets one removal end before the next save adds a version.
        Versions::waitForRemoval();
    }
    EXPECT_EQ(keptBytes(at("m.map")), std::vector<std::string>{"three"});
}

namespace {

class VersionSettingsTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    RecordingWindow window;
    MemoryEditor editor;
    ScriptedDialogs dialogs;
    AllEdit all;

    void SetUp() override
    {
        all.executablePath = dir.filePath("jovedit").toStdString();
        all.attach(window, editor, dialogs);
    }
    // The limits held by Versions outlive this fixture's AllEdit and would carry over into the
    // next test.
    void TearDown() override { Versions::setLimits({}); }
    void writeIni(const std::string& bytes) { Platform::writeFile(all.settingsPath(), bytes); }
    std::string readIni() const { return DocumentCodec::readFileBytes(all.settingsPath()); }
};

}  // namespace

TEST_F(VersionSettingsTest, TheLimitsAreReadOrTakeTheirDefaults)
{
    struct Case {
        const char* section;
        Versions::Limits limits;
    };
    const Versions::Limits defaults;
    // A missing key takes its default, and so does a value out of range or not a number. Zero is a
    // valid number of days, but not a valid count or size. Megabytes are shifted by 20 bits: 2048
    // becomes 2,147,483,648 bytes, which needs the long long.
    const Case cases[] = {
        {"", defaults},
        {"[Versions]\r\nCount=5\r\nDays=30\r\nMegabytes=2048\r\n", {5, 30, 2048LL << 20}},
        {"[Versions]\r\nDays=0\r\n", {20, 0, 1LL << 30}},
        {"[Versions]\r\nCount=0\r\nDays=-1\r\nMegabytes=0\r\n", defaults},
        {"[Versions]\r\nCount=many\r\nDays=99999\r\nMegabytes=99999999\r\n", defaults},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.section);
        writeIni(std::string("[Form]\r\nTop=1\r\n") + c.section);
        // No row expects these values, so a load that leaves a limit untouched is caught.
        all.versionLimits = {3, 3, 3};
        all.LoadSettings();
        EXPECT_EQ(all.versionLimits, c.limits);
    }
}

TEST_F(VersionSettingsTest, TheLimitsAreWrittenOnceTheyDifferAndEveryOtherLineStays)
{
    // The comment, the unknown section and the spaces around a value must come through a save byte
    // for byte.
    const std::string others =
        "; mine\r\n[Form]\r\nTop=100\r\nLeft=100\r\nWidth=600\r\nHeight=600\r\n"
        "[Odd]\r\nKey = spaced \r\n";
    writeIni(others);
    all.LoadSettings();
    all.SaveSettings();
    EXPECT_EQ(readIni().find("[Versions]"), std::string::npos) << readIni();

    // Read after a first save, so that the comparison shows only what the changed count adds.
    const std::string before = readIni();
    all.versionLimits.count = 50;
    all.SaveSettings();
    // Days and Megabytes are at their defaults and not in the file, so they are not written.
    EXPECT_EQ(readIni(), before + "\r\n[Versions]\r\nCount=50\r\n");

    // A key the file has is written even at its default.
    writeIni(others + "[Versions]\r\nDays=7\r\n");
    all.LoadSettings();
    all.SaveSettings();
    EXPECT_NE(readIni().find("[Versions]\r\nDays=7\r\n"), std::string::npos) << readIni();
    // 10,485,760 bytes, written back as Megabytes=10 in the section that is already there.
    all.versionLimits.totalBytes = 10LL << 20;
    all.SaveSettings();
    EXPECT_NE(readIni().find("[Versions]\r\nDays=7\r\nMegabytes=10\r\n"), std::string::npos)
        << readIni();
    EXPECT_EQ(readIni().rfind(others, 0), 0u) << readIni();
}

TEST_F(VersionsTest, APlaceTheVersionCannotGoIsReportedAndTheFileIsWritten)
{
    // The parent folder does not exist, so neither a link nor a copy can be made at this path.
    const std::string nowhere = at("no-such-folder/version");
    struct Case {
        const char* name;
        bool posixOnly;
        const char* file;
    };
    const Case cases[] = {
        {"renamed over", false, "rename.map"},
        {"in place", true, "linked.map"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.posixOnly && portable()) continue;
        const std::string path = at(c.file);
        Platform::writeFile(path, "old");
#ifndef _WIN32
        if (c.posixOnly) {
            // The second name is what makes the write go in place rather than by a rename.
            ASSERT_EQ(::link(path.c_str(), (path + ".other").c_str()), 0);
        }
#endif
        const Platform::KeptVersion kept = Platform::writeFile(path, "new", nowhere);
        EXPECT_FALSE(kept.kept);
        EXPECT_EQ(
            kept.problem.rfind("The old version could not be kept in \"" + nowhere + "\". ", 0), 0u)
            << kept.problem;
        EXPECT_EQ(read(path), "new");
    }
    // The in-place write must clear away its backup even when it could not become the version.
    EXPECT_TRUE(QDir(QString::fromStdString(Platform::backupFolder())).isEmpty(QDir::Files));
}

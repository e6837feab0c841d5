// Only ordinary files are documents: a FIFO, a device, a socket or a folder
// is refused by every way a path reaches a read or a write, at once and with
// its name, and is left as it was. Each step runs under a watch, so that one
// that blocks or reads without end fails the run instead of hanging it.
#include <gtest/gtest.h>

#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>

#ifndef _WIN32
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>
#endif

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "AllEdit.h"
#include "DocumentCodec.h"
#include "MemoryEditor.h"
#include "Paths.h"
#include "Platform.h"
#include "RecordingWindow.h"
#include "Recovery.h"
#include "ScriptedDialogs.h"
#include "StartUp.h"

namespace {

// What `step` threw, or empty. It runs on a thread of its own: one still
// running after five seconds has blocked (or is reading without end), and the
// run ends there as a failure.
std::string refusalOf(std::function<void()> step)
{
    auto outcome = std::make_shared<std::promise<std::string>>();
    std::future<std::string> result = outcome->get_future();
    std::thread([step = std::move(step), outcome] {
        try {
            step();
            outcome->set_value("");
        } catch (const std::exception& error) {
            outcome->set_value(error.what());
        }
    }).detach();
    if (result.wait_for(std::chrono::seconds(5)) != std::future_status::ready) {
        std::fprintf(stderr, "A step was still running after five seconds: it blocked.\n");
        std::_Exit(1);
    }
    return result.get();
}

std::string readRefusal(const std::string& path)
{
    return "Cannot open file \"" + path + "\". It is not an ordinary file.";
}
std::string writeRefusal(const std::string& path)
{
    return "Cannot write file \"" + path + "\". It is not an ordinary file.";
}

#ifndef _WIN32
// The hidden names in a folder: a temporary file a save left behind.
QStringList hiddenIn(const std::string& folder)
{
    return QDir(QString::fromStdString(folder))
        .entryList(QDir::Hidden | QDir::AllEntries | QDir::NoDotAndDotDot)
        .filter(QRegularExpression("^\\."));
}

// The kind of file at a path, as lstat sees it, links not followed.
mode_t kindAt(const std::string& path)
{
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 ? st.st_mode & S_IFMT : 0;
}

struct Special {
    const char* what;
    std::string path;
};

// One of each kind that is no ordinary file: a FIFO, a device that reads as
// nothing and one that reads without end, a UNIX socket and a folder. The
// devices are nodes of the test's own where it may make them (as root), so
// that a save that went wrong would never replace the system's.
class SpecialFiles : public ::testing::Test {
protected:
    QTemporaryDir dir;
    std::vector<Special> specials;
    int socket_ = -1;

    std::string at(const std::string& name) const
    {
        return dir.filePath(QString::fromStdString(name)).toStdString();
    }

    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        specials.push_back({"a FIFO", makeFifo(at("pipe.map"))});
        specials.push_back({"a device that reads as nothing", device("null.map", 3, "/dev/null")});
        specials.push_back({"a device that reads without end", device("zero.map", 5, "/dev/zero")});
        specials.push_back({"a UNIX socket", makeSocket(at("socket.map"))});
        ASSERT_EQ(::mkdir(at("folder.map").c_str(), 0755), 0);
        specials.push_back({"a folder", at("folder.map")});
    }
    void TearDown() override
    {
        if (socket_ >= 0) ::close(socket_);
    }

    static std::string makeFifo(const std::string& path)
    {
        EXPECT_EQ(::mkfifo(path.c_str(), 0644), 0) << std::strerror(errno);
        return path;
    }
    std::string device(const std::string& name, unsigned minor, const std::string& system)
    {
        const std::string own = at(name);
        return ::mknod(own.c_str(), S_IFCHR | 0666, makedev(1, minor)) == 0 ? own : system;
    }
    std::string makeSocket(const std::string& path)
    {
        socket_ = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
        EXPECT_EQ(::bind(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address), 0)
            << std::strerror(errno);
        return path;
    }
};

#endif

}  // namespace

#ifndef _WIN32

TEST_F(SpecialFiles, ReadingAnythingButAnOrdinaryFileIsRefusedAtOnce)
{
    for (const Special& special : specials) {
        SCOPED_TRACE(special.what);
        EXPECT_FALSE(Platform::isRegularFile(special.path));
        const std::string& path = special.path;
        EXPECT_EQ(refusalOf([path] { DocumentCodec::readFileBytes(path); }), readRefusal(path));
        // Links are followed: a link to one is refused too.
        const std::string link = at(std::string("link to ") + special.what);
        ASSERT_EQ(::symlink(path.c_str(), link.c_str()), 0);
        EXPECT_FALSE(Platform::isRegularFile(link));
        EXPECT_EQ(refusalOf([link] { DocumentCodec::readFileBytes(link); }), readRefusal(link));
    }
}

// Straight, through a link, and where no new file can be made beside it (the
// way that writes in place and reads the old bytes first).
TEST_F(SpecialFiles, SavingOntoAnythingButAnOrdinaryFileIsRefusedAndLeavesItAsItWas)
{
    ASSERT_EQ(::mkdir(at("closed").c_str(), 0755), 0);
    const std::string closedFifo = makeFifo(at("closed/pipe.map"));
    ASSERT_EQ(::chmod(at("closed").c_str(), 0555), 0);
    std::vector<Special> targets = specials;
    targets.push_back({"a FIFO in a folder that refuses new files", closedFifo});
    for (const Special& special : specials) {
        const std::string link = at(std::string("link to ") + special.what);
        ASSERT_EQ(::symlink(special.path.c_str(), link.c_str()), 0);
        targets.push_back({"a link to one", link});
    }
    for (const Special& target : targets) {
        SCOPED_TRACE(std::string(target.what) + " " + target.path);
        const mode_t before = kindAt(target.path);
        const std::string& path = target.path;
        EXPECT_EQ(refusalOf([path] { Platform::writeFile(path, "new text\r\n"); }),
                  writeRefusal(path));
        EXPECT_EQ(kindAt(target.path), before);
    }
    EXPECT_EQ(hiddenIn(at("")) + hiddenIn(at("closed")), QStringList());
    ::chmod(at("closed").c_str(), 0755);
}

TEST_F(SpecialFiles, ACommandLineNamingAnythingButAnOrdinaryFileIsRefusedAndTheRestRuns)
{
    for (const Special& special : specials) {
        SCOPED_TRACE(special.what);
        AllEdit all;
        MemoryEditor editor;
        RecordingWindow window;
        ScriptedDialogs dialogs;
        all.executablePath = at("jovedit");
        Platform::writeFile(at("Allperemen.txt"), "_nontemplates_\n0\n");
        Platform::writeFile(at("C.hgl"), "");
        all.attach(window, editor, dialogs);
        dialogs.expect(ScriptedDialogs::Error{readRefusal(special.path)});
        const std::string& path = special.path;
        EXPECT_EQ(refusalOf([&] { runStartUp(all, {path}); }), "");
        EXPECT_EQ(dialogs.problems(), "");
        EXPECT_EQ(editor.lineCount(), 0);
        EXPECT_EQ(window.caption, defaultDocumentPath(all.GamePath, "jovtemp.map"));
        EXPECT_FALSE(window.schemesLoaded.empty()) << "the steps after the document did not run";
    }
}

// A record left by a window whose document is now (or, hand-made, always
// was) no ordinary file: the copy of the base is refused, and the scan at the
// next start sets the record aside as damaged, saying why, without waiting.
TEST_F(SpecialFiles, ARecordWhoseBaseIsNoOrdinaryFileIsDamagedAndTheScanGoesOn)
{
    const std::string root = at("recovery");
    for (const Special& special : specials) {
        SCOPED_TRACE(special.what);
        {
            Recovery::Worker worker;
            Recovery::Document document;
            document.diskPath = special.path;
            document.diskSeen = Platform::identityOf(special.path);
            auto record = Recovery::Record::create(
                root, worker, document, {Recovery::Base::Kind::File, 0, 0, 0, "windows-1252"});
            record->change(0, 0, "typed");
            record->writeOut();
            EXPECT_EQ(refusalOf([&] { worker.drain(); }), "");
            EXPECT_TRUE(record->broken());
            EXPECT_EQ(record->brokenReason(), readRefusal(special.path));
        }
        const long long now = std::chrono::duration_cast<std::chrono::nanoseconds>(
                                  std::chrono::system_clock::now().time_since_epoch())
                                  .count();
        Recovery::Scan scan;
        EXPECT_EQ(refusalOf([&] { scan = Recovery::scan(root, now); }), "");
        EXPECT_TRUE(scan.found.empty());
        ASSERT_EQ(scan.damaged.size(), 1u);
        EXPECT_EQ(scan.damaged.front().document, special.path);
        EXPECT_EQ(scan.damaged.front().reason,
                  "its base file \"" + special.path + "\" is not an ordinary file.");
    }
}

// A record's own files are opened by their names: one that a FIFO took the
// place of is as good as missing, and the scan goes on without waiting.
TEST_F(SpecialFiles, ARecordWhoseOwnFilesAreFifosIsScannedWithoutWaiting)
{
    const std::string file = at("mission.map");
    Platform::writeFile(file, "Ship(1);\r\n");
    struct Case {
        const char* name;
        size_t found, damaged;
    };
    const Case cases[] = {
        {"lock", 0, 0},       // no lock anyone holds: left alone
        {"extent", 1, 0},     // no word of how far the journal reached
        {"base-1", 1, 0},     // the file itself is still as it was
        {"journal-1", 0, 1},  // nothing to bring back
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string root = at(std::string("recovery-") + c.name);
        std::string folder;
        {
            Recovery::Worker worker;
            Recovery::Document document;
            document.diskPath = file;
            document.diskSeen = Platform::identityOf(file);
            auto record = Recovery::Record::create(
                root, worker, document, {Recovery::Base::Kind::File, 0, 0, 0, "windows-1252"});
            record->change(0, 0, "typed");
            record->sync();
            worker.drain();
            ASSERT_FALSE(record->broken()) << record->brokenReason();
            folder = record->folder();
        }
        const std::string replaced = folder + "/" + c.name;
        // The portable layer's lock file goes with the window that held it.
        const bool goesWithItsWindow =
            std::string(c.name) == "lock" && std::string(Platform::name()) == "portable";
        ASSERT_TRUE(goesWithItsWindow || Platform::isRegularFile(replaced));
        ASSERT_TRUE(Platform::removeFile(replaced));
        makeFifo(replaced);
        Recovery::Scan scan;
        EXPECT_EQ(refusalOf([&] { scan = Recovery::scan(root, 0); }), "");
        EXPECT_EQ(scan.found.size(), c.found);
        EXPECT_EQ(scan.damaged.size(), c.damaged);
    }
}

TEST_F(SpecialFiles, AnOrdinaryFileAndALinkToOneAreStillDocuments)
{
    const std::string file = at("mission.map");
    const std::string link = at("link.map");
    Platform::writeFile(file, "old\r\n");
    ASSERT_EQ(::symlink(file.c_str(), link.c_str()), 0);
    EXPECT_TRUE(Platform::isRegularFile(file));
    EXPECT_TRUE(Platform::isRegularFile(link));
    EXPECT_EQ(refusalOf([&] { Platform::writeFile(link, "new\r\n"); }), "");
    EXPECT_EQ(kindAt(link), mode_t(S_IFLNK));
    EXPECT_EQ(DocumentCodec::readFileBytes(link), "new\r\n");
    EXPECT_FALSE(Platform::isRegularFile(at("missing.map")));
    EXPECT_EQ(refusalOf([&] { Platform::requireOrdinaryFile(at("missing.map")); }), "");
}

#endif

#ifdef _WIN32
// Windows opens a device by its name in any folder: such a name is refused
// before anything is opened, and no file takes its place.
TEST(DeviceFiles, ADevicesNameIsNeitherReadNorWritten)
{
    QTemporaryDir dir;
    const std::string folder = QDir::toNativeSeparators(dir.path()).toStdString();
    for (const std::string& path :
         {std::string("NUL"), folder + "\\con.map", folder + "\\COM1", std::string("\\\\.\\NUL")}) {
        SCOPED_TRACE(path);
        EXPECT_TRUE(Platform::exists(path));
        EXPECT_FALSE(Platform::isRegularFile(path));
        EXPECT_EQ(refusalOf([path] { DocumentCodec::readFileBytes(path); }), readRefusal(path));
        EXPECT_EQ(refusalOf([path] { Platform::writeFile(path, "new"); }), writeRefusal(path));
    }
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              QStringList());
}
#endif

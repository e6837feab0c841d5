#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <string>

#include "DocumentCodec.h"
#include "Platform.h"
#include "ProgramFiles.h"
#include "ScopedEnvironment.h"

// A portable copy keeps its files beside the executable; an installed one
// finds its data under its prefix, the user's own copies first, and keeps the
// settings in the user's folder.
namespace {

// A path with the host's separator.
std::string native(std::string path)
{
    for (char& c : path)
        if (c == '/') c = kPathSeparator;
    return path;
}

class ProgramFilesTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    std::string root = native(QDir::toNativeSeparators(dir.path()).toStdString());
    ScopedEnvironment data{"XDG_DATA_HOME", QByteArray::fromStdString(root + native("/home/data"))};
    ScopedEnvironment config{"XDG_CONFIG_HOME", QByteArray::fromStdString(root + native("/home/config"))};

    void put(const std::string& path)
    {
        QDir().mkpath(QFileInfo(QString::fromStdString(path)).path());
        Platform::writeFile(path, "x");
    }
};

}  // namespace

// Windows' rules, on every host: the marker file the installer puts beside
// the program makes an installed copy, whatever the folder's rights; any
// other copy keeps everything beside itself.
TEST_F(ProgramFilesTest, UnderWindowsRulesOnlyAnInstalledCopyUsesTheProfile)
{
    const std::string bin = root + native("/prefix/bin/");
    const std::string own = root + native("/home/data/jovedit/C.hgl");
    QDir().mkpath(QString::fromStdString(bin));
    put(own);
    // Portable: everything beside it, the user's copies passed over.
    EXPECT_EQ(ProgramFiles::settingsFile(bin + "jovedit.exe", true), bin + "jovedit.INI");
    EXPECT_EQ(ProgramFiles::dataFile(bin, "C.hgl", true), bin + "C.hgl");
    // Installed: the settings in the profile, the user's own data files
    // before the installed ones.
    put(bin + ProgramFiles::kInstalledMarker);
    EXPECT_EQ(ProgramFiles::settingsFile(bin + "jovedit.exe", true),
              root + native("/home/config/jovedit/jovedit.INI"));
    EXPECT_EQ(ProgramFiles::dataFile(bin, "C.hgl", true), own);
    EXPECT_EQ(ProgramFiles::dataFile(bin, "Allperemen.txt", true), bin + "Allperemen.txt");
}

// The POSIX desktop's rules, on every host: the installed tree and the
// user's own folders.
TEST_F(ProgramFilesTest, ADataFileIsTakenFromTheFirstPlaceThatHasIt)
{
    const std::string bin = root + native("/prefix/bin/");
    const std::string beside = bin + "C.hgl";
    const std::string own = root + native("/home/data/jovedit/C.hgl");
    const std::string installed = root + native("/prefix/share/jovedit/C.hgl");
    QDir().mkpath(QString::fromStdString(bin));

    // Nowhere, and no installed tree: the portable place is named.
    EXPECT_EQ(ProgramFiles::dataFile(bin, "C.hgl", false), beside);
    // An installed tree without the file: the installed place is named.
    QDir().mkpath(QString::fromStdString(root + "/prefix/share/jovedit"));
    EXPECT_EQ(ProgramFiles::dataFile(bin, "C.hgl", false), installed);
    put(installed);
    EXPECT_EQ(ProgramFiles::dataFile(bin, "C.hgl", false), installed);
    put(own);
    EXPECT_EQ(ProgramFiles::dataFile(bin, "C.hgl", false), own);
    put(beside);
    EXPECT_EQ(ProgramFiles::dataFile(bin, "C.hgl", false), beside);
    // Each file on its own.
    EXPECT_EQ(ProgramFiles::dataFile(bin, "Allperemen.txt", false),
              root + native("/prefix/share/jovedit/Allperemen.txt"));
}

TEST_F(ProgramFilesTest, TheSettingsStayBesideAPortableCopyAndGoToTheUsersFolderOtherwise)
{
    const std::string portable = root + native("/portable");
    QDir().mkpath(QString::fromStdString(portable));
    EXPECT_EQ(ProgramFiles::settingsFile(portable + native("/jovedit"), false), portable + native("/jovedit.INI"));
    EXPECT_EQ(ProgramFiles::settingsFile(portable + native("/jovedit.exe"), false),
              portable + native("/jovedit.INI"));
    // A folder that cannot be written (here: one that is not there at all).
    EXPECT_EQ(ProgramFiles::settingsFile(root + native("/gone/bin/jovedit"), false),
              root + native("/home/config/jovedit/jovedit.INI"));
}

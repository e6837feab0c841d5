#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>
#include <string>

#include "DocumentCodec.h"
#include "ProgramFiles.h"
#include "ScopedEnvironment.h"

// A portable copy keeps its files beside the executable; an installed one
// finds its data under its prefix, the user's own copies first, and keeps the
// settings in the user's folder.
namespace {

class ProgramFilesTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    std::string root = dir.path().toStdString();
    ScopedEnvironment data{"XDG_DATA_HOME", QByteArray::fromStdString(root + "/home/data")};
    ScopedEnvironment config{"XDG_CONFIG_HOME", QByteArray::fromStdString(root + "/home/config")};

    void put(const std::string& path)
    {
        QDir().mkpath(QString::fromStdString(path.substr(0, path.find_last_of('/'))));
        DocumentCodec::writeFileBytes(path, "x");
    }
};

}  // namespace

#ifdef _WIN32
// On Windows the program is a folder of its own: its data files and its
// settings are beside it, whether or not the folder can be written.
TEST_F(ProgramFilesTest, OnWindowsTheFilesStayBesideTheProgram)
{
    const std::string bin = root + "\\prefix\\bin\\";
    QDir().mkpath(QString::fromStdString(root + "/prefix/share/jovedit"));
    put(root + "/home/data/jovedit/C.hgl");
    EXPECT_EQ(ProgramFiles::dataFile(bin, "C.hgl"), bin + "C.hgl");
    EXPECT_EQ(ProgramFiles::settingsFile(bin + "jovedit.exe"), bin + "jovedit.INI");
    EXPECT_EQ(ProgramFiles::settingsFile(root + "\\gone\\bin\\jovedit.exe"),
              root + "\\gone\\bin\\jovedit.INI");
}
#else
// The installed tree and the user's own folders are the POSIX desktop's.
TEST_F(ProgramFilesTest, ADataFileIsTakenFromTheFirstPlaceThatHasIt)
{
    const std::string bin = root + "/prefix/bin/";
    const std::string beside = bin + "C.hgl";
    const std::string own = root + "/home/data/jovedit/C.hgl";
    const std::string installed = root + "/prefix/share/jovedit/C.hgl";
    QDir().mkpath(QString::fromStdString(bin));

    // Nowhere, and no installed tree: the portable place is named.
    EXPECT_EQ(ProgramFiles::dataFile(bin, "C.hgl"), beside);
    // An installed tree without the file: the installed place is named.
    QDir().mkpath(QString::fromStdString(root + "/prefix/share/jovedit"));
    EXPECT_EQ(ProgramFiles::dataFile(bin, "C.hgl"), installed);
    put(installed);
    EXPECT_EQ(ProgramFiles::dataFile(bin, "C.hgl"), installed);
    put(own);
    EXPECT_EQ(ProgramFiles::dataFile(bin, "C.hgl"), own);
    put(beside);
    EXPECT_EQ(ProgramFiles::dataFile(bin, "C.hgl"), beside);
    // Each file on its own.
    EXPECT_EQ(ProgramFiles::dataFile(bin, "Allperemen.txt"), root + "/prefix/share/jovedit/Allperemen.txt");
}

TEST_F(ProgramFilesTest, TheSettingsStayBesideAPortableCopyAndGoToTheUsersFolderOtherwise)
{
    const std::string portable = root + "/portable";
    QDir().mkpath(QString::fromStdString(portable));
    EXPECT_EQ(ProgramFiles::settingsFile(portable + "/jovedit"), portable + "/jovedit.INI");
    EXPECT_EQ(ProgramFiles::settingsFile(portable + "/jovedit.exe"), portable + "/jovedit.INI");
    // A folder that cannot be written (here: one that is not there at all).
    EXPECT_EQ(ProgramFiles::settingsFile(root + "/gone/bin/jovedit"),
              root + "/home/config/jovedit/jovedit.INI");
}
#endif

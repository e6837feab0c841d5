#include <gtest/gtest.h>

#include <string>

#include "Paths.h"

TEST(JoinPath, PutsOneSeparatorBetweenFolderAndName)
{
    const std::string s(1, kPathSeparator);
    struct Case {
        const char* what;
        std::string folder, name, joined;
    };
    const Case cases[] = {
        {"a folder", s + "missions", "a.map", s + "missions" + s + "a.map"},
        {"the root", s, "tmp", s + "tmp"},
        {"a folder that ends in the separator", s + "tmp" + s, "x", s + "tmp" + s + "x"},
        {"nothing after it", s + "tmp", "", s + "tmp" + s},
#ifdef _WIN32
        {"a drive's root", "C:\\", "JOV", "C:\\JOV"},
#endif
    };
    for (const Case& c : cases) EXPECT_EQ(joinPath(c.folder, c.name), c.joined) << c.what;
}

// Each host's rules, on every host: a file's name, the folders down to a
// folder, the drive a path is on and the drive's top folder.
TEST(HostPaths, WindowsAndPosixRulesBothHold)
{
    EXPECT_EQ(fileNameOf("/missions/a\\b.map", false), "a\\b.map");
    EXPECT_EQ(fileNameOf("C:\\JOV/data\\a.map", true), "a.map");
    EXPECT_EQ(fileNameOf("a.map", true), "a.map");

    EXPECT_EQ(folderOf("/missions/a\\b.map", false), "/missions");
    EXPECT_EQ(folderOf("/a.map", false), "/") << "the root stays a folder";
    EXPECT_EQ(folderOf("C:\\JOV/data\\a.map", true), "C:\\JOV/data");
    EXPECT_EQ(folderOf("C:\\a.map", true), "C:\\");
    EXPECT_EQ(folderOf("a.map", true), "");

    EXPECT_EQ(folderChain("/home/me/JOV", false),
              (std::vector<std::string>{"/", "/home", "/home/me", "/home/me/JOV"}));
    EXPECT_EQ(folderChain("/", false), (std::vector<std::string>{"/"}));
    EXPECT_EQ(folderChain("/a\\b", false), (std::vector<std::string>{"/", "/a\\b"}))
        << "a backslash is part of a POSIX name";
    EXPECT_EQ(folderChain("C:\\JOV\\data", true),
              (std::vector<std::string>{"C:\\", "C:\\JOV", "C:\\JOV\\data"}));
    EXPECT_EQ(folderChain("D:\\", true), (std::vector<std::string>{"D:\\"}));
    EXPECT_EQ(folderChain("C:/JOV/", true), (std::vector<std::string>{"C:\\", "C:\\JOV"}));

    const std::vector<std::string> mounts{"/", "/media/usb", "/media/usb2"};
    EXPECT_EQ(driveOf("/media/usb2/x", mounts, false), "/media/usb2");
    EXPECT_EQ(driveOf("/media/usbx", mounts, false), "/");
    EXPECT_EQ(driveOf("D:\\JOV", {}, true), "D:");
    EXPECT_EQ(driveRoot("D:", true), "D:\\");
    EXPECT_EQ(driveRoot("/media/usb", false), "/media/usb");
}

// Windows opens a device wherever its name is given, whatever the folder or
// the extension; elsewhere such names are ordinary.
TEST(DeviceNames, AreWindowsReservedNamesAndTheDeviceSpace)
{
    struct Case {
        const char* path;
        bool device;
    };
    const Case cases[] = {
        {"NUL", true},
        {"C:\\JOV\\con", true},
        {"C:/JOV/Aux.map", true},
        {"prn.tar.gz", true},
        {"COM1 ", true},
        {"LPT9:", true},
        {"com\xC2\xB9", true},
        {"C:NUL", true},
        {"CONOUT$", true},
        {"\\\\.\\COM1", true},
        {"//./PhysicalDrive0", true},
        {"\\\\.\\pipe\\jov", true},
        {"\\\\?\\GLOBALROOT\\Device\\Null", true},
        {"\\\\?\\C:\\JOV\\a.map", false},
        {"\\\\?\\UNC\\server\\share\\a.map", false},
        {"\\\\server\\share\\a.map", false},
        {"C:\\JOV\\console.map", false},
        {"C:\\JOV\\COM10", false},
        {"C:\\NUL\\a.map", false},
        {"C:\\JOV\\mission.map", false},
        {"", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(isDeviceName(c.path, true), c.device) << c.path;
        EXPECT_FALSE(isDeviceName(c.path, false)) << c.path;
    }
}

#include <gtest/gtest.h>

#include <string>

#include <QString>

#include "CodePage.h"
#include "Paths.h"
#include "ScopedEnvironment.h"

TEST(JoinPath, PutsOneSeparatorBetweenFolderAndName)
{
    // Built from the host's separator, so the same table holds on each host.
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

// A path shows as the system names it. UTF-8 names (every name a Windows
// program holds, and a POSIX system's in a UTF-8 locale) read the same under
// every code page; bytes that are not UTF-8 read, on Windows, as the system
// reads them (its ANSI code page), elsewhere through the documents' code page.
TEST(ShownPath, ReadsUtf8AsItIsAndOtherBytesByTheHostsRules)
{
#ifndef _WIN32
    // The system's code page here comes from the locale.
    const ScopedEnvironment locale("LC_ALL", "ru_RU.UTF-8");
    const QString systemReading = QString::fromUtf8("C:\\\u0418\u0433\u0440\u044B\\\u0414.map");
#else
    const QString systemReading = QString::fromLocal8Bit("C:\\\xC8\xE3\xF0\xFB\\\xC4.map");
#endif
    const std::string cyrillicUtf8 = "C:\\\xD0\x98\xD0\xB3\xD1\x80\xD1\x8B JOV\\m.map";
    const std::string germanUtf8 =
        "/home/a/\xC3\x9C"
        "bung Stra\xC3\x9F"
        "e/m.map";
    // "Игры\Д.map" in windows-1251 bytes.
    const std::string ansi = "C:\\\xC8\xE3\xF0\xFB\\\xC4.map";
    const struct {
        const char* what;
        std::string bytes;
        const char* codePage;
        bool windows;
        QString shown;
    } cases[] = {
        {"Cyrillic UTF-8, 1251, Windows", cyrillicUtf8, "windows-1251", true,
         QString::fromUtf8(cyrillicUtf8)},
        {"Cyrillic UTF-8, 1252, Windows", cyrillicUtf8, "windows-1252", true,
         QString::fromUtf8(cyrillicUtf8)},
        {"Cyrillic UTF-8, 1252, POSIX", cyrillicUtf8, "windows-1252", false,
         QString::fromUtf8(cyrillicUtf8)},
        {"German UTF-8, 1251, POSIX", germanUtf8, "windows-1251", false,
         QString::fromUtf8(germanUtf8)},
        {"German UTF-8, 1252, Windows", germanUtf8, "windows-1252", true,
         QString::fromUtf8(germanUtf8)},
        {"ANSI bytes, 1252, Windows", ansi, "windows-1252", true, systemReading},
        {"ANSI bytes, 1251, Windows", ansi, "windows-1251", true, systemReading},
        {"legacy bytes, 1251, POSIX", ansi, "windows-1251", false,
         QString::fromUtf8("C:\\\u0418\u0433\u0440\u044B\\\u0414.map")},
        {"legacy bytes, 1252, POSIX", ansi, "windows-1252", false,
         QString::fromUtf8("C:\\\u00C8\u00E3\u00F0\u00FB\\\u00C4.map")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const CodePage page(c.codePage);
        EXPECT_EQ(shownPath(c.bytes, page, c.windows), c.shown);
        EXPECT_EQ(shownPathText(c.bytes, page, c.windows), c.shown.toStdString());
    }
}

/*
 * Checks that an AllEdit takes its settings from an ini file into its own members and its window,
 * and writes them back without disturbing the rest of the file. A fixture gives each test a
 * temporary folder and an AllEdit attached to a recording window, an editor and dialogs. Tests
 * write the ini bytes, load, change members or window values, save, and compare the file byte by
 * byte or read it into a second AllEdit. The load and the save of paths are tied by the
 * settingsLoaded flag, so tests that save without loading set it by hand. Failing saves are
 * provoked through permissions and a file-size limit.
 */
#include <gtest/gtest.h>
#ifndef _WIN32
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "AllEdit.h"
#include "DocumentCodec.h"
#include "Error.h"
#include "HostPaths.h"
#include "MemoryEditor.h"
#include "Platform.h"
#include "ProfileFile.h"
#include "RecordingWindow.h"
#include "ScopedEnvironment.h"
#include "ScriptedDialogs.h"
#include "SystemCodePage.h"

namespace {

// Breaks of a file the program creates.
#ifdef _WIN32
const std::string NL = "\r\n";
#else
const std::string NL = "\n";
#endif


bool contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

// Members are destroyed in reverse order: the AllEdit goes first, while the window, editor and
// dialogs it was attached to still live, and the temporary folder goes last, after everything that
// may use files in it.
class SettingsTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    RecordingWindow window;
    MemoryEditor editor;
    ScriptedDialogs dialogs;
    AllEdit all;

    // A fatal failure here keeps the test's body from running, so no test works with paths in a
    // folder that was never made.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        attach(all, window);
    }

    // Every AllEdit attached here gets the same executablePath, so a second one reads the very
    // file the first one saved. The editor and dialogs are shared too; the window is the caller's,
    // so what one load does to it can be told apart from another's.
    void attach(AllEdit& target, RecordingWindow& targetWindow)
    {
        target.executablePath = dir.filePath("AllEdit.exe").toStdString();
        target.attach(targetWindow, editor, dialogs);
    }

    std::string iniPath() const { return all.settingsPath(); }
    void writeIni(const std::string& bytes) { Platform::writeFile(iniPath(), bytes); }
    // Reads the raw bytes, so comparisons also see line breaks, blanks and a byte-order mark.
    std::string readIni() const { return DocumentCodec::readFileBytes(iniPath()); }

    // The message of the error SaveSettings throws between begin() and end().
    std::optional<std::string> saveErrorWhile(const std::function<void()>& begin,
                                              const std::function<void()>& end)
    {
        // Stays empty when the save does not throw, which callers take as a failed test. end()
        // runs before the return, so whatever begin() made impossible is possible again by the
        // time the caller reads the file.
        std::optional<std::string> message;
        begin();
        try {
            all.SaveSettings();
        } catch (const AppError& error) {
            message = error.what();
        }
        end();
        return message;
    }

    // Top goes from 1 to 555, so the save has something to write and an unchanged file cannot come
    // from a save with nothing to do. The error must name the file, and the old bytes must still
    // be there whole. The fatal assertion leaves only this helper, before the message is
    // dereferenced.
    void expectFailedSaveKeepsTheOldFile(const std::function<void()>& begin,
                                         const std::function<void()>& end)
    {
        const std::string old = "[Form]\nTop=1\n; kept whole\n";
        writeIni(old);
        window.topValue = 555;
        const auto message = saveErrorWhile(begin, end);
        ASSERT_TRUE(message.has_value());
        EXPECT_TRUE(contains(*message, iniPath())) << *message;
        EXPECT_EQ(readIni(), old);
    }
};

// The member initializers are the values expected when a key is missing, so a load case names just
// the members its file changes. For jov, nothing and an empty string differ: nothing stands for
// defaultGameFolder(), the empty string for a key that is there with no value.
struct Loaded {
    int top = 100, left = 100, width = 600, height = 600;
    std::optional<std::string> jov = std::nullopt;  // nothing: the home folder
    std::string core = "corejov.exe";
    // With no key, the system's.
    std::string codePage = SystemCodePage::name();
};

struct LoadCase {
    const char* what;
    std::optional<std::string> file;  // nothing: no file at all
    Loaded expected;
};

// Numbers and texts treat an empty value differently: "Width=" gives the default 600, while "JOV="
// gives an empty path. Numbers are taken whole or not at all, so "12px" reads as the default and
// not as 12, while $1F and 0x1F are both 31. In the last case the second [Form] is passed over
// entirely, so its Left=3 is not seen and Left stays 100.
const std::vector<LoadCase> kLoadCases = {
    {"no file gives the defaults", std::nullopt, {}},
    {"an empty file gives the defaults", "", {}},
    {"missing keys take their defaults", "[Form]\nTop=5\nHeight=7\n", {.top = 5, .height = 7}},
    {"hexadecimal after $ or 0x, and negative bounds",
     "[Form]\nTop=$1F\nLeft=0x1F\nWidth=-20\n",
     {.top = 31, .left = 31, .width = -20}},
    {"non-integers and out-of-range integers read as the default",
     "[Form]\nTop=abc\nLeft=99999999999\nWidth=\nHeight=12px\n",
     {}},
    {"names match without regard to case",
     "[fOrM]\ntOP=1\n[PATH]\njov=D:\\Games\ncORE=x.exe\n[editor]\ncodepage=windows-1251\n",
     {.top = 1, .jov = "D:\\Games", .core = "x.exe", .codePage = "windows-1251"}},
    {"CR LF breaks read like LF",
     "[Form]\r\nTop=1\r\n[Path]\r\nJOV=D:\\Games\r\nCore=x.exe\r\n",
     {.top = 1, .jov = "D:\\Games", .core = "x.exe"}},
    {"lone CR breaks and a last line without a break",
     "[Form]\rTop=1\rLeft=2",
     {.top = 1, .left = 2}},
    {"values stand as written, blanks around = trimmed",
     "[Path]\n  JOV =  C:\\Games\\JOV  \n\tCore\t=\ta b\n",
     {.jov = "C:\\Games\\JOV", .core = "a b"}},
    {"a value in a matching pair of quotes is read without them",
     "[Path]\nJOV=\"/home/me/Game Folder\"\nCore= 'core jov.exe' \n",
     {.jov = "/home/me/Game Folder", .core = "core jov.exe"}},
    {"quotes that do not pair stay",
     "[Path]\nJOV=\"/home/me'\nCore=\"\n",
     {.jov = "\"/home/me'", .core = "\""}},
    {"a pair of quotes alone is an empty value", "[Path]\nJOV=''\nCore=\"\"\n",
     {.jov = "", .core = ""}},
    {"a byte-order mark is no part of the first section's name",
     "\xEF\xBB\xBF[Form]\nTop=7\n[Path]\nCore=x.exe\n",
     {.top = 7, .core = "x.exe"}},
    {"an empty value reads as empty, not as the default",
     "[Path]\nJOV=\nCore=\n",
     {.jov = "", .core = ""}},
    {"keys outside their section, and comments, do not count",
     "Top=5\n[Other]\nLeft=5\n[Form]\n;Width=5\n Height 5\n",
     {}},
    {"the first of duplicate keys and sections counts",
     "[Form]\nTop=1\nTop=2\n[Form]\nLeft=3\n",
     {.top = 1}},
};

// Each case gets a new window and AllEdit, so neither values nor recorded calls carry over from
// the case before.
TEST_F(SettingsTest, LoadReadsEachValueOrItsDefault)
{
    for (const LoadCase& c : kLoadCases) {
        SCOPED_TRACE(c.what);
        RecordingWindow caseWindow;
        AllEdit caseAll;
        attach(caseAll, caseWindow);
        // The cases share one path, so the last case's file has to go first, or a case without a
        // file would read that one.
        QFile::remove(QString::fromStdString(iniPath()));
        if (c.file) writeIni(*c.file);

        caseAll.LoadCodePage();
        caseAll.LoadSettings();

        const Loaded& e = c.expected;
        const std::string jov = e.jov.value_or(defaultGameFolder());
        EXPECT_EQ(caseWindow.topValue, e.top);
        EXPECT_EQ(caseWindow.leftValue, e.left);
        EXPECT_EQ(caseWindow.widthValue, e.width);
        EXPECT_EQ(caseWindow.heightValue, e.height);
        EXPECT_EQ(caseAll.GamePath, jov);
        EXPECT_EQ(caseAll.CoreName, e.core);
        EXPECT_EQ(caseAll.codePage.name(), e.codePage);
        EXPECT_TRUE(caseAll.settingsLoaded);

        // The order counts: the window's bounds are set top, left, width, height, and the folder
        // is shown after them. An empty path shows no folder at all.
        std::vector<std::string> calls = {"setTop", "setLeft", "setWidth", "setHeight"};
        if (!jov.empty()) calls.push_back("showFolder");
        EXPECT_EQ(caseWindow.calls, calls);
        EXPECT_EQ(caseWindow.foldersShown,
                  jov.empty() ? std::vector<std::string>{} : std::vector<std::string>{jov});
    }
}

// The code page goes into the file only when the program's changed during
// the run (the Option menu's choice): one the author wrote by hand while it
// ran stays, and a file that named none still names none.
TEST_F(SettingsTest, TheCodePageIsWrittenOnlyWhenTheProgramsChanged)
{
    // The choice is compared with the page the program started with, not with what the file holds
    // at the save. In the third case the start and the choice are both windows-1251, so nothing
    // counts as changed and the hand-written koi8-r stays; in the fourth, windows-1250 differs
    // from the start and replaces it.
    const struct {
        const char* what;
        const char* before;
        const char* handEdit;  // written while the program runs
        const char* chosen;    // the program's choice, if any
        std::optional<std::string> saved;
    } cases[] = {
        {"no key and no choice: none written", "[Path]\nJOV=D:\\G\n", nullptr, nullptr,
         std::nullopt},
        {"a hand edit while it runs stays", "[Editor]\nCodePage=windows-1251\n",
         "[Editor]\nCodePage=koi8-r\n", nullptr, "koi8-r"},
        {"a choice back to the start's leaves the hand edit", "[Editor]\nCodePage=windows-1251\n",
         "[Editor]\nCodePage=koi8-r\n", "windows-1251", "koi8-r"},
        {"a choice is written over a hand edit", "[Editor]\nCodePage=windows-1251\n",
         "[Editor]\nCodePage=koi8-r\n", "windows-1250", "windows-1250"},
        {"a choice goes into a file that had none", "[Path]\nJOV=D:\\G\n", nullptr, "ISO-8859-5",
         "ISO-8859-5"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RecordingWindow caseWindow;
        AllEdit caseAll;
        attach(caseAll, caseWindow);
        writeIni(c.before);
        caseAll.LoadCodePage();
        caseAll.LoadSettings();
        // The edit comes after both loads and before the save, so the AllEdit still holds the
        // values of the earlier file when it writes.
        if (c.handEdit) writeIni(c.handEdit);
        if (c.chosen) caseAll.codePage = CodePage(c.chosen);
        caseAll.SaveSettings();
        const std::string saved = readIni();
        // The value is optional, so a file without the key is told apart from one where the key is
        // empty. The path line is checked as well, to show that the save did its other work even
        // where the code page was left alone.
        EXPECT_EQ(ProfileFile(saved).value("Editor", "CodePage"), c.saved) << saved;
        EXPECT_TRUE(contains(saved, "\nJOV=")) << saved;
    }
}

// Without a key, the locale's language (or Windows' ANSI code page) decides.
TEST_F(SettingsTest, WithoutAKeyTheDocumentsTakeTheSystemsCodePage)
{
#ifdef _WIN32
    const std::string expected = SystemCodePage::nameOf(int(*Platform::ansiCodePage()));
#else
    // LC_ALL outranks the other locale variables, so the outcome does not depend on the machine's
    // own. The locale's encoding is UTF-8, yet windows-1251 is expected: the language part
    // decides.
    const ScopedEnvironment all_("LC_ALL", "ru_RU.UTF-8");
    const std::string expected = "windows-1251";
#endif
    writeIni("[Path]\nJOV=D:\\G\n");
    all.LoadCodePage();
    EXPECT_EQ(all.codePage.name(), expected);
    // The page in use and the one remembered from the start both take the system's name, so they
    // agree until a page is chosen.
    EXPECT_EQ(all.codePageAtStart, expected);
}

// The two values stand on either side of the limit: 3000 characters are cut to 2047, and exactly
// 2047 come through whole.
TEST_F(SettingsTest, LongValuesAreCutTo2047Characters)
{
    writeIni("[Path]\nJOV=" + std::string(3000, 'x') + "\nCore=" + std::string(2047, 'y') + "\n");
    all.LoadSettings();
    EXPECT_EQ(all.GamePath, std::string(2047, 'x'));
    EXPECT_EQ(all.CoreName, std::string(2047, 'y'));
}

// The load throws, but by then the path is stored and settingsLoaded is set. Without these the
// following save would not write the author's folder back.
TEST_F(SettingsTest, AFolderThatCannotBeEnteredIsReportedAndStillSaved)
{
    writeIni("[Path]\nJOV=D:\\Gone\n");
    window.unenterableFolders = {"D:\\Gone"};

    EXPECT_THROW(all.LoadSettings(), AppError);
    EXPECT_EQ(all.GamePath, "D:\\Gone");
    EXPECT_TRUE(all.settingsLoaded);

    all.SaveSettings();
    EXPECT_TRUE(contains(readIni(), "\nJOV=D:\\Gone\n"));
}

// The bad name is reported by LoadCodePage, not by LoadSettings, which here runs first and
// succeeds. The failure leaves the system's page in use.
TEST_F(SettingsTest, AnUnknownCodePageNamesTheFileAndKeepsTheSystems)
{
    writeIni("[Path]\nJOV=D:\\Games\n[Editor]\nCodePage=no-such-page\n");
    all.LoadSettings();
    try {
        all.LoadCodePage();
        FAIL() << "no error";
    } catch (const AppError& error) {
        EXPECT_TRUE(contains(error.what(), iniPath())) << error.what();
        EXPECT_TRUE(contains(error.what(), "no-such-page")) << error.what();
    }
    EXPECT_EQ(all.codePage.name(), SystemCodePage::name());
    EXPECT_EQ(window.foldersShown, std::vector<std::string>{"D:\\Games"});
    // Nor is the name the author wrote replaced by the one in use.
    all.SaveSettings();
    EXPECT_TRUE(contains(readIni(), "\nCodePage=no-such-page\n")) << readIni();
}

TEST_F(SettingsTest, AnUnreadableFileGivesDefaultsButNoSaveOverIt)
{
    // A folder standing at the file's path is there but cannot be read as a file. Unlike a
    // permission, this also holds for root.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QFileInfo(QString::fromStdString(iniPath())).fileName()));

    // Reported once, by LoadSettings; the code page read before it stays quiet.
    EXPECT_NO_THROW(all.LoadCodePage());
    EXPECT_THROW(all.LoadSettings(), AppError);
    EXPECT_EQ(window.widthValue, 600);
    EXPECT_EQ(all.CoreName, "corejov.exe");
    EXPECT_FALSE(all.settingsLoaded);
    // With settingsLoaded still false, this save must refuse instead of putting defaults in the
    // place of something that could not be read.
    EXPECT_THROW(all.SaveSettings(), AppError);
    EXPECT_TRUE(QFileInfo(QString::fromStdString(iniPath())).isDir());
}

TEST_F(SettingsTest, RandomBytesNeitherCrashNorStopARoundTrip)
{
    // The seed is fixed and the standard defines the engine's output, so each run tests the same
    // bytes and a failure can be repeated.
    std::mt19937 random(20240611);
    std::string bytes;
    // About one step in four adds one of these pieces, so that section headers, keys and breaks
    // turn up among the noise far more often than single random bytes would form them. The zero
    // byte is built by count, since a plain "\0" literal would convert to an empty string.
    const std::vector<std::string> pieces = {"[Form]", "[Path]", "=", "\r", "\n", ";", "Top",
                                             "JOV", std::string(1, '\0')};
    for (int i = 0; i < 4000; ++i) {
        if (random() % 4 == 0)
            bytes += pieces[random() % pieces.size()];
        else
            bytes += char(random() % 256);
    }
    writeIni(bytes);

    all.LoadSettings();
    // What is compared after the second load is set here, so the test does not depend on what the
    // noise happened to be read as.
    window.topValue = 12;
    window.leftValue = 34;
    all.GamePath = "D:\\Round";
    all.SaveSettings();

    RecordingWindow again;
    AllEdit reread;
    attach(reread, again);
    reread.LoadSettings();
    EXPECT_EQ(again.topValue, 12);
    EXPECT_EQ(again.leftValue, 34);
    EXPECT_EQ(reread.GamePath, "D:\\Round");
}

// The whole file is compared with `after`, so a case also pins blank lines, the spelling of
// existing keys and the blanks around their values.
struct SaveCase {
    const char* what;
    std::optional<std::string> before;  // nothing: no file yet
    std::string after;
};

// Saved from: window 10,20 300x400, GamePath D:\Games\JOV, core.exe, windows-1251.
const std::vector<SaveCase> kSaveCases = {
    {"the first save creates the file",
     std::nullopt,
     "[Form]" + NL + "Top=10" + NL + "Left=20" + NL + "Width=300" + NL + "Height=400" + NL + NL +
         "[Path]" + NL + "JOV=D:\\Games\\JOV" + NL + "Core=core.exe" + NL + NL + "[Editor]" + NL +
         "CodePage=windows-1251" + NL},
    {"a hand-edited file keeps every byte the program does not change",
     "; written by hand\r\n\r\n[Other]\r\n  indented = 1\r\nnot a key\r\n\r\n\r\n"
     "; about the window\r\n[form]\r\ntop = 5\r\n\tLEFT=6   \r\nWidth=\r\nHeight = \r\n\r\n"
     "[Path]\r\nJOV=C:\\Old\r\nCore=old.exe\r\n[Editor]\r\nCodePage=windows-1252\r\n"
     "; trailing comment",
     "; written by hand\r\n\r\n[Other]\r\n  indented = 1\r\nnot a key\r\n\r\n\r\n"
     "; about the window\r\n[form]\r\ntop = 10\r\n\tLEFT=20   \r\nWidth=300\r\nHeight = 400\r\n\r\n"
     "[Path]\r\nJOV=D:\\Games\\JOV\r\nCore=core.exe\r\n[Editor]\r\nCodePage=windows-1251\r\n"
     "; trailing comment"},
    {"missing keys go after the section's last key, missing sections at the end",
     "[Form]\nTop=1\n; about the paths\n\n[Path]\nJOV=x\n\n; tail\n",
     "[Form]\nTop=10\nLeft=20\nWidth=300\nHeight=400\n; about the paths\n\n"
     "[Path]\nJOV=D:\\Games\\JOV\nCore=core.exe\n\n; tail\n\n[Editor]\nCodePage=windows-1251\n"},
    {"added lines take the file's CR LF breaks, and an unbroken last line gets one",
     "[Other]\r\nx=1",
     "[Other]\r\nx=1\r\n\r\n[Form]\r\nTop=10\r\nLeft=20\r\nWidth=300\r\nHeight=400\r\n\r\n"
     "[Path]\r\nJOV=D:\\Games\\JOV\r\nCore=core.exe\r\n\r\n[Editor]\r\nCodePage=windows-1251\r\n"},
    {"only the first of duplicate keys and sections is written",
     "[Form]\nTop=1\nTop=2\n[Form]\nTop=3\n[Path]\n[Editor]\n",
     "[Form]\nTop=10\nTop=2\nLeft=20\nWidth=300\nHeight=400\n[Form]\nTop=3\n"
     "[Path]\nJOV=D:\\Games\\JOV\nCore=core.exe\n[Editor]\nCodePage=windows-1251\n"},
};

// One AllEdit serves all the cases, so the file is removed and every saved value set again before
// each save.
TEST_F(SettingsTest, SaveWritesEachValueInPlace)
{
    for (const SaveCase& c : kSaveCases) {
        SCOPED_TRACE(c.what);
        QFile::remove(QString::fromStdString(iniPath()));
        if (c.before) writeIni(*c.before);
        window.topValue = 10;
        window.leftValue = 20;
        window.widthValue = 300;
        window.heightValue = 400;
        all.GamePath = "D:\\Games\\JOV";
        all.CoreName = "core.exe";
        all.codePage = CodePage("windows-1251");
        // No load has run here, and without this flag the save would leave the paths and the code
        // page out.
        all.settingsLoaded = true;

        all.SaveSettings();
        EXPECT_EQ(readIni(), c.after);
    }
}

// The window's bounds are written even without a load, but JOV, Core and CodePage are not, so
// values that were never read cannot overwrite the author's. [Form] is new to this file and goes
// to its end after a blank line.
TEST_F(SettingsTest, SaveWithoutALoadKeepsThePathsAndCodePage)
{
    const std::string kept = "[Path]\nJOV=C:\\Good\nCore=good.exe\n[Editor]\nCodePage=koi8-r\n";
    writeIni(kept);
    window.topValue = 7;

    all.SaveSettings();
    EXPECT_EQ(readIni(), kept + "\n[Form]\nTop=7\nLeft=0\nWidth=0\nHeight=0\n");
}

// The path holds what would be a second [Form] section with Top=999. After a save and a load only
// the text before the first break is left, and Top is still the window's 1.
TEST_F(SettingsTest, AValueWithALineBreakCannotAddLines)
{
    all.settingsLoaded = true;
    all.GamePath = "C:\\X\n[Form]\nTop=999";
    window.topValue = 1;
    all.SaveSettings();

    all.LoadSettings();
    EXPECT_EQ(all.GamePath, "C:\\X");
    EXPECT_EQ(window.topValue, 1);
}

// If the mark were taken as part of the first header, [Form] would not be found and the save would
// add another one.
TEST_F(SettingsTest, ASaveKeepsTheByteOrderMarkAndItsFirstSection)
{
    writeIni("\xEF\xBB\xBF[Form]\r\nTop=7\r\nLeft=8\r\nWidth=9\r\nHeight=10\r\n");
    all.LoadCodePage();
    all.LoadSettings();
    window.topValue = 11;
    all.SaveSettings();
    const std::string saved = readIni();
    const std::string form = "\xEF\xBB\xBF[Form]\r\nTop=11\r\nLeft=8\r\nWidth=9\r\nHeight=10\r\n";
    EXPECT_EQ(saved.substr(0, form.size()), form);
    // The mark takes three bytes, so the real header starts at offset 3. Searching from 4 passes
    // over it and finds just a second one.
    EXPECT_EQ(saved.find("[Form]", 4), std::string::npos) << saved;
}

#ifndef _WIN32  // modes and owners are POSIX's
TEST_F(SettingsTest, ASaveKeepsTheFilesModeAndOwner)
{
    writeIni("[Form]\nTop=1\n");
    const QByteArray ini = QFile::encodeName(QString::fromStdString(iniPath()));
    ASSERT_EQ(::chmod(ini.constData(), 0640), 0);
    // Only root can give a file to another owner, so the owner is changed and checked only when
    // the test runs as root. A file newly made by root in its place would show up as owned by
    // root.
    const bool root = geteuid() == 0;
    if (root) {
        ASSERT_EQ(::chown(ini.constData(), 65534, 65534), 0);
    }
    all.SaveSettings();
    struct stat st{};
    ASSERT_EQ(::stat(ini.constData(), &st), 0);
    // The mask drops the file-type bits that st_mode also carries.
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    if (root && std::string(Platform::name()) != "portable") {
        EXPECT_EQ(st.st_uid, 65534u);
        EXPECT_EQ(st.st_gid, 65534u);
    }
    // Shows that the save did write, as an untouched file would keep its mode and owner trivially.
    EXPECT_NE(readIni().find("Top=" + std::to_string(window.topValue)), std::string::npos);
}
#endif

// The second case matters most: zeros and empty texts must come back as they are and not as the
// defaults 100, 600, the home folder or corejov.exe.
TEST_F(SettingsTest, ValuesSavedReadBackTheSame)
{
    struct Values {
        int top, left, width, height;
        std::string jov, core, codePage;
    };
    const std::vector<Values> cases = {
        {-50, 1920, 800, 1, "C:\\Program Files\\JOV", "bin\\core jov.exe", "koi8-r"},
        {0, 0, 0, 0, "", "", "windows-1252"},
        {100, 100, 600, 600, "/home/user/jov", "corejov.exe", "windows-1251"},
    };
    for (const Values& v : cases) {
        SCOPED_TRACE(v.jov);
        window.topValue = v.top;
        window.leftValue = v.left;
        window.widthValue = v.width;
        window.heightValue = v.height;
        all.GamePath = v.jov;
        all.CoreName = v.core;
        all.codePage = CodePage(v.codePage);
        all.settingsLoaded = true;
        all.SaveSettings();

        RecordingWindow again;
        AllEdit reread;
        attach(reread, again);
        reread.LoadCodePage();
        reread.LoadSettings();
        EXPECT_EQ(again.topValue, v.top);
        EXPECT_EQ(again.leftValue, v.left);
        EXPECT_EQ(again.widthValue, v.width);
        EXPECT_EQ(again.heightValue, v.height);
        EXPECT_EQ(reread.GamePath, v.jov);
        EXPECT_EQ(reread.CoreName, v.core);
        EXPECT_EQ(reread.codePage.name(), v.codePage);
        EXPECT_EQ(again.foldersShown.size(), v.jov.empty() ? 0u : 1u);
    }
}

#ifndef _WIN32  // folder permissions and file-size limits are POSIX's
// A read-only file in a read-only folder: neither a new file beside it nor a
// write in place can be made. (A writable file in a read-only folder is
// written in place, behind a backup.)
TEST_F(SettingsTest, ASaveIntoAReadOnlyFolderKeepsTheOldFile)
{
    if (geteuid() == 0) GTEST_SKIP() << "permissions do not bind root";
    const QString folder = dir.path();
    const QString ini = QString::fromStdString(iniPath());
    const auto permissions = QFile::permissions(folder);
    expectFailedSaveKeepsTheOldFile(
        [&] {
            QFile::setPermissions(ini, QFile::ReadOwner);
            // The folder keeps its execute permission, so the file in it can still be reached and
            // read; what is taken away is making, renaming or deleting entries.
            QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner);
        },
        [&] {
            // The folder must be writable again, or the temporary directory could not be removed
            // with its contents.
            QFile::setPermissions(folder, permissions);
            QFile::setPermissions(ini, QFile::ReadOwner | QFile::WriteOwner);
        });
}

// A size limit makes writing fail partway, much as a full disk would.
TEST_F(SettingsTest, ASaveCutShortKeepsTheOldFile)
{
    rlimit oldLimit{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &oldLimit), 0);
    struct sigaction oldAction{};
    expectFailedSaveKeepsTheOldFile(
        [&] {
            // A write over the limit raises SIGXFSZ, which by default ends the process. Ignored,
            // it lets the write fail with an error that the save can report. It has to be ignored
            // before the limit is lowered.
            struct sigaction ignore{};
            ignore.sa_handler = SIG_IGN;
            sigaction(SIGXFSZ, &ignore, &oldAction);
            rlimit small = oldLimit;
            // Eight bytes are fewer than the old file's 26, so the new text cannot fit. Only the
            // soft limit is lowered, as an unprivileged process may raise that again up to the
            // hard one.
            small.rlim_cur = 8;
            setrlimit(RLIMIT_FSIZE, &small);
        },
        [&] {
            // The limit binds the whole process, the test's own output to a file included, so it
            // is lifted before anything is checked. The signal's handling follows after it, so no
            // write meets the limit with the default action in force.
            setrlimit(RLIMIT_FSIZE, &oldLimit);
            sigaction(SIGXFSZ, &oldAction, nullptr);
        });
}
#endif

// The options as the window keeps them, each read as it always was.
struct Options {
    bool checkAsYouType = true, showProblems = false, folding = true, showBlocks = false;
    int zoom = 0;
    Versions::Limits versions;
};

// The values are matched by position, so this order must follow the members of Options; two flags
// swapped would still compile.
Options optionsOf(const AllEdit& all)
{
    return {all.CheckAsYouType, all.ShowProblems, all.Folding,
            all.ShowBlocks,     all.Zoom,         all.versionLimits};
}

// Compares member by member, so a failure names the option that differs.
void expectOptions(const Options& actual, const Options& expected)
{
    EXPECT_EQ(actual.checkAsYouType, expected.checkAsYouType);
    EXPECT_EQ(actual.showProblems, expected.showProblems);
    EXPECT_EQ(actual.folding, expected.folding);
    EXPECT_EQ(actual.showBlocks, expected.showBlocks);
    EXPECT_EQ(actual.zoom, expected.zoom);
    EXPECT_EQ(actual.versions, expected.versions);
}

// Zoom goes to the nearest bound when out of range: 99 gives 20 and -99 gives -10. The version
// limits fall back to their defaults instead: a Count of 100000 is taken, 100001 is not. A Zoom of
// 99999999999 does not read as an integer at all, so it gives the default 0 and not 20. Megabytes
// are kept as bytes, and 2048 shifted by 20 is 2147483648, too much for a 32-bit int, hence the
// LL.
TEST_F(SettingsTest, LoadReadsEachOptionOrItsDefault)
{
    struct Case {
        const char* file;
        Options expected;
    };
    const Case cases[] = {
        {"[Form]\nTop=1\n", {}},
        {"[Editor]\nCheckAsIType=0\nShowProblems=1\nFolding=0\nShowBlocks=1\nZoom=-3\n"
         "[Versions]\nCount=5\nDays=0\nMegabytes=2048\n",
         {false, true, false, true, -3, {5, 0, 2048LL << 20}}},
        {"[editor]\ncheckasitype=$0\nSHOWPROBLEMS=-7\nFolding=0x0\nShowBlocks=2\nZoom=$A\n",
         {false, true, false, true, 10, {}}},
        {"[Editor]\nCheckAsIType=off\nShowProblems=yes\nFolding=\nShowBlocks=1.0\nZoom=big\n"
         "[Versions]\nCount=many\nDays=\nMegabytes=1e3\n",
         {}},
        {"[Editor]\nZoom=99\n[Versions]\nCount=100000\nDays=36500\nMegabytes=16777216\n",
         {.zoom = 20, .versions = {100000, 36500, 16777216LL << 20}}},
        {"[Editor]\nZoom=-99\n[Versions]\nCount=100001\nDays=36501\nMegabytes=16777217\n",
         {.zoom = -10, .versions = {}}},
        {"[Editor]\nZoom=99999999999\n[Versions]\nCount=0\nDays=-1\nMegabytes=0\n", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        RecordingWindow caseWindow;
        AllEdit caseAll;
        attach(caseAll, caseWindow);
        // These start away from their defaults, so a default found after the load was set by the
        // load and not left from construction.
        caseAll.CheckAsYouType = !Options().checkAsYouType;
        caseAll.Zoom = 5;
        caseAll.versionLimits = {3, 3, 3};
        writeIni(c.file);
        caseAll.LoadSettings();
        expectOptions(optionsOf(caseAll), c.expected);
    }
    // The limits are set here through no object, so they would outlast this test's AllEdits; the
    // defaults are put back for the tests that follow.
    Versions::setLimits({});
}

// Three saves of one file: with defaults no option key appears, with other values each key is
// added, and back at the defaults the keys stay and are updated. The new [Editor] keys follow
// CodePage, then come [Recent] and [Versions].
TEST_F(SettingsTest, OptionsAreWrittenOnceTheyDifferAfterTheCodePageAndTheRecentFiles)
{
    window.topValue = 10;
    window.leftValue = 20;
    window.widthValue = 300;
    window.heightValue = 400;
    all.GamePath = "D:\\Games";
    all.CoreName = "core.exe";
    all.codePage = CodePage("windows-1251");
    all.settingsLoaded = true;
    all.SaveSettings();
    const std::string atDefaults = "[Form]" + NL + "Top=10" + NL + "Left=20" + NL + "Width=300" +
                                   NL + "Height=400" + NL + NL + "[Path]" + NL + "JOV=D:\\Games" +
                                   NL + "Core=core.exe" + NL + NL + "[Editor]" + NL +
                                   "CodePage=windows-1251" + NL;
    EXPECT_EQ(readIni(), atDefaults);

    all.CheckAsYouType = false;
    all.ShowProblems = true;
    all.Folding = false;
    all.ShowBlocks = true;
    all.Zoom = -3;
    all.RecentFiles = {"/a b.map"};
    all.versionLimits = {5, 0, 2048LL << 20};
    all.SaveSettings();
    EXPECT_EQ(readIni(), atDefaults + "CheckAsIType=0" + NL + "ShowProblems=1" + NL + "Folding=0" +
                             NL + "ShowBlocks=1" + NL + "Zoom=-3" + NL + NL + "[Recent]" + NL +
                             "File1=/a b.map" + NL + NL + "[Versions]" + NL + "Count=5" + NL +
                             "Days=0" + NL + "Megabytes=2048" + NL);

    // Back at their defaults, the keys the file now has are kept up to date.
    all.CheckAsYouType = true;
    all.ShowProblems = false;
    all.Folding = true;
    all.ShowBlocks = false;
    all.Zoom = 0;
    // A cleared list does not take its line out of the file: File1 stays, with an empty value.
    all.RecentFiles.clear();
    all.versionLimits = {};
    all.SaveSettings();
    EXPECT_EQ(readIni(), atDefaults + "CheckAsIType=1" + NL + "ShowProblems=0" + NL + "Folding=1" +
                             NL + "ShowBlocks=0" + NL + "Zoom=0" + NL + NL + "[Recent]" + NL +
                             "File1=" + NL + NL + "[Versions]" + NL + "Count=20" + NL + "Days=7" +
                             NL + "Megabytes=1024" + NL);
}

// Only the option that differs from its default is added, so SearchWholeWord comes without the
// other two. In the second half the file names those two, and the third reads as off.
TEST_F(SettingsTest, TheSearchBarsOptionsAreReadAndWrittenOnceTheyDiffer)
{
    all.codePage = CodePage("windows-1251");
    all.settingsLoaded = true;
    all.SaveSettings();
    const std::string atDefaults = readIni();
    EXPECT_EQ(atDefaults.find("Search"), std::string::npos);
    // A new key goes after its section's last one. That is the end of the file only while CodePage
    // stands last, which the comparison below builds on.
    ASSERT_TRUE(atDefaults.ends_with("CodePage=windows-1251" + NL));

    all.SearchWholeWord = true;
    all.SaveSettings();
    EXPECT_EQ(readIni(), atDefaults + "SearchWholeWord=1" + NL);

    writeIni("[Editor]\nSearchMatchCase=1\nSearchRegularExpression=1\n");
    AllEdit read;
    RecordingWindow readWindow;
    attach(read, readWindow);
    read.LoadSettings();
    EXPECT_TRUE(read.SearchMatchCase);
    EXPECT_FALSE(read.SearchWholeWord);
    EXPECT_TRUE(read.SearchRegularExpression);
}

}  // namespace

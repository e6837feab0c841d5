/*
 * Runs runStartUp and the path methods of AllEdit against a real temporary folder, with an
 * in-memory editor, a recording window and scripted dialogs around them. A start-up test builds a
 * ProgramFolder, queues the dialogs it expects, if any, calls runStartUp with the command-line
 * arguments, and then reads the outcome from the window, the editor and the fields of AllEdit.
 * Dialogs have to be queued before the run; an empty problems() means that the script and what was
 * shown agree. Two tests change process-wide state, the current folder and XDG_STATE_HOME, so they
 * must not overlap with others in one process.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QCoreApplication>
#include <QTemporaryDir>
#ifndef _WIN32
#include <unistd.h>
#endif

#include "AllEdit.h"
#include "DocumentCodec.h"
#include "MemoryEditor.h"
#include "Paths.h"
#include "Platform.h"
#include "RecordingWindow.h"
#include "HostPaths.h"
#include "ScriptedDialogs.h"
#include "StartUp.h"

namespace {

// One line outside any block, a block between id_0 and 0_id, and a count after _nontemplates_. In
// a block line the text before _@ is what completion inserts and the text after it is what the
// list displays; a line without _@, such as Wait(, serves as both.
const char* kLibrary =
    "note outside blocks\n"
    "id_0\n"
    "Ship_@\\STYLE{+B}Ship\n"
    "Wait(\n"
    "0_id\n"
    "_nontemplates_\n"
    "2\n";

// A program folder with an executable path, a library and a scheme.
struct ProgramFolder {
    // Declared first and so destroyed last: the folder stays on disk until the other members are
    // gone.
    QTemporaryDir dir;
    AllEdit all;
    MemoryEditor editor;
    RecordingWindow window;
    ScriptedDialogs dialogs;

    // Only the path of the executable is set, no such file is created. Passing false for
    // withLibrary leaves Allperemen.txt out altogether, which is a different case from an empty
    // library file.
    ProgramFolder(const std::string& library = kLibrary, bool withLibrary = true)
    {
        all.executablePath = path("jovedit");
        if (withLibrary) Platform::writeFile(path("Allperemen.txt"), library);
        Platform::writeFile(path("C.hgl"), "");
        all.attach(window, editor, dialogs);
    }
    std::string path(const std::string& name) const { return dir.path().toStdString() + "/" + name; }
};

}  // namespace

// The default path only names the document: MapName and the caption are set, yet no line is loaded
// into the editor.
TEST(StartUp, WithoutArgumentsTheTabShowsTheDefaultMissionPath)
{
    ProgramFolder program;
    runStartUp(program.all, {});
    EXPECT_EQ(program.dialogs.problems(), "");
    EXPECT_EQ(program.all.ExeDir, program.dir.path().toStdString() + kPathSeparator);
    EXPECT_EQ(program.all.MapName, "jovtemp.map");
    EXPECT_EQ(program.window.caption, defaultDocumentPath(program.all.GamePath, "jovtemp.map"));
    EXPECT_EQ(program.editor.lineCount(), 0);
    // Numbering starts at 100, so the library's count of 2 gives 100 and 101.
    EXPECT_EQ(program.window.freeStructures, (std::vector<std::string>{"100", "101"}));
    EXPECT_EQ(program.window.completionInsert, (std::vector<std::string>{"Ship", "Wait("}));
    EXPECT_EQ(program.window.completionDisplay, (std::vector<std::string>{"\\STYLE{+B}Ship", "Wait("}));
    EXPECT_EQ(program.window.schemesLoaded, (std::vector<std::string>{program.all.ExeDir + "C.hgl"}));
    // All seven lines are kept, the note and the markers included; the final newline does not add
    // an eighth.
    EXPECT_EQ(program.all.library.size(), 7u);
}

TEST(StartUp, StepsRunInTheirOrder)
{
    ProgramFolder program;
    runStartUp(program.all, {});
    // The whole list is compared, so an extra, missing or moved window call fails the test.
    const std::vector<std::string> expected = {"setTop",     "setLeft",    "setWidth", "setHeight",
                                               "showFolder", "loadScheme", "caption"};
    EXPECT_EQ(program.window.calls, expected);
}

TEST(StartUp, CommandLineDocument)
{
    // The documents lie in this folder, while each case starts a fresh program with a folder of
    // its own. A document is therefore found through its argument and the current folder, not
    // through ExeDir.
    ProgramFolder program;
    Platform::writeFile(program.path("given.map"), "line one\nline two");
    Platform::writeFile(program.path("-reverse"), "line one\nline two");
    // The byte E9 before a dot is not valid UTF-8. On the portable platform the file is not
    // written and the last case expects the same result as for a missing file; elsewhere the name
    // must come through byte for byte.
    const bool bytesNames = std::string(Platform::name()) != "portable";
    if (bytesNames) Platform::writeFile(program.path("caf\xE9.map"), "line one\nline two");
    const QString previous = QDir::currentPath();
    QDir::setCurrent(program.dir.path());

    struct Case {
        const char* name;
        std::vector<std::string> arguments;
        bool loaded;
    };
    const Case cases[] = {
        {"relative path, made absolute", {"given.map"}, true},
        {"absolute path", {program.path("given.map")}, true},
        {"arguments after the first ignored", {"given.map", "missing.map", "x"}, true},
        {"missing file silently ignored", {"missing.map"}, false},
        {"only the first argument counts", {"missing.map", "given.map"}, false},
        {"a name that looks like an option", {"-reverse"}, true},
        {"a name that is not UTF-8", {"caf\xE9.map"}, bytesNames},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ProgramFolder fresh;
        // Set again for each case, so that relative names resolve against the folder with the
        // documents whatever the previous run did to the current folder.
        QDir::setCurrent(program.dir.path());
        runStartUp(fresh.all, c.arguments);
        EXPECT_EQ(fresh.dialogs.problems(), "");
        // Loading does not count as an edit.
        EXPECT_FALSE(fresh.editor.modified());
        if (c.loaded) {
            // The document's file: Save writes it, Run map! starts it.
            const std::string full = Platform::absolutePath(c.arguments.front());
            EXPECT_EQ(fresh.window.savePathValue, full);
            EXPECT_EQ(fresh.all.MapName, fileNameOf(full));
            EXPECT_EQ(fresh.window.caption, full);
            EXPECT_EQ(fresh.editor.lines, (std::vector<std::string>{"line one", "line two"}));
        } else {
            // A missing first argument leaves the same state as no argument at all: no dialog, no
            // path for Save, and later arguments are not tried.
            EXPECT_EQ(fresh.all.MapName, "jovtemp.map");
            EXPECT_EQ(fresh.window.savePathValue, "");
            EXPECT_EQ(fresh.window.caption, defaultDocumentPath(fresh.all.GamePath, "jovtemp.map"));
            EXPECT_EQ(fresh.editor.lineCount(), 0);
        }
    }
    // Has to happen before program goes out of scope, because its destructor removes the folder
    // that is current until here.
    QDir::setCurrent(previous);
}

TEST(StartUp, AMissingLibraryIsReportedOnceAndTheOtherStepsStillRun)
{
    // The empty text is not written anywhere, since the second argument is false.
    ProgramFolder program("", false);
    program.dialogs.expect(ScriptedDialogs::Error{"Allperemen.txt"});
    runStartUp(program.all, {});
    EXPECT_EQ(program.dialogs.problems(), "");
    EXPECT_TRUE(program.all.library.empty());
    EXPECT_TRUE(program.window.freeStructures.empty());
    EXPECT_TRUE(program.window.completionInsert.empty());
    // The failed library step costs only the free structures and the completions; the scheme, the
    // name and the caption still follow.
    EXPECT_EQ(program.window.schemesLoaded.size(), 1u);
    EXPECT_EQ(program.all.MapName, "jovtemp.map");
    EXPECT_FALSE(program.window.caption.empty());
    // Templates then insert nothing.
    program.all.ApplyBlock(5);
    EXPECT_FALSE(program.editor.modified());
}

TEST(StartUp, EachFailingStepShowsItsOwnErrorAndTheLaterStepsRun)
{
    // The library text goes into Allperemen.txt, and errorsContaining holds one fragment for each
    // error dialog that must appear.
    struct Case {
        const char* name;
        std::string library;
        bool schemeFails;
        bool folderFails;
        std::vector<std::string> errorsContaining;
    };
    // In the two count cases only the number is bad: in one it is a word, in the other the marker
    // is the last line with nothing after it. The block stands after the marker in the first and
    // before it in the second.
    const Case cases[] = {
        {"missing scheme", kLibrary, true, false, {"C.hgl"}},
        {"free-structure count not a number", "_nontemplates_\nabc\nid_0\nX\n0_id\n", false, false,
         {"Allperemen.txt"}},
        {"free-structure count missing", "id_0\nX\n0_id\n_nontemplates_\n", false, false,
         {"Allperemen.txt"}},
        {"game folder that cannot be entered", kLibrary, false, true, {"Cannot open folder"}},
        {"everything fails at once", "_nontemplates_\n", true, true,
         {"Cannot open folder", "Allperemen.txt", "C.hgl"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ProgramFolder program(c.library);
        // C.hgl does exist in the folder, so the failure to load it is brought about through the
        // window.
        program.window.schemeFails = c.schemeFails;
        if (c.folderFails) program.window.unenterableFolders = {defaultGameFolder()};
        for (const auto& text : c.errorsContaining) program.dialogs.expect(ScriptedDialogs::Error{text});
        runStartUp(program.all, {});
        EXPECT_EQ(program.dialogs.problems(), "");
        EXPECT_EQ(program.all.MapName, "jovtemp.map");
        EXPECT_EQ(program.window.caption, defaultDocumentPath(program.all.GamePath, "jovtemp.map"));
        // True just for the two cases with a bad count. Their block still gives the completion X,
        // so an unusable count does not discard the rest of the library.
        if (c.library.find("id_0\nX\n0_id") != std::string::npos) {
            EXPECT_EQ(program.window.completionInsert, (std::vector<std::string>{"X"}));
        }
    }
}

TEST(AllEdit, ExeDirAndSettingsPathFollowTheExecutable)
{
    QTemporaryDir dir;
    const std::string folder = nativePath(dir.path().toStdString());
    AllEdit all;
    EXPECT_TRUE(all.ExeDir.empty() && all.MapName.empty() && all.GamePath.empty() &&
                all.CoreName.empty());
    all.executablePath = joinPath(folder, "jovedit");
    all.InitExeDir();
    // ExeDir ends with the separator, so a file name can be appended to it directly.
    EXPECT_EQ(all.ExeDir, folder + kPathSeparator);
    EXPECT_EQ(all.settingsPath(), joinPath(folder, "jovedit.INI"));
    // An .exe ending is replaced and not kept: jovedit and jovedit.exe both lead to jovedit.INI.
    all.executablePath = joinPath(folder, "jovedit.exe");
    EXPECT_EQ(all.settingsPath(), joinPath(folder, "jovedit.INI"));
}

#ifndef _WIN32
// Windows has no permission that makes a file of one's own unreadable.
TEST(StartUp, AnUnreadableCommandLineFileIsReportedAndTheRestRuns)
{
    if (geteuid() == 0) GTEST_SKIP() << "permissions do not bite for root";
    ProgramFolder program;
    const std::string locked = program.path("locked.map");
    Platform::writeFile(locked, "secret");
    // An empty flag set clears every permission bit, so the file exists but cannot be opened for
    // reading.
    QFile::setPermissions(QString::fromStdString(locked), QFileDevice::Permissions());
    // A missing file is passed over in silence, but one that exists and cannot be read is
    // reported. The start then falls back to the default document.
    program.dialogs.expect(ScriptedDialogs::Error{"locked.map"});
    runStartUp(program.all, {locked});
    EXPECT_EQ(program.dialogs.problems(), "");
    EXPECT_EQ(program.editor.lineCount(), 0);
    EXPECT_EQ(program.all.MapName, "jovtemp.map");
    EXPECT_EQ(program.window.caption, defaultDocumentPath(program.all.GamePath, "jovtemp.map"));
}
#endif

TEST(StartUp, AnInPlaceSaveThatWasCutShortIsNamedOnce)
{
    QTemporaryDir state;
    const QByteArray previous = qgetenv("XDG_STATE_HOME");
    // The notes about unfinished saves are looked for below this folder. Pointing the variable at
    // an empty one, before the first start, keeps the user's real notes out of the test.
    qputenv("XDG_STATE_HOME", state.path().toLocal8Bit());
    const std::string backups = state.path().toStdString() + "/jovedit/backups";
    QDir().mkpath(QString::fromStdString(backups));
    // A note left by a process that is gone (no process has the number 0).
    Platform::writeFile(backups + "/0-1-2-a.map", "old text");
    // A note holds the document's path, a NUL and the path of the backup. The std::string is
    // needed: a bare literal plus '\0' would be pointer arithmetic and add nothing.
    Platform::writeFile(backups + "/0-1-2.writing",
                                  std::string("/missions/a.map") + '\0' + backups + "/0-1-2-a.map");
    // One of a window that is still running, in the middle of its save: this
    // very process.
    const std::string running = std::to_string(QCoreApplication::applicationPid()) + "-1-2.writing";
    Platform::writeFile(backups + "/" + running, std::string("/missions/b.map") + '\0' + backups + "/x");
    Platform::noteWriting(running);

    ProgramFolder program;
    // Only the note of process 0 is queued, so a dialog about the running save would show up as a
    // problem.
    program.dialogs.expect(ScriptedDialogs::Information{
        "Saving \"/missions/a.map\" was cut short. Its text before that save is kept in \"" +
        backups + "/0-1-2-a.map\"."});
    runStartUp(program.all, {});
    EXPECT_EQ(program.dialogs.problems(), "");
    // A second start over the same state folder, with nothing queued: neither note may come up
    // now.
    ProgramFolder again;
    runStartUp(again.all, {});
    EXPECT_EQ(again.dialogs.problems(), "");
    // Reporting leaves the backup in place, since the message tells the user to find the old text
    // there.
    EXPECT_EQ(DocumentCodec::readFileBytes(backups + "/0-1-2-a.map"), "old text");
    Platform::noteWritten(running);
    qputenv("XDG_STATE_HOME", previous);
}

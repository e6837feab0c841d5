#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include "AllEdit.h"
#include "Error.h"
#include "MemoryEditor.h"
#include "OpenDocument.h"
#include "Paths.h"
#include "Platform.h"
#include "RecordingWindow.h"
#include "ScriptedDialogs.h"

namespace {

using SD = ScriptedDialogs;
using Lines = std::vector<std::string>;

// A fresh program state for one test or case. The folder is declared first, so it exists before
// the constructor body names paths in it and is removed last.
struct Session {
    QTemporaryDir dir;
    AllEdit all;
    MemoryEditor editor;
    RecordingWindow window;
    ScriptedDialogs dialogs;
    Session()
    {
        // Only named, not created: the missions folder below it is missing until a test makes it.
        all.GamePath = path("game");
        all.MapName = "jovtemp.map";
        all.attach(window, editor, dialogs);
        editor.lines = {"text", "to keep"};
        window.caption = "shown.map";
        window.startFolder = path("browsed");
    }
    // Made absolute as the system names it, so that Windows' separators hold.
    std::string path(const std::string& name) const
    {
        return Platform::absolutePath(dir.filePath(QString::fromStdString(name)).toStdString());
    }
    // Unlike path(), which only builds a name, this makes the folder on disk.
    std::string folder(const std::string& name) const
    {
        QDir(dir.path()).mkpath(QString::fromStdString(name));
        return path(name);
    }
    std::string file(const std::string& name, const std::string& bytes)
    {
        Platform::writeFile(path(name), bytes);
        return path(name);
    }
};

SD::Question unsaved(Answer answer)
{
    return SD::Question{"The Document is not saved.\nSave?\n", "Confirm termination",
                        QuestionButtons::YesNo, answer};
}

}  // namespace

TEST(OpenDocument, StartsInTheDocumentsFolderThenTheMissionsThenTheBrowsers)
{
    struct Case {
        const char* name;
        bool documentFolderThere, missionsThere;
        const char* expected;  // "own", "missions" or "browsed"
    };
    const Case cases[] = {
        {"the document's own folder first", true, true, "own"},
        {"a document's folder that is gone gives the missions", false, true, "missions"},
        {"no missions folder gives the browser's", false, false, "browsed"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Session s;
        const std::string missions = joinPath(joinPath(s.path("game"), "data"), "MISSIONS");
        // mkpath also makes the "game" and "data" folders on the way.
        if (c.missionsThere) QDir().mkpath(QString::fromStdString(missions));
        // path() leaves the folder unmade, which is how a document's folder that is gone is
        // arranged.
        const std::string own = c.documentFolderThere ? s.folder("own") : s.path("own");
        // M01.MAP itself is never written; the result depends on its folder alone.
        s.window.savePathValue = joinPath(own, "M01.MAP");
        const std::string expected = std::string(c.expected) == "own"        ? own
                                     : std::string(c.expected) == "missions" ? missions
                                                                             : s.path("browsed");
        EXPECT_EQ(OpenDocument::startFolder(s.all), expected);
    }
    // With no save path and no missions folder, only the window's own start folder is left.
    Session untitled;
    EXPECT_EQ(OpenDocument::startFolder(untitled.all), untitled.path("browsed"))
        << "a document without a file starts nowhere of its own";
}

TEST(OpenDocument, LoadsTheChosenFileAsItsDocumentAndShowsItsFolder)
{
    Session s;
    const std::string chosen = s.file("M03_BELT.MAP", "one\r\ntwo");
    // The session has no save path yet, so the dialog must start in the browsed folder.
    s.dialogs.expect(SD::OpenFileName{s.path("browsed"), chosen});
    EXPECT_TRUE(OpenDocument::open(s.all));
    EXPECT_EQ(s.dialogs.problems(), "");
    EXPECT_EQ(s.editor.lines, (Lines{"one", "two"}));
    EXPECT_FALSE(s.editor.modified());
    EXPECT_EQ(s.window.savePathValue, chosen);
    EXPECT_EQ(s.window.caption, chosen);
    // The map name is the bare file name, while the save path and caption hold the whole path.
    EXPECT_EQ(s.all.MapName, "M03_BELT.MAP");
    EXPECT_EQ(s.window.foldersShown, Lines{folderOf(chosen)});

    // The next Open starts where that file is.
    s.dialogs.expect(SD::OpenFileName{folderOf(chosen), std::nullopt});
    // An empty choice is a cancelled dialog: open returns false.
    EXPECT_FALSE(OpenDocument::open(s.all));
    EXPECT_EQ(s.dialogs.problems(), "");
}

TEST(OpenDocument, AsksTheUnsavedChangesQuestionFirst)
{
    struct Case {
        const char* name;
        Answer answer;
        bool saveAsConfirms;
        bool loaded;
    };
    const Case cases[] = {
        {"No drops the text", Answer::No, false, true},
        {"Yes with the text saved loads", Answer::Yes, true, true},
        {"Yes with the save cancelled keeps the text", Answer::Yes, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Session s;
        s.editor.isModified = true;
        const std::string chosen = s.file("other.map", "other");
        // The file is chosen first; the question comes after that but before the old text is
        // replaced.
        s.dialogs.expect(SD::OpenFileName{s.path("browsed"), chosen}).expect(unsaved(c.answer));
        // The session's text has no save path, so Yes leads on to a Save As dialog. Cancelling
        // that cancels the Open too: the lines stay "text" and "to keep", and the caption stays
        // "shown.map".
        if (c.answer == Answer::Yes)
            s.dialogs.expect(SD::SaveFileName{c.saveAsConfirms ? std::optional(s.path("kept.map"))
                                                               : std::nullopt});
        EXPECT_EQ(OpenDocument::open(s.all), c.loaded);
        EXPECT_EQ(s.dialogs.problems(), "");
        EXPECT_EQ(s.editor.lines, c.loaded ? Lines({"other"}) : Lines({"text", "to keep"}));
        EXPECT_EQ(s.window.caption, c.loaded ? chosen : "shown.map");
        // A load shows one folder; saving to kept.map on the way adds none.
        EXPECT_EQ(s.window.foldersShown.size(), c.loaded ? 1u : 0u);
    }
}

TEST(OpenDocument, AFolderIsRefusedBeforeAnythingIsAsked)
{
    Session s;
    s.editor.isModified = true;
    // No question is queued although the text is modified, so the refusal has to come before it.
    s.dialogs.expect(SD::OpenFileName{s.path("browsed"), s.folder("a folder.map")});
    EXPECT_THROW(OpenDocument::open(s.all), AppError);
    EXPECT_EQ(s.dialogs.problems(), "");
    EXPECT_EQ(s.editor.lines, (Lines{"text", "to keep"}));
    EXPECT_TRUE(s.window.foldersShown.empty());
    EXPECT_EQ(s.window.savePathValue, "");
}

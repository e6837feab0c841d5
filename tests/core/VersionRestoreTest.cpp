/*
 * Runs VersionRestore::restore on real files in temporary folders, with an in-memory editor, a
 * recording window and scripted dialogs in place of the user interface. A test opens a document
 * through a Session, puts a kept version in the state folder, restores it, and then compares the
 * editor's lines, the window's path and the bytes on the disk. A restore changes the editor only,
 * so the disk is read back to show that the file is as it was. The undo stack tells whether the
 * restore was one step, or none at all.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "AllEdit.h"
#include "DocumentCodec.h"
#include "Documents.h"
#include "Error.h"
#include "MemoryEditor.h"
#include "Paths.h"
#include "RecordingWindow.h"
#include "ScopedEnvironment.h"
#include "ScriptedDialogs.h"
#include "VersionRestore.h"
#include "Versions.h"

namespace {

using Lines = std::vector<std::string>;
using SD = ScriptedDialogs;

SD::Question unsaved(Answer answer)
{
    return SD::Question{"The Document is not saved.\nSave?\n", "Confirm termination",
                        QuestionButtons::YesNo, answer};
}

// Opened without the text flag, so "\r\n", "\r" and "\n" reach the disk as given on every system;
// the checks of the break style rest on that.
void writeBytes(const std::string& path, const std::string& bytes)
{
    QFile file(QString::fromStdString(path));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes.data(), qint64(bytes.size()));
}

// The order of the members matters: `state` must exist before `stateHome` takes its path, and it
// outlives the changed environment, as members are destroyed in reverse.
struct Session {
    QTemporaryDir dir;
    QTemporaryDir state;
    ScopedEnvironment stateHome{"XDG_STATE_HOME", state.path().toLocal8Bit()};
    AllEdit all;
    MemoryEditor editor;
    RecordingWindow window;
    ScriptedDialogs dialogs;
    Session()
    {
        all.executablePath = path("jovedit");
        all.MapName = "jovtemp.map";
        all.attach(window, editor, dialogs);
    }
    // Gives a name only and makes no file, so a test can name one that is not there.
    std::string path(const char* name) { return dir.filePath(name).toStdString(); }
    // The version of `file` a save replaced at `ns`, as the saves keep it.
    Versions::Version keep(const std::string& file, long long ns, const std::string& bytes)
    {
        // writeBytes makes no folders, so the folder has to be there once this call returns.
        const std::string folder = Versions::folderOf(file, true);
        EXPECT_FALSE(folder.empty());
        const std::string kept = folder + kPathSeparator + Versions::versionName(ns);
        writeBytes(kept, bytes);
        return {kept, ns, (long long)bytes.size()};
    }
    // `file` with `bytes` as the document, then edited.
    void open(const std::string& file, const std::string& bytes, const Lines& edited)
    {
        // The bytes must be on the disk before fastView reads them. The edit is then set straight
        // in the editor's fields and records no undo step, so whatever the stack holds later comes
        // from the restore.
        writeBytes(file, bytes);
        ASSERT_TRUE(Documents::fastView(all, file, fileNameOf(file)));
        if (edited.empty()) return;
        editor.lines = edited;
        editor.isModified = true;
    }
};

}  // namespace

TEST(VersionRestore, TheDocumentsOwnVersionComesBackAsOneUndoStep)
{
    Session s;
    const std::string file = s.path("a.map");
    s.open(file, "one\ntwo\nthree", {"one", "two", "three", "mine"});
    const auto version = s.keep(file, 1000, "one\r\nTWO\r\nthree");

    ASSERT_TRUE(VersionRestore::restore(s.all, file, version));
    EXPECT_EQ(s.dialogs.problems(), "");  // its own file: nothing to ask
    EXPECT_EQ(s.editor.lines, (Lines{"one", "TWO", "three"}));
    EXPECT_TRUE(s.editor.modified());
    // Lines count from 1: the second is the first where the edited text and the version differ.
    EXPECT_EQ(s.editor.caretLine(), 2);
    // The breaks stay the file's.
    EXPECT_EQ(s.editor.breakStyle(), BreakStyle::LF);
    EXPECT_EQ(s.window.savePathValue, file);
    // Nothing reaches the disk before a save, and the status line says so.
    EXPECT_EQ(DocumentCodec::readFileBytes(file), "one\ntwo\nthree");
    EXPECT_EQ(s.window.notes.back(),
              "Restored an earlier version of a.map; nothing is written until it is saved");
    // The step leads back to the edited text, with "mine" in it, not to the text on the disk.
    s.editor.undo();
    EXPECT_EQ(s.editor.lines, (Lines{"one", "two", "three", "mine"}));
}

TEST(VersionRestore, AVersionHoldingTheTextChangesNothing)
{
    // The two differ in their breaks only, and both split into "one" and "two".
    Session s;
    const std::string file = s.path("a.map");
    s.open(file, "one\ntwo", {});
    ASSERT_TRUE(VersionRestore::restore(s.all, file, s.keep(file, 1000, "one\r\ntwo")));
    EXPECT_FALSE(s.editor.modified());
    EXPECT_TRUE(s.editor.undoStack.empty());
}

TEST(VersionRestore, AVersionThatCannotBeReadChangesNothing)
{
    Session s;
    const std::string file = s.path("a.map");
    s.open(file, "one", {"mine"});
    // Put together by hand with no file behind it, so the read fails; the edited text must survive
    // that.
    const Versions::Version gone{s.path("no-such-version"), 1000, 3};
    EXPECT_THROW(VersionRestore::restore(s.all, file, gone), AppError);
    EXPECT_EQ(s.editor.lines, Lines{"mine"});
    EXPECT_TRUE(s.editor.undoStack.empty());
}

TEST(VersionRestore, AnotherFilesVersionLoadsThatFileThroughTheGate)
{
    struct Case {
        const char* name;
        bool modified;
        std::optional<Answer> answer;
        bool restored;
    };
    const Case cases[] = {
        {"unmodified: nothing asked", false, {}, true},
        {"No drops the text", true, Answer::No, true},
        {"Yes with the save dialog cancelled keeps the text", true, Answer::Yes, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Session s;
        const std::string mine = s.path("mine.map"), other = s.path("other.map");
        s.open(mine, "mine", c.modified ? Lines{"mine", "edited"} : Lines{});
        writeBytes(other, "other now\n");
        const auto version = s.keep(other, 1000, "other then");
        if (c.answer) s.dialogs.expect(unsaved(*c.answer));
        // After Yes a file dialog follows, although the document has a path; nullopt is its
        // cancel.
        if (c.answer == Answer::Yes) s.dialogs.expect(SD::SaveFileName{std::nullopt});

        EXPECT_EQ(VersionRestore::restore(s.all, other, version), c.restored);
        EXPECT_EQ(s.dialogs.problems(), "");
        if (!c.restored) {
            EXPECT_EQ(s.editor.lines, (Lines{"mine", "edited"}));
            EXPECT_EQ(s.window.savePathValue, mine);
            continue;
        }
        EXPECT_EQ(s.editor.lines, Lines{"other then"});
        EXPECT_TRUE(s.editor.modified());
        EXPECT_EQ(s.window.savePathValue, other);
        EXPECT_EQ(s.window.caption, other);
        EXPECT_EQ(s.all.MapName, "other.map");
        EXPECT_EQ(s.editor.breakStyle(), BreakStyle::LF);  // the other file's
        s.editor.undo();
        // One undo gives the other file as it is on the disk, not mine.map's text. The break at
        // its end makes an empty last line.
        EXPECT_EQ(s.editor.lines, (Lines{"other now", ""}));
        EXPECT_EQ(DocumentCodec::readFileBytes(other), "other now\n");
    }
}

TEST(VersionRestore, ADeletedFilesVersionBecomesAnUnsavedDocumentOfThatPath)
{
    Session s;
    const std::string mine = s.path("mine.map"), gone = s.path("gone.map");
    s.open(mine, "mine", {"edited"});
    // gone.map itself is never written before the restore, so there is no file to load.
    const auto version = s.keep(gone, 1000, "was\rhere");
    s.dialogs.expect(unsaved(Answer::No));

    ASSERT_TRUE(VersionRestore::restore(s.all, gone, version));
    EXPECT_EQ(s.dialogs.problems(), "");
    EXPECT_EQ(s.editor.lines, (Lines{"was", "here"}));
    EXPECT_TRUE(s.editor.modified());
    EXPECT_EQ(s.window.savePathValue, gone);
    EXPECT_EQ(s.window.caption, gone);
    EXPECT_EQ(s.all.MapName, "gone.map");
    // All that is left of the file is the version: its breaks are the file's.
    EXPECT_EQ(s.editor.breakStyle(), BreakStyle::CR);
    EXPECT_FALSE(QFile::exists(QString::fromStdString(gone)));
    s.editor.undo();
    EXPECT_TRUE(s.editor.lines.empty());

    // Saved, it is the version's bytes again.
    s.editor.redo();
    // Undo and redo swap the lines and leave the break style alone, so the save still joins "was"
    // and "here" with "\r".
    ASSERT_TRUE(Documents::save(s.all));
    EXPECT_EQ(DocumentCodec::readFileBytes(gone), "was\rhere");
}

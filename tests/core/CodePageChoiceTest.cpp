/*
 * Checks what choosing another code page does to the open document and its file. Apart from the
 * test of the choice list, each test builds a Session, which joins an AllEdit to an in-memory
 * editor, a recording window and scripted dialogs, then calls CodePageChoice::choose and compares
 * its result with the code page, the text and the disk afterwards. Expected questions have to be
 * queued before choose runs, and an empty problems() is taken as proof that they came as scripted.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <optional>
#include <string>
#include <vector>

#include "AllEdit.h"
#include "CodePageChoice.h"
#include "CodePageTables.h"
#include "DocumentCodec.h"
#include "Documents.h"
#include "Error.h"
#include "MemoryEditor.h"
#include "Platform.h"
#include "RecordingWindow.h"
#include "ScriptedDialogs.h"

namespace {

using SD = ScriptedDialogs;
using Lines = std::vector<std::string>;

// The temporary folder is declared first because the initializer of file uses it, and members are
// initialized in the order of their declaration.
struct Session {
    QTemporaryDir dir;
    AllEdit all;
    MemoryEditor editor;
    RecordingWindow window;
    ScriptedDialogs dialogs;
    std::string file = dir.filePath("mission.map").toStdString();
    Session()
    {
        all.executablePath = dir.filePath("jovedit").toStdString();
        all.codePage = CodePage("windows-1252");
        all.attach(window, editor, dialogs);
    }
    // The file read as Fast view reads it, then edited when `edited`.
    void load(bool edited)
    {
        Platform::writeFile(file, "on disk\n");
        Documents::fastView(all, file, "mission.map");
        if (!edited) return;
        // Set after fastView, which fills the editor from the file, so that text and disk differ:
        // "typed" against "on disk" and an empty last line.
        editor.lines = {"typed"};
        editor.isModified = true;
    }
};

SD::Question unsaved(Answer answer)
{
    return SD::Question{Documents::kUnsavedText, Documents::kUnsavedTitle,
                        QuestionButtons::YesNoCancel, answer};
}

}  // namespace

TEST(CodePageChoice, EveryCarriedCodePageIsAChoiceNamedForItsLetters)
{
    const auto choices = CodePageChoice::choices();
    ASSERT_EQ(choices.size(), CodePageTables::all().size());
    EXPECT_EQ(choices[1].name, "windows-1251");
    EXPECT_EQ(choices[1].caption, "Cyrillic (windows-1251)");
    for (const auto& choice : choices) {
        SCOPED_TRACE(choice.name);
        EXPECT_NO_THROW(CodePage{choice.name});
        // The name has to stand in parentheses after a space, so a caption that merely mentions it
        // fails.
        EXPECT_NE(choice.caption.find(" (" + choice.name + ")"), std::string::npos);
    }
}

// A document read from a file is read again in the code page chosen, after
// the unsaved-changes question when it is modified.
TEST(CodePageChoice, TheDocumentsFileIsReadAgainAfterTheUnsavedChangesQuestion)
{
    const struct {
        const char* what;
        bool edited;
        std::optional<Answer> answer;
        bool taken;
        Lines lines;
        std::string onDisk;
    } cases[] = {
        {"unmodified: read again at once", false, std::nullopt, true, {"on disk", ""}, "on disk\n"},
        {"No drops the changes", true, Answer::No, true, {"on disk", ""}, "on disk\n"},
        {"Yes saves them first", true, Answer::Yes, true, {"typed"}, "typed"},
        {"Cancel changes nothing", true, Answer::Cancel, false, {"typed"}, "on disk\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Session s;
        s.load(c.edited);
        // The unmodified case queues nothing, so a question asked there would show up in
        // problems().
        if (c.answer) s.dialogs.expect(unsaved(*c.answer));
        EXPECT_EQ(CodePageChoice::choose(s.all, "windows-1251"), c.taken);
        EXPECT_EQ(s.dialogs.problems(), "");
        EXPECT_EQ(s.all.codePage.name(), c.taken ? "windows-1251" : "windows-1252");
        EXPECT_EQ(s.editor.lines, c.lines);
        // After No or Yes the text has just been read from the file and counts as unmodified;
        // Cancel leaves the edit pending.
        EXPECT_EQ(s.editor.modified(), !c.taken);
        EXPECT_EQ(DocumentCodec::readFileBytes(s.file), c.onDisk);
    }
}

// A save that writes nothing keeps the text, and the code page it is in.
TEST(CodePageChoice, AYesThatSavesNothingKeepsEverything)
{
    Session s;
    s.load(true);
    // Without a save path the Yes has no file to write to, so choose must return false and not
    // read the file again. No save dialog is queued either.
    s.window.savePathValue.clear();
    s.dialogs.expect(unsaved(Answer::Yes));
    EXPECT_FALSE(CodePageChoice::choose(s.all, "KOI8-R"));
    EXPECT_EQ(s.dialogs.problems(), "");
    EXPECT_EQ(s.all.codePage.name(), "windows-1252");
    EXPECT_EQ(s.editor.lines, Lines{"typed"});
}

// A document of no file keeps its text as it shows, without a question; the
// same code page again is no change.
TEST(CodePageChoice, ADocumentOfNoFileKeepsItsTextAndTakesTheCodePage)
{
    for (const bool fileGone : {false, true}) {
        SCOPED_TRACE(fileGone ? "its file deleted" : "a new document");
        Session s;
        if (fileGone) {
            s.load(false);
            ASSERT_TRUE(Platform::removeFile(s.file));
        }
        s.editor.lines = {"typed"};
        s.editor.isModified = true;
        // Asked first, while windows-1252 is still in force: the same name returns false, the new
        // one true, and neither brings a question although the text is modified.
        EXPECT_FALSE(CodePageChoice::choose(s.all, "windows-1252"));
        EXPECT_TRUE(CodePageChoice::choose(s.all, "ISO-8859-5"));
        EXPECT_EQ(s.dialogs.problems(), "");
        EXPECT_EQ(s.all.codePage.name(), "ISO-8859-5");
        EXPECT_EQ(s.editor.lines, Lines{"typed"});
        EXPECT_TRUE(s.editor.modified());
    }
}

TEST(CodePageChoice, AFileThatCannotBeReadKeepsTheCodePageAndTheText)
{
    Session s;
    s.load(false);
    // Set after load, because load reads through the same editor and would fail too.
    s.editor.readFailure = "Cannot open file \"" + s.file + "\".";
    EXPECT_THROW(CodePageChoice::choose(s.all, "windows-1251"), AppError);
    EXPECT_EQ(s.all.codePage.name(), "windows-1252");
    EXPECT_EQ(s.editor.lines, (Lines{"on disk", ""}));
}

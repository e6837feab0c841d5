/*
 * Runs the document commands, New, Save, Save as, Fast view, closing and the offer to reload,
 * against a temporary folder, an in-memory editor and dialogs that answer from a script. Each test
 * prepares a Session, queues the questions it expects in the order they come, calls Documents, and
 * then checks things such as the text, the modified flag, the window's notes and the bytes on
 * disk. The ChangedOnDisk tests rely on Documents remembering the file as it was last read or
 * written, so they load through Fast view first and change the file afterwards.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "AllEdit.h"
#include "CodePage.h"
#include "DocumentCodec.h"
#include "Documents.h"
#include "Error.h"
#include "HostPaths.h"
#include "MemoryEditor.h"
#include "Paths.h"
#include "Platform.h"
#include "RecordingWindow.h"
#include "ScopedEnvironment.h"
#include "ScriptedDialogs.h"

namespace {

// Stands for the default document path of the game folder "/games/jov".
constexpr const char* kDefaultCaption = "<default path>";

using Lines = std::vector<std::string>;
using SD = ScriptedDialogs;

// The buttons vary because the same question comes with Cancel before New and closing, but with
// Yes and No alone during a reload.
SD::Question unsaved(QuestionButtons buttons, Answer answer)
{
    return SD::Question{"The Document is not saved.\nSave?\n", "Confirm termination", buttons,
                        answer};
}

// Starts with two lines of text that came from no file, so Documents has nothing on disk to
// compare with until a test calls fastView.
struct Session {
    QTemporaryDir dir;
    AllEdit all;
    MemoryEditor editor;
    RecordingWindow window;
    ScriptedDialogs dialogs;
    Session()
    {
        all.executablePath = path("jovedit");
        all.GamePath = "/games/jov";
        all.MapName = "jovtemp.map";
        all.attach(window, editor, dialogs);
        editor.lines = {"text", "to keep"};
        window.caption = "shown.map";
    }
    std::string path(const char* name) { return dir.filePath(name).toStdString(); }
};

}  // namespace

TEST(NewDocument, Branches)
{
    // answer is empty when no question may come; caption is the one expected afterwards, with
    // kDefaultCaption replaced by the real path at the check.
    struct Case {
        const char* name;
        bool modified;
        std::optional<Answer> answer;
        bool saveDialogConfirms;
        bool cleared;
        const char* caption;
    };
    const Case cases[] = {
        {"unmodified clears and shows the default path", false, {}, false, true, kDefaultCaption},
        {"modified, No clears and keeps the caption", true, Answer::No, false, true, "shown.map"},
        {"modified, Cancel keeps everything", true, Answer::Cancel, false, false, "shown.map"},
        {"modified, Yes, saved as clears", true, Answer::Yes, true, true, "shown.map"},
        {"modified, Yes, save dialog cancelled keeps the text", true, Answer::Yes, false, false,
         "shown.map"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Session s;
        s.editor.isModified = c.modified;
        // A Yes below opens the save dialog in spite of this path, and New must leave the path as
        // it was in every case.
        s.window.savePathValue = "/last/browsed.map";
        if (c.answer) s.dialogs.expect(unsaved(QuestionButtons::YesNoCancel, *c.answer));
        // Yes leads to a second dialog for the file name. An empty optional plays its Cancel,
        // which has to stop New from clearing the text.
        if (c.answer == Answer::Yes)
            s.dialogs.expect(SD::SaveFileName{c.saveDialogConfirms ? std::optional(s.path("as.map"))
                                                                   : std::nullopt});
        Documents::newDocument(s.all);
        EXPECT_EQ(s.dialogs.problems(), "");
        EXPECT_EQ(s.editor.lineCount(), c.cleared ? 0 : 2);
        // The flag survives where the text does: after Cancel, and after Yes followed by a
        // cancelled dialog.
        EXPECT_EQ(s.editor.modified(), !c.cleared && c.modified);
        // The game folder as the settings give it, the rest joined by the host.
        EXPECT_EQ(s.window.caption, std::string(c.caption) == std::string(kDefaultCaption)
                                        ? "/games/jov" + nativePath("/data/MISSIONS/jovtemp.map")
                                        : c.caption);
        EXPECT_EQ(s.window.savePathValue, "/last/browsed.map");
        if (c.saveDialogConfirms) {
            EXPECT_EQ(DocumentCodec::readFileBytes(s.path("as.map")), "text\r\nto keep");
        }
    }
}

TEST(NewDocument, AFailedSaveAsKeepsTheText)
{
    Session s;
    s.editor.isModified = true;
    s.dialogs.expect(unsaved(QuestionButtons::YesNoCancel, Answer::Yes))
        .expect(SD::SaveFileName{s.path("no/such/folder/x.map")});
    // The folder does not exist, so the write throws, and it has to do so before New clears the
    // editor.
    EXPECT_THROW(Documents::newDocument(s.all), AppError);
    EXPECT_EQ(s.editor.lines, (Lines{"text", "to keep"}));
    EXPECT_TRUE(s.editor.modified());
}

TEST(Save, WritesOnlyWithASavePathAndChangesAndSaysWhatItDid)
{
    struct Case {
        const char* name;
        bool withPath;
        bool modified;
        bool written;
        const char* note;
    };
    const Case cases[] = {
        {"path and changes", true, true, true, "Saved m.map"},
        {"no path", false, true, false,
         "Nothing saved: this document has no file of its own; use Save as"},
        {"no path, nothing changed", false, false, false,
         "Nothing saved: this document has no file of its own; use Save as"},
        {"nothing changed", true, false, false, "Nothing to save: m.map has no unsaved changes"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Session s;
        if (c.withPath) s.window.savePathValue = s.path("m.map");
        s.editor.isModified = c.modified;
        EXPECT_EQ(Documents::save(s.all), c.written);
        EXPECT_EQ(s.dialogs.problems(), "");
        EXPECT_EQ(QFileInfo::exists(QString::fromStdString(s.path("m.map"))), c.written);
        EXPECT_EQ(s.editor.modified(), c.modified && !c.written);
        // A save leaves exactly one note, also when it writes nothing. With neither path nor
        // changes the missing path is the reason given, so it takes precedence over the lack of
        // changes.
        EXPECT_EQ(s.window.notes, (std::vector<std::string>{c.note}));
    }
}

TEST(Save, SaysWhenTheVersionItReplacedCouldNotBeKept)
{
    Session s;
    s.window.savePathValue = s.path("m.map");
    // This file was never loaded into the document, so no question about a change on disk is due,
    // and none is queued.
    Platform::writeFile(s.path("m.map"), "old");
    s.editor.isModified = true;
    // The state folder's place holds a file: no version can be kept there.
    Platform::writeFile(s.path("state"), "");
    // Folders cannot be made below a plain file, so keeping the old version fails, while the save
    // itself must still succeed.
    const ScopedEnvironment nowhere("XDG_STATE_HOME", QByteArray::fromStdString(s.path("state")));
    EXPECT_TRUE(Documents::save(s.all));
    EXPECT_EQ(DocumentCodec::readFileBytes(s.path("m.map")), "text\r\nto keep");
    ASSERT_EQ(s.window.notes.size(), 1u);
    // rfind with position 0 matches at the start alone, so this tests the beginning of the note
    // and leaves the rest of it open.
    EXPECT_EQ(s.window.notes[0].rfind("Saved m.map. The old version could not be kept", 0), 0u)
        << s.window.notes[0];
}

TEST(SaveAs, SaysItWroteACopyAndWhichFileSaveStillWrites)
{
    struct Case {
        const char* name;
        const char* savePath;
        const char* note;
    };
    const Case cases[] = {
        {"another file", "own.map", "Copy saved as copy.map; Save still writes own.map"},
        {"no file of its own", "",
         "Copy saved as copy.map; this document still has no file of its own"},
        {"its own file", "copy.map", "Saved copy.map"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Session s;
        s.editor.isModified = true;
        if (*c.savePath) s.window.savePathValue = s.path(c.savePath);
        // The dialog picks copy.map in each case; the note depends on whether that is also the
        // path Save writes to.
        s.dialogs.expect(SD::SaveFileName{s.path("copy.map")});
        EXPECT_TRUE(Documents::saveAs(s.all));
        EXPECT_EQ(s.dialogs.problems(), "");
        EXPECT_EQ(s.window.notes, (std::vector<std::string>{c.note}));
    }
    // A cancelled dialog wrote nothing and says nothing.
    Session s;
    s.dialogs.expect(SD::SaveFileName{std::nullopt});
    EXPECT_FALSE(Documents::saveAs(s.all));
    EXPECT_TRUE(s.window.notes.empty());
}

TEST(FastView, SaysWhatASaveOfTheFileWouldChange)
{
    struct Case {
        const char* name;
        std::string bytes;
        const char* note;
    };
    // Mixed breaks are saved as CR LF, which is where "CR LF throughout" comes from. The UTF-16
    // text with breaks counts as mixed, because a NUL stands between its CR and its LF; on one
    // line it has no break to change, and the note stays short.
    const Case cases[] = {
        {"one kind of break", "a\r\nb\r\n", nullptr},
        {"mixed breaks", "a\r\nb\nc",
         "This file mixes line breaks: saving writes CR LF throughout"},
        {"NUL bytes", std::string("a\0b", 3),
         "This file holds NUL bytes: saving keeps them as they are"},
        {"mixed and NUL", std::string("a\0\nb\r\n", 6),
         "This file mixes line breaks and holds NUL bytes: saving writes CR LF throughout"},
        {"UTF-16 with breaks", std::string("\xFF\xFEh\0\r\0\n\0", 8),
         "This file is UTF-16 text, shown as its bytes: saving writes CR LF throughout and it is "
         "UTF-16 no more"},
        {"UTF-16 on one line", std::string("\xFF\xFEh\0", 4),
         "This file is UTF-16 text, shown as its bytes"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Session s;
        Platform::writeFile(s.path("odd.map"), c.bytes);
        Documents::fastView(s.all, s.path("odd.map"), "odd.map");
        EXPECT_EQ(s.dialogs.problems(), "");
        EXPECT_EQ(s.window.notes,
                  c.note ? std::vector<std::string>{c.note} : std::vector<std::string>{});
        EXPECT_EQ(s.window.savePathValue, s.path("odd.map"));
    }
}

TEST(SaveAs, LeavesTheFlagAndBothPathsAlone)
{
    Session s;
    s.editor.isModified = true;
    s.window.savePathValue = "/old.map";
    s.dialogs.expect(SD::SaveFileName{s.path("copy.map")});
    EXPECT_TRUE(Documents::saveAs(s.all));
    EXPECT_EQ(s.dialogs.problems(), "");
    // The copy is not the document's own file, so the text still counts as unsaved and Save keeps
    // its old target.
    EXPECT_TRUE(s.editor.modified());
    EXPECT_EQ(s.window.savePathValue, "/old.map");
    EXPECT_EQ(s.window.caption, "shown.map");
    EXPECT_EQ(DocumentCodec::readFileBytes(s.path("copy.map")), "text\r\nto keep");

    s.dialogs.expect(SD::SaveFileName{std::nullopt});
    EXPECT_FALSE(Documents::saveAs(s.all));
}

TEST(CloseQuery, Branches)
{
    struct Case {
        const char* name;
        bool modified;
        std::optional<Answer> answer;
        bool closes;
    };
    const Case cases[] = {
        {"unmodified closes", false, {}, true},
        {"No closes", true, Answer::No, true},
        {"Cancel stays", true, Answer::Cancel, false},
        {"Yes saves as and stays", true, Answer::Yes, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Session s;
        s.editor.isModified = c.modified;
        if (c.answer) s.dialogs.expect(unsaved(QuestionButtons::YesNoCancel, *c.answer));
        // The save goes through the file dialog, and closeQuery still returns false. The modified
        // flag stays set too, because Save as leaves it alone.
        if (c.answer == Answer::Yes) s.dialogs.expect(SD::SaveFileName{s.path("saved.map")});
        EXPECT_EQ(Documents::closeQuery(s.all), c.closes);
        EXPECT_EQ(s.dialogs.problems(), "");
        EXPECT_EQ(s.editor.modified(), c.modified);
        // The settings are written in every case.
        EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(s.all.settingsPath())));
    }
}

TEST(CloseQuery, TheQuestionIsDescribedWithItsDocument)
{
    // The box's text names no document; a screen reader hears which one.
    const std::pair<const char*, const char*> cases[] = {
        {"/games/jov/data/MISSIONS/shown.map", "shown.map has unsaved changes"},
        {"", "The new document has unsaved changes"},
    };
    for (const auto& [caption, described] : cases) {
        SCOPED_TRACE(caption);
        Session s;
        // The description takes the file's name from the end of the caption; an empty caption
        // stands for a new document.
        s.window.caption = caption;
        s.editor.isModified = true;
        s.dialogs.expect(unsaved(QuestionButtons::YesNoCancel, Answer::Cancel));
        EXPECT_FALSE(Documents::closeQuery(s.all));
        EXPECT_EQ(s.dialogs.problems(), "");
        EXPECT_EQ(s.dialogs.described, std::vector<std::string>{described});
    }
}

namespace {

// Another program's write: a new file in the old one's place, other bytes.
void changeOnDisk(const std::string& path, const std::string& bytes)
{
    Platform::writeFile(path, bytes);
}

// The document loaded from the browser and then edited; returns the file.
std::string loadAndEdit(Session& s)
{
    const std::string file = s.path("a.map");
    changeOnDisk(file, "first\n");
    // From here on Documents knows the file as it looks now, and a later changeOnDisk is measured
    // against that.
    Documents::fastView(s.all, file, "a.map");
    s.editor.lines = {"mine"};
    s.editor.isModified = true;
    return file;
}

// There is no Cancel here: No already leaves both the file and the unsaved text as they are.
SD::Question overwrite(const std::string& path, Answer answer)
{
    return SD::Question{path + " has been changed on disk since it was opened. Overwrite it?",
                        "Changed on disk", QuestionButtons::YesNo, answer};
}

}  // namespace

TEST(ChangedOnDisk, SaveAsksBeforeWritingOverAnotherProgramsChange)
{
    struct Case {
        const char* name;
        bool deleted;
        Answer answer;
    };
    for (const Case c : {Case{"changed, No keeps it", false, Answer::No},
                         Case{"changed, Yes writes", false, Answer::Yes},
                         Case{"deleted, No does not make it again", true, Answer::No}}) {
        SCOPED_TRACE(c.name);
        Session s;
        const std::string file = loadAndEdit(s);
        if (c.deleted)
            ASSERT_TRUE(QFile::remove(QString::fromStdString(file)));
        else
            changeOnDisk(file, "theirs\n");
        // A deleted file brings the same question as a changed one.
        s.dialogs.expect(overwrite(file, c.answer));
        Documents::save(s.all);
        EXPECT_EQ(s.dialogs.problems(), "");
        const bool written = c.answer == Answer::Yes;
        EXPECT_EQ(s.editor.modified(), !written);
        // For the deleted file with No this is false || false, so it must stay gone; in the two
        // other cases the file is there whatever the answer.
        EXPECT_EQ(QFile::exists(QString::fromStdString(file)), !c.deleted || written);
        if (!c.deleted) {
            EXPECT_EQ(DocumentCodec::readFileBytes(file), written ? "mine" : "theirs\n");
        }
        // Once written, the file is as the document last saw it: no question.
        if (written) {
            // Set again so the second save has something to write. Had the first not noted the
            // file it wrote, its own bytes would pass for another program's change and bring an
            // unscripted question.
            s.editor.isModified = true;
            Documents::save(s.all);
            EXPECT_EQ(s.dialogs.problems(), "");
        }
    }
}

// The questions name the file as the system does, whatever code page the
// documents are shown in: a Cyrillic and a German folder each read whole
// under windows-1251 and windows-1252.
TEST(ChangedOnDisk, TheQuestionsShowThePathAsTheSystemNamesItWhateverTheCodePage)
{
    const char* const folders[] = {"\u0418\u0433\u0440\u044B JOV", "\u00DCbung Stra\u00DFe"};
    // windows-1251 has no Ä and windows-1252 no Cyrillic, so three of the four paths hold letters
    // that the code page in force cannot store.
    for (const char* codePage : {"windows-1251", "windows-1252"})
        for (const char* folder : folders) {
            SCOPED_TRACE(std::string(codePage) + " " + folder);
            Session s;
            s.all.codePage = CodePage(codePage);
            const QString named =
                QDir::toNativeSeparators(s.dir.filePath(QString::fromUtf8(folder)));
            ASSERT_TRUE(QDir().mkpath(named));
            const QString shownFile = named + QDir::separator() + QString::fromUtf8("\u00C4.map");
            // Two forms of one path: file is what the file calls take, shown is the UTF-8 that the
            // question has to hold.
            const std::string file = Platform::pathFromQt(shownFile);
            const std::string shown = shownFile.toStdString();
            changeOnDisk(file, "first\n");
            Documents::fastView(s.all, file, "a.map");

            changeOnDisk(file, "second\n");
            s.dialogs.expect(SD::Question{shown + " has been changed on disk. Reload it?",
                                          "Changed on disk", QuestionButtons::YesNo, Answer::No});
            Documents::offerReload(s.all);
            // Save asks nothing for an unmodified document. The earlier No to the reload does not
            // settle the change, so the overwrite question still comes.
            s.editor.isModified = true;
            s.dialogs.expect(overwrite(shown, Answer::No));
            Documents::save(s.all);
            EXPECT_EQ(s.dialogs.problems(), "");
        }
}

#ifndef _WIN32
// A name made on another system, in windows-1251 bytes, reads through the
// documents' code page: the question says "Игры", not its raw bytes.
TEST(ChangedOnDisk, AQuestionReadsANameThatIsNotUtf8ThroughTheDocumentsCodePage)
{
    if (std::string(Platform::name()) == "portable")
        GTEST_SKIP() << "the portable layer takes every name to be UTF-8";
    Session s;
    s.all.codePage = CodePage("windows-1251");
    // These four bytes are И, г, р and ы in windows-1251. As UTF-8 they are invalid, since 0xC8
    // needs a continuation byte after it and 0xE3 is none.
    const std::string folder = s.dir.path().toStdString() + "/\xC8\xE3\xF0\xFB";
    ASSERT_TRUE(Platform::makeFolders(folder));
    const std::string file = folder + "/m.map";
    changeOnDisk(file, "first\n");
    Documents::fastView(s.all, file, "m.map");
    changeOnDisk(file, "second\n");
    const std::string shown = s.dir.path().toStdString() + "/\u0418\u0433\u0440\u044B/m.map";
    s.dialogs.expect(SD::Question{shown + " has been changed on disk. Reload it?",
                                  "Changed on disk", QuestionButtons::YesNo, Answer::No});
    Documents::offerReload(s.all);
    EXPECT_EQ(s.dialogs.problems(), "");
}
#endif

TEST(ChangedOnDisk, AnUnchangedFileIsSavedWithoutAQuestion)
{
    Session s;
    const std::string file = loadAndEdit(s);
    Documents::save(s.all);
    Documents::save(s.all);  // nothing to save: no question either
    // The first save cleared the flag. This third one writes over the first one's file without a
    // question, as the document knows those bytes for its own.
    s.editor.isModified = true;
    Documents::save(s.all);
    EXPECT_EQ(s.dialogs.problems(), "");
    EXPECT_EQ(DocumentCodec::readFileBytes(file), "mine");
}

TEST(ChangedOnDisk, AReloadIsOfferedOncePerChange)
{
    Session s;
    const std::string file = s.path("a.map");
    changeOnDisk(file, "first\n");
    Documents::fastView(s.all, file, "a.map");
    Documents::offerReload(s.all);  // nothing changed: nothing asked

    const std::string reload = nativePath(file) + " has been changed on disk. Reload it?";
    changeOnDisk(file, "second\n");
    s.dialogs.expect(SD::Question{reload, "Changed on disk", QuestionButtons::YesNo, Answer::No});
    Documents::offerReload(s.all);
    Documents::offerReload(s.all);  // declined: not asked again for this change
    // A declined reload leaves the old text, though the disk now holds "second".
    EXPECT_EQ(s.editor.lines, (Lines{"first", ""}));

    // A further change is asked about; a modified document asks about its text first.
    changeOnDisk(file, "third\n");
    // The flag adds a second question, whether to save, after the Yes to the reload; its No drops
    // the edit, and "third" is read.
    s.editor.isModified = true;
    s.dialogs.expect(SD::Question{reload, "Changed on disk", QuestionButtons::YesNo, Answer::Yes})
        .expect(unsaved(QuestionButtons::YesNo, Answer::No));
    Documents::offerReload(s.all);
    EXPECT_EQ(s.editor.lines, (Lines{"third", ""}));
    EXPECT_FALSE(s.editor.modified());
    Documents::offerReload(s.all);
    EXPECT_EQ(s.dialogs.problems(), "");

    // A deleted file is not offered for reloading.
    ASSERT_TRUE(QFile::remove(QString::fromStdString(file)));
    // Save differs here: it does ask before it makes a deleted file again.
    Documents::offerReload(s.all);
    EXPECT_EQ(s.dialogs.problems(), "");
}

TEST(ChangedOnDisk, NewLeavesTheOldFileAloneAndAFileThatCannotBeReadIsToldOnce)
{
    Session s;
    const std::string file = s.path("a.map");
    changeOnDisk(file, "first\n");
    Documents::fastView(s.all, file, "a.map");
    // New also forgets which file the document came from. Otherwise the write below would bring a
    // question that is not queued.
    Documents::newDocument(s.all);
    changeOnDisk(file, "second\n");
    Documents::offerReload(s.all);  // the new document has no file
    EXPECT_EQ(s.dialogs.problems(), "");

    // Changed, then unreadable: Yes says why once, and the question does not
    // come back for that change.
    Documents::fastView(s.all, file, "a.map");
    const std::string reload = nativePath(file) + " has been changed on disk. Reload it?";
    changeOnDisk(file, "third\n");
    // Scripted after the load, so the file is first read as "second" and the reload is what fails.
    s.editor.readFailure = "Cannot open file \"" + file + "\".";
    s.dialogs.expect(SD::Question{reload, "Changed on disk", QuestionButtons::YesNo, Answer::Yes});
    // The error leaves offerReload, yet the change already counts as asked about: the next call
    // neither asks nor throws, and the text from the last good read remains.
    EXPECT_THROW(Documents::offerReload(s.all), AppError);
    Documents::offerReload(s.all);
    EXPECT_EQ(s.editor.lines, (Lines{"second", ""}));
    // With reading possible again, silence in the next step must come from how offerReload treats
    // a folder and not from this failure.
    s.editor.readFailure.clear();

    // A folder in the file's place is no file to reload.
    ASSERT_TRUE(QFile::remove(QString::fromStdString(file)));
    // mkpath takes the whole path as a folder, so a directory now bears the name that the document
    // remembers.
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(file)));
    Documents::offerReload(s.all);
    EXPECT_EQ(s.dialogs.problems(), "");
}

/*
 * Checks the editor and main window through Qt's accessibility interfaces, as an assistive tool
 * would use them. Events take one path: the editor's accessibility code passes them to `listen`,
 * which copies them into `gHeard`, and the tests pick them out by type with `heardOf`. The sink
 * and the active state are set once for the whole run, while `gHeard` is emptied before each test
 * and again inside tests, just before the action being measured. Some tests use a lone editor
 * filled from a file, others the complete window from WindowTest.
 */
#include <QAccessible>
#include <QComboBox>
#include <QLabel>
#include <QListView>
#include <QListWidget>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>

#include "Announcer.h"
#include "CompletionPopup.h"
#include "DocumentCodec.h"
#include "EditorAccessibility.h"
#include "Platform.h"
#include "ScintillaEditor.h"
#include "StatusNote.h"
#include "WindowTest.h"

using Sci = QsciScintillaBase;

namespace {

// A copy of what an event said, since the event object itself is not kept after the callback.
// Events without a position keep -1, and those without text keep empty strings.
struct Heard {
    QAccessible::Event type;
    int position;
    QString removed, inserted;
};
// Global because `listen` is a plain function with no object to write to.
std::vector<Heard> gHeard;

// The event's type decides which subclass it is cast to, so a new case must pair the two
// correctly. Other types, such as Focus, are recorded by type alone.
void listen(QAccessibleEvent* event)
{
    Heard heard{event->type(), -1, {}, {}};
    switch (event->type()) {
        case QAccessible::TextInserted: {
            auto* e = static_cast<QAccessibleTextInsertEvent*>(event);
            heard.position = e->changePosition();
            heard.inserted = e->textInserted();
            break;
        }
        case QAccessible::TextRemoved: {
            auto* e = static_cast<QAccessibleTextRemoveEvent*>(event);
            heard.position = e->changePosition();
            heard.removed = e->textRemoved();
            break;
        }
        case QAccessible::TextUpdated: {
            auto* e = static_cast<QAccessibleTextUpdateEvent*>(event);
            heard.position = e->changePosition();
            heard.removed = e->textRemoved();
            heard.inserted = e->textInserted();
            break;
        }
        case QAccessible::TextCaretMoved:
            heard.position = static_cast<QAccessibleTextCursorEvent*>(event)->cursorPosition();
            break;
        default: break;
    }
    gHeard.push_back(heard);
}

// Returns copies, so a result stays usable after `gHeard` is cleared for the next step.
std::vector<Heard> heardOf(QAccessible::Event type)
{
    std::vector<Heard> of;
    for (const Heard& h : gHeard)
        if (h.type == type) of.push_back(h);
    return of;
}

// Every accessible under `root`, depth first.
void collect(QAccessibleInterface* root, std::vector<QAccessibleInterface*>& out)
{
    // The parent goes in before its children, so a list comes ahead of its rows in the result; the
    // focus test relies on that order. Null children are skipped.
    out.push_back(root);
    for (int i = 0; i < root->childCount(); ++i)
        if (QAccessibleInterface* child = root->child(i)) collect(child, out);
}

// Gives the name of the first accessible related to the widget as its label, or an empty string
// when there is none. This tests the link between label and control, which the control's own name
// would not show.
QString labelOf(QWidget* widget)
{
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(widget);
    for (const auto& [label, relation] : iface->relations(QAccessible::Label))
        return label->text(QAccessible::Name);
    return {};
}

}  // namespace

// What assistive tools read of the window and its editor, and what they hear
// while the text changes.
class AccessibilityTest : public WindowTest {
    Q_OBJECT

    QTemporaryDir dir;
    std::string path(const char* name) { return dir.filePath(name).toStdString(); }

    // An editor holding `bytes` (Windows-1252, read as a file).
    std::unique_ptr<ScintillaEditor> editorWith(const std::string& bytes)
    {
        // Going through a real file exercises the decoding and the line break handling that a
        // document gets when opened. Successive calls overwrite the same in.map, which is fine
        // because the bytes are read at once.
        auto editor = std::make_unique<ScintillaEditor>();
        Platform::writeFile(path("in.map"), bytes);
        editor->readFile(path("in.map"));
        return editor;
    }
    // The interface belongs to Qt's accessibility cache: callers must not delete it, nor use it
    // after the editor is gone.
    static QAccessibleTextInterface* textOf(ScintillaEditor& editor)
    {
        return QAccessible::queryAccessibleInterface(&editor)->textInterface();
    }

private slots:
    // Runs once, before the first test. The sink is in place before accessibility becomes active,
    // so events go to `listen` from the start.
    void initTestCase()
    {
        EditorAccessibility::setEventSink(listen);
        // What Qt's platform layer does when it finds an assistive tool.
        QAccessible::setActive(true);
    }
    // Opens no window, because several tests need just an editor; those that need the window open
    // and close it themselves.
    void init() { gHeard.clear(); }
    void cleanupTestCase()
    {
        QAccessible::setActive(false);
        EditorAccessibility::setEventSink(nullptr);
    }

    // Offsets here count characters while Scintilla counts bytes of UTF-8, so ë and Š take one
    // against two. The characters are Z0 o1 ë2, break 3, a4 b5 Š6 c7, breaks 8 and 9, e10 n11 d12,
    // which makes 13. The literal is split after \x8A because a hex escape would otherwise swallow
    // the c as another digit.
    void offsetsCountCharactersWithOneForEachLineBreak()
    {
        // "Zoë", "abŠc", "" and "end" with CR LF breaks, in Windows-1252.
        auto editor = editorWith(
            "Zo\xEB\r\nab\x8A"
            "c\r\n\r\nend");
        QAccessibleTextInterface* text = textOf(*editor);
        QCOMPARE(text->characterCount(), 13);
        QCOMPARE(text->text(0, 13), QString::fromUtf8("Zoë\nabŠc\n\nend"));
        // End offsets are exclusive: 5 to 8 takes characters 5, 6 and 7.
        QCOMPARE(text->text(5, 8), QString::fromUtf8("bŠc"));

        // The caret before "c": byte 9 of the component's text, character 7.
        text->setCursorPosition(7);
        QCOMPARE(editor->sci(Sci::SCI_GETCURRENTPOS), 9L);
        QCOMPARE(text->cursorPosition(), 7);
        text->setSelection(0, 4, 8);
        int start = -1, end = -1;
        text->selection(0, &start, &end);
        QCOMPARE(QPair(start, end), QPair(4, 8));
        // Character 4 is byte 5, as ë before it has one byte extra; character 8 is byte 10, as Š
        // adds another.
        QCOMPARE(editor->sci(Sci::SCI_GETSELECTIONSTART), 5L);
        QCOMPARE(editor->sci(Sci::SCI_GETSELECTIONEND), 10L);
        QCOMPARE(text->selectionCount(), 1);
        text->removeSelection(0);
        QCOMPARE(text->selectionCount(), 0);

        // `start` and `end` are the range that must come back with the text. Where there is no
        // such line, the text is empty and both ends meet at the document's edge: 0 and 0 before
        // the first line, 13 and 13 after the last.
        struct Case {
            const char* what;
            int offset;
            QAccessible::TextBoundaryType type;
            int way;  // -1 before, 0 at, 1 after
            const char* text;
            int start, end;
        };
        const Case cases[] = {
            {"a character of two bytes", 2, QAccessible::CharBoundary, 0, "ë", 2, 3},
            {"the line with its break", 5, QAccessible::LineBoundary, 0, "abŠc\n", 4, 9},
            {"an empty line is its break", 9, QAccessible::LineBoundary, 0, "\n", 9, 10},
            {"the last line at the end", 13, QAccessible::LineBoundary, 0, "end", 10, 13},
            {"the line before", 4, QAccessible::LineBoundary, -1, "Zoë\n", 0, 4},
            {"no line before the first", 0, QAccessible::LineBoundary, -1, "", 0, 0},
            {"the line after", 4, QAccessible::LineBoundary, 1, "\n", 9, 10},
            {"no line after the last", 10, QAccessible::LineBoundary, 1, "", 13, 13},
            {"a word", 1, QAccessible::WordBoundary, 0, "Zoë", 0, 3},
            {"the word after", 10, QAccessible::WordBoundary, 0, "end", 10, 13},
            {"a paragraph is a line", 6, QAccessible::ParagraphBoundary, 0, "abŠc\n", 4, 9},
            {"no boundary is the whole text", 3, QAccessible::NoBoundary, 0, "Zoë\nabŠc\n\nend", 0,
             13},
        };
        for (const Case& c : cases) {
            // Starting from -1 makes a call that leaves the range unset fail, even when its text
            // is right.
            int s = -1, e = -1;
            const QString got = c.way < 0   ? text->textBeforeOffset(c.offset, c.type, &s, &e)
                                : c.way > 0 ? text->textAfterOffset(c.offset, c.type, &s, &e)
                                            : text->textAtOffset(c.offset, c.type, &s, &e);
            QVERIFY2(got == QString::fromUtf8(c.text) && s == c.start && e == c.end,
                     qPrintable(QString("%1: '%2' %3..%4").arg(c.what, got).arg(s).arg(e)));
        }
    }

    void aWordRunsToTheNextWordsStart()
    {
        // A word runs on over the blanks after it, as AT-SPI's word start
        // has it and Ctrl+Right moves; a run of marks is a word too.
        // Offsets: \t 0, Say 1-3, ( 4, x 5, ); 6-7, blanks 8-9, go 10-11, \n 12.
        auto editor = editorWith("\tSay(x);  go\r\nend");
        QAccessibleTextInterface* text = textOf(*editor);
        // As above, `way` is -1 for the word before, 0 for the one at the offset and 1 for the one
        // after. From offset 10, the word before is the marks with their two blanks, 6 to 10; from
        // 11, the word after is the break at 12, not the "end" of the next line.
        struct Case {
            const char* what;
            int offset, way;
            const char* text;
            int start, end;
        } cases[] = {
            {"the blanks that open a line", 0, 0, "\t", 0, 1},
            {"a word inside", 2, 0, "Say", 1, 4},
            {"a mark after a word", 4, 0, "(", 4, 5},
            {"marks with the blanks after them", 6, 0, ");  ", 6, 10},
            {"in the blanks, the word they follow", 9, 0, ");  ", 6, 10},
            {"the last word before the break", 11, 0, "go", 10, 12},
            {"the break is a word of its own", 12, 0, "\n", 12, 13},
            {"the word after", 2, 1, "(", 4, 5},
            {"the word before the blanks' end", 10, -1, ");  ", 6, 10},
            {"the word after the last of a line", 11, 1, "\n", 12, 13},
        };
        for (const Case& c : cases) {
            int s = -1, e = -1;
            const auto type = QAccessible::WordBoundary;
            const QString got = c.way < 0   ? text->textBeforeOffset(c.offset, type, &s, &e)
                                : c.way > 0 ? text->textAfterOffset(c.offset, type, &s, &e)
                                            : text->textAtOffset(c.offset, type, &s, &e);
            QVERIFY2(got == QString::fromUtf8(c.text) && s == c.start && e == c.end,
                     qPrintable(QString("%1: '%2' %3..%4").arg(c.what, got).arg(s).arg(e)));
        }
    }

    void aChangeIsSaidAsItsFirstLineAndItsLines()
    {
        // The first line is said without its leading blanks, and a count follows when there are
        // several lines. A final break does not open another line, so three lines ending in a
        // break count as 3. When the first line is empty, as in "\n\nend", just the count is left
        // to say.
        const std::pair<const char*, const char*> cases[] = {
            {"alpha beta", "alpha beta"},
            {"  alpha\n", "alpha"},
            {"alpha\nbeta\ngamma\n", "alpha, 3 lines"},
            {"\n", "a line break"},
            {"\n\nend", "3 lines"},
        };
        for (const auto& [text, said] : cases)
            QCOMPARE(EditorAccessibility::summary(QString::fromUtf8(text)), QString(said));
    }

    void whatIsDoneAwayFromTheCaretIsSaid()
    {
        // The library has to be filled before the window exists, which is what `prepare` is for.
        // Structure 100 is what stands between id_100 and 100_id: a comment and two more lines,
        // hence the 3 lines announced further down.
        openWindow({.prepare = [](AllEdit& a) {
            a.library = {"id_0",   "0_id",           "id_1",       "1_id", "_nontemplates_", "1",
                         "id_100", "// Patrol loop", "WAYPOINT 1", "LOOP", "100_id"};
        }});
        // A failed QVERIFY inside openWindow returns from that helper alone, so the test has to
        // stop itself before it touches a window that may not be ready.
        if (QTest::currentTestFailed()) return;
        auto* announcer = form->findChild<Announcer*>();
        QVERIFY(announcer);
        // Pending events are run first, so that an announcement put off to the event loop is
        // counted too.
        const auto said = [&] {
            QCoreApplication::processEvents();
            return announcer->lastSaid();
        };
        form->SynEdit1->setFocus();
        QTest::keyClicks(form->SynEdit1, "alpha");
        form->SynEdit1->selectAll();
        form->EditCopy1->trigger();
        // End drops the selection, so the paste lands after the typed word instead of replacing
        // it. The text becomes "alphaalpha", which undo and redo then shorten and restore, and
        // which the cut below names in full.
        QTest::keyClick(form->SynEdit1, Qt::Key_End);
        // The keys are those of the window's commands, each a step of its own.
        struct Case {
            // The order of the rows matters: undo takes back the paste of the row before it, and
            // redo brings that paste back.
            QAction* command;
            const char* said;
        } cases[] = {
            {form->EditPaste1, "Pasted alpha"},
            {form->EditUndo1, "Undo removed alpha"},
            {form->Redo1, "Redo restored alpha"},
        };
        for (const Case& c : cases) {
            c.command->trigger();
            QCOMPARE(said(), QString(c.said));
        }
        form->SynEdit1->selectAll();
        form->EditCut1->trigger();
        QCOMPARE(said(), QString("Cut alphaalpha"));
        // A command that changes nothing (nothing to redo) says nothing, and
        // leaves no words for the next change: the key typed after it is not
        // said.
        form->Redo1->trigger();
        // If the redo had left its words waiting, this key would use them up and lastSaid would
        // change; it must still be the cut.
        QTest::keyClicks(form->SynEdit1, "z");
        QCOMPARE(said(), QString("Cut alphaalpha"));

        // A free structure chosen in its box: its number, its comment and
        // its lines.
        form->addFreeStructure("100");
        form->ComboBox1->setCurrentIndex(0);
        QCOMPARE(said(), QString("Inserted structure 100, Patrol loop, 3 lines"));
        closeWindow();
    }

    void aComboBoxThatCannotBeTypedIntoReadsItsChoiceAsItsText()
    {
        openWindow();
        if (QTest::currentTestFailed()) return;
        QComboBox* drive = form->DriveComboBox1;
        // The checks below need a drive to be chosen and a box that is not editable, since an
        // editable one would have a line edit holding the text.
        QVERIFY(drive->count() > 0 && !drive->isEditable());
        QAccessibleInterface* box = QAccessible::queryAccessibleInterface(drive);
        QAccessibleTextInterface* text = box->textInterface();
        QVERIFY(text);
        // The choice is read as text, while the name stays the label, so a tool can tell what the
        // box is from what it holds.
        QCOMPARE(text->text(0, text->characterCount()), drive->currentText());
        QCOMPARE(box->text(QAccessible::Name), QString("Drive"));
        closeWindow();
    }

    void typingIsHeardAsEachChangeAndOneCaretMovePerTurn()
    {
        auto editor = editorWith("line one\r\nline two");
        editor->show();
        QVERIFY(QTest::qWaitForWindowExposed(editor.get()));
        QCoreApplication::processEvents();
        editor->sci(Sci::SCI_GOTOPOS, 5);
        // Lets the caret move of the jump to position 5 be told now. Left pending, it would mix
        // with the moves counted after the clear.
        QCoreApplication::processEvents();
        gHeard.clear();

        QTest::keyClicks(editor.get(), "ab");
        QTest::keyClick(editor.get(), Qt::Key_Backspace);
        // The caret's move is told when the event loop runs, so it has to turn once before the
        // moves are counted.
        QCoreApplication::processEvents();

        const auto inserted = heardOf(QAccessible::TextInserted);
        QCOMPARE(inserted.size(), size_t(2));
        // The text before the caret is "line ", so a goes in at 5 and b at 6. Backspace then takes
        // b from 6, which is also where the caret ends.
        QCOMPARE(QPair(inserted[0].position, inserted[0].inserted), QPair(5, QString("a")));
        QCOMPARE(QPair(inserted[1].position, inserted[1].inserted), QPair(6, QString("b")));
        const auto removed = heardOf(QAccessible::TextRemoved);
        QCOMPARE(removed.size(), size_t(1));
        QCOMPARE(QPair(removed[0].position, removed[0].removed), QPair(6, QString("b")));
        // Three keys in one turn of the event loop: the caret's move is told once.
        const auto moves = heardOf(QAccessible::TextCaretMoved);
        QCOMPARE(moves.size(), size_t(1));
        QCOMPARE(moves[0].position, 6);
        QCOMPARE(textOf(*editor)->cursorPosition(), 6);
    }

    // A command is heard as one change: the lines of a template as one
    // insertion, a line replaced as the part of it that changed.
    void aCommandIsHeardAsOneChange()
    {
        auto editor = editorWith("line one\r\nline two");
        // Reading the file is itself heard, so it is cleared away before the command.
        gHeard.clear();
        // The three insertions between begin and end form one undo step, and that grouping is what
        // makes them one event.
        editor->beginUndoStep();
        int at = 1;
        for (const char* line : {"{", "\tTEAM 1", "}"}) editor->insertLine(at++, line);
        editor->endUndoStep();
        auto inserted = heardOf(QAccessible::TextInserted);
        QCOMPARE(inserted.size(), size_t(1));
        // "line one" is 8 characters and its break is the ninth, so the inserted lines start at 9,
        // each with a break of one character.
        QCOMPARE(QPair(inserted[0].position, inserted[0].inserted),
                 QPair(9, QString("{\n\tTEAM 1\n}\n")));
        gHeard.clear();
        editor->replaceLine(0, "line ONE");
        inserted = heardOf(QAccessible::TextInserted);
        const auto removed = heardOf(QAccessible::TextRemoved);
        QCOMPARE(removed.size(), size_t(1));
        QCOMPARE(inserted.size(), size_t(1));
        // Both lines begin with "line ", so those 5 characters are left out and the change is told
        // from offset 5.
        QCOMPARE(QPair(removed[0].position, removed[0].removed), QPair(5, QString("one")));
        QCOMPARE(QPair(inserted[0].position, inserted[0].inserted), QPair(5, QString("ONE")));
    }

    void aFileReadIsOneChangeAndNothingIsHeardWithoutATool()
    {
        auto editor = editorWith("old");
        gHeard.clear();
        Platform::writeFile(path("new.map"), "new\r\ntext");
        editor->readFile(path("new.map"));
        // A read is told as one update that carries the old and the new text together, rather than
        // as a removal and an insertion.
        const auto updates = heardOf(QAccessible::TextUpdated);
        QCOMPARE(updates.size(), size_t(1));
        QCOMPARE(updates[0].removed, QString("old"));
        QCOMPARE(updates[0].inserted, QString("new\ntext"));
        QVERIFY(heardOf(QAccessible::TextInserted).empty());
        // "new", one for the break and "text" make 8, so the count follows the new document and
        // not the old one.
        QCOMPARE(textOf(*editor)->characterCount(), 8);

        // With no tool, the component keeps no index and nobody is told.
        QAccessible::setActive(false);
        QCOMPARE(editor->sci(Sci::SCI_GETLINECHARACTERINDEX),
                 long(Sci::SC_LINECHARACTERINDEX_NONE));
        gHeard.clear();
        editor->insertLine(0, "quiet");
        editor->readFile(path("new.map"));
        // Runs the event loop so that a caret move told late would show up here as well.
        QCoreApplication::processEvents();
        QVERIFY(gHeard.empty());
        // An editor that already exists must take its index up again when a tool appears. The
        // later tests also need this state, because initTestCase does not run again.
        QAccessible::setActive(true);
        QCOMPARE(editor->sci(Sci::SCI_GETLINECHARACTERINDEX),
                 long(Sci::SC_LINECHARACTERINDEX_UTF16));
    }

    void editsOfAToolAreTheEditorsOwnUndoableChanges()
    {
        auto editor = editorWith("alpha\r\nbeta\r\n");
        QAccessibleEditableTextInterface* edit =
            QAccessible::queryAccessibleInterface(editor.get())->editableTextInterface();
        QVERIFY(edit);
        // After this the text is "XY\nalpha\nbeta\n": the CR LF given counts as one character,
        // which puts alpha at 3 and beta at 9 to 13. The replacement starts at 9 and so does not
        // move the later deletion of "al" at 3 to 5.
        edit->insertText(0, "XY\r\n");
        edit->replaceText(9, 13, QString::fromUtf8("gämma"));
        edit->deleteText(3, 5);
        // QString::remove takes a position and a length, so (3, 2) is the same range as
        // deleteText(3, 5).
        QCOMPARE(editor->text(), QString::fromUtf8("XY\nalpha\ngämma\n").remove(3, 2));
        QVERIFY(editor->modified());
        editor->writeFile(path("out.map"));
        // The file has the CR LF breaks of the one read, and ä as the single Windows-1252 byte E4,
        // whatever the component holds inside.
        QCOMPARE(DocumentCodec::readFileBytes(path("out.map")),
                 std::string("XY\r\npha\r\ng\xE4mma\r\n"));
        // Each edit is one step back.
        editor->undo();
        editor->undo();
        // Two undos take back the deletion and the replacement, in that order, and leave the
        // insertion standing.
        QCOMPARE(editor->text(), QString("XY\nalpha\nbeta\n"));
        editor->undo();
        QCOMPARE(editor->text(), QString("alpha\nbeta\n"));
        // The third undo reaches the text as it was read, which counts as unmodified; writing
        // out.map in between has not moved that point.
        QVERIFY(!editor->modified());
    }

    void everyControlHasAName()
    {
        openWindow();
        if (QTest::currentTestFailed()) return;
        std::vector<QAccessibleInterface*> all;
        collect(QAccessible::queryAccessibleInterface(form.get()), all);
        QStringList names;
        QAccessibleInterface* editor = nullptr;
        for (QAccessibleInterface* iface : all) {
            names << iface->text(QAccessible::Name);
            // The editor is found by its object and not by its name, so its role and state are
            // checked even if another control shares the name.
            if (iface->object() == form->SynEdit1) editor = iface;
        }
        // These are the names in a fresh window, before a save path is set or anything is typed;
        // some of them change further down.
        for (const char* name : {"Mission text", "Folders", "Files", "Commands", "Templates",
                                 "Save path: none", "Line, column and line count", "Not modified"})
            QVERIFY2(names.contains(name), name);
        QVERIFY(editor);
        QCOMPARE(editor->role(), QAccessible::EditableText);
        QVERIFY(editor->state().editable && editor->state().multiLine);
        QVERIFY(editor->textInterface() && editor->editableTextInterface());
        QCOMPARE(labelOf(form->DriveComboBox1), QString("Drive"));
        QCOMPARE(labelOf(form->ComboBox1), QString("Free structures"));

        // The folder rows say their depth in words, not in blanks.
        form->showFolder(dir.path().toStdString());
        // The row's depth belongs in the description, so the text a tool reads must not begin with
        // the blanks that indent it on screen.
        QListWidgetItem* root = form->DirectoryListBox1->item(0);
        QVERIFY(root);
        QVERIFY(!root->data(Qt::AccessibleTextRole).toString().startsWith(' '));
        QCOMPARE(root->data(Qt::AccessibleDescriptionRole).toString(),
                 QString("open folder, level 1"));

        form->setSavePath("/missions/m1.map");
        // Two characters typed at the start put the caret in column 3, as columns count from 1.
        // The same keys turn the second panel to "Modified".
        QTest::keyClicks(form->SynEdit1, "go");
        QVERIFY(
            QAccessible::queryAccessibleInterface(form->StatusPanels[0])->text(QAccessible::Name) ==
            "Line 1, column 3, 1 lines");
        QCOMPARE(form->StatusPanels[1]->accessibleName(), QString("Modified"));
        // The recovery note is passed by while it has nothing to say.
        QAccessibleInterface* note = QAccessible::queryAccessibleInterface(form->recoveryState);
        // The invisible state is what makes a tool skip the note, and it has to go as soon as
        // setNote gives it words.
        QVERIFY(note->state().invisible);
        form->recoveryState->setNote("Unsaved text is not protected", "Unprotected");
        QVERIFY(!note->state().invisible);
        QCOMPARE(note->text(QAccessible::Name), QString("Unsaved text is not protected"));
        QCOMPARE(form->Label1->accessibleName(), QString("Save path: /missions/m1.map"));
        closeWindow();
    }

    void onlyWhatHasTheFocusSaysSo()
    {
        openWindow();
        if (QTest::currentTestFailed()) return;
        form->showFolder(dir.path().toStdString());
        // Walks the whole window and lists whatever claims the focus, as role and name. The lists
        // are compared for equality, so one extra claim fails the test just as a lacking one does.
        const auto focused = [this] {
            std::vector<QAccessibleInterface*> all;
            collect(QAccessible::queryAccessibleInterface(form.get()), all);
            QStringList out;
            for (QAccessibleInterface* iface : all)
                if (iface->state().focused)
                    out << QString("%1 '%2'").arg(int(iface->role())).arg(iface->text(QAccessible::Name));
            return out;
        };
        // Builds an expected entry in the same form as `focused` writes it; the two formats must
        // stay alike.
        const auto said = [](QAccessible::Role role, const QString& name) {
            return QString("%1 '%2'").arg(int(role)).arg(name);
        };
        // The editor alone: not its viewport, the folders' current row or the
        // current document tab.
        form->SynEdit1->setFocus();
        QTRY_VERIFY(form->SynEdit1->hasFocus());
        QCOMPARE(focused(), QStringList{said(QAccessible::EditableText, "Mission text")});
        // A list has it with its current row. (That the row is told after
        // the list is heard over the accessibility bus, end to end.)
        QVERIFY(form->DirectoryListBox1->currentRow() >= 0);
        const QString row = form->DirectoryListBox1->currentItem()->data(Qt::AccessibleTextRole).toString();
        form->DirectoryListBox1->setFocus();
        QTRY_VERIFY(form->DirectoryListBox1->hasFocus());
        // The list comes before its row because `collect` puts a parent ahead of its children.
        QCOMPARE(focused(), (QStringList{said(QAccessible::List, "Folders"), said(QAccessible::ListItem, row)}));
        // A combo box keeps its name once something is chosen in it.
        QVERIFY(form->DriveComboBox1->count() > 0);
        form->DriveComboBox1->setCurrentIndex(0);
        QAccessibleInterface* drive = QAccessible::queryAccessibleInterface(form->DriveComboBox1);
        // The name says which box it is and the value what is chosen; neither may take the place
        // of the other.
        QCOMPARE(drive->text(QAccessible::Name), QString("Drive"));
        QCOMPARE(drive->text(QAccessible::Value), form->DriveComboBox1->currentText());
        closeWindow();
    }

    void completionRowsAreReadWithoutTheirMarkup()
    {
        openWindow();
        if (QTest::currentTestFailed()) return;
        CompletionPopup& popup = *form->SynCompletionProposal1;
        popup.addEntry("\\STYLE{+B}Mission\\STYLE{-B} \\COLOR{clGreen}block", "Mission");
        QVERIFY(popup.openAtCaret());
        const QModelIndex row = popup.list()->model()->index(0, 0);
        // The STYLE and COLOR marks are dropped, while the blank between the two words stays,
        // giving "Mission block".
        QCOMPARE(row.data(Qt::AccessibleTextRole).toString(), QString("Mission block"));
        // Closed, the list claims no row, and the focus is told to be on the
        // editor again.
        gHeard.clear();
        popup.close();
        // `gHeard` was cleared just before closing, so this one Focus event comes from the close
        // and not from opening the list.
        QCOMPARE(heardOf(QAccessible::Focus).size(), size_t(1));
        QVERIFY(!popup.list()->currentIndex().isValid());
        closeWindow();
    }

    void shiftF10OpensTheEditorsMenuAndAltOTheOptionMenu()
    {
        openWindow();
        if (QTest::currentTestFailed()) return;
        QTest::keyClick(form->SynEdit1, Qt::Key_F10, Qt::ShiftModifier);
        QTRY_VERIFY(form->PopupMenu1->isVisible());
        form->PopupMenu1->close();
        // The first menu must be gone before the next key, or activePopupWidget below could find
        // it instead of the Option menu.
        QTRY_VERIFY(!form->PopupMenu1->isVisible());

        // Alt+O opens the Option menu, whose commands have no keys of their own.
        QApplication::setActiveWindow(form.get());
        QTest::keyClick(form->SynEdit1, Qt::Key_O, Qt::AltModifier);
        QTRY_VERIFY(QApplication::activePopupWidget());
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        QVERIFY(menu);
        // The first command's text shows which menu opened, since the popup alone would not tell.
        QCOMPARE(menu->actions().front()->text(), QString("path up to JOV"));
        menu->close();
        closeWindow();
    }
};

// Makes the application object and runs the private slots in the order they are declared. The moc
// include has to follow, because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(AccessibilityTest)
#include "tst_accessibility.moc"

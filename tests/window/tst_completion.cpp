/*
 * Drives the completion popup of a real form with key and mouse events, then checks the text, the
 * caret, the listed entries and the popup's geometry. A test registers entries, puts one line and
 * a caret into the editor, opens the list with Ctrl+Space and compares what follows. That order
 * matters, because the list opens only if an entry matches the word before the caret. QtTest calls
 * init() and cleanup() around each test function and each data row, so entries and text don't
 * carry over from one to the next.
 */
#include <QApplication>
#include <QListView>
#include <QListWidget>
#include <QSizeGrip>
#include <QTest>

#include "AllEdit.h"
#include "CompletionPopup.h"
#include "EditorText.h"
#include "Fonts.h"
#include "ScintillaEditor.h"
#include "ScriptedDialogs.h"
#include "Unit1.h"
#include "WindowTest.h"

using Sci = QsciScintillaBase;
using Texts = std::vector<std::string>;

namespace QTest {
// QCOMPARE calls these specialisations to print both values when a comparison fails. Latin-1 maps
// each byte to one character, so a byte such as 0xE4 stays readable; decoding it as UTF-8 would
// turn it into a replacement character.
template <>
char* toString(const std::string& text)
{
    return toString(QString::fromLatin1(QByteArray::fromStdString(text)));
}
template <>
char* toString(const Texts& texts)
{
    QStringList list;
    for (const std::string& text : texts)
        list << QString::fromLatin1(QByteArray::fromStdString(text));
    // The braces make an empty list show as "{}" in a failure message.
    return toString("{" + list.join(", ") + "}");
}
}  // namespace QTest

// The completion list on the real window, driven by real keys sent to the
// editor. Texts are the document's 8-bit bytes (windows-1252).
class CompletionTest : public WindowTest {
    Q_OBJECT


    ScintillaEditor* editor() const { return form->SynEdit1; }
    CompletionPopup* popup() const { return form->SynCompletionProposal1; }

    // Entries whose display text is their insert text.
    void entries(const Texts& inserts)
    {
        // The order of the calls is the order in which the list later shows the matching entries,
        // and duplicates stay.
        for (const std::string& insert : inserts) form->addCompletionEntry(insert, insert);
    }
    // One line of 8-bit text with the caret before its character number `index`.
    void setLine(const std::string& bytes, int index)
    {
        // Replaces the whole document, so a test can call setLine() repeatedly without clearing
        // anything first. The bytes are decoded with the code page the application currently uses.
        editor()->setText(
            QString::fromStdString(EditorText::lineFromDocument(bytes, all->codePage)));
        // Scintilla positions count bytes, while `index` counts characters. SCI_POSITIONRELATIVE
        // converts from one to the other, which matters once a letter such as "\xE4" takes more
        // than one byte in the editor.
        editor()->sci(Sci::SCI_GOTOPOS,
                      (unsigned long)editor()->sci(Sci::SCI_POSITIONRELATIVE, 0, index));
    }
    std::string line() const { return editor()->line(0); }
    // Counted from 0, so it compares directly with the `index` given to setLine(): a caret after
    // "x Sh" is column 4.
    int column() const { return editor()->caretColumn() - 1; }
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        // Keys go to the editor even while the list is open, since the editor keeps the focus. A
        // test that sent them to the popup would skip the path a user's keys take.
        QTest::keyClick(editor(), key, modifiers);
    }
    void type(const QString& text) { QTest::keyClicks(editor(), text); }
    void openList() { press(Qt::Key_Space, Qt::ControlModifier); }
    // The insert texts of the entries the list shows, in its order.
    Texts shown() const
    {
        // shownEntries() yields indexes into the full entry list, not texts, so two entries with
        // equal text remain distinct rows here.
        Texts texts;
        for (int entry : popup()->shownEntries())
            texts.push_back(popup()->insertTexts()[size_t(entry)]);
        return texts;
    }
    std::string selected() const
    {
        const int entry = popup()->selectedEntry();
        // A negative entry means no row is selected, as when nothing matches. It must be caught
        // before the cast to size_t, which would turn it into a huge index.
        return entry < 0 ? "<none>" : popup()->insertTexts()[size_t(entry)];
    }
    QRect rowRect(int row) const
    {
        // In the coordinates of the list's viewport, so its centre can be passed straight to mouse
        // events sent to that viewport. The list has to be open for the layout to be meaningful.
        return popup()->list()->visualRect(popup()->list()->model()->index(row, 0));
    }
    // The caret's line in the coordinates of the window.
    QRect caretLine() const
    {
        // Scintilla reports points relative to the editor's viewport. They are mapped to the form
        // because the popup is a child of the form and its geometry is relative to it.
        const long pos = editor()->sci(Sci::SCI_GETCURRENTPOS);
        const QPoint top(int(editor()->sci(Sci::SCI_POINTXFROMPOSITION, 0, pos)),
                         int(editor()->sci(Sci::SCI_POINTYFROMPOSITION, 0, pos)));
        const int height = int(editor()->sci(Sci::SCI_TEXTHEIGHT, 0));
        return QRect(editor()->viewport()->mapTo(form.get(), top), QSize(1, height));
    }

private slots:
    void init()
    {
        // Opened hidden so that the geometry is in place before the first show. The tests on
        // placement rely on this fixed size: a 400 pixel wide list fits into 760, but not beside a
        // caret far to the right.
        openWindow({.show = false});
        form->setGeometry(20, 20, 760, 560);
        form->show();
        form->activateWindow();
        // QApplication::focusWidget() refers to the active window, so the focus check below could
        // fail if it ran before activation.
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
        editor()->setFocus();
        QCOMPARE(QApplication::focusWidget(), editor());
    }
    void cleanup()
    {
        closeWindow();
    }

    void blockZeroOfTheLibraryFillsBothLists()
    {
        // Block 0 is what stands between "id_0" and "0_id"; "X" belongs to block 1 and must not
        // appear. In "Ship_@\\STYLE{+I}Ship" the part before "_@" is inserted and the part after
        // it is displayed. An entry without "_@" serves as both, and the repeated "Wait(" is kept
        // twice.
        all->library = {"id_0", "Ship_@\\STYLE{+I}Ship", "Wait(", "Wait(", "0_id", "id_1", "X",
                        "1_id"};
        all->ApplyBlock(0);
        QCOMPARE(popup()->displayTexts(), (Texts{"\\STYLE{+I}Ship", "Wait(", "Wait("}));
        QCOMPARE(popup()->insertTexts(), (Texts{"Ship", "Wait(", "Wait("}));
    }

    void ctrlSpaceOpensOnlyWhenAnEntryMatches()
    {
        // No entry has been added yet, so even a word that would match later can't open the list.
        setLine("x Sh", 4);
        openList();
        QVERIFY2(!popup()->isOpen(), "no entries");
        QCOMPARE(line(), std::string("x Sh"));  // the blank of Ctrl+Space is never typed

        entries({"Wait(", "Ship", "Shake", "Ship"});
        setLine("x Zz", 4);
        openList();
        QVERIFY2(!popup()->isOpen(), "nothing matches");

        setLine("x Sh", 4);
        press(Qt::Key_Space, Qt::ControlModifier | Qt::ShiftModifier);
        QVERIFY2(!popup()->isOpen(), "Ctrl is not the only modifier");
        // Set again so that the dot is typed into a known line, whatever the previous key press
        // did.
        setLine("x Sh", 4);
        type(".");
        QVERIFY2(!popup()->isOpen(), "a dot typed while closed");

        // "Wait(" is filtered out, the others keep the order they were added in, and both "Ship"
        // entries appear. The first row starts out selected and the editor keeps the focus, so
        // typing can go on.
        setLine("x Sh", 4);
        openList();
        QVERIFY(popup()->isVisible());
        QCOMPARE(popup()->word(), std::string("Sh"));
        QCOMPARE(shown(), (Texts{"Ship", "Shake", "Ship"}));
        QCOMPARE(popup()->list()->currentIndex().row(), 0);
        QCOMPARE(line(), std::string("x Sh"));
        QCOMPARE(QApplication::focusWidget(), editor());
    }

    void theWordRunsBackToAWordEndingCharacter_data()
    {
        // `caret` counts characters from 0 and the word ends there: in "[x]yz" with caret 5 the
        // scan goes back over "yz" and stops at "]".
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("caret");
        QTest::addColumn<QByteArray>("word");
        QTest::newRow("after a blank") << QByteArray("foo bar") << 7 << QByteArray("bar");
        QTest::newRow("after a bracket") << QByteArray("Wait(Sh") << 7 << QByteArray("Sh");
        QTest::newRow("after a closing square bracket")
            << QByteArray("[x]yz") << 5 << QByteArray("yz");
        QTest::newRow("after a dot") << QByteArray("a.bc") << 4 << QByteArray("bc");
        QTest::newRow("after a tab") << QByteArray("\tab") << 3 << QByteArray("ab");
        QTest::newRow("only the part left of the caret")
            << QByteArray("x Shipyard") << 4 << QByteArray("Sh");
        QTest::newRow("other punctuation belongs")
            << QByteArray("x a_b-c") << 7 << QByteArray("a_b-c");
        QTest::newRow("bytes from 128 belong") << QByteArray("x(\xE4r") << 4 << QByteArray("\xE4r");
        QTest::newRow("right after a word end") << QByteArray("x(") << 2 << QByteArray("");
    }
    void theWordRunsBackToAWordEndingCharacter()
    {
        QFETCH(QByteArray, text);
        QFETCH(int, caret);
        QFETCH(QByteArray, word);
        // The list opens only on a match, so one entry is built to begin with the expected word.
        // For the empty word both entries match.
        entries({word.toStdString() + "!", "zzz"});
        setLine(text.toStdString(), caret);
        openList();
        QVERIFY(popup()->isOpen());
        QCOMPARE(QByteArray::fromStdString(popup()->word()), word);
    }

    void theWordIsEmptyPastTheEndOfTheLine()
    {
        entries({"Ship", "Wait("});
        setLine("x Sh", 4);
        // Moves the caret past the last character: the line has 4 characters, the caret ends at
        // column 6. The word is then empty although "Sh" ends the line, so no entry is filtered
        // out.
        press(Qt::Key_Right);
        press(Qt::Key_Right);
        QCOMPARE(column(), 6);
        openList();
        QVERIFY(popup()->isOpen());
        QCOMPARE(popup()->word(), std::string());
        QCOMPARE(shown(), (Texts{"Ship", "Wait("}));
        press(Qt::Key_Return);
        // The gap is filled with two blanks before the text goes in, so the caret ends at 6 + 4 =
        // 10. Blanks and text form one undo step.
        QCOMPARE(line(), std::string("x Sh  Ship"));
        QCOMPARE(column(), 10);
        editor()->undo();
        QCOMPARE(line(), std::string("x Sh"));
    }

    void typingNarrowsTheListWithoutRegardToCase()
    {
        entries({"Ship", "ShipDead", "Shake", "Wait(", "shipyard"});
        setLine("", 0);
        type("s");
        openList();
        // Each key narrows the list: "s" drops "Wait(", "sHI" drops "Shake", "sHIpd" leaves
        // "ShipDead". Deleting characters brings entries back, so filtering starts from the full
        // list again rather than from the rows still shown.
        QCOMPARE(shown(), (Texts{"Ship", "ShipDead", "Shake", "shipyard"}));
        type("HI");
        QCOMPARE(popup()->word(), std::string("sHI"));
        QCOMPARE(shown(), (Texts{"Ship", "ShipDead", "shipyard"}));
        QCOMPARE(selected(), std::string("Ship"));
        type("pd");
        QCOMPARE(shown(), (Texts{"ShipDead"}));
        type("q");
        QVERIFY2(popup()->isOpen(), "the list stays open with nothing matching");
        QCOMPARE(shown(), Texts{});
        QCOMPARE(selected(), std::string("<none>"));
        press(Qt::Key_Backspace);
        press(Qt::Key_Backspace);
        QCOMPARE(shown(), (Texts{"Ship", "ShipDead", "shipyard"}));
        QCOMPARE(line(), std::string("sHIp"));
    }

    void nationalLettersMatchThroughTheCodePage()
    {
        // Case is folded beyond ASCII: "\xE4" matches "\xC4", but not the plain "A" of "Arg".
        // Completing then puts in the entry's own spelling, giving column 2 + 5 = 7.
        entries({"\xC4rger", "Arg"});  // "Ärger"
        setLine("x \xE4r", 4);         // "är"
        openList();
        QCOMPARE(shown(), (Texts{"\xC4rger"}));
        press(Qt::Key_Tab);
        QCOMPARE(line(), std::string("x \xC4rger"));
        QCOMPARE(column(), 7);
    }

    void keysWhileTheListIsOpen_data()
    {
        // The list opens on "x Sh yy" with the caret after "Sh"; then one key.
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("after");
        QTest::addColumn<int>("caret");
        QTest::addColumn<bool>("open");
        QTest::addColumn<QByteArray>("word");
        // `after` and `caret` are the line and column expected after the key. Rows that expect a
        // closed list leave `word` empty, and it isn't compared for them.
        auto row = [](const char* name, Qt::Key key, const QString& text, const char* after,
                      int caret, bool open, const char* word) {
            QTest::newRow(name) << int(key) << text << QByteArray(after) << caret << open
                                << QByteArray(word);
        };
        row("letter extends the word", Qt::Key_I, "i", "x Shi yy", 5, true, "Shi");
        row("unmatched letter keeps it open", Qt::Key_Q, "q", "x Shq yy", 5, true, "Shq");
        row("exclamation mark extends", Qt::Key_Exclam, "!", "x Sh! yy", 5, true, "Sh!");
        row("underscore extends", Qt::Key_Underscore, "_", "x Sh_ yy", 5, true, "Sh_");
        row("backslash extends", Qt::Key_Backslash, "\\", "x Sh\\ yy", 5, true, "Sh\\");
        row("escape closes", Qt::Key_Escape, "", "x Sh yy", 4, false, "");
        row("opening bracket closes", Qt::Key_ParenLeft, "(", "x Sh( yy", 5, false, "");
        row("closing bracket closes", Qt::Key_ParenRight, ")", "x Sh) yy", 5, false, "");
        row("square bracket closes", Qt::Key_BracketLeft, "[", "x Sh[ yy", 5, false, "");
        row("closing square bracket closes", Qt::Key_BracketRight, "]", "x Sh] yy", 5, false, "");
        row("brace closes", Qt::Key_BraceLeft, "{", "x Sh{ yy", 5, false, "");
        row("bar closes", Qt::Key_Bar, "|", "x Sh| yy", 5, false, "");
        row("tilde closes", Qt::Key_AsciiTilde, "~", "x Sh~ yy", 5, false, "");
        // Typing such a letter closes the list, although a byte from 128 does belong to the word
        // when the list is opened on it.
        row("national letter closes", Qt::Key_Adiaeresis, QString(QChar(0xE4)), "x Sh\xE4 yy", 5,
            false, "");
        row("backspace shortens", Qt::Key_Backspace, "", "x S yy", 3, true, "S");
        // The word ends at the caret, so moving left shortens it to "S" while the text stays as it
        // was.
        row("left shortens", Qt::Key_Left, "", "x Sh yy", 3, true, "S");
        row("right at a blank closes", Qt::Key_Right, "", "x Sh yy", 5, false, "");
        row("delete closes and acts", Qt::Key_Delete, "", "x Shyy", 4, false, "");
    }
    void keysWhileTheListIsOpen()
    {
        QFETCH(int, key);
        QFETCH(QString, text);
        QFETCH(QByteArray, after);
        QFETCH(int, caret);
        QFETCH(bool, open);
        QFETCH(QByteArray, word);
        entries({"Ship", "Shake"});
        setLine("x Sh yy", 4);
        openList();
        QVERIFY(popup()->isOpen());
        // Key and text are passed separately, so a row can send a letter outside ASCII with its
        // text, or a key such as Escape with none.
        QTest::sendKeyEvent(QTest::Click, editor(), Qt::Key(key), text, Qt::NoModifier);
        QCOMPARE(QByteArray::fromStdString(line()), after);
        QCOMPARE(column(), caret);
        // The popup's own state and the widget's visibility are checked separately so that they
        // can't drift apart unnoticed.
        QCOMPARE(popup()->isOpen(), open);
        QCOMPARE(popup()->isVisible(), open);
        if (open) QCOMPARE(QByteArray::fromStdString(popup()->word()), word);
    }

    void rightTakesTheCharacterUnderTheCaret()
    {
        entries({"Ship", "Shake"});
        // Starts with the word "S". Two steps right take in "h" and "a", leaving only "Shake"; the
        // third meets "(" and closes the list.
        setLine("x Sha(", 3);
        openList();
        QCOMPARE(shown(), (Texts{"Ship", "Shake"}));
        press(Qt::Key_Right);
        QCOMPARE(popup()->word(), std::string("Sh"));
        press(Qt::Key_Right);
        QCOMPARE(popup()->word(), std::string("Sha"));
        QCOMPARE(shown(), (Texts{"Shake"}));
        press(Qt::Key_Right);
        QVERIFY2(!popup()->isOpen(), "a word-ending character under the caret");

        setLine("x Sh", 3);
        openList();
        press(Qt::Key_Right);
        press(Qt::Key_Right);
        QVERIFY2(!popup()->isOpen(), "the end of the line");
    }

    // With no letter left to give up, both keys still do their normal work in the editor, and the
    // list closes.
    void backspaceAndLeftOnAnEmptyWordActAndClose()
    {
        entries({"Ship"});
        setLine("ab ", 3);
        openList();
        QCOMPARE(popup()->word(), std::string());
        press(Qt::Key_Backspace);
        QCOMPARE(line(), std::string("ab"));
        QVERIFY(!popup()->isOpen());

        setLine("ab ", 3);
        openList();
        press(Qt::Key_Left);
        QCOMPARE(column(), 2);
        QVERIFY(!popup()->isOpen());
    }

    void listKeysMoveTheSelectionNotTheCaret()
    {
        Texts many;
        for (int i = 0; i < 25; ++i) many.push_back("e" + std::to_string(100 + i));
        entries(many);
        setLine("x e", 3);
        openList();
        // One row less than fits, so a row stays in sight when paging. With 10 visible rows this
        // is 9: PageUp from 24 lands on 15, PageDown from 0 on 9.
        const int page = popup()->list()->viewport()->height() / rowRect(0).height() - 1;
        struct Step {
            Qt::Key key;
            int row;
        };
        // Up on the first row and Down on the last stay put: the selection doesn't wrap around.
        const Step steps[] = {
            {Qt::Key_Up, 0},   {Qt::Key_Down, 1},        {Qt::Key_Down, 2},
            {Qt::Key_End, 24}, {Qt::Key_Down, 24},       {Qt::Key_PageUp, 24 - page},
            {Qt::Key_Home, 0}, {Qt::Key_PageDown, page}, {Qt::Key_Up, page - 1}};
        for (const Step& step : steps) {
            press(step.key);
            QCOMPARE(popup()->list()->currentIndex().row(), step.row);
            // Changing the row isn't enough; the list must also scroll it fully into view.
            QVERIFY(popup()->list()->viewport()->rect().contains(rowRect(step.row)));
        }
        QCOMPARE(line(), std::string("x e"));
        QCOMPARE(column(), 3);
        QVERIFY(popup()->isOpen());
    }

    void eachWayOfCompletingReplacesTheWholeWordInOneUndoStep_data()
    {
        QTest::addColumn<QString>("way");
        QTest::addColumn<QByteArray>("after");
        QTest::addColumn<int>("caret");
        // The word ends where the editor's word characters end, "." here.
        QTest::newRow("enter") << "enter" << QByteArray("a ShipDead.b") << 10;
        QTest::newRow("keypad enter") << "keypad enter" << QByteArray("a ShipDead.b") << 10;
        QTest::newRow("tab") << "tab" << QByteArray("a ShipDead.b") << 10;
        QTest::newRow("blank") << "blank" << QByteArray("a ShipDead .b") << 11;
        QTest::newRow("double click") << "double click" << QByteArray("a ShipDead.b") << 10;
    }
    void eachWayOfCompletingReplacesTheWholeWordInOneUndoStep()
    {
        QFETCH(QString, way);
        QFETCH(QByteArray, after);
        QFETCH(int, caret);
        entries({"Ship", "ShipDead", "Shake"});
        // Typing makes this "a Shxx.b" with the caret after "Sh". The list filters by "Sh" alone,
        // but completing replaces "Shxx" up to the dot, so the caret lands at 2 + 8 = 10. A blank
        // is inserted as well and gives 11.
        setLine("a xx.b", 2);
        type("Sh");  // typing of its own before the completion
        openList();
        QCOMPARE(popup()->word(), std::string("Sh"));
        if (way == "double click") {
            // A real double click: press and release, then the second press.
            QWidget* rows = popup()->list()->viewport();
            QTest::mouseClick(rows, Qt::LeftButton, Qt::NoModifier, rowRect(1).center());
            QTest::mouseDClick(rows, Qt::LeftButton, Qt::NoModifier, rowRect(1).center());
        } else {
            // Selects row 1, "ShipDead", the same row the mouse branch clicks.
            press(Qt::Key_Down);
            if (way == "enter") press(Qt::Key_Return);
            if (way == "keypad enter") press(Qt::Key_Enter, Qt::KeypadModifier);
            if (way == "tab") press(Qt::Key_Tab);
            if (way == "blank") press(Qt::Key_Space);
        }
        QCOMPARE(QByteArray::fromStdString(line()), after);
        QCOMPARE(column(), caret);
        QVERIFY(!popup()->isOpen());
        QCOMPARE(QApplication::focusWidget(), editor());
        // One undo must restore the line as typed: the replacement, and the blank where there is
        // one, is a single step kept apart from the typing before it.
        editor()->undo();
        QCOMPARE(line(), std::string("a Shxx.b"));
    }

    void enterOrTabWithNothingMatchingOnlyClose()
    {
        entries({"Ship"});
        // The key is used up by closing the list: Enter adds no second line and Tab inserts
        // nothing.
        for (Qt::Key key : {Qt::Key_Return, Qt::Key_Tab}) {
            setLine("x Sh", 4);
            openList();
            type("q");
            press(key);
            QVERIFY(!popup()->isOpen());
            QCOMPARE(editor()->lineCount(), 1);
            QCOMPARE(line(), std::string("x Shq"));
            QCOMPARE(QApplication::focusWidget(), editor());
        }
        setLine("x Sh", 4);
        openList();
        type("q");
        // Unlike Enter and Tab, a blank is still typed when there is nothing to complete.
        press(Qt::Key_Space);
        QCOMPARE(line(), std::string("x Shq "));
    }

    void aDotClosesAndReopensForTheEmptyWord()
    {
        entries({"Ship", "Wait("});
        setLine("x Sh", 4);
        openList();
        QCOMPARE(shown(), (Texts{"Ship"}));
        // The dot ends the word, so the list opens again unfiltered with its first row selected.
        // The later completion replaces just the "W" after the dot and leaves "x Sh." alone.
        type(".");
        QCOMPARE(line(), std::string("x Sh."));
        QVERIFY(popup()->isOpen());
        QCOMPARE(popup()->word(), std::string());
        QCOMPARE(shown(), (Texts{"Ship", "Wait("}));
        QCOMPARE(selected(), std::string("Ship"));
        type("W");
        press(Qt::Key_Return);
        QCOMPARE(line(), std::string("x Sh.Wait("));
    }

    void clicksOutsideAndFocusLossClose()
    {
        entries({"Ship", "Shake"});
        setLine("x Sh", 4);
        openList();
        // A single click only selects: the list stays open, nothing is inserted and the editor
        // keeps the focus. Were the focus to move, the list would close, as the last check here
        // shows.
        QTest::mouseClick(popup()->list()->viewport(), Qt::LeftButton, Qt::NoModifier,
                          rowRect(1).center());
        QVERIFY2(popup()->isOpen(), "a click on the list");
        QCOMPARE(selected(), std::string("Shake"));
        QCOMPARE(QApplication::focusWidget(), editor());

        QTest::mouseClick(editor()->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
        QVERIFY2(!popup()->isOpen(), "a click in the editor");

        setLine("x Sh", 4);
        openList();
        QVERIFY(popup()->isOpen());
        form->FileListBox1->setFocus();
        QVERIFY2(!popup()->isOpen(), "the focus left the editor");
    }

    void theListLooksAsDrawnAndOpensBelowTheCaret()
    {
        entries({"Ship"});
        setLine("x Sh", 4);
        openList();
        QListView* list = popup()->list();
        QCOMPARE(popup()->width(), 400);
        // Integer division ignores a row that is only partly visible, so this counts whole rows.
        QCOMPARE(list->viewport()->height() / rowRect(0).height(), 10);
        QCOMPARE(list->font().family(), installedFamily("MS Sans Serif"));
        QCOMPARE(list->font().pixelSize(), 11);
        QVERIFY(list->font().bold());
        QCOMPARE(list->palette().color(QPalette::Base), QColor(0xFF, 0xFB, 0xF0));
        QCOMPARE(list->palette().color(QPalette::Text), QColor(0x00, 0x00, 0x80));

        const QRect at = caretLine();
        QCOMPARE(popup()->parentWidget(), form.get());
        QCOMPARE(popup()->x(), at.x());
        // QRect::bottom() is the last pixel row inside the rectangle, so the popup begins directly
        // beneath the caret's line without covering it.
        QCOMPARE(popup()->y(), at.bottom() + 1);
    }

    void theListStaysInsideTheWindow()
    {
        entries({"Ship"});
        setLine(std::string(200, 'a') + " Sh", 203);
        openList();
        // Confirms that a 400 pixel wide list at the caret would really run over the right edge.
        // Otherwise the next check wouldn't exercise the shift to the left.
        QVERIFY(caretLine().x() + 400 > form->width());
        QCOMPARE(popup()->geometry().right(), form->rect().right());
        press(Qt::Key_Escape);

        std::string many;
        for (int i = 0; i < 200; ++i) many += "line\n";
        editor()->setText(QString::fromStdString(many + "Sh"));
        editor()->sci(Sci::SCI_DOCUMENTEND);
        openList();
        const QRect at = caretLine();
        // The same kind of check for the lower edge. With no room below, the list opens above and
        // ends one pixel over the caret's line, which stays readable.
        QVERIFY(at.bottom() + popup()->height() > form->height());
        QCOMPARE(popup()->geometry().bottom(), at.top() - 1);
    }

    void aResizedListKeepsItsSizeForLaterOpenings()
    {
        entries({"Ship"});
        setLine("x Sh", 4);
        openList();
        const QSize before = popup()->size();
        auto* grip = popup()->findChild<QSizeGrip*>();
        // findChild() returns null if there is no grip; failing here ends the test before the
        // pointer is used.
        QVERIFY(grip && grip->isVisible());
        const QPoint from = grip->rect().center();
        QTest::mousePress(grip, Qt::LeftButton, Qt::NoModifier, from);
        QTest::mouseMove(grip, from + QPoint(60, 40));
        QTest::mouseRelease(grip, Qt::LeftButton, Qt::NoModifier, from + QPoint(60, 40));
        QCOMPARE(popup()->size(), before + QSize(60, 40));
        QCOMPARE(QApplication::focusWidget(), editor());
        press(Qt::Key_Escape);

        // Closing and opening on a different line shows that the dragged size belongs to the popup
        // and outlasts a single opening.
        setLine("Sh", 2);
        openList();
        QCOMPARE(popup()->size(), before + QSize(60, 40));
    }

    // Colour commands colour their text, except in the selected row; a
    // horizontal space pushes the text right.
    void entriesWithCommandsAreDrawnRunByRun()
    {
        form->addCompletionEntry("\\COLOR{clRed}MMMM", "a");
        form->addCompletionEntry("\\COLOR{clRed}MMMM", "b");
        form->addCompletionEntry("MMMM", "c");
        form->addCompletionEntry("\\HSPACE{60}MMMM", "d");
        // The empty word matches all four entries, so rows 0 to 3 are "a" to "d" and row 0 is the
        // selected one.
        setLine("", 0);
        openList();
        const QImage image = popup()->list()->viewport()->grab().toImage();
        // Counts the pixels of a row that pass `test`, which gets x relative to the row's left
        // edge. Image and row coordinates agree at a device pixel ratio of 1.
        auto count = [&](int row, auto&& test) {
            int found = 0;
            const QRect rect = rowRect(row);
            for (int y = rect.top(); y <= rect.bottom(); ++y)
                for (int x = rect.left(); x <= rect.right(); ++x)
                    if (test(QColor(image.pixel(x, y)), x - rect.left())) ++found;
            return found;
        };
        // The limits are loose because smoothed glyph edges blend the text colour with the
        // background. Full red and the list's navy (0, 0, 128) pass their own test and fail the
        // other's.
        auto red = [](QColor c, int) { return c.red() > 200 && c.green() < 80 && c.blue() < 80; };
        auto navy = [](QColor c, int) { return c.red() < 60 && c.green() < 60 && c.blue() > 90; };
        auto inkLeftOf60 = [](QColor c, int x) { return x < 60 && c.lightness() < 160; };
        // Rows 0 and 1 have the same display text, so the missing red in row 0 comes from its
        // being selected.
        QCOMPARE(count(0, red), 0);
        QVERIFY(count(1, red) > 0);
        QVERIFY(count(2, navy) > 0);
        QCOMPARE(count(2, red), 0);
        // Row 2 proves that plain text does leave ink in the first 60 pixels. The zero for row 3
        // thus means its text was moved, and the navy count shows that it was drawn at all.
        QVERIFY(count(2, inkLeftOf60) > 0);
        QCOMPARE(count(3, inkLeftOf60), 0);
        QVERIFY(count(3, navy) > 0);
    }
};

// Creates the QApplication the widgets need and runs the private slots as tests. The moc output is
// included below because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(CompletionTest)
#include "tst_completion.moc"

/*
 * Drives the search bar in a real editor window and compares what the editor selects and what the
 * bar shows. A test puts text and caret in place first, because the search starts from the caret,
 * then opens the bar through its F3 action and sends the phrase as key events. The search may
 * still be running when the keys are handled, so the helpers wait until the bar is no longer busy
 * before a test reads the selection, the count or the note. Hits are compared as byte offsets from
 * the start of the text, while cursor rows and columns count from zero.
 */
#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "AllEdit.h"
#include "ScintillaEditor.h"
#include "SearchBar.h"
#include "SearchBarFeature.h"
#include "StatusNote.h"
#include "Unit1.h"
#include "WindowTest.h"

// Counts what the recovery journal is told of, and hands each on: a range
// replaced is one removal and one insertion, in one report.
class CountingWatcher : public ChangeWatcher {
public:
    explicit CountingWatcher(ChangeWatcher& journal) : journal_(journal) {}
    // A call that removes something counts as a removal even when it also brings an insertion;
    // only one with removed at 0 counts as an insertion. A replacement that reached this method as
    // one call would therefore leave insertions at 0.
    void changeComing(long position, long removed, std::string_view inserted) override
    {
        (removed ? removals : insertions) += 1;
        // Passed on with the same arguments, so the recovery journal hears the same changes as it
        // would without the counter in between.
        journal_.changeComing(position, removed, inserted);
    }
    void changesDone() override
    {
        ++reports;
        journal_.changesDone();
    }
    int removals = 0, insertions = 0, reports = 0;

private:
    ChangeWatcher& journal_;
};

// The search bar at the real window: finding as one types, the next and the
// previous hit, the options, Replace and Replace all.
class SearchTest : public WindowTest {
    Q_OBJECT

    ScintillaEditor* editor() { return form->SynEdit1; }
    // Looked up through form at each call and not kept in a field, because the Cyrillic test opens
    // a second window halfway and the helpers must then reach that one.
    SearchBar* bar() { return &form->feature<SearchBarFeature>().bar(); }
    // Finds a part of the bar by its object name and type. A missing or renamed part ends the
    // whole test program through qFatal, so callers use the result without testing for null.
    template <typename T>
    T* part(const char* name)
    {
        T* found = bar()->findChild<T*>(name);
        if (!found) qFatal("no %s in the search bar", name);
        return found;
    }
    QLineEdit* phrase() { return part<QLineEdit>("SearchText"); }
    QLineEdit* replacement() { return part<QLineEdit>("ReplaceText"); }
    QString selected() { return editor()->selectedText(); }
    long selectionStart() { return editor()->selectionStartPosition(); }
    // Keeps the event loop running until the bar stops being busy, or until Qt Test's time limit
    // fails the check. A plain comparison straight after a key could still see the previous hit
    // and count.
    void settle() { QTRY_VERIFY(!bar()->busy()); }
    // Opens the bar with F3 where the caret is and types the phrase.
    void search(const QString& text)
    {
        form->SearchBar1->trigger();
        QVERIFY(bar()->isVisible());
        // The bar opens already holding a phrase when there is a selection or a word at the caret.
        // Selecting it makes the first typed letter replace it; otherwise the new text would be
        // added to it.
        phrase()->selectAll();
        type(phrase(), text);
        settle();
    }
    // Typed as keys with their text, which takes letters outside Latin-1 too.
    static void type(QWidget* into, const QString& text)
    {
        // One event for each QChar, so the bar sees the phrase grow letter by letter as from a
        // keyboard. The key code is unknown on purpose: the line edit takes the text that the
        // event carries.
        for (const QChar c : text)
            QTest::sendKeyEvent(QTest::Click, into, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        // The key goes to the phrase line and not to the editor, so Return here means the next hit
        // and cannot put a line break into the document.
        QTest::keyClick(phrase(), key, modifiers);
        settle();
    }
    std::string text() { return editor()->componentText(); }

private slots:
    // Qt Test runs init before and cleanup after each test function, so the tests do not share a
    // window and may run singly or in another order.
    void init() { openWindow(); }
    void cleanup() { closeWindow(); }

    void typingFindsFromTheCaretAndReturnGoesOnRoundTheDocument()
    {
        editor()->setText("wave a\n\nwave b\nwave c\n");
        // Row 1 is the empty line, at offset 7. The hits start at 0, 8 and 15, so searching from
        // here must select the second one and show "2 of 3", not jump to the top.
        editor()->setCursorPosition(1, 0);
        search("wave");
        QCOMPARE(selected(), QString("wave"));
        QCOMPARE(selectionStart(), 8L);
        QCOMPARE(bar()->countShown(), QString("2 of 3"));
        QCOMPARE(bar()->noteShown(), QString());
        press(Qt::Key_Return);
        QCOMPARE(selectionStart(), 15L);
        QCOMPARE(bar()->countShown(), QString("3 of 3"));
        press(Qt::Key_Return);
        QCOMPARE(selectionStart(), 0L);
        QCOMPARE(bar()->noteShown(), QString("Passed the end of the document"));
        QCOMPARE(bar()->countShown(), QString("1 of 3"));
        // Shift+Return goes backwards. From the hit at 0 there is none before it, so the search
        // wraps to the last one, at 15, and the note names the start of the document.
        press(Qt::Key_Return, Qt::ShiftModifier);
        QCOMPARE(selectionStart(), 15L);
        QCOMPARE(bar()->noteShown(), QString("Passed the start of the document"));
        // Typing on narrows the same hit; a phrase in no line says so.
        type(phrase(), " c");
        settle();
        // The phrase is now "wave c", which the hit at 15 still matches. Had the search gone on
        // from the end of that hit, it would have wrapped and left a note.
        QCOMPARE(selectionStart(), 15L);
        QCOMPARE(bar()->countShown(), QString("1 of 1"));
        type(phrase(), "x");
        settle();
        QCOMPARE(bar()->countShown(), QString("No match"));
        // The status line follows the caret to the hit.
        QVERIFY(form->StatusPanels[0]->accessibleName().startsWith("Line 4,"));
    }

    void escapeHandsTheEditorTheHitAndF3FindsTheLastPhraseAgain()
    {
        editor()->setText("one Tarpon two Tarpon three Tarpon");
        editor()->setCursorPosition(0, 0);
        search("tarpon");
        QCOMPARE(selectionStart(), 4L);
        QTest::keyClick(phrase(), Qt::Key_Escape);
        QVERIFY(!bar()->isVisible());
        QVERIFY(editor()->hasFocus());
        QCOMPARE(selectionStart(), 4L);
        QCOMPARE(selected(), QString("Tarpon"));
        // With the bar closed and the hit at 4 still selected, F3 opens the bar with the last
        // phrase and moves on to 15. The phrase stays "tarpon" as typed and does not become the
        // selected "Tarpon".
        form->SearchBar1->trigger();
        QVERIFY(bar()->isVisible());
        settle();
        QCOMPARE(phrase()->text(), QString("tarpon"));
        QCOMPARE(selectionStart(), 15L);
        QTest::keyClick(phrase(), Qt::Key_Escape);
        // Works with the bar hidden too: from the hit at 15 it goes back to 4.
        form->SearchPrevious1->trigger();
        settle();
        QCOMPARE(selectionStart(), 4L);
        QCOMPARE(form->SearchBar1->shortcut(), QKeySequence(Qt::Key_F3));
        QCOMPARE(form->SearchPrevious1->shortcut(), QKeySequence(Qt::SHIFT | Qt::Key_F3));
    }

    void theNextHitIsLookedForFromWhereTheCaretWent()
    {
        editor()->setText("wave a\nwave b\nwave c\nwave d\n");
        editor()->setCursorPosition(0, 0);
        search("wave");
        press(Qt::Key_Return);
        QCOMPARE(selectionStart(), 7L);
        // A click on line 3 moves the caret off the hit: F3 goes on from there.
        editor()->setCursorPosition(2, 2);
        form->SearchBar1->trigger();
        settle();
        QCOMPARE(selectionStart(), 21L);
        // Each line is 7 bytes long, so the hits are at 0, 7, 14 and 21. The caret went to offset
        // 16, inside the hit at 14; next gave 21, and previous from there gives 14.
        form->SearchPrevious1->trigger();
        settle();
        QCOMPARE(selectionStart(), 14L);
    }

    void theBarOpensWithTheSelectionOrTheWordAtTheCaret()
    {
        editor()->setText("alpha beta gamma beta");
        // Column 7 is inside the first "beta", which starts at 6. The word under the caret is
        // itself the first hit; the search must not skip to the "beta" at 17.
        editor()->setCursorPosition(0, 7);
        form->SearchBar1->trigger();
        settle();
        QCOMPARE(phrase()->text(), QString("beta"));
        QCOMPARE(selectionStart(), 6L);
        // The phrase is selected and has the focus, so a user can type over it at once.
        QCOMPARE(phrase()->selectedText(), QString("beta"));
        QVERIFY(phrase()->hasFocus());
        QTest::keyClick(phrase(), Qt::Key_Escape);
        editor()->setSelection(0, 11, 0, 16);
        form->SearchBar1->trigger();
        settle();
        QCOMPARE(phrase()->text(), QString("gamma"));
        QCOMPARE(selectionStart(), 11L);
    }

    void theOptionsNarrowTheMatchesAndAreKept()
    {
        editor()->setText("Ship ship shipyard ship1 ship22");
        editor()->setCursorPosition(0, 0);
        search("ship");
        QCOMPARE(bar()->countShown(), QString("1 of 5"));
        part<QCheckBox>("SearchMatchCase")->setChecked(true);
        settle();
        // Matching case drops "Ship" at 0, so the hit moves to "ship" at 5. Whole word then leaves
        // that one alone, as the digits in "ship1" and "ship22" count as part of the word.
        QCOMPARE(bar()->countShown(), QString("1 of 4"));
        QCOMPARE(selectionStart(), 5L);
        part<QCheckBox>("SearchWholeWord")->setChecked(true);
        settle();
        QCOMPARE(bar()->countShown(), QString("1 of 1"));
        part<QCheckBox>("SearchRegularExpression")->setChecked(true);
        phrase()->clear();
        type(phrase(), "ship\\d+");
        settle();
        // The earlier two options stay on. The pattern takes in the digits, so "ship1" and
        // "ship22" are whole words now and both match.
        QCOMPARE(bar()->countShown(), QString("1 of 2"));
        QCOMPARE(selected(), QString("ship1"));
        QVERIFY(all->SearchMatchCase && all->SearchWholeWord && all->SearchRegularExpression);
    }

    void aBadPatternIsSaidInTheBarAndFindsNothing()
    {
        editor()->setText("Spawn(a)");
        editor()->setCursorPosition(0, 0);
        part<QCheckBox>("SearchRegularExpression")->setChecked(true);
        search("Spawn(");
        QVERIFY2(bar()->noteShown().startsWith("Not a regular expression"),
                 qPrintable(bar()->noteShown()));
        // An unusable pattern leaves the count empty, which differs from "No match" for a valid
        // phrase that is not there. Return and Replace all must then leave the document as it was.
        QCOMPARE(bar()->countShown(), QString());
        press(Qt::Key_Return);
        part<QPushButton>("SearchReplaceAll")->click();
        QCOMPARE(text(), std::string("Spawn(a)"));
        phrase()->clear();
        type(phrase(), "Spawn\\(a\\)");
        settle();
        QCOMPARE(bar()->noteShown(), QString());
        QCOMPARE(selected(), QString("Spawn(a)"));
    }

    void replaceAllThatContainsThePhraseReplacesEachOnceAsOneStep()
    {
        QString mission;
        for (int i = 0; i < 22; ++i) mission += "Tarpon = Ship(\"Tarpon\");\n";
        editor()->setText(mission);
        editor()->setCursorPosition(0, 0);
        CountingWatcher counter(form->journal());
        editor()->setChangeWatcher(&counter);
        part<QCheckBox>("SearchMatchCase")->setChecked(true);
        search("Tarpon");
        replacement()->setText("Tarpon2");
        // Set to zero just before the click, so the checks below measure Replace all alone and
        // nothing from the setup.
        counter.removals = counter.insertions = counter.reports = 0;
        part<QPushButton>("SearchReplaceAll")->click();
        settle();
        QString expected = mission;
        expected.replace("Tarpon", "Tarpon2");
        QCOMPARE(QString::fromStdString(text()), expected);
        QCOMPARE(counter.reports, 1);
        // The 44 hits, two on each of 22 lines, reach the journal as one replaced range. A report
        // for each hit would give 44 removals, and one undo below must bring back the whole text.
        QCOMPARE(counter.removals, 1);
        QCOMPARE(counter.insertions, 1);
        QCOMPARE(form->recoveryState->note(), QString("Replaced 44 occurrences"));
        // "Tarpon2" still contains "Tarpon", so the search afterwards finds 44 again. No hit is
        // current after Replace all, hence a plain total and not "1 of 44".
        QCOMPARE(bar()->countShown(), QString("44 matches"));
        editor()->undo();
        QCOMPARE(QString::fromStdString(text()), mission);
        editor()->setChangeWatcher(&form->journal());
    }

    void aRegularExpressionsGroupsGoIntoTheReplacement()
    {
        editor()->setText("Spawn(Alpha3, 10)\nSpawn(Beta, 2)\nspawn(x, 1)\n");
        editor()->setCursorPosition(0, 0);
        part<QCheckBox>("SearchRegularExpression")->setChecked(true);
        part<QCheckBox>("SearchMatchCase")->setChecked(true);
        search("Spawn\\((\\w+), (\\d+)\\)");
        // Both ways of naming a group are used, $2 and \1. "Spawn(Alpha3, 10)" has the groups
        // "Alpha3" and "10" and becomes "Spawn(10, Alpha3)"; the lower-case "spawn" is left
        // because case must match.
        replacement()->setText("Spawn($2, \\1)");
        part<QPushButton>("SearchReplaceAll")->click();
        QCOMPARE(text(), std::string("Spawn(10, Alpha3)\nSpawn(2, Beta)\nspawn(x, 1)\n"));
        QCOMPARE(form->recoveryState->note(), QString("Replaced 2 occurrences"));
    }

    void replaceAllInASelectionLeavesTheRestAlone()
    {
        editor()->setText("Alpha3 a\nAlpha3 b\nAlpha3 c\nAlpha3 d\n");
        // Lines 2 and 3 selected.
        editor()->setSelection(1, 0, 3, 0);
        form->SearchBar1->trigger();
        type(phrase(), "Alpha3");
        settle();
        // Typing selected a hit: the selection is the lines again.
        editor()->setSelection(1, 0, 3, 0);
        replacement()->setText("Gamma1");
        part<QPushButton>("SearchReplaceAll")->click();
        QCOMPARE(text(), std::string("Alpha3 a\nGamma1 b\nGamma1 c\nAlpha3 d\n"));
        // The replaced lines are still selected afterwards, so a second Replace all would work on
        // the same lines.
        QCOMPARE(selected(), QString("Gamma1 b\nGamma1 c\n"));
        // A selection that is one hit is no range: the whole document is.
        editor()->setSelection(0, 0, 0, 6);
        part<QPushButton>("SearchReplaceAll")->click();
        QCOMPARE(text(), std::string("Gamma1 a\nGamma1 b\nGamma1 c\nGamma1 d\n"));
    }

    void replaceTakesTheHitAndGoesOnPastWhatItPutIn()
    {
        editor()->setText("Tarpon Tarpon");
        editor()->setCursorPosition(0, 0);
        search("Tarpon");
        replacement()->setText("Tarpon2");
        // Return in the replacement line does what the Replace button does.
        QTest::keyClick(replacement(), Qt::Key_Return);
        settle();
        QCOMPARE(text(), std::string("Tarpon2 Tarpon"));
        // "Tarpon2" fills offsets 0 to 6, so the next hit starts at 8. The search goes on behind
        // the inserted text; otherwise it would find the "Tarpon" inside it and replace that
        // again.
        QCOMPARE(selectionStart(), 8L);
        part<QPushButton>("SearchReplace")->click();
        settle();
        QCOMPARE(text(), std::string("Tarpon2 Tarpon2"));
        // The only Tarpons left are the ones it put in: found round the end.
        QCOMPARE(selectionStart(), 0L);
        QCOMPARE(bar()->noteShown(), QString("Passed the end of the document"));
    }

    void cyrillicTextIsSearchedAsItIsShown()
    {
        // Opens another window in place of the one from init, because the code page has to be set
        // on the AllEdit that the new window works with.
        openWindow({.prepare = [](AllEdit& a) { a.codePage = CodePage("windows-1251"); }});
        editor()->setText(QString::fromUtf16(u"Привет, ПРИВЕТ!\nЁлка ёлка\n"));
        editor()->setCursorPosition(0, 0);
        search(QString::fromUtf16(u"привет"));
        QCOMPARE(bar()->countShown(), QString("1 of 2"));
        press(Qt::Key_Return);
        QCOMPARE(selected(), QString::fromUtf16(u"ПРИВЕТ"));
        // The selection's place is the component's, in UTF-8 bytes.
        QCOMPARE(selectionStart(), long(QString::fromUtf16(u"Привет, ").toUtf8().size()));
        phrase()->clear();
        type(phrase(), QString::fromUtf16(u"ёлка"));
        settle();
        QCOMPARE(bar()->countShown(), QString("1 of 2"));
        replacement()->setText(QString::fromUtf16(u"ель"));
        part<QPushButton>("SearchReplaceAll")->click();
        QCOMPARE(QString::fromStdString(text()), QString::fromUtf16(u"Привет, ПРИВЕТ!\nель ель\n"));
        // A replacement the code page cannot store is refused, and said.
        phrase()->clear();
        type(phrase(), QString::fromUtf16(u"ель"));
        settle();
        replacement()->setText(QString::fromUtf16(u"café"));
        part<QPushButton>("SearchReplaceAll")->click();
        QCOMPARE(QString::fromStdString(text()), QString::fromUtf16(u"Привет, ПРИВЕТ!\nель ель\n"));
        QCOMPARE(bar()->noteShown(),
                 QString("The replacement holds a character the document's code page has not"));
        // The stored form has one byte for each Cyrillic letter and ends lines with CR and LF,
        // although the editor's text is UTF-8 with LF alone.
        QCOMPARE(editor()->documentBytes("x"),
                 std::string("\xcf\xf0\xe8\xe2\xe5\xf2, \xcf\xd0\xc8\xc2\xc5\xd2!\r\n"
                             "\xe5\xeb\xfc \xe5\xeb\xfc\r\n"));
    }

    void anotherCodePageTakesThePhraseAnew()
    {
        editor()->setText(QString::fromUtf16(u"Ёлка ёлка\n"));
        editor()->setCursorPosition(0, 4);
        search(QString::fromUtf16(u"ёлка"));
        QCOMPARE(bar()->countShown(), QString("No match"));
        // As the Option menu's "Code page" leaves it: the same text, read
        // through windows-1251 now.
        all->codePage = CodePage("windows-1251");
        // Return alone must be enough: the phrase is not typed again, yet the second word is
        // found. The caret stood behind the first "Ёлка", which is why the count says "2 of 2".
        press(Qt::Key_Return);
        QCOMPARE(selected(), QString::fromUtf16(u"ёлка"));
        QCOMPARE(bar()->countShown(), QString("2 of 2"));
    }

    void otherMatchesInViewAreMarkedAndTheHitIsNot()
    {
        editor()->setText("mark x mark y mark");
        editor()->setCursorPosition(0, 0);
        search("mark");
        const int indicator = editor()->indicator("search matches");
        // The hits start at 0, 7 and 14, and offset 5 is the "x" between two of them. The hit at 0
        // is shown by the selection and carries no mark; closing the bar takes the marks away.
        QCOMPARE(editor()->indicatorValueAt(indicator, 0), 0);
        QCOMPARE(editor()->indicatorValueAt(indicator, 7), 1);
        QCOMPARE(editor()->indicatorValueAt(indicator, 14), 1);
        QCOMPARE(editor()->indicatorValueAt(indicator, 5), 0);
        QTest::keyClick(phrase(), Qt::Key_Escape);
        QCOMPARE(editor()->indicatorValueAt(indicator, 7), 0);
    }

    void screenReadersHearTheNamesTheCountAndTheHitsLine()
    {
        editor()->setText("a\nwave one\nwave two\n");
        editor()->setCursorPosition(0, 0);
        QCOMPARE(phrase()->accessibleName(), QString("Search for"));
        QCOMPARE(replacement()->accessibleName(), QString("Replace with"));
        QCOMPARE(part<QCheckBox>("SearchMatchCase")->accessibleName(), QString("Match case"));
        QCOMPARE(part<QCheckBox>("SearchWholeWord")->accessibleName(), QString("Whole word"));
        QCOMPARE(part<QCheckBox>("SearchRegularExpression")->accessibleName(),
                 QString("Regular expression"));
        QCOMPARE(part<QPushButton>("SearchReplaceAll")->accessibleName(), QString("Replace all"));
        search("wave");
        auto* count = part<QLabel>("SearchCount");
        // Retried until it fits, since the spoken texts may change a little after the search
        // itself has finished.
        QTRY_COMPARE(count->accessibleName(), QString("1 of 2"));
        QCOMPARE(phrase()->accessibleDescription(), QString("Line 2: wave one"));
        press(Qt::Key_Return);
        QTRY_COMPARE(phrase()->accessibleDescription(), QString("Line 3: wave two"));
        QCOMPARE(count->accessibleName(), QString("2 of 2"));
    }
};

QTEST_MAIN(SearchTest)
#include "tst_search.moc"

/*
 * Drives a real editor window with simulated keys, menu actions and hover notifications, and
 * checks the call tip that results. A window is opened before each test and closed after it, while
 * one temporary folder with copies of the library and scheme serves the whole run. A test sets the
 * document, types or places the caret, then compares the CallTip object's state with what the
 * editor component reports on screen. Where the tip may react only once events are processed, the
 * checks poll or wait instead of reading once.
 */
#include <QFile>
#include <QLabel>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "AllEdit.h"
#include "CallTip.h"
#include "CallTipFeature.h"
#include "CompletionPopup.h"
#include "HostPaths.h"
#include "ProblemsFeature.h"
#include "ProblemsView.h"
#include "Scheme.h"
#include "ScintillaEditor.h"
#include "Unit1.h"
#include "WindowTest.h"

namespace {

// Where the starter library's completion list gives Say.
int sayLine()
{
    QFile library(kDataFolder + "/Allperemen.txt");
    if (!library.open(QIODevice::ReadOnly)) return -1;
    const QList<QByteArray> lines = library.readAll().split('\n');
    // The result counts from 1, as the tips do, so a match at index 0 gives 1. The first match
    // wins; -1 means the file did not open or has no such line.
    for (int i = 0; i < lines.size(); ++i)
        if (lines[i].startsWith("Say(_@")) return i + 1;
    return -1;
}

}  // namespace

// The tips of the library's functions on the real window, with the starter
// library and scheme: the parameters as a call is typed, a name's entry and
// a problem on hover, and what a screen reader hears of them.
class CallTipsTest : public WindowTest {
    Q_OBJECT

    QTemporaryDir dir;

    ScintillaEditor* editor() { return form->SynEdit1; }
    CallTip* tip() { return form->findChild<CallTip*>(); }
    // Asks the editor component itself, apart from what CallTip believes it shows. Tests check
    // both so that the two cannot drift apart unnoticed.
    bool componentShowsATip() { return editor()->callTipActive(); }
    void setDocument(const QString& text)
    {
        editor()->setText(text);
        editor()->setModified(false);
    }
    void caretAfter(const QString& text)
    {
        // Finds the first occurrence and counts in characters, while the editor counts in bytes.
        // The two agree only while the text before the caret is ASCII, as in these tests.
        const long at = long(editor()->text().indexOf(text) + text.size());
        editor()->setEmptySelection(at);
    }
    // Gives the byte offset of the first occurrence, taken from the UTF-8 text, or -1 when the
    // text is absent.
    long positionOf(const char* text) { return long(editor()->text().toUtf8().indexOf(text)); }

private slots:
    void initTestCase()
    {
        // Copied once for all tests: QFile::copy does not overwrite, so repeating this before each
        // test would fail on the second.
        for (const char* name : {"Allperemen.txt", "C.hgl"})
            QVERIFY(QFile::copy(kDataFolder + "/" + name, dir.filePath(name)));
    }
    void init()
    {
        // The program path points into the temporary folder, beside the copied library and scheme.
        // The argument list is given explicitly as empty, so no file is named to the window.
        openWindow(
            {.prepare =
                 [this](AllEdit& a) { a.executablePath = dir.filePath("jovedit").toStdString(); },
             .arguments = std::vector<std::string>{}});
        // The tests dereference tip() without checking, so a window that has none must stop here.
        QVERIFY(tip());
        editor()->setFocus();
    }
    void cleanup() { closeWindow(); }

    void typingACallShowsItsParametersAndFollowsTheArguments()
    {
        setDocument("");
        QTest::keyClicks(editor(), "Say(");
        QCOMPARE(tip()->showing(), CallTip::Showing::Parameters);
        QCOMPARE(tip()->text(), QString("Say(speaker, text, seconds)"));
        QCOMPARE(tip()->highlighted(), QString("speaker"));
        QVERIFY(componentShowsATip());
        struct Step {
            const char* typed;
            const char* text;  // nullptr: the tip is closed
            const char* highlighted;
        };
        // The steps add up to one line of text. The comma inside the open string and the one
        // inside the comment must not advance the argument; the commas after them do. Health(
        // switches to the inner call, and its closing parenthesis returns to Say at the second
        // argument, where it was left.
        const Step steps[] = {
            {"\"Hi, there", "Say(speaker, text, seconds)", "speaker"},
            {"\", ", "Say(speaker, text, seconds)", "text"},
            {"Health(", "Health(ship)", "ship"},
            {"x)", "Say(speaker, text, seconds)", "text"},
            {" /* a, b */, ", "Say(speaker, text, seconds)", "seconds"},
            {"3", "Say(speaker, text, seconds)", "seconds"},
            {")", nullptr, ""},
            {"; Win(", nullptr, ""},
        };
        for (const Step& step : steps) {
            QTest::keyClicks(editor(), step.typed);
            if (!step.text) {
                QTRY_VERIFY2(tip()->showing() == CallTip::Showing::Nothing, step.typed);
                QVERIFY2(!componentShowsATip(), step.typed);
                continue;
            }
            QTRY_COMPARE(tip()->text(), QString(step.text));
            QVERIFY2(tip()->showing() == CallTip::Showing::Parameters, step.typed);
            // This has to poll as well: when a step stays in the same call, the text comparison
            // above passes at once, before the highlight has necessarily moved. Typing the closing
            // quote and comma is such a step, from speaker to text.
            QTRY_COMPARE(tip()->highlighted(), QString(step.highlighted));
            QVERIFY2(componentShowsATip(), step.typed);
        }
        // Shows that the open tips neither swallowed keys nor added any text, such as a closing
        // parenthesis.
        QCOMPARE(editor()->text(), QString("Say(\"Hi, there\", Health(x) /* a, b */, 3); Win("));
    }

    void aCallCompletedFromTheListTipsItsParameters()
    {
        setDocument("");
        QTest::keyClicks(editor(), "Sa");
        QTest::keyClick(editor(), Qt::Key_Space, Qt::ControlModifier);
        QVERIFY(form->SynCompletionProposal1->isOpen());
        QTest::keyClick(editor(), Qt::Key_Return);
        // The completed entry brings its opening parenthesis along, which is what puts the caret
        // inside a call.
        QCOMPARE(editor()->text(), QString("Say("));
        QCOMPARE(tip()->showing(), CallTip::Showing::Parameters);
        QCOMPARE(tip()->highlighted(), QString("speaker"));
        // An entry that opens no call tips nothing.
        setDocument("");
        QTest::keyClicks(editor(), "Miss");
        QTest::keyClick(editor(), Qt::Key_Space, Qt::ControlModifier);
        QTest::keyClick(editor(), Qt::Key_Return);
        QCOMPARE(editor()->text(), QString("Mission"));
        QTRY_COMPARE(tip()->showing(), CallTip::Showing::Nothing);
    }

    void theTipFollowsTheCaretOverLinesAndClosesOnEscapeOrLeavingTheCall()
    {
        setDocument("x = 1;\nSay(a,\n    b,\n    c) // done\n");
        // The caret lands after two of the call's commas, hence the third parameter, seconds. One
        // line up, the same column is after b, with one comma passed, hence text.
        caretAfter("    c");
        form->action("ShowParameters1")->trigger();
        QCOMPARE(tip()->showing(), CallTip::Showing::Parameters);
        QCOMPARE(tip()->highlighted(), QString("seconds"));
        // Up is one of the component's keys that close its tip: it comes back.
        QTest::keyClick(editor(), Qt::Key_Up);
        QTRY_COMPARE(tip()->highlighted(), QString("text"));
        QVERIFY(componentShowsATip());
        QTest::keyClick(editor(), Qt::Key_Escape);
        QCOMPARE(tip()->showing(), CallTip::Showing::Nothing);
        QVERIFY(!componentShowsATip());
        // Escape closed it: moving within the call does not open it again.
        QTest::keyClick(editor(), Qt::Key_Down);
        // The tip is already closed here, so a polling check would pass immediately. The fixed
        // wait gives a delayed reopening time to show itself.
        QTest::qWait(50);
        QCOMPARE(tip()->showing(), CallTip::Showing::Nothing);

        caretAfter("Say(a");
        // Asking explicitly opens the tip again even after Escape. Up then leads to the line x =
        // 1; which is outside the call, so the tip closes.
        form->action("ShowParameters1")->trigger();
        QCOMPARE(tip()->highlighted(), QString("speaker"));
        QTest::keyClick(editor(), Qt::Key_Up);
        QTRY_COMPARE(tip()->showing(), CallTip::Showing::Nothing);
        QVERIFY(!componentShowsATip());
    }

    void ctrlShiftSpaceOnANameOutsideACallShowsItsEntry()
    {
        const QString entry = QString(
                                  "Say(speaker, text, seconds)\nAllperemen.txt, completion "
                                  "list, line %1")
                                  .arg(sayLine());
        setDocument("Say // note\nx = 1;");
        // The caret stands inside the name, between a and y, so the whole word has to be found
        // around it.
        caretAfter("Sa");
        QTest::keyClick(editor(), Qt::Key_Space, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(tip()->showing(), CallTip::Showing::Entry);
        QCOMPARE(tip()->text(), entry);
        // The shortcut contains the space key, so this checks that no space was typed into the
        // document.
        QCOMPARE(editor()->text(), QString("Say // note\nx = 1;"));
        // The caret moves only to the end of Say and still touches the name, yet an entry tip
        // closes on the move.
        QTest::keyClick(editor(), Qt::Key_Right);
        QTRY_COMPARE(tip()->showing(), CallTip::Showing::Nothing);
        // Nothing known there: in a comment, or a name the library lacks.
        for (const char* at : {"no", "x"}) {
            // The first "no" is the start of note, inside the comment; the first "x" is the
            // variable on the second line.
            caretAfter(at);
            QVERIFY(!tip()->showAtCaret());
            QCOMPARE(tip()->showing(), CallTip::Showing::Nothing);
        }
    }

    void hoverShowsTheEntryTheProblemOrBoth()
    {
        setDocument("Say(a, b, c);\nSpwan(x);\nSay(a);\n// Say\n");
        // Two of the cases expect a problem's message, so the check of the new text must have
        // finished before the hovers start.
        QTRY_VERIFY(form->feature<ProblemsFeature>().problems().upToDate());
        const QString entry = QString(
                                  "Say(speaker, text, seconds)\nAllperemen.txt, completion "
                                  "list, line %1")
                                  .arg(sayLine());
        struct Case {
            long position;
            QString shown;  // empty: no tip
        };
        // The closing parenthesis in the search text skips the first call, which goes on with a
        // comma. The match is at offset 24, after lines of 14 and 10 bytes.
        const long secondSay = positionOf("Say(a);");
        // In order: a correct call, an unknown name, a known name with a problem, a name in a
        // comment, and an argument. The third shows the problem first and the entry below it. The
        // last shows that the problem of Spwan does not reach its argument x.
        const Case cases[] = {
            {1, entry},
            {positionOf("Spwan") + 2, "Unknown function Spwan; did you mean Spawn?"},
            {secondSay + 1, "Say takes 3 arguments (speaker, text, seconds); 1 given\n" + entry},
            {positionOf("// Say") + 4, ""},
            {positionOf("x)"), ""},
        };
        for (const Case& c : cases) {
            // Emitting the component's notification stands in for a resting mouse, so the result
            // depends on the byte position given and not on a real pointer.
            emit editor()->SCN_DWELLSTART(int(c.position), 0, 0);
            if (c.shown.isEmpty()) {
                QCOMPARE(tip()->showing(), CallTip::Showing::Nothing);
                QVERIFY(!componentShowsATip());
                continue;
            }
            QCOMPARE(tip()->text(), c.shown);
            QVERIFY(componentShowsATip());
            emit editor()->SCN_DWELLEND(int(c.position), 0, 0);
            QCOMPARE(tip()->showing(), CallTip::Showing::Nothing);
            QVERIFY(!componentShowsATip());
        }
    }

    void aHoverLeavesTheParameterTipAsItWas()
    {
        setDocument("Spawn(a); ");
        // Puts the caret behind the existing call, so that Say is typed after Spawn and offset 1
        // stays inside Spawn.
        editor()->setEmptySelection(editor()->length());
        QTest::keyClicks(editor(), "Say(a, ");
        QCOMPARE(tip()->highlighted(), QString("text"));
        emit editor()->SCN_DWELLSTART(1, 0, 0);
        QCOMPARE(
            tip()->text(),
            QString("Spawn(ship)\nAllperemen.txt, completion list, line %1").arg(sayLine() + 1));
        // Ending the hover must bring back the parameter tip with the same argument highlighted,
        // not just close the entry.
        emit editor()->SCN_DWELLEND(1, 0, 0);
        QCOMPARE(tip()->showing(), CallTip::Showing::Parameters);
        QCOMPARE(tip()->highlighted(), QString("text"));
        QVERIFY(componentShowsATip());
    }

    void theLibrarysFunctionsAreDrawnInTheirOwnStyleAndKeywordsKeepTheirs()
    {
        setDocument("Say(a); Spawn(b); Sayy; // Say");
        // Scintilla styles text lazily, as it is needed for display. Styling from 0 to -1, the end
        // of the document, makes the style bytes read below current.
        editor()->SendScintilla(QsciScintillaBase::SCI_COLOURISE, 0, -1);
        const auto styleAt = [this](long at) {
            return int(
                editor()->SendScintilla(QsciScintillaBase::SCI_GETSTYLEAT, (unsigned long)at));
        };
        // Offsets 0 and 2 are the first and last letters of Say, while Sayy further on must stay
        // plain: a name counts only as a whole word.
        QCOMPARE(styleAt(0), FunctionStyle);
        QCOMPARE(styleAt(2), FunctionStyle);
        // Spawn is both a function and a keyword of the shipped scheme.
        QCOMPARE(styleAt(positionOf("Spawn")), FirstKeywordStyle + 1);
        QCOMPARE(styleAt(positionOf("Sayy")), int(DefaultStyle));
        QCOMPARE(styleAt(positionOf("// Say") + 4), int(CommentStyle));
        const TextStyle look =
            readSchemeFile(dir.filePath("C.hgl").toStdString()).style(FunctionStyle);
        // The scheme keeps red in the high byte and Scintilla keeps it in the low byte, so the
        // outer two are swapped: 0x123456 becomes 0x563412.
        const long bgr = ((look.color & 0xFF) << 16) | (look.color & 0xFF00) | (look.color >> 16);
        QCOMPARE(long(editor()->SendScintilla(QsciScintillaBase::SCI_STYLEGETFORE, FunctionStyle)),
                 bgr);
    }

    void aScreenReaderHearsTheTipWhenItOpensAndWhenTheParameterChanges()
    {
        // The spy has to exist before the first key, or the opening announcement would be missed.
        QSignalSpy told(tip(), &CallTip::announced);
        setDocument("");
        QTest::keyClicks(editor(), "Say(ab");
        QTest::keyClicks(editor(), ", cd");
        // Moves between c and d, still in the second argument, so nothing new is said. The
        // parenthesis typed there ends the call and leaves d behind it.
        QTest::keyClick(editor(), Qt::Key_Left);
        QTest::keyClicks(editor(), ")");
        QTRY_COMPARE(tip()->showing(), CallTip::Showing::Nothing);
        QVERIFY(form->feature<CallTipFeature>().label().isHidden());
        QTest::keyClicks(editor(), "Say(");
        QTest::qWait(50);
        const QString say = "Say(speaker, text, seconds)";
        QStringList heard;
        for (const QList<QVariant>& arguments : told) heard << arguments.at(0).toString();
        // Three announcements for all the keys: the first opening, the move to the second
        // argument, and the second Say( opening. Letters typed within an argument and the closing
        // of the tip add none.
        QCOMPARE(heard, QStringList({say + ": speaker", say + ": text", say + ": speaker"}));
        // Said as the status line's label's name, which shows it too.
        QCOMPARE(form->feature<CallTipFeature>().label().accessibleName(), say + ": speaker");
        QCOMPARE(form->feature<CallTipFeature>().label().text(), say + ": speaker");
        QVERIFY(!form->feature<CallTipFeature>().label().isHidden());
        QTest::keyClick(editor(), Qt::Key_Escape);
        QVERIFY(form->feature<CallTipFeature>().label().isHidden());
    }
};

// The test class is declared in this source file, so its moc output must be included after it for
// the slots to be found and linked.
QTEST_MAIN(CallTipsTest)
#include "tst_calltips.moc"

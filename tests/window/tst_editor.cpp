/*
 * Runs the editor widget against real files and real key events, checking that what it loads,
 * edits and saves agrees byte for byte. Most cases write bytes to a temporary folder, load them
 * with readFile, look at the lines or flags and compare what writeFile produced. Slots ending in
 * _data fill a table, and the slot of the same name then runs once for each row. Each case builds
 * its own editor, so only the folder is shared. Line and column arguments count from 0, while
 * caretLine and caretColumn count from 1.
 */
#include <QApplication>
#include <QKeyEvent>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <map>
#include <random>
#include <string>

#include "DocumentCodec.h"
#include "Error.h"
#include "Platform.h"
#include "ScintillaEditor.h"

// The editor adapter over the real component: lines, caret, modified flag and
// the bytes of files.
class EditorTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    std::string path(const char* name) { return dir.filePath(name).toStdString(); }

    // Saves to a second file, so the result can't be the input left untouched. The editor stays
    // loaded afterwards, and callers go on to check its line count and flags.
    std::string roundTrip(ScintillaEditor& editor, const std::string& bytes)
    {
        Platform::writeFile(path("in.map"), bytes);
        editor.readFile(path("in.map"));
        editor.writeFile(path("out.map"));
        return DocumentCodec::readFileBytes(path("out.map"));
    }

private slots:
    void filesComeBackByteForByte_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("lines");
        std::string all;
        // Leaves 254 byte values, so the breaks a row adds itself are the only ones in it and its
        // line count is known.
        for (int b = 0; b < 256; ++b)
            if (b != '\r' && b != '\n') all += char(b);
        const QByteArray body = QByteArray::fromStdString(all);
        QTest::newRow("empty") << QByteArray() << 0;
        // A final break opens one more, empty line: two bodies and the empty end make 3. Without
        // the final break, as in the cr row, the count is 2.
        QTest::newRow("every byte, lf, final break") << body + "\n" + body + "\n" << 3;
        QTest::newRow("every byte, cr") << body + "\r" + body << 2;
        QTest::newRow("every byte, crlf, final break") << body + "\r\n" + body + "\r\n" << 3;
        QTest::newRow("only a break") << QByteArray("\r\n") << 2;
        // The length is given because the bytes hold NULs; without it the array would end at the
        // first one and be empty. The single LF makes two lines.
        QTest::newRow("nul bytes") << QByteArray("\0\0a\0\n\0", 6) << 2;
    }
    void filesComeBackByteForByte()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, lines);
        // Both pages leave some byte values without a character, and those must survive the trip
        // through the editor's text too.
        for (const char* codePage : {"windows-1252", "windows-1251"}) {
            ScintillaEditor editor;
            const CodePage page(codePage);
            // Set before the load, so that reading and writing both use this page.
            editor.setCodePage(page);
            QCOMPARE(QByteArray::fromStdString(roundTrip(editor, bytes.toStdString())), bytes);
            QCOMPARE(editor.lineCount(), lines);
            QVERIFY(!editor.modified());
            QVERIFY(!editor.isUndoAvailable());
        }
    }

    void breaksAndCharactersAcrossTheReadPiecesComeBackWhole()
    {
        // Large files are read in pieces of 32 MB; a CR LF or a high byte on
        // the seam must come through as if read whole.
        const size_t seam = size_t(32) << 20;
        // Each pair straddles the seam. The CR LF must stay one break, the two high bytes must
        // stay two characters, and LF CR must count as two breaks.
        for (const std::string& atSeam :
             {std::string("\r\n"), std::string("\xE9\xE9"), std::string("\n\r")}) {
            std::string bytes;
            bytes.reserve(seam + 16);
            while (bytes.size() + 80 < seam - 1) bytes += std::string(78, 'a') + "\r\n";
            // The loop stops at 33,554,400 bytes, after whole 80-byte lines; 31 more letters bring
            // the text to seam - 1. The pair's first byte is then the last of the first piece and
            // its second byte opens the next piece.
            bytes.resize(seam - 1, 'a');
            bytes += atSeam + "tail\r\nend";
            ScintillaEditor editor;
            // The LF CR case mixes kinds of break, and such a file is not saved as it came, so the
            // expected bytes have their breaks rewritten to the detected style.
            const std::string expected =
                DocumentCodec::rewriteBreaks(bytes, DocumentCodec::detectBreakStyle(bytes));
            QVERIFY(roundTrip(editor, bytes) == expected);
            QCOMPARE(editor.lineCount(), int(DocumentCodec::countLines(bytes)));
        }
    }

    void mixedBreaksComeBackAsCrLf()
    {
        ScintillaEditor editor;
        // Five breaks, CR, LF, CR LF, LF and CR, each become CR LF. The LF CR near the end is two
        // breaks with an empty line between them, which gives six lines.
        QCOMPARE(roundTrip(editor, "a\rb\nc\r\nd\n\re"), std::string("a\r\nb\r\nc\r\nd\r\n\r\ne"));
        QCOMPARE(editor.lineCount(), 6);
    }

    void aTwentyMegabyteFileWithNulAndHighBytesComesBackWhole()
    {
        // The fixed seed gives the same bytes on every run, so a failure can be repeated.
        std::mt19937 random(7);
        std::string bytes;
        bytes.reserve(20 << 20);
        while (bytes.size() < (20u << 20)) {
            const int length = int(random() % 80);
            for (int i = 0; i < length; ++i) {
                char c = char(random() % 256);
                // A stray CR or LF would make the breaks mixed, and the file would then not come
                // back unchanged.
                if (c == '\r' || c == '\n') c = '\0';
                bytes += c;
            }
            bytes += "\r\n";
        }
        ScintillaEditor editor;
        QVERIFY(roundTrip(editor, bytes) == bytes);
        QCOMPARE(editor.lineCount(), int(DocumentCodec::countLines(bytes)));
    }

    void aCharacterTheCodePageCannotStoreIsRefusedAndNothingIsWritten()
    {
        ScintillaEditor editor;
        Platform::writeFile(path("keep.map"), "old");
        editor.setText(QString("ok\nbad ") + QChar(0x0416));
        try {
            editor.writeFile(path("keep.map"));
            QFAIL("no error");
        } catch (const AppError& e) {
            QVERIFY2(QString(e.what()).contains("Line 2"), e.what());
        }
        // The old content has to survive, so the text must prove storable before the target is
        // replaced.
        QCOMPARE(DocumentCodec::readFileBytes(path("keep.map")), std::string("old"));
    }

    void linesOfADocumentThatMayHaveNone()
    {
        ScintillaEditor editor;
        // An empty document has no lines at all, yet inserting an empty line gives it one,
        // although the text looks the same. The count has to tell the two apart.
        QCOMPARE(editor.lineCount(), 0);
        QCOMPARE(editor.line(0), std::string());
        editor.insertLine(0, "");
        QCOMPARE(editor.lineCount(), 1);
        editor.appendLine("b");
        editor.insertLine(0, "a");
        QCOMPARE(editor.lineCount(), 3);
        QCOMPARE(editor.line(0), std::string("a"));
        QCOMPARE(editor.line(1), std::string());
        QCOMPARE(editor.line(2), std::string("b"));
        // Reading past the end gives an empty string, whereas inserting past the end throws, as
        // index 5 in three lines does below.
        QCOMPARE(editor.line(3), std::string());
        editor.replaceLine(1, "\xE9t\xE9");
        QCOMPARE(editor.line(1), std::string("\xE9t\xE9"));
        QVERIFY_THROWS_EXCEPTION(AppError, editor.insertLine(5, "x"));
        editor.clear();
        QCOMPARE(editor.lineCount(), 0);
        QVERIFY(!editor.isUndoAvailable());
    }

    void insertingLinesKeepsTheCaretsLineAndColumn()
    {
        ScintillaEditor editor;
        editor.setText("A\nB\nC");
        editor.setCursorPosition(2, 1);
        editor.insertLine(2, "B");
        QCOMPARE(editor.caretLine(), 3);
        QCOMPARE(editor.caretColumn(), 2);
        editor.insertLine(0, "top");
        QCOMPARE(editor.caretLine(), 3);
    }

    void theCaretColumnCountsVirtualSpace()
    {
        ScintillaEditor editor;
        editor.setText("ab\nabcdefgh");
        editor.setCursorPosition(1, 6);
        // "ab" has only two characters, so column 7 lies in virtual space. The caret must keep it
        // there and still have it on return to the longer line.
        editor.moveCaretToLine(1);
        QCOMPARE(editor.caretLine(), 1);
        QCOMPARE(editor.caretColumn(), 7);
        editor.moveCaretToLine(2);
        QCOMPARE(editor.caretColumn(), 7);
    }

    void undoBackToTheSavePointClearsTheModifiedFlag()
    {
        ScintillaEditor editor;
        editor.setText("x");
        editor.setModified(false);
        // Forgets the setText, so that the insert below is the one step undo can take back.
        editor.sci(QsciScintillaBase::SCI_EMPTYUNDOBUFFER);
        editor.insertLine(1, "y");
        QVERIFY(editor.modified());
        editor.undo();
        QVERIFY(!editor.modified());
        editor.redo();
        QVERIFY(editor.modified());
        // A change that inserts nothing still marks the document.
        editor.setModified(false);
        editor.setModified(true);
        QVERIFY(editor.modified());
    }

    void severalChangesUndoAsOneStep()
    {
        ScintillaEditor editor;
        editor.setText("a");
        editor.sci(QsciScintillaBase::SCI_EMPTYUNDOBUFFER);
        {
            UndoStep outer(editor);
            editor.appendLine("b");
            // Opened after the first append and closed before the outer step, since locals are
            // destroyed in reverse order. Ending it must not split the outer step, so one undo
            // removes both lines.
            UndoStep inner(editor);
            editor.appendLine("c");
        }
        QCOMPARE(editor.text(), QString("a\nb\nc"));
        editor.undo();
        QCOMPARE(editor.text(), QString("a"));
    }

    void aLoadedFileBehavesLikeTypedText()
    {
        // The file arrives in a document of its own, which must keep what the
        // editor set up for the one it replaces.
        ScintillaEditor editor;
        Platform::writeFile(path("in.map"), "one\r\ntwo \xE9\r\n");
        editor.readFile(path("in.map"));
        using Sci = QsciScintillaBase;
        QCOMPARE(editor.sci(Sci::SCI_GETCODEPAGE), long(Sci::SC_CP_UTF8));
        // The document holds plain LF although the file has CR LF; the file's own breaks return
        // when it is written, as the last check shows.
        QCOMPARE(editor.sci(Sci::SCI_GETEOLMODE), long(Sci::SC_EOL_LF));
        QCOMPARE(editor.sci(Sci::SCI_GETTABWIDTH), 8L);
        QCOMPARE(editor.sci(Sci::SCI_GETUSETABS), 1L);
        QVERIFY(!editor.modified());
        QVERIFY(!editor.isUndoAvailable());
        QCOMPARE(editor.line(1), std::string("two \xE9"));

        // Index 5 is the end of "two \xE9" counted in characters; the last one takes two bytes in
        // the UTF-8 document.
        editor.setCursorPosition(1, 5);
        editor.setFocus();
        QKeyEvent typed(QEvent::KeyPress, 0, Qt::NoModifier, QString::fromUtf8("\xC3\xA9"));
        QApplication::sendEvent(&editor, &typed);  // typed as the character, not its bytes
        QTest::keyClick(&editor, Qt::Key_Return);
        // The file had three lines, the last one empty after the final break. Return at the end of
        // the second adds the fourth.
        QCOMPARE(editor.lineCount(), 4);
        QCOMPARE(editor.line(1), std::string("two \xE9\xE9"));
        QVERIFY(editor.modified());
        while (editor.isUndoAvailable()) editor.undo();
        // The load is the save point, so undoing the typing and the Return arrives at an
        // unmodified document.
        QVERIFY(!editor.modified());
        editor.writeFile(path("out.map"));
        QCOMPARE(DocumentCodec::readFileBytes(path("out.map")), std::string("one\r\ntwo \xE9\r\n"));
    }

    void loadingAFileReportsTheChangeOnce_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QByteArray>("file");
        QTest::newRow("empty editor, text file") << QString() << QByteArray("a\r\nb");
        QTest::newRow("text, text file") << QString("x\ny") << QByteArray("a\r\nb");
        QTest::newRow("text, empty file") << QString("x") << QByteArray();
    }

    void loadingAFileReportsTheChangeOnce()
    {
        QFETCH(QString, before);
        QFETCH(QByteArray, file);
        ScintillaEditor editor;
        editor.setText(before);
        QCoreApplication::processEvents();  // the setText's own report
        Platform::writeFile(path("in.map"), file.toStdString());
        // Made only after the pending report of setText has been delivered, or that one would be
        // counted as well.
        QSignalSpy changed(&editor, &QsciScintilla::textChanged);
        editor.readFile(path("in.map"));
        // Delivers whatever the load has queued, so a late or second report is counted too.
        QCoreApplication::processEvents();
        QCOMPARE(changed.count(), 1);
    }

    void aFileThatFailsHalfwayLeavesTheEditorAsItWas()
    {
        ScintillaEditor editor;
        editor.setText("keep\nthis");
        editor.setModified(true);
        // Opens, then every read fails: the process's own memory at address 0.
        QVERIFY_THROWS_EXCEPTION(AppError, editor.readFile("/proc/self/mem"));
        QCOMPARE(editor.text(), QString("keep\nthis"));
        QVERIFY(editor.modified());
        // This one fails at opening instead of during the reads, and must leave the text alone
        // just the same.
        QVERIFY_THROWS_EXCEPTION(AppError, editor.readFile(path("missing.map")));
        QCOMPARE(editor.text(), QString("keep\nthis"));
    }

    void theHorizontalScrollBarShowsOnlyForAWideLine()
    {
        ScintillaEditor editor;
        editor.resize(400, 300);
        editor.show();
        QVERIFY(QTest::qWaitForWindowExposed(&editor));
        // Retries for a while, because the bar is shown or hidden as events are handled, not
        // necessarily at once.
        QTRY_VERIFY(!editor.horizontalScrollBar()->isVisible());
        editor.setText(QString(300, 'x'));
        QTRY_VERIFY(editor.horizontalScrollBar()->isVisible());
    }

    void forEachLineSeesTheDocumentsBytes()
    {
        ScintillaEditor editor;
        Platform::writeFile(path("w.map"), "a\xE9\r\n\r\nlast");
        editor.readFile(path("w.map"));
        std::vector<std::string> seen;
        // The walk starts at the given line, but the index passed is the line's place in the
        // document: 1 and 2 here, not 0 and 1. Returning true goes on to the next line, and false
        // stops the walk, as the second call shows.
        editor.forEachLine(1, [&](int index, std::string_view text) {
            seen.push_back(std::to_string(index) + ":" + std::string(text));
            return true;
        });
        QCOMPARE(seen, (std::vector<std::string>{"1:", "2:last"}));
        seen.clear();
        editor.forEachLine(0, [&](int, std::string_view text) {
            seen.emplace_back(text);
            return false;
        });
        QCOMPARE(seen, std::vector<std::string>{"a\xE9"});
    }

    // Each kind of the component's numbers is handed out once a name: the
    // same number for the same name, a new one for each new name until none
    // is left, and never one the component or QScintilla keeps.
    // Line 1,234,567 shows whole at every zoom: the gutter grows with the
    // count of lines' digits, and gives the room back when they go.
    void theGutterHoldsTheLastLineNumberWhole()
    {
        ScintillaEditor editor;
        std::string text;
        // 1,234,566 breaks make 1,234,567 lines, the last one empty.
        for (int i = 0; i < 1234566; ++i) text += "x\n";
        for (int zoom : {0, 4, -3}) {
            editor.SendScintilla(QsciScintillaBase::SCI_SETZOOM, zoom);
            editor.fitGutterToZoom();
            // Six digits and the 5 px offset: one digit is a sixth of the rest.
            const int six = editor.marginWidth(0);
            // For a width of 53 px this gives (53 - 5) / 6 = 8 px. The division rounds down, so
            // the check below asks for no more than a seventh digit needs.
            const int digit = (six - 5) / 6;
            editor.SendScintilla(QsciScintillaBase::SCI_APPENDTEXT, text.size(), text.data());
            QCOMPARE(editor.lineCount(), 1234567);
            QTRY_VERIFY2(editor.marginWidth(0) >= six + digit,
                         qPrintable(QString("zoom %1: %2 px, six digits %3 px")
                                        .arg(zoom)
                                        .arg(editor.marginWidth(0))
                                        .arg(six)));
            // Empties the document for the next zoom as well, whose six-digit width is measured
            // before any text is added.
            editor.clear();
            QTRY_COMPARE(editor.marginWidth(0), six);
        }
    }

    void resourcesAskedForByNameNeverShareANumber_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("lowest");
        QTest::addColumn<int>("highest");
        // Margin 0: the line numbers. Markers 25..31: the folds' marks, and
        // below 20 what QScintilla's markerDefine hands out. Indicators below
        // 8: the lexers'; from 32: the input method's.
        QTest::newRow("margins") << 0 << 1 << 4;
        QTest::newRow("markers") << 1 << 20 << 24;
        QTest::newRow("indicators") << 2 << 8 << 31;
    }
    void resourcesAskedForByNameNeverShareANumber()
    {
        QFETCH(int, kind);
        QFETCH(int, lowest);
        QFETCH(int, highest);
        ScintillaEditor editor;
        const auto ask = [&](const std::string& name) {
            return kind == 0   ? editor.margin(name)
                   : kind == 1 ? editor.marker(name)
                               : editor.indicator(name);
        };
        // The names of the window's own features among them.
        std::vector<std::string> names{"folds", "problems"};
        // With the two names above this makes 42, more than the widest range holds (24
        // indicators), so every kind runs out.
        for (int i = 0; i < 40; ++i) names.push_back("feature " + std::to_string(i));
        const int first = ask(names[0]);
        std::map<int, std::string> holders;
        for (const std::string& name : names) {
            const int number = ask(name);
            // -1 means that no number is left.
            if (number == -1) continue;
            QVERIFY2(number >= lowest && number <= highest, name.c_str());
            // emplace refuses a number that is already a key, so its second is false when two
            // names got the same one.
            QVERIFY2(holders.emplace(number, name).second, name.c_str());
            QCOMPARE(ask(name), number);
            // The first name keeps its number as later ones come.
            QCOMPARE(ask(names[0]), first);
        }
        // Every number of the range went to one name, and later names got none.
        QCOMPARE(int(holders.size()), highest - lowest + 1);
        QCOMPARE(ask("one more"), -1);
        // Asking after the range ran out must not have moved any earlier holder.
        for (const auto& [number, name] : holders) QCOMPARE(ask(name), number);
    }

    // The gutter keeps its order whichever feature asks first, and a margin
    // no feature asked for stays hidden while one asked for keeps its width.
    void theGuttersMarginsKeepTheirPlaces()
    {
        ScintillaEditor editor;
        editor.setLexer(nullptr);
        QCOMPARE(editor.marginWidth(1), 0);
        // Asked for first, yet it gets 2, because 1 is kept for "problems"; a name without a place
        // of its own gets 3.
        QCOMPARE(editor.margin("folds"), 2);
        QCOMPARE(editor.margin("problems"), 1);
        QCOMPARE(editor.margin("another"), 3);
        QCOMPARE(editor.marker("problems"), 20);
        QCOMPARE(editor.indicator("problems"), 8);
        editor.setMarginWidth(1, 10);
        editor.setMarginWidth(2, 14);
        // Nobody asked for margin 4, so the next setLexer takes this width back to 0, while 1 and
        // 2 keep theirs.
        editor.setMarginWidth(4, 12);
        editor.setLexer(nullptr);
        QCOMPARE(editor.marginWidth(1), 10);
        QCOMPARE(editor.marginWidth(2), 14);
        QCOMPARE(editor.marginWidth(4), 0);
    }
};

// Creates the QApplication the widgets need and runs the private slots. The moc file has to be
// included below because the Q_OBJECT class is defined in this source file, not in a header.
QTEST_MAIN(EditorTest)
#include "tst_editor.moc"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QMimeData>
#include <QTemporaryDir>
#include <QSignalSpy>
#include <QTest>
#include <QUrl>

#include <QLabel>
#include <QListView>

#include "AllEdit.h"
#include "BlockFolding.h"
#include "BlocksFeature.h"
#include "BlocksView.h"
#include "BracketFeature.h"
#include "BracketMatch.h"
#include "DocumentCodec.h"
#include "DocumentScan.h"
#include "DocumentScanFeature.h"
#include "Documents.h"
#include "FoldingFeature.h"
#include "HostPaths.h"
#include "Platform.h"
#include "RecentFilesFeature.h"
#include "ScintillaEditor.h"
#include "ScriptedDialogs.h"
#include "Unit1.h"
#include "WindowTest.h"

using SD = ScriptedDialogs;

// Finding one's way at the real window: Go to line, the matching bracket,
// folding, the outline of blocks, the text's size, the recent files and files
// dropped on the editor.
class WaysTest : public WindowTest {
    Q_OBJECT

    QTemporaryDir dir;

    ScintillaEditor* editor() { return form->SynEdit1; }
    std::string file(const char* name, const std::string& bytes)
    {
        const std::string path = dir.filePath(name).toStdString();
        Platform::writeFile(path, bytes);
        // As the system names it: absolute, with its separator.
        return Platform::absolutePath(path);
    }
    QStringList recentEntries()
    {
        emit form->feature<RecentFilesFeature>().menu()->aboutToShow();
        QStringList out;
        for (QAction* a : form->feature<RecentFilesFeature>().menu()->actions()) out << a->text();
        return out;
    }
    long sci(unsigned int message, unsigned long w = 0, long l = 0) { return editor()->sci(message, w, l); }
    // The lines (counted from 1) a fold hides.
    QList<int> hidden()
    {
        QList<int> lines;
        for (int i = 0; i < editor()->lineCount(); ++i)
            if (!sci(QsciScintillaBase::SCI_GETLINEVISIBLE, i)) lines << i + 1;
        return lines;
    }
    QString caretPanel() { return form->StatusPanels[0]->text(); }
    void drop(const std::vector<std::string>& paths, QWidget* target = nullptr)
    {
        QMimeData data;
        QList<QUrl> urls;
        for (const std::string& p : paths)
            urls << QUrl::fromLocalFile(QDir::fromNativeSeparators(QString::fromStdString(p)));
        data.setUrls(urls);
        if (!target) target = editor()->viewport();
        QDragEnterEvent enter(QPoint(20, 20), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &enter);
        QVERIFY(enter.isAccepted());
        QDropEvent dropped(QPointF(20, 20), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &dropped);
        QVERIFY(dropped.isAccepted());
    }

private slots:
    void initTestCase()
    {
        for (const char* name : {"Allperemen.txt", "C.hgl"})
            QVERIFY(QFile::copy(kDataFolder + "/" + name, dir.filePath(name)));
    }
    void init()
    {
        // Several tests save settings such as Folding=0 or Zoom=-1, which would otherwise shape
        // the next test's window.
        QFile::remove(dir.filePath("jovedit.INI"));
        openWindow({.prepare = [this](AllEdit& a) {
                        a.executablePath = dir.filePath("jovedit").toStdString();
                    },
                    .arguments = std::vector<std::string>{}});
    }
    void cleanup() { closeWindow(); }

    void goToLineTakesOneToTheLineCountAndSaysAnythingElse()
    {
        editor()->setText("a\nbb\nccc\ndddd");
        editor()->setCursorPosition(0, 1);
        dialogs->expect(SD::Input{"Go to line", "Line number (1 to 4):", "", " 3 "});
        form->GoToLine1->trigger();
        int line = -1, column = -1;
        editor()->getCursorPosition(&line, &column);
        QCOMPARE(QPair(line, column), QPair(2, 0));
        // These lie below the range, above it, or are no whole number. Each brings the message
        // with the typed text quoted, and the caret stays where the good answer put it.
        for (const char* wrong : {"0", "5", "x", "2.5", "-1"}) {
            dialogs->expect(SD::Input{"Go to line", "Line number (1 to 4):", "", wrong})
                .expect(SD::Message{std::string("\"") + wrong +
                                    "\" is no line of this document: its lines are 1 to 4."});
            form->GoToLine1->trigger();
            editor()->getCursorPosition(&line, &column);
            QCOMPARE(QPair(line, column), QPair(2, 0));
        }
        // No value stands for a cancelled dialog: no message follows and the caret stays.
        dialogs->expect(SD::Input{"Go to line", "Line number (1 to 4):", "", std::nullopt});
        form->GoToLine1->trigger();
        editor()->getCursorPosition(&line, &column);
        QCOMPARE(line, 2);
        QCOMPARE(form->GoToLine1->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_G));
    }

    // Kinds match; brackets in strings and comments are passed over.
    void theMatchingBracketIsFoundAndGoneTo()
    {
        const QString text = "f(a[\")\"], /* ) */ b) {\n  x = (1);\n}\n(]\n{";
        editor()->setText(text);
        auto at = [&](const char* what, int from = 0) {
            return long(text.toUtf8().indexOf(what, from));
        };
        BracketMatch& match = form->feature<BracketFeature>().match();
        QCOMPARE(match.partnerOf(at("(")), at(" {") - 1);
        QCOMPARE(match.partnerOf(at(" {") - 1), at("("));
        QCOMPARE(match.partnerOf(at("[")), at("]"));
        QCOMPARE(match.partnerOf(at("{")), at("}"));
        QCOMPARE(match.partnerOf(at("\")\"") + 0), -2L);  // in a string: no bracket
        QCOMPARE(match.partnerOf(at("(]")), -1L);            // another kind
        QCOMPARE(match.partnerOf(at("(]") + 1), -1L);
        QCOMPARE(match.partnerOf(long(text.toUtf8().size()) - 1), -1L);  // never closed
        // The caret keeps its side of the bracket; with Shift both are selected.
        editor()->SendScintilla(QsciScintillaBase::SCI_GOTOPOS, (unsigned long)at("{"));
        form->MatchBracket1->trigger();
        QCOMPARE(editor()->SendScintilla(QsciScintillaBase::SCI_GETCURRENTPOS), at("}"));
        form->MatchBracket1->trigger();
        QCOMPARE(editor()->SendScintilla(QsciScintillaBase::SCI_GETCURRENTPOS), at("{"));
        form->SelectToBracket1->trigger();
        QCOMPARE(editor()->selectedText(), QString("{\n  x = (1);\n}"));
        QCOMPARE(form->MatchBracket1->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_B));
    }

    // Code braces make blocks: a fold hides lines only, and whatever puts
    // the caret in a fold opens it.
    void blocksFoldAndOpenWhereverTheCaretGoes()
    {
        using Sci = QsciScintillaBase;
        const QString text =
            "Mission {\n  Say(\"{\")\n  if (x) {\n    Win()\n  }\n}\n// {\nTeam\n{\n  ship\n}\nend";
        editor()->setText(text);
        QTRY_VERIFY(form->feature<FoldingFeature>().folding().upToDate());
        QVERIFY(editor()->marginWidth(editor()->margin("folds")) > 0);
        // Levels by depth; the lines that open a block are headers.
        const int base = Sci::SC_FOLDLEVELBASE, head = Sci::SC_FOLDLEVELHEADERFLAG;
        const QList<int> levels{base | head, base + 1, (base + 1) | head, base + 2, base + 2, base + 1,
                                base,        base,     base | head,       base + 1, base + 1, base};
        for (int i = 0; i < levels.size(); ++i)
            QCOMPARE(int(sci(Sci::SCI_GETFOLDLEVEL, i) & (Sci::SC_FOLDLEVELNUMBERMASK | head)), levels[i]);

        editor()->setCursorPosition(3, 4);  // in Win()
        form->FoldAll1->trigger();
        QCOMPARE(hidden(), (QList<int>{2, 3, 4, 5, 6, 10, 11}));
        // The caret goes to the fold's first line; the text and its line
        // count stay.
        QCOMPARE(editor()->caretLine(), 1);
        QCOMPARE(caretPanel(), QString("  1: 10: 12"));
        QCOMPARE(editor()->text(), text);
        form->UnfoldAll1->trigger();
        QCOMPARE(hidden(), QList<int>{});

        editor()->setCursorPosition(3, 4);
        form->FoldBlock1->trigger();  // the innermost block the caret is in
        QCOMPARE(hidden(), (QList<int>{4, 5}));
        QCOMPARE(editor()->caretLine(), 3);
        form->UnfoldBlock1->trigger();
        QCOMPARE(hidden(), QList<int>{});

        // A Find hit, a line gone to and a bracket's partner open their folds.
        form->FoldAll1->trigger();
        bool shownWhileAsked = false;
        dialogs->expect(SD::Input{"Find", "Enter a word or phrase", "", "ship"})
            .expect(SD::Question{" Want to find a following word ", " To prolong looking up ",
                                 QuestionButtons::YesNo, Answer::No,
                                 [&] { shownWhileAsked = editor()->caretLine() == 10 && !hidden().contains(10); }});
        form->Action33->trigger();
        QVERIFY(shownWhileAsked);
        QVERIFY(hidden().contains(3) && !hidden().contains(11));
        dialogs->expect(SD::Input{"Go to line", "Line number (1 to 12):", "", "4"});
        form->GoToLine1->trigger();
        QVERIFY(!hidden().contains(4));
        QCOMPARE(editor()->text(), text);

        // An edit keeps the levels above it and gives those below their new
        // depth.
        form->UnfoldAll1->trigger();
        editor()->setCursorPosition(7, 0);
        QTest::keyClicks(editor(), "{");
        QTRY_VERIFY(form->feature<FoldingFeature>().folding().upToDate());
        QList<int> now = levels;
        now[7] = base | head;
        now[8] = (base + 1) | head;
        now[9] = base + 2;
        now[10] = base + 2;
        now[11] = base + 1;
        for (int i = 0; i < now.size(); ++i)
            QCOMPARE(int(sci(Sci::SCI_GETFOLDLEVEL, i) & (Sci::SC_FOLDLEVELNUMBERMASK | head)), now[i]);

        // Switched off, every line shows and the margin goes.
        form->Folding1->trigger();
        QCOMPARE(hidden(), QList<int>{});
        QCOMPARE(editor()->marginWidth(editor()->margin("folds")), 0);
        QVERIFY(!form->FoldAll1->isEnabled());
        all->SaveSettings();
        const std::string saved = DocumentCodec::readFileBytes(all->settingsPath());
        QVERIFY2(saved.find("Folding=0") != std::string::npos, saved.c_str());
    }

    // In a long document the component learns the levels of the lines it
    // shows and of the blocks it folds: whatever is seen, folded or clicked
    // far from the top has the levels the scan found.
    void foldsFarDownHaveTheirLevelsWhenSeenFoldedOrClicked()
    {
        using Sci = QsciScintillaBase;
        const int base = Sci::SC_FOLDLEVELBASE, head = Sci::SC_FOLDLEVELHEADERFLAG;
        const int mask = Sci::SC_FOLDLEVELNUMBERMASK | head;
        // 500 blocks of six lines, one block of 200 lines, and a last line.
        QString text;
        QList<int> levels;
        for (int b = 0; b < 500; ++b) {
            text += QString("Block %1 {\n  x = %1\n  if (x) {\n    Win()\n  }\n}\n").arg(b);
            levels << (base | head) << base + 1 << ((base + 1) | head) << base + 2 << base + 2 << base + 1;
        }
        const int longHeader = int(levels.size());
        text += "Long {\n";
        levels << (base | head);
        for (int i = 0; i < 200; ++i) {
            text += "  y\n";
            levels << base + 1;
        }
        text += "}\nend";
        levels << base + 1 << base;
        editor()->setText(text);
        QTRY_VERIFY(form->feature<FoldingFeature>().folding().upToDate());
        const BlockFolding& folding = form->feature<FoldingFeature>().folding();
        for (int i = 0; i < levels.size(); ++i) QCOMPARE(folding.levelOf(i) & mask, levels[i]);
        auto given = [&](int line) { return int(sci(Sci::SCI_GETFOLDLEVEL, line) & mask); };
        for (int i = 0; i < 20; ++i) QCOMPARE(given(i), levels[i]);

        // The last lines, once the view is there.
        sci(Sci::SCI_DOCUMENTEND);
        for (int i = int(levels.size()) - 20; i < levels.size(); ++i) QTRY_COMPARE(given(i), levels[i]);

        // A block far down folded from the caret, and every block.
        sci(Sci::SCI_DOCUMENTSTART);
        editor()->setCursorPosition(6 * 400 + 3, 2);
        form->FoldBlock1->trigger();
        QCOMPARE(hidden(), (QList<int>{6 * 400 + 4, 6 * 400 + 5}));
        form->UnfoldBlock1->trigger();
        sci(Sci::SCI_DOCUMENTSTART);
        form->FoldAll1->trigger();
        QCOMPARE(int(hidden().size()), 500 * 5 + 201);
        for (int i = 0; i < levels.size(); ++i) QCOMPARE(given(i), levels[i]);
        form->UnfoldAll1->trigger();

        // A click on the mark of a block longer than the view folds all of it.
        editor()->setText(QString(text));
        QTRY_VERIFY(form->feature<FoldingFeature>().folding().upToDate());
        sci(Sci::SCI_SETFIRSTVISIBLELINE, unsigned(longHeader));
        QTRY_COMPARE(given(longHeader), levels[longHeader]);
        int x = 0;
        for (int m = 0; m < editor()->margin("folds"); ++m) x += editor()->marginWidth(m);
        const int y = editor()->pointYOf(editor()->positionFromLine(longHeader)) + 2;
        QTest::mouseClick(editor()->viewport(), Qt::LeftButton, {}, QPoint(x + 5, y));
        const QList<int> folded = hidden();
        QCOMPARE(int(folded.size()), 201);
        QCOMPARE(folded.front(), longHeader + 2);
        QCOMPARE(folded.back(), longHeader + 202);
        form->UnfoldAll1->trigger();
    }

    // After an edit anywhere in a long document the scan reads from near the
    // change until it stands as the scan before it stood; the problems (with
    // their fixes), the fold levels and the outer blocks are then those of a
    // whole scan, what the document declares or leaves waiting far from the
    // change included.
    void aScanAfterAnEditFindsWhatAWholeScanFinds()
    {
        // Every thousand blocks a near miss, a call short of an argument, a
        // ']' that closes a '(', a '(' never closed; every ten thousand, a
        // stray '}'.
        QString text;
        for (int b = 0; b < 40000; ++b) {
            text += QString("Block %1 {\n  x = (%1);\n  if (x) {\n    Say(a, \"%1\", 2);\n  }\n").arg(b);
            switch (b % 1000) {
                case 300: text += QString("  Spwan(%1);\n}\n").arg(b); break;
                case 500: text += QString("  Say(a, %1);\n}\n").arg(b); break;
                case 700: text += "  Win(]\n}\n"; break;
                case 900: text += QString("  z = (%1;\n}\n").arg(b); break;
                default: text += QString("  // note %1\n}\n").arg(b);
            }
            if (b % 10000 == 2600) text += "}\n";
        }
        editor()->setText(text);
        DocumentScan& scan = form->feature<DocumentScanFeature>().scan();
        QTRY_VERIFY(scan.upToDate());
        QCOMPARE(scan.problemCount(), size_t(40 * 4 + 4));
        QSignalSpy stopped(&scan, &DocumentScan::caughtUp);

        auto at = [&](const char* marker) {
            const QByteArray bytes = editor()->text().toUtf8();
            const long found = long(bytes.indexOf(marker));
            if (found < 0) qFatal("no %s", marker);
            return found;
        };
        struct Found {
            std::vector<Checks::Problem> problems;
            size_t count;
            std::vector<Checks::OuterBlock> blocks;
            std::vector<int> levels;
        };
        auto found = [&] {
            Found f{scan.problems(), scan.problemCount(), scan.outerBlocks(), {}};
            for (int line = 0; line < editor()->lineCount(); ++line)
                f.levels.push_back(form->feature<FoldingFeature>().folding().levelOf(line));
            return f;
        };
        auto compareWithWholeScan = [&](const char* what) {
            const Found after = found();
            scan.rescan();
            QTRY_VERIFY(scan.upToDate());
            const Found whole = found();
            // The first problem that differs, to see what went wrong.
            for (size_t i = 0; i < std::min(after.problems.size(), whole.problems.size()); ++i)
                if (!(after.problems[i] == whole.problems[i])) {
                    qWarning("%s: problem %zu is '%s' on line %lld, a whole scan finds '%s' on line %lld", what, i,
                             after.problems[i].message.c_str(), after.problems[i].line,
                             whole.problems[i].message.c_str(), whole.problems[i].line);
                    break;
                }
            QVERIFY2(after.problems == whole.problems, what);
            QVERIFY2(after.count == whole.count, what);
            QVERIFY2(after.blocks == whole.blocks, what);
            QVERIFY2(after.levels == whole.levels, what);
        };

        struct Edit {
            const char* what;
            const char* marker;  // the edit goes right after it; none undoes the one before
            const char* inserted;
            int removed;  // bytes taken out after the marker
            bool stopsEarly;
        };
        const Edit edits[] = {
            {"a line typed in a block far down", "Block 29000 {\n", "  z = 1;\n", 0, true},
            {"a bracket that closes nothing", "x = (27000", ")", 0, true},
            {"a bracket opened", "x = (27500", "(", 0, true},
            {"a line taken out", "Say(a, \"18000\", 2);\n  }\n", "", 16, true},
            {"a problem mended", "Say(a, 13500", ", 1", 0, true},
            {"a string left open", "Say(a, \"16000", "\n", 0, true},
            {"lines added at the top", "Block 0 {\n", "Header {}\n\n", 0, true},
            {"a call split over lines", "x = (33100", "\n,", 0, true},
            // A name declared anywhere is no near miss anywhere.
            {"a near miss declared far down", "Block 30000 {\n", "  var Spwan;\n", 0, true},
            {"the declaration undone", nullptr, nullptr, 0, true},
            {"a near miss typed near the top", "Block 100 {\n", "  Spwan(1);\n", 0, true},
            // A head without its '{' is waited for by a stray '}' further on.
            {"a head without its brace", "note 14999\n}\n", "Loop\n  Wait(1);\n", 0, true},
            {"the head undone", nullptr, nullptr, 0, true},
            {"a block opened to the end", "Block 39600 {\n", "{\n", 0, false},
            {"a comment opened to the end", "Block 12000 {\n", "/*", 0, false},
            {"the comment closed again", "Block 12000 {\n/*", "*/", 0, false},
            {"at the very end", "note 39999\n}\n", "Last {", 0, false},
        };
        for (const Edit& e : edits) {
            stopped.clear();
            if (!e.marker)
                editor()->undo();
            else {
                const long position = at(e.marker) + long(strlen(e.marker));
                if (e.removed) sci(QsciScintillaBase::SCI_DELETERANGE, (unsigned long)position, e.removed);
                if (*e.inserted)
                    editor()->insertTextAt(position, e.inserted);
            }
            QTRY_VERIFY(scan.upToDate());
            QVERIFY2(stopped.isEmpty() != e.stopsEarly, e.what);
            compareWithWholeScan(e.what);
            if (QTest::currentTestFailed()) return;
        }

        // Edits one after another, each scan stopping on what the one before
        // it took on.
        for (const char* marker : {"Block 22000 {\n", "Block 22001 {\n", "x = (21000"}) {
            stopped.clear();
            editor()->insertTextAt(at(marker), "w(1);");
            QTRY_VERIFY(scan.upToDate());
            QVERIFY(!stopped.isEmpty());
        }
        compareWithWholeScan("edits one after another");
    }

    // The outline lists the outer blocks by the line that heads them, goes
    // there, and follows edits.
    void theBlocksListHoldsTheOuterBlocksAndGoesToThem()
    {
        editor()->setText("Mission Intro {\n  x {\n  }\n}\n/* Team { */\nTeam Red\n{\n}\n");
        QVERIFY(!form->feature<BlocksFeature>().blocks().isVisible());
        form->ShowBlocks1->trigger();
        QVERIFY(form->feature<BlocksFeature>().blocks().isVisible());
        QTRY_VERIFY(form->feature<BlocksFeature>().blocks().upToDate());
        QAbstractItemModel& rows = *form->feature<BlocksFeature>().blocks().list()->model();
        auto rowTexts = [&] {
            QStringList out;
            for (int i = 0; i < rows.rowCount(); ++i) out << rows.index(i, 0).data().toString();
            return out;
        };
        QCOMPARE(rowTexts(), (QStringList{"1: Mission Intro {", "6: Team Red"}));
        QCOMPARE(form->feature<BlocksFeature>().blocks().list()->accessibleName(),
                 QString("Blocks (2)"));
        // Return on a row goes to its line.
        form->feature<BlocksFeature>().blocks().list()->setFocus();
        form->feature<BlocksFeature>().blocks().list()->setCurrentIndex(rows.index(1, 0));
        QTest::keyClick(form->feature<BlocksFeature>().blocks().list(), Qt::Key_Return);
        QCOMPARE(editor()->caretLine(), 6);
        QVERIFY(editor()->hasFocus());
        // An edit: a block more at the top.
        editor()->setCursorPosition(0, 0);
        QTest::keyClicks(editor(), "Header {}");
        QTest::keyClick(editor(), Qt::Key_Return);
        QTRY_VERIFY(form->feature<BlocksFeature>().blocks().upToDate());
        QCOMPARE(rowTexts(), (QStringList{"1: Header {}", "2: Mission Intro {", "7: Team Red"}));
        all->SaveSettings();
        const std::string saved = DocumentCodec::readFileBytes(all->settingsPath());
        QVERIFY2(saved.find("ShowBlocks=1") != std::string::npos, saved.c_str());
    }

    void theTextsSizeChangesTheGutterFollowsAndTheSizeIsKept()
    {
        // The width at normal size is kept for comparison: two steps in must widen the gutter, and
        // going back to normal must give exactly this width again.
        const int normalGutter = editor()->marginWidth(0);
        form->ZoomIn1->trigger();
        form->ZoomIn1->trigger();
        QCOMPARE(all->Zoom, 2);
        QVERIFY(editor()->marginWidth(0) > normalGutter);
        form->ZoomNormal1->trigger();
        QCOMPARE(all->Zoom, 0);
        QCOMPARE(editor()->marginWidth(0), normalGutter);
        form->ZoomOut1->trigger();
        QCOMPARE(all->Zoom, -1);
        all->SaveSettings();
        const std::string saved = DocumentCodec::readFileBytes(all->settingsPath());
        QVERIFY2(saved.find("Zoom=-1") != std::string::npos, saved.c_str());
        // Zoom is set to another value first, so the -1 that follows can only have come from the
        // file.
        all->Zoom = 0;
        all->LoadSettings();
        QCOMPARE(all->Zoom, -1);
    }

    void recentFilesAreTheLastLoadedOrSavedAndAGoneOneIsTakenOff()
    {
        QCOMPARE(recentEntries(), QStringList{"No recent files"});
        const std::string a = file("a.map", "alpha\n"), b = file("b.map", "beta\n");
        drop({a});
        drop({b});
        QCOMPARE(recentEntries(), (QStringList{"&1 " + QString::fromStdString(b),
                                               "&2 " + QString::fromStdString(a)}));
        // Chosen, a recent file loads as the browser loads it.
        form->feature<RecentFilesFeature>().menu()->actions().at(1)->trigger();
        QCOMPARE(editor()->text(), QString("alpha\n"));
        QCOMPARE(form->savePath(), a);
        QCOMPARE(recentEntries().first(), "&1 " + QString::fromStdString(a));
        // Kept in the settings file, in a section of its own.
        Platform::writeFile(all->settingsPath(), "; mine\r\n[Form]\r\nTop=5\r\n");
        all->SaveSettings();
        const std::string saved = DocumentCodec::readFileBytes(all->settingsPath());
        QVERIFY2(saved.rfind("; mine\r\n[Form]\r\nTop=", 0) == 0, saved.c_str());
        QVERIFY2(saved.find("[Recent]\r\nFile1=" + a + "\r\nFile2=" + b) != std::string::npos,
                 saved.c_str());
        // A file that is gone is said so and taken off.
        QVERIFY(QFile::remove(QString::fromStdString(b)));
        dialogs->expect(SD::Message{"\"" + b + "\" is gone; it is taken off the recent files."});
        form->feature<RecentFilesFeature>().menu()->actions().at(1)->trigger();
        QCOMPARE(editor()->text(), QString("alpha\n"));
        QCOMPARE(recentEntries(), QStringList{"&1 " + QString::fromStdString(a)});
    }

    void aFileDroppedOnTheEditorLoadsAsTheBrowserLoadsIt()
    {
        const std::string a = file("dropped.map", "dropped\n");
        // Typing makes the document modified; an unmodified one would load the file without a
        // question, as the drops in the recent files test do.
        QTest::keyClicks(editor(), "typed");
        QVERIFY(editor()->modified());
        // The unsaved-changes question comes first; No drops the text.
        dialogs->expect(SD::Question{Documents::kUnsavedText, Documents::kUnsavedTitle,
                                     QuestionButtons::YesNo, Answer::No});
        // The question comes up inside this call. Afterwards the dropped file is the one that
        // saving goes to, and its text counts as unmodified.
        drop({a});
        QCOMPARE(editor()->text(), QString("dropped\n"));
        QCOMPARE(form->savePath(), a);
        QVERIFY(!editor()->isModified());
    }

    // The window takes files dropped beside the editor too, and leaves
    // alone what is not a file.
    void aFileDroppedOnTheWindowLoadsAndTextIsLeftAlone()
    {
        const std::string a = file("beside.map", "beside the editor\n");
        drop({a}, form.get());
        QCOMPARE(editor()->text(), QString("beside the editor\n"));
        QCOMPARE(form->savePath(), a);
        QMimeData words;
        words.setText("words");
        QDragEnterEvent enter(QPoint(20, 20), Qt::CopyAction, &words, Qt::LeftButton,
                              Qt::NoModifier);
        enter.ignore();
        QApplication::sendEvent(form.get(), &enter);
        QVERIFY(!enter.isAccepted());
        QCOMPARE(editor()->text(), QString("beside the editor\n"));
    }
};

// Makes the main function that runs the slots above, with init and cleanup around each test.
QTEST_MAIN(WaysTest)
#include "tst_ways.moc"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include "AllEdit.h"
#include "BracketMatch.h"
#include "DocumentCodec.h"
#include "Documents.h"
#include "HostPaths.h"
#include "Platform.h"
#include "ScintillaEditor.h"
#include "ScriptedDialogs.h"
#include "Unit1.h"
#include "WindowTest.h"

using SD = ScriptedDialogs;

// Finding one's way at the real window: Go to line, the text's size, the
// recent files and files dropped on the editor.
class WaysTest : public WindowTest {
    Q_OBJECT

    QTemporaryDir dir;

    ScintillaEditor* editor() { return form->SynEdit1; }
    std::string file(const char* name, const std::string& bytes)
    {
        const std::string path = dir.filePath(name).toStdString();
        DocumentCodec::writeFileBytes(path, bytes);
        // As the system names it: absolute, with its separator.
        return Platform::absolutePath(path);
    }
    QStringList recentEntries()
    {
        emit form->RecentMenu->aboutToShow();
        QStringList out;
        for (QAction* a : form->RecentMenu->actions()) out << a->text();
        return out;
    }
    void drop(const std::vector<std::string>& paths)
    {
        QMimeData data;
        QList<QUrl> urls;
        for (const std::string& p : paths)
            urls << QUrl::fromLocalFile(QDir::fromNativeSeparators(QString::fromStdString(p)));
        data.setUrls(urls);
        QWidget* target = editor()->viewport();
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
        for (const char* wrong : {"0", "5", "x", "2.5", "-1"}) {
            dialogs->expect(SD::Input{"Go to line", "Line number (1 to 4):", "", wrong})
                .expect(SD::Message{std::string("\"") + wrong +
                                    "\" is no line of this document: its lines are 1 to 4."});
            form->GoToLine1->trigger();
            editor()->getCursorPosition(&line, &column);
            QCOMPARE(QPair(line, column), QPair(2, 0));
        }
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
        BracketMatch& match = *form->bracketMatch_;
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

    void theTextsSizeChangesTheGutterFollowsAndTheSizeIsKept()
    {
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
        form->RecentMenu->actions().at(1)->trigger();
        QCOMPARE(editor()->text(), QString("alpha\n"));
        QCOMPARE(form->savePath(), a);
        QCOMPARE(recentEntries().first(), "&1 " + QString::fromStdString(a));
        // Kept in the settings file, in a section of its own.
        DocumentCodec::writeFileBytes(all->settingsPath(), "; mine\r\n[Form]\r\nTop=5\r\n");
        all->SaveSettings();
        const std::string saved = DocumentCodec::readFileBytes(all->settingsPath());
        QVERIFY2(saved.rfind("; mine\r\n[Form]\r\nTop=", 0) == 0, saved.c_str());
        QVERIFY2(saved.find("[Recent]\r\nFile1=" + a + "\r\nFile2=" + b) != std::string::npos,
                 saved.c_str());
        // A file that is gone is said so and taken off.
        QVERIFY(QFile::remove(QString::fromStdString(b)));
        dialogs->expect(SD::Message{"\"" + b + "\" is gone; it is taken off the recent files."});
        form->RecentMenu->actions().at(1)->trigger();
        QCOMPARE(editor()->text(), QString("alpha\n"));
        QCOMPARE(recentEntries(), QStringList{"&1 " + QString::fromStdString(a)});
    }

    void aFileDroppedOnTheEditorLoadsAsTheBrowserLoadsIt()
    {
        const std::string a = file("dropped.map", "dropped\n");
        QTest::keyClicks(editor(), "typed");
        QVERIFY(editor()->modified());
        // The unsaved-changes question comes first; No drops the text.
        dialogs->expect(SD::Question{Documents::kUnsavedText, Documents::kUnsavedTitle,
                                     QuestionButtons::YesNo, Answer::No});
        drop({a});
        QCOMPARE(editor()->text(), QString("dropped\n"));
        QCOMPARE(form->savePath(), a);
        QVERIFY(!editor()->isModified());
    }
};

QTEST_MAIN(WaysTest)
#include "tst_ways.moc"

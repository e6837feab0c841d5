/*
 * Tests the window's list of kept versions by planting files on disk and then working the dialog
 * as a user would. A test loads a document with browse(), plants versions with keep(), and only
 * then calls openDialog(), so the dialog finds them when it opens. Results are checked in the
 * dialog's widgets, the editor, the save path and the bytes on disk. Answers to questions are
 * queued on dialogs before the click that raises them. The window is opened and closed around each
 * test, while the temporary folder is shared by the whole run.
 */
#include <QAccessible>
#include <QComboBox>
#include <QDateTime>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include "AllEdit.h"
#include "DocumentCodec.h"
#include "HostPaths.h"
#include "Paths.h"
#include "Platform.h"
#include "ScintillaEditor.h"
#include "ScriptedDialogs.h"
#include "Unit1.h"
#include "Versions.h"
#include "VersionsDialog.h"
#include "WindowTest.h"
#include "WindowTestSupport.h"

using SD = ScriptedDialogs;

// File > Earlier versions... on the real window: the versions are written
// here as the saves keep them.
class VersionsTest : public WindowTest {
    Q_OBJECT

    QTemporaryDir dir;
    static constexpr long long kOlder = 1700000000000000000LL;
    // 90 seconds later, so the two times still differ when shown to the second.
    static constexpr long long kNewer = kOlder + 90LL * 1000000000LL;

    std::string path(const char* name) { return nativePath(dir.filePath(name).toStdString()); }
    ScintillaEditor* editor() { return form->SynEdit1; }
    static void writeBytes(const std::string& path, const std::string& bytes)
    {
        // Opened without the Text flag, so "\n" and "\r\n" reach the disk as given; the sizes
        // expected in the list depend on that.
        QFile file(QFile::decodeName(QByteArray::fromStdString(path)));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes.data(), qint64(bytes.size()));
    }
    void keep(const std::string& file, long long ns, const std::string& bytes)
    {
        // QFile creates no folders, so this one must exist by the time writeBytes() opens a file
        // in it. The time goes into the version's name only, and the list is expected to show it
        // from there.
        const std::string folder = Versions::folderOf(file, true);
        QVERIFY(!folder.empty());
        writeBytes(folder + kPathSeparator + Versions::versionName(ns), bytes);
    }
    // The file as the document, as a browser click loads it.
    void browse(const std::string& file, const std::string& bytes)
    {
        writeBytes(file, bytes);
        editor()->readFile(file);
        form->setSavePath(file);
        form->setDocumentCaption(file);
    }
    // QVERIFY needs a function returning void, so failure is reported as null, and callers check
    // that before touching the dialog.
    VersionsDialog* openDialog()
    {
        form->FileVersions1->trigger();
        auto* dialog = form->findChild<VersionsDialog*>();
        if (dialog && !QTest::qWaitForWindowExposed(dialog)) return nullptr;
        return dialog;
    }
    static QString saved(long long ns)
    {
        // Nanoseconds to milliseconds: 1700000000000000000 becomes 1700000000000. The text is in
        // local time.
        return QDateTime::fromMSecsSinceEpoch(ns / 1000000).toString("yyyy-MM-dd HH:mm:ss");
    }

private slots:
    void init() { openWindow(); }
    void cleanup() { closeWindow(); }

    void theCommandStandsInTheFileMenuAfterSaveAs()
    {
        QMenu* file = nullptr;
        for (QAction* entry : form->menuBar()->actions())
            if (entry->menu() && entry->menu()->title() == "&File") file = entry->menu();
        QVERIFY(file);
        const QList<QAction*> items = file->actions();
        // A missing versions action gives -1, which never equals the right side, as that is at
        // least 0.
        QCOMPARE(items.indexOf(form->FileVersions1), items.indexOf(form->FileSaveAS) + 1);
        QCOMPARE(form->FileVersions1->text(), QString::fromUtf8("Earlier versions\u2026"));
    }

    void theDialogListsTheDocumentsVersionsNewestFirst()
    {
        const std::string file = path("a.map");
        browse(file, "one\ntwo\nthree");
        keep(file, kOlder, "one\ntwo");
        // 5 + 5 + 7 + 4 = 21 bytes with the "\r\n" endings. The document has "\n", yet only 2
        // lines are to count as changed, so endings must not count.
        keep(file, kNewer, "one\r\nTWO\r\nthree\r\nfour");
        // b.map itself is never written, only a version of it, which makes it the deleted file
        // chosen further down.
        keep(path("b.map"), kOlder, "another file");
        VersionsDialog* dialog = openDialog();
        QVERIFY(dialog);
        QCOMPARE(dialog->windowTitle(), QString("Earlier versions"));
        QCOMPARE(dialog->fileBox->count(), 2);
        QCOMPARE(dialog->fileBox->currentData().toByteArray().toStdString(),
                 Platform::absolutePath(file));
        QTreeWidget* list = dialog->versionList;
        QCOMPARE(list->topLevelItemCount(), 2);
        QCOMPARE(list->topLevelItem(0)->text(0), saved(kNewer));
        QCOMPARE(list->topLevelItem(1)->text(0), saved(kOlder));
        QCOMPARE(list->topLevelItem(0)->text(1), QString("21 bytes"));
        // Against "one", "two", "three": TWO and four are new, two is gone.
        QTRY_COMPARE(dialog->countsPending(), 0);
        QCOMPARE(list->topLevelItem(0)->text(2), QString("2"));
        QCOMPARE(list->topLevelItem(1)->text(2), QString("1"));
        // The whole row's description is expected in columns 2, 1 and 0 alike, with "line" or
        // "lines" to suit the number.
        QCOMPARE(list->topLevelItem(1)->data(2, Qt::AccessibleTextRole).toString(),
                 saved(kOlder) + ", 7 bytes, 1 line changed");
        QCOMPARE(list->topLevelItem(0)->data(1, Qt::AccessibleTextRole).toString(),
                 saved(kNewer) + ", 21 bytes, 2 lines changed");
        QAccessibleInterface* rows = QAccessible::queryAccessibleInterface(list);
        QVERIFY(rows && rows->tableInterface());
        QCOMPARE(rows->tableInterface()->cellAt(1, 0)->text(QAccessible::Name),
                 saved(kOlder) + ", 7 bytes, 1 line changed");
        // The chosen version's text, as the editor shows it.
        QTRY_COMPARE(dialog->preview->text(), QString("one\nTWO\nthree\nfour"));
        // No row was picked before this, so the newest version was previewed by default.
        list->setCurrentItem(list->topLevelItem(1));
        QTRY_COMPARE(dialog->preview->text(), QString("one\ntwo"));
        QVERIFY(dialog->preview->isReadOnly());
        // A deleted file's versions are there to choose too.
        dialog->fileBox->setCurrentIndex(1 - dialog->fileBox->currentIndex());
        QCOMPARE(list->topLevelItemCount(), 1);
        QTRY_COMPARE(dialog->preview->text(), QString("another file"));
        QTRY_COMPARE(dialog->countsPending(), 0);
        // The version's one line is new and the document's three are gone: 3 is expected, the
        // larger number, not the sum 4.
        QCOMPARE(list->topLevelItem(0)->text(2), QString("3"));
        // Switched before a.map's counts came in: none of them lands on b.map's row.
        dialog->fileBox->setCurrentIndex(1 - dialog->fileBox->currentIndex());
        // Follows the first switch with no event loop between, so counts for a.map can still be
        // under way when b.map is shown again.
        dialog->fileBox->setCurrentIndex(1 - dialog->fileBox->currentIndex());
        QTRY_COMPARE(dialog->countsPending(), 0);
        // Nothing is pending by now; the wait gives a late result time to arrive and spoil the
        // row.
        QTest::qWait(50);
        QCOMPARE(list->topLevelItemCount(), 1);
        QCOMPARE(list->topLevelItem(0)->text(2), QString("3"));

        // The keyboard goes through the controls in their order; Escape closes.
        QList<QWidget*> order;
        // The focus chain is a ring: with fewer than six controls it would come round and repeat
        // some, and the comparison would fail.
        for (QWidget* w = dialog->fileBox; order.size() < 6; w = w->nextInFocusChain())
            if (w->focusPolicy() & Qt::TabFocus && w->isVisible()) order << w;
        QCOMPARE(order,
                 (QList<QWidget*>{dialog->fileBox, dialog->otherFileButton, list, dialog->preview,
                                  dialog->restoreButton, dialog->closeButton}));
        for (QWidget* w : order) QVERIFY(!w->accessibleName().isEmpty());
        // Turns null only when the dialog is destroyed, so a merely hidden one fails.
        QPointer<VersionsDialog> gone = dialog;
        dialog->preview->setFocus();
        QTest::keyClick(dialog->preview, Qt::Key_Escape);
        QTRY_VERIFY(!gone);
    }

    void restorePutsTheVersionInAsOneUndoStep()
    {
        const std::string file = path("a.map");
        browse(file, "one\ntwo\nthree");
        keep(file, kOlder, "one\nTWO\nthree");
        VersionsDialog* dialog = openDialog();
        QVERIFY(dialog);
        QPointer<VersionsDialog> gone = dialog;
        QTest::mouseClick(dialog->restoreButton, Qt::LeftButton);
        QTRY_VERIFY(!gone);
        QCOMPARE(editor()->text(), QString("one\nTWO\nthree"));
        QVERIFY(editor()->modified());
        QCOMPARE(editor()->caretLine(), 2);
        // Restoring changes the document only; the file keeps its bytes until a save.
        QCOMPARE(DocumentCodec::readFileBytes(file), std::string("one\ntwo\nthree"));
        editor()->undo();
        QCOMPARE(editor()->text(), QString("one\ntwo\nthree"));
        // One undo leads back to the loaded state, so the restore must neither split into steps
        // nor move the save point.
        QVERIFY(!editor()->modified());
    }

    void aVersionOfAnotherFileLoadsThatFileThroughTheGate()
    {
        const std::string mine = path("mine.map"), other = path("other.map");
        browse(mine, "mine");
        // Gives the document unsaved text, without which the question expected below would not be
        // due.
        change(editor(), "mine, edited");
        writeBytes(other, "other now");
        keep(other, kOlder, "other then");
        VersionsDialog* dialog = openDialog();
        QVERIFY(dialog);
        QCOMPARE(dialog->versionList->topLevelItemCount(), 0);  // mine has none
        // Stands in for the file chooser, so no real one opens.
        dialog->pickFile = [&] { return std::optional(other); };
        QTest::mouseClick(dialog->otherFileButton, Qt::LeftButton);
        QCOMPARE(dialog->shownFile(), Platform::absolutePath(other));
        QCOMPARE(dialog->versionList->topLevelItemCount(), 1);

        // Yes, then the save dialog cancelled: the text stays, so does the dialog.
        dialogs->expect(unsaved(QuestionButtons::YesNo, Answer::Yes))
            .expect(SD::SaveFileName{std::nullopt});
        QTest::mouseClick(dialog->restoreButton, Qt::LeftButton);
        QCOMPARE(QString::fromStdString(dialogs->problems()), QString());
        QVERIFY(dialog->isVisible());
        QCOMPARE(editor()->text(), QString("mine, edited"));
        QCOMPARE(form->savePath(), mine);

        QPointer<VersionsDialog> gone = dialog;
        dialogs->expect(unsaved(QuestionButtons::YesNo, Answer::No));
        QTest::mouseClick(dialog->restoreButton, Qt::LeftButton);
        QTRY_VERIFY(!gone);
        QCOMPARE(form->savePath(), other);
        QCOMPARE(form->PageControl1->tabText(0), QString::fromStdString(other));
        QCOMPARE(editor()->text(), QString("other then"));
        QVERIFY(editor()->modified());
        // The file's present text is loaded first and the version put over it, so undo gives
        // "other now", not "mine, edited".
        editor()->undo();
        QCOMPARE(editor()->text(), QString("other now"));
    }
};

QTEST_MAIN(VersionsTest)
#include "tst_versions.moc"

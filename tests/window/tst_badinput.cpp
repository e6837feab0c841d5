/*
 * Runs the real editor window against missing, garbled, binary, empty and very large files, and
 * checks which errors it shows and which bytes it writes back. init lays out a fresh program
 * folder and a fresh missions folder before each test or data row. A test then damages or adds
 * files there, calls start with the errors it expects in order, and drives the form or compares
 * files on disk. The random content comes from fixed seeds, so a failure repeats with the same
 * bytes. A test that opens a window for each seed ends it before the next start.
 */
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <random>

#include "AllEdit.h"
#include "DocumentCodec.h"
#include "HostPaths.h"
#include "ScintillaEditor.h"
#include "Platform.h"
#include "ScriptedDialogs.h"
#include "TemplateLibrary.h"
#include "Unit1.h"
#include "WindowTest.h"

using SD = ScriptedDialogs;

// Bad files fed to the real window at start-up and through the browser: the
// window opens, each bad file is reported once with its name (and the line,
// where one is to blame), and no byte of a document is lost. Every path has
// blanks and non-ASCII letters in it.
namespace {

// std::mt19937 gives the same sequence for a seed on every platform, so each seed stands for one
// fixed content. One test also works out from the seed which line it damages.
constexpr unsigned kSeeds[] = {7, 1999, 424242};

std::string randomBytes(unsigned seed, size_t size)
{
    std::mt19937 random(seed);
    std::string bytes(size, '\0');
    // Keeps the low eight bits of each draw, so NUL, CR, LF and bytes that are not valid UTF-8 can
    // all turn up.
    for (char& c : bytes) c = char(random() & 0xFF);
    return bytes;
}

// Binary text with exactly one break style: every other byte value, runs of
// NULs, and every byte value once in order.
std::string binaryText(unsigned seed, BreakStyle style)
{
    // Before the breaks are rewritten this holds 256 + 300 + 65536 = 66092 bytes.
    std::string bytes;
    for (int value = 0; value < 256; ++value) bytes += char(value);
    bytes += std::string(300, '\0');
    bytes += randomBytes(seed, 64 * 1024);
    std::string out;
    for (char c : bytes) {
        // Each CR and each LF is replaced on its own, so a random CR LF pair becomes two breaks.
        // In CR style no LF is left, in LF style no CR, and in CR LF style neither stands alone.
        // One stray break would make the file mixed, and a mixed file does not come back unchanged
        // from a save.
        if (c == '\r' || c == '\n') {
            out += breakText(style);
            continue;
        }
        out += c;
    }
    return out + std::string(breakText(style));
}

// A path as the program holds it, with the host's separator.
std::string local(const QString& path)
{
    return Platform::pathFromQt(QDir::toNativeSeparators(path));
}

void write(const QString& path, const std::string& bytes)
{
    // Creates the parent folders first, so a test can write into a folder that is not there yet.
    QDir().mkpath(QFileInfo(path).absolutePath());
    Platform::writeFile(local(path), bytes);
}

std::string read(const QString& path) { return DocumentCodec::readFileBytes(local(path)); }

QByteArray sha256Of(const QString& path)
{
    QFile file(path);
    // An empty result means that the file could not be opened.
    if (!file.open(QIODevice::ReadOnly)) return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // The hash reads the device piece by piece, so a file of 200 MB is never held in memory here.
    hash.addData(&file);
    return hash.result();
}

}  // namespace

class BadInputTest : public WindowTest {
    Q_OBJECT

    QTemporaryDir dir;

    QString program() const
    {
        return dir.filePath("Program Files \xC3\xA9t\xC3\xA9/JOV editor \xE2\x9C\x93");
    }
    // init puts only the two data files into the program folder, so no program stands at this
    // path. It serves as AllEdit's executablePath, and the settings file takes its name from it:
    // "jov edit.INI".
    QString executable() const { return program() + "/jov edit"; }
    QString library() const { return program() + "/Allperemen.txt"; }
    QString scheme() const { return program() + "/C.hgl"; }
    QString settings() const { return executable() + ".INI"; }
    QString missions() const { return dir.filePath("Missions \xC3\xBC\xC3\xB1 \xD0\x96"); }
    ScintillaEditor* editor() const { return form->SynEdit1; }

    // Opens the window as the program does, with `errors` expected in order.
    void start(const std::vector<std::string>& arguments, const std::vector<std::string>& errors)
    {
        openWindow({.prepare = [this](AllEdit& a) { a.executablePath = local(executable()); },
                    .arguments = arguments,
                    .errors = errors});
    }
    bool tryClose()
    {
        QCloseEvent event;
        // sendEvent delivers straight to the form and returns when it has been handled, so the
        // answer can be read at once. A close event starts out accepted; a window that refuses to
        // close has to ignore it. The settings are on disk after this call, which the settings
        // tests rely on.
        QApplication::sendEvent(form.get(), &event);
        return event.isAccepted();
    }
    // The window still works after a bad start: text goes in and is saved.
    void checkTheEditorWorks()
    {
        const QString path = missions() + "/after start \xC3\xA9.map";
        // The file starts empty, so the final content can only be what was typed.
        write(path, "");
        editor()->readFile(local(path));
        // Gives Save its target, so no file dialog is needed; none is queued here.
        form->setSavePath(local(path));
        editor()->setFocus();
        QTest::keyClicks(editor(), "ok");
        form->FileSave1->trigger();
        QCOMPARE(read(path), std::string("ok"));
    }
    void clickInFastView(const QString& name)
    {
        form->CheckBox1->setChecked(true);
        // The folder is listed again here, so a file written just before the call is among the
        // rows.
        form->showFolder(local(missions()));
        const auto items = form->FileListBox1->findItems(name, Qt::MatchExactly);
        QVERIFY2(items.size() == 1, qPrintable(name));
        // Making the row current is what loads the file while Fast view is ticked.
        form->FileListBox1->setCurrentItem(items.front());
    }

private slots:
    void init()
    {
        // The temporary folder is shared by all tests, so the last test's files have to go first.
        // QFile::copy does not overwrite: without the removal the copies below would fail from the
        // second test on.
        QDir(program()).removeRecursively();
        QDir(missions()).removeRecursively();
        QVERIFY(QDir().mkpath(program()));
        QVERIFY(QDir().mkpath(missions()));
        for (const char* name : {"Allperemen.txt", "C.hgl"})
            QVERIFY(QFile::copy(kDataFolder + "/" + name, program() + "/" + name));
    }
    void cleanup()
    {
        closeWindow();
    }

    void theStarterFilesInAFolderWithBlanksAndLettersOpenCleanly()
    {
        start({}, {});
        // The starter library fills the list. This gives the counts of 0 in the other tests their
        // meaning.
        QVERIFY(form->ComboBox1->count() > 0);
        QVERIFY(tryClose());
        // init emptied the program folder, so this file can only come from the run that just
        // closed.
        QVERIFY(QFile::exists(settings()));
    }

    // Any bytes are a library: lines outside blocks are notes.
    void aLibraryOfRandomBytesOpensWithoutComplaint()
    {
        for (unsigned seed : kSeeds) {
            write(library(), randomBytes(seed, 64 * 1024));
            start({}, {});
            QCOMPARE(form->ComboBox1->count(), 0);
            checkTheEditorWorks();
            endWindow();
        }
    }

    void aBadFreeStructureCountAmidRandomBytesNamesItsLine_data()
    {
        QTest::addColumn<std::string>("tail");
        QTest::addColumn<std::string>("complaint");
        // Each row gives the text that ends the library and a fragment of the message it must
        // cause. The first count starts with digits but has words after them, so a parser that
        // stops at the first non-digit would wrongly take it as 12.
        QTest::newRow("not a number") << std::string("_nontemplates_\r\n12 structures\r\n")
                                      << std::string("not a valid number of free structures");
        // One more than the limit that the message names.
        QTest::newRow("too many") << std::string("_nontemplates_\r\n100001\r\n")
                                  << std::string("is more than 100000");
        // Without a break after the marker there is no further line that could hold a count.
        QTest::newRow("missing") << std::string("_nontemplates_") << std::string("is missing");
        QTest::newRow("a long garbled line")
            << "_nontemplates_\r\n" + std::string(5000, 'z') + "\r\n"
            << std::string("not a valid number of free structures");
    }
    void aBadFreeStructureCountAmidRandomBytesNamesItsLine()
    {
        QFETCH(std::string, tail);
        QFETCH(std::string, complaint);
        for (unsigned seed : kSeeds) {
            // The break in front of the tail puts the marker on a line of its own; otherwise it
            // would be joined to the last random bytes.
            const std::string bytes = randomBytes(seed, 32 * 1024) + "\r\n" + tail;
            write(library(), bytes);
            // The random bytes hold breaks of their own, so the marker's line differs from seed to
            // seed and is looked up with the library's own line splitting.
            const auto lines = TemplateLibrary::readLines(bytes);
            const auto marker = std::find(lines.begin(), lines.end(), "_nontemplates_");
            const std::string where =
                tail.ends_with("\r\n") ? "line " + std::to_string(marker - lines.begin() + 2) : "";
            start({}, {complaint});
            const std::string& shown = dialogs->errorsShown.at(0);
            QVERIFY2(shown.find(local(library())) != std::string::npos, shown.c_str());
            QVERIFY2(shown.find(where) != std::string::npos, shown.c_str());
            // The row with 5000 letters makes this matter: the message cannot quote such a line
            // whole.
            QVERIFY2(shown.size() < 400, "the message is too long for a box");
            QCOMPARE(form->ComboBox1->count(), 0);
            endWindow();
        }
    }

    void aSchemeOfRandomBytesIsReportedOnceWithItsLine()
    {
        for (unsigned seed : kSeeds) {
            write(scheme(), randomBytes(seed, 64 * 1024));
            // The expected text stops before the number, because the first bad line depends on the
            // seed. The list has one entry although the random file has many bad lines.
            start({}, {"Scheme file \"" + local(scheme()) + "\", line "});
            QVERIFY2(dialogs->errorsShown[0].size() < 400, "the message is too long for a box");
            checkTheEditorWorks();
            endWindow();
        }
    }

    void aRandomLineInTheStarterSchemeIsReportedAtThatLine()
    {
        // Read once, before the loop overwrites the scheme, so each seed damages the starter text
        // and not the result of the seed before.
        auto lines = DocumentCodec::splitLines(read(scheme()));
        for (unsigned seed : kSeeds) {
            // A line that is neither blank, nor a comment, nor a setting.
            std::string garbage = "X" + randomBytes(seed, 5000);
            // A break would split the garbage into several lines, and "=" could make it a setting.
            // Replacing them keeps it one bad line of 5001 bytes.
            for (char& c : garbage)
                if (c == '\r' || c == '\n' || c == '=') c = '?';
            auto bad = lines;
            // Gives an index from 5 to 24, so the starter scheme needs at least 24 lines. Seed 7
            // gives 12, 1999 gives 24 and 424242 gives 7.
            const size_t at = 5 + seed % 20;
            bad.insert(bad.begin() + std::ptrdiff_t(at), garbage);
            write(scheme(), DocumentCodec::joinLines(bad, BreakStyle::CRLF));
            start({}, {"Scheme file \"" + local(scheme()) + "\", line " + std::to_string(at + 1) +
                       ":"});
            QVERIFY2(dialogs->errorsShown[0].size() < 400, "the message is too long for a box");
            endWindow();
        }
    }

    // Lines the program does not know are the user's: they stay, byte for byte.
    void aSettingsFileOfRandomBytesKeepsEveryByteThroughARun()
    {
        for (unsigned seed : kSeeds) {
            const std::string bytes = randomBytes(seed, 64 * 1024);
            write(settings(), bytes);
            start({}, {});
            QVERIFY(tryClose());
            const std::string saved = read(settings());
            // The run adds its own settings, so an equal size would mean that closing wrote
            // nothing, and the comparison below would pass for the wrong reason.
            QVERIFY2(saved.size() > bytes.size(), "nothing was saved");
            // The user's bytes have to stand unchanged at the very start of the file, with the
            // program's additions behind them.
            QVERIFY2(saved.compare(0, bytes.size(), bytes) == 0, "the file lost bytes");
            QVERIFY(saved.find("[Form]") != std::string::npos);
            endWindow();
        }
    }

    void missingStarterFilesAreEachReportedOnce()
    {
        QFile::remove(library());
        QFile::remove(scheme());
        // The order matters: the library's error comes before the scheme's. The window opens in
        // spite of both.
        start({}, {local(library()), local(scheme())});
        QCOMPARE(form->ComboBox1->count(), 0);
        checkTheEditorWorks();
    }

    void everyBadFileAtOnceGivesOneErrorEach()
    {
        // Random bytes alone are a valid library, so the count "many" is what makes this one bad.
        write(library(), randomBytes(1, 4096) + "\r\n_nontemplates_\r\nmany\r\n");
        write(scheme(), randomBytes(2, 4096));
        // Garbled settings raise no error, so only two are expected for the three bad files.
        write(settings(), randomBytes(3, 4096));
        const QString document = missions() + "/empty mission \xC3\xA9.map";
        write(document, "");
        start({local(document)}, {local(library()), local(scheme())});
        // An empty file counts as no lines at all, not as one empty line. The document from the
        // command line still loads after both errors.
        QCOMPARE(editor()->lineCount(), 0);
        QCOMPARE(form->PageControl1->tabText(0), QDir::toNativeSeparators(document));
    }

    void anEmptyMissionFromTheCommandLineStaysEmpty()
    {
        const QString document = missions() + "/empty mission \xC3\xA9.map";
        write(document, "");
        start({local(document)}, {});
        QCOMPARE(editor()->lineCount(), 0);
        QCOMPARE(form->PageControl1->tabText(0), QDir::toNativeSeparators(document));
        const QString copy = missions() + "/copy of empty \xC3\xA9.map";
        // The answer is queued before the trigger, because the dialog opens while Save as runs.
        dialogs->expect(SD::SaveFileName{local(copy)});
        form->FileSaveAS->trigger();
        // Checked on its own, as an empty copy has no content that could show it was written.
        QVERIFY(QFile::exists(copy));
        QCOMPARE(read(copy), std::string());
    }

    // Every break style, every byte value, runs of NULs: clicked in Fast view,
    // saved back unchanged, the same bytes.
    void binaryMissionsInFastViewComeBackByteForByte_data()
    {
        QTest::addColumn<BreakStyle>("style");
        // The style is both what the file is written with and what the editor has to detect.
        QTest::newRow("LF") << BreakStyle::LF;
        QTest::newRow("CR") << BreakStyle::CR;
        QTest::newRow("CR LF") << BreakStyle::CRLF;
    }
    void binaryMissionsInFastViewComeBackByteForByte()
    {
        QFETCH(BreakStyle, style);
        // One window serves all the seeds. Each save must therefore leave the text unmodified, or
        // the next click would ask about unsaved changes and no answer is queued for that.
        start({}, {});
        for (unsigned seed : kSeeds) {
            const QString name = QString("binary %1 \xC3\xA9\xE2\x82\xAC.map").arg(seed);
            const std::string bytes = binaryText(seed, style);
            write(missions() + "/" + name, bytes);
            clickInFastView(name);
            QCOMPARE(form->Label1->text(), QDir::toNativeSeparators(missions() + "/" + name));
            QCOMPARE(editor()->breakStyle(), style);

            // Marks the text as changed without touching it, so Save writes exactly what was
            // loaded.
            editor()->setModified(true);
            form->FileSave1->trigger();
            QVERIFY2(read(missions() + "/" + name) == bytes, "Save changed the bytes");
            const QString copy = missions() + "/saved as " + name;
            dialogs->expect(SD::SaveFileName{local(copy)});
            form->FileSaveAS->trigger();
            QVERIFY2(read(copy) == bytes, "Save as changed the bytes");
        }
    }

    // Mixed breaks all become CR LF; every other byte stays where it was.
    void mixedBreaksInFastViewKeepEveryOtherByte()
    {
        start({}, {});
        for (unsigned seed : kSeeds) {
            // The tail holds an LF, a CR and a CR LF, so all three styles occur whatever the
            // random part brings. Those four bytes become three CR LF pairs, six bytes.
            const std::string bytes = randomBytes(seed, 64 * 1024) + "\n\r\r\n";
            const QString name = QString("mixed %1 \xC3\xA9.map").arg(seed);
            write(missions() + "/" + name, bytes);
            clickInFastView(name);
            editor()->setModified(true);
            form->FileSave1->trigger();
            const std::string saved = read(missions() + "/" + name);
            QVERIFY2(saved == DocumentCodec::rewriteBreaks(bytes, BreakStyle::CRLF),
                     "a byte other than a break changed");
            // The three breaks of the tail must stay three: taking LF CR for one break, or CR LF
            // for two, would change the count.
            QCOMPARE(DocumentCodec::countLines(saved), DocumentCodec::countLines(bytes));
        }
    }

    // 200 MB from the command line: every line arrives, and a save of the
    // unchanged text gives the same bytes.
    void aHugeMissionFromTheCommandLineComesBackWhole()
    {
        const QString document = missions() + "/huge mission \xC3\xA9.map";
        long long breaks = 0;
        {
            // Builds one block of at least 1 MB made of whole lines. The bytes E9, FC and 80 in it
            // are not valid UTF-8, so they would not survive a careless conversion.
            std::mt19937 random(5);
            std::string block;
            long long blockBreaks = 0;
            while (block.size() < 1024 * 1024) {
                block += "\tSetVar(\"var_" + std::to_string(random() % 100000) + "\", " +
                         std::to_string(random()) + "); // \xE9t\xE9 \xFC \x80\r\n";
                ++blockBreaks;
            }
            QFile out(document);
            QVERIFY(out.open(QIODevice::WriteOnly));
            // Whole parts are added until the size is reached, so the file ends a little above 200
            // MB and always after a break. The numbered first line makes each part different, so a
            // lost or swapped part would show.
            for (int part = 0; out.size() < 200LL * 1024 * 1024; ++part) {
                const std::string text = "// part " + std::to_string(part) + "\r\n" + block;
                QVERIFY(out.write(text.data(), qint64(text.size())) == qint64(text.size()));
                // One break for the part's heading line plus those of the block. The block around
                // this code then closes the file, which has to be flushed before the window reads
                // it.
                breaks += 1 + blockBreaks;
            }
        }
        // The final break leaves one more, empty, line.
        const long long expectedLines = breaks + 1;

        start({local(document)}, {});
        // A line is at most 46 bytes long, which makes about four and a half million lines, well
        // within an int.
        QCOMPARE(editor()->lineCount(), int(expectedLines));
        QCOMPARE(form->PageControl1->tabText(0), QDir::toNativeSeparators(document));
        const QString copy = missions() + "/huge copy \xC3\xA9.map";
        dialogs->expect(SD::SaveFileName{local(copy)});
        form->FileSaveAS->trigger();
        // The sizes are compared first, as they tell more about a failure than two hashes that
        // differ.
        QCOMPARE(QFileInfo(copy).size(), QFileInfo(document).size());
        QCOMPARE(sha256Of(copy), sha256Of(document));
        endWindow();
        // The two files take more than 400 MB, so they go at once and do not wait for the
        // temporary folder's end.
        QFile::remove(document);
        QFile::remove(copy);
    }
};

QTEST_MAIN(BadInputTest)
#include "tst_badinput.moc"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <random>

#include "AllEdit.h"
#include "DocumentCodec.h"
#include "MemoryEditor.h"
#include "Platform.h"
#include "RecordingWindow.h"
#include "ScriptedDialogs.h"
#include "Versions.h"

// A save killed at any moment leaves the file as it was or as it was meant to
// be, whole: never a mix, never empty, never missing; and a save that replaced
// the file kept the text it replaced, whole, as the file's newest version. Each round starts a
// child that has loaded everything, lets it save, and kills it with SIGKILL at a random moment
// between the start of the save and the time a whole save takes; the seed is fixed, so a failing
// round comes back.
namespace {

// The full count runs in the plain suite; the sanitizer and portable passes
// set JOV_SHORT_KILL_RUNS for a tenth of it, with the same checks.
const bool kShort = qEnvironmentVariableIsSet("JOV_SHORT_KILL_RUNS");
const int kDocumentKills = kShort ? 10 : 100;
const int kSettingsKills = kShort ? 5 : 30;
constexpr size_t kDocumentBytes = 20 * 1024 * 1024;

std::string readBytes(const QString& path)
{
    return DocumentCodec::readFileBytes(path.toStdString());
}

// Every byte value but CR, so that the text has LF breaks only and the editor
// writes it back byte for byte.
std::string randomDocument(unsigned seed, size_t size)
{
    std::mt19937 random(seed);
    std::string bytes(size, '\0');
    for (char& c : bytes) {
        unsigned value = random() % 255;
        c = char(value == '\r' ? 255 : value);
    }
    return bytes;
}

// A settings file that the program does not know most of: hand-kept notes
// make the save long enough for a kill to land inside it.
std::string settingsWithNotes(int top, unsigned seed)
{
    std::mt19937 random(seed);
    std::string text = "[Form]\r\nTop=" + std::to_string(top) +
                       "\r\nLeft=10\r\nWidth=640\r\nHeight=480\r\n"
                       "[Path]\r\nJOV=/games/jov\r\nCore=corejov.exe\r\n[Notes]\r\n";
    for (int i = 0; text.size() < 6 * 1024 * 1024; ++i)
        text +=
            "Note" + std::to_string(i) + "=" + std::string(60, char('a' + random() % 26)) + "\r\n";
    return text;
}

class Child {
public:
    explicit Child(const QStringList& arguments)
    {
        process_.start(QStringLiteral(JOV_SAVE_CHILD), arguments);
        ready_ = waitForLine("ready");
    }
    ~Child()
    {
        if (process_.state() != QProcess::NotRunning) {
            process_.kill();
            process_.waitForFinished();
        }
    }
    bool ready() const { return ready_; }
    QString errors() { return QString::fromLocal8Bit(process_.readAllStandardError()); }

    // Lets the child save and waits for it to finish; the time the save took.
    qint64 saveWhole()
    {
        QElapsedTimer timer;
        go();
        timer.start();
        if (!waitForLine("saved")) return -1;
        const qint64 took = timer.elapsed();
        process_.waitForFinished();
        return took;
    }
    void saveAndKillAfter(std::chrono::microseconds delay)
    {
        go();
        QThread::usleep(static_cast<unsigned long>(delay.count()));
        process_.kill();
        process_.waitForFinished();
    }

private:
    void go()
    {
        process_.write("go\n");
        process_.waitForBytesWritten();
    }
    bool waitForLine(const QByteArray& word)
    {
        while (!process_.canReadLine())
            if (!process_.waitForReadyRead(120000)) return false;
        return process_.readLine().trimmed() == word;
    }

    QProcess process_;
    bool ready_ = false;
};

struct Outcomes {
    int old = 0, fresh = 0, other = 0;
    QStringList stale;
    QString summary(const char* what, int kills) const
    {
        return QString("%1: %2 kills, old %3, new %4, other %5, stale temp files %6")
            .arg(what)
            .arg(kills)
            .arg(old)
            .arg(fresh)
            .arg(other)
            .arg(stale.size());
    }
};

// Files beside `keep` in its folder: what kills left behind.
QStringList leftovers(const QString& folder, const QStringList& keep)
{
    QStringList found = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& name : keep) found.removeAll(name);
    return found;
}

// The one name a killed save of `file` may leave beside it: the program's
// own on POSIX, and Qt's where Qt makes the new file (the portable layer; on
// Linux its file has no name until it is whole).
QRegularExpression temporaryName(const QString& file)
{
    if (std::string(Platform::name()) == "portable")
        return QRegularExpression("^" + QRegularExpression::escape(file) + "\\.[A-Za-z0-9]{6}$");
    return QRegularExpression("^\\." + QRegularExpression::escape(file) + "\\.\\d+-\\d+-\\d+$");
}

}  // namespace

class SaveKillTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    std::mt19937 random{20240611};

    QString path(const QString& name) const { return dir.filePath(name); }

    std::chrono::microseconds randomMoment(qint64 wholeSaveMs)
    {
        std::uniform_int_distribution<qint64> pick(0, wholeSaveMs * 1000);
        return std::chrono::microseconds(pick(random));
    }

    // Runs three whole saves; the slowest is the span the kills fall in.
    // `arguments(round)` gives the child's arguments, `check(round)` whether
    // the file is as that round meant.
    qint64 measureWholeSave(const std::function<QStringList(int)>& arguments,
                            const std::function<bool(int)>& check)
    {
        qint64 slowest = 0;
        for (int round = 0; round < 3; ++round) {
            Child child(arguments(round));
            if (!child.ready())
                qFatal("the save child did not start: %s", qPrintable(child.errors()));
            const qint64 took = child.saveWhole();
            if (took < 0 || !check(round))
                qFatal("a whole save failed: %s", qPrintable(child.errors()));
            slowest = std::max(slowest, took);
        }
        return slowest;
    }

private slots:
    void aDocumentKilledWhileSavingIsOldOrNewAndWhole()
    {
        QVERIFY(QDir().mkpath(path("sources")));
        QVERIFY(QDir().mkpath(path("work")));
        const QString sources[2] = {path("sources/a.map"), path("sources/b.map")};
        const std::string contents[2] = {randomDocument(1, kDocumentBytes),
                                         randomDocument(2, kDocumentBytes)};
        for (int i = 0; i < 2; ++i) Platform::writeFile(sources[i].toStdString(), contents[i]);
        const QString target = path("work/mission.map");
        Platform::writeFile(target.toStdString(), contents[0]);
        // The children keep their versions where this test reads them.
        QVERIFY(QDir().mkpath(path("state")));
        qputenv("XDG_STATE_HOME", path("state").toLocal8Bit());

        // Round r writes the other content than the one on disk.
        int onDisk = 0;
        auto arguments = [&](int) { return QStringList{"document", sources[1 - onDisk], target}; };
        const qint64 wholeSave = measureWholeSave(arguments, [&](int) {
            onDisk = 1 - onDisk;
            return readBytes(target) == contents[onDisk];
        });
        qInfo("a whole save of %zu bytes takes %lld ms", kDocumentBytes, wholeSave);

        Outcomes outcomes;
        for (int kill = 0; kill < kDocumentKills; ++kill) {
            Child child(arguments(kill));
            QVERIFY2(child.ready(), qPrintable(child.errors()));
            child.saveAndKillAfter(randomMoment(wholeSave));
            const std::string now = readBytes(target);
            if (now == contents[onDisk]) {
                ++outcomes.old;
            } else if (now == contents[1 - onDisk]) {
                ++outcomes.fresh;
                const auto versions = Versions::of(target.toStdString());
                QVERIFY2(!versions.empty() && Versions::read(versions.front()) == contents[onDisk],
                         qPrintable(QString("kill %1 replaced the file and kept no whole version "
                                            "of what it replaced")
                                        .arg(kill)));
                onDisk = 1 - onDisk;
            } else {
                ++outcomes.other;
                qWarning("kill %d left %zu bytes that are neither the old nor the new text", kill,
                         now.size());
            }
        }
        // Every version listed is one of the texts whole, never a part of one.
        for (const Versions::Version& version : Versions::of(target.toStdString())) {
            const std::string kept = Versions::read(version);
            QVERIFY2(kept == contents[0] || kept == contents[1],
                     qPrintable(QString::fromStdString(version.path)));
        }
        outcomes.stale = leftovers(path("work"), {"mission.map"});
        qInfo("%s", qPrintable(outcomes.summary("document", kDocumentKills)));
        QCOMPARE(outcomes.other, 0);
        // A kill leaves at most the one temporary file its save had named.
        QVERIFY(outcomes.stale.size() <= kDocumentKills);
        for (const QString& name : outcomes.stale)
            QVERIFY2(temporaryName("mission.map").match(name).hasMatch(), qPrintable(name));
    }

    void settingsKilledWhileSavingAreOldOrNewAndWhole()
    {
        QVERIFY(QDir().mkpath(path("prog")));
        QVERIFY(QDir().mkpath(path("scratch")));
        const QString executable = path("prog/jovedit");
        const QString settings = path("prog/jovedit.INI");
        Platform::writeFile(settings.toStdString(), settingsWithNotes(100, 3));

        // What a whole save with the window's top at `top` makes of the
        // settings now on disk, saved in a copy beside a scratch executable.
        auto expectedAfterSave = [&](int top) {
            const std::string scratch = path("scratch/jovedit.INI").toStdString();
            Platform::writeFile(scratch, readBytes(settings));
            AllEdit all;
            RecordingWindow window;
            MemoryEditor editor;
            ScriptedDialogs dialogs;
            all.attach(window, editor, dialogs);
            all.executablePath = path("scratch/jovedit").toStdString();
            all.LoadCodePage();
            all.LoadSettings();
            window.topValue = top;
            all.SaveSettings();
            return DocumentCodec::readFileBytes(scratch);
        };
        // Each save writes its own top value: 100.. while timing, 200.. while
        // killing, so a kill's new text never equals the text before it.
        auto arguments = [&](int top) {
            return QStringList{"settings", executable, QString::number(top)};
        };

        std::string expected;
        const qint64 wholeSave = measureWholeSave(
            [&](int round) {
                expected = expectedAfterSave(100 + round);
                return arguments(100 + round);
            },
            [&](int) { return readBytes(settings) == expected; });
        qInfo("a whole settings save takes %lld ms", wholeSave);

        Outcomes outcomes;
        for (int kill = 0; kill < kSettingsKills; ++kill) {
            const std::string old = readBytes(settings);
            const std::string fresh = expectedAfterSave(200 + kill);
            QVERIFY(fresh != old);
            Child child(arguments(200 + kill));
            QVERIFY2(child.ready(), qPrintable(child.errors()));
            child.saveAndKillAfter(randomMoment(wholeSave));
            const std::string now = readBytes(settings);
            if (now == old)
                ++outcomes.old;
            else if (now == fresh)
                ++outcomes.fresh;
            else
                ++outcomes.other;
        }
        outcomes.stale = leftovers(path("prog"), {"jovedit.INI"});
        qInfo("%s", qPrintable(outcomes.summary("settings", kSettingsKills)));
        QCOMPARE(outcomes.other, 0);
        QVERIFY(outcomes.stale.size() <= kSettingsKills);
        for (const QString& name : outcomes.stale)
            QVERIFY2(temporaryName("jovedit.INI").match(name).hasMatch(), qPrintable(name));
    }
};

QTEST_GUILESS_MAIN(SaveKillTest)
#include "tst_savekill.moc"

// Find in files in the real main window (on $DISPLAY, else offscreen) over 1,000 missions of
// 100 KB (100 MB, in the cache once written and read), against `grep -rc`
// over the same folder in the same run:
//   grep_ms          grep -rc WORD FOLDER, its whole run (and -rci for any case)
//   search_ms        from Find to the search's end, every row shown
//   first_rows_ms    from Find to the first rows in the list (budget 100)
//   longest_busy_ms  the longest a 1 ms timer was kept waiting meanwhile (16)
// Each run prints its figures; the medians come last. The files go into a
// temporary folder, the state and settings folders too.
//
//   files_probe [runs]
#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "AllEdit.h"
#include "FileSearch.h"
#include "FindInFiles.h"
#include "FindInFilesFeature.h"
#include "Heartbeat.h"
#include "QuietDialogs.h"
#include "RecoveryJournal.h"
#include "Unit1.h"

namespace {

constexpr int kFiles = 1000;
constexpr size_t kFileBytes = 100 * 1024;

// A mission of about 100 KB with CR LF breaks and "Tarpon" on a line in 200.
std::string mission(int number)
{
    std::string text;
    text.reserve(kFileBytes + 256);
    for (size_t i = 0; text.size() < kFileBytes; ++i) {
        char line[128];
        std::snprintf(line, sizeof line,
                      "    Ship_%04d_%05zu = CreateShip(\"%s\", %5zu, %5zu); // wing %4zu\r\n",
                      number, i, i % 200 == 7 ? "Tarpon " : "Fighter", i % 977, (i * 7) % 1009,
                      i % 4000);
        text += line;
    }
    return text;
}

void writeBytes(const QString& path, const std::string& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(bytes.data(), qint64(bytes.size())) != qint64(bytes.size())) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        std::exit(1);
    }
}

double msSince(const QElapsedTimer& clock)
{
    return double(clock.nsecsElapsed()) / 1e6;
}

double grepMs(const QString& folder, bool anyCase)
{
    QProcess grep;
    grep.setStandardOutputFile(QProcess::nullDevice());
    QElapsedTimer clock;
    clock.start();
    grep.start("grep", {anyCase ? "-rci" : "-rc", "Tarpon", folder});
    grep.waitForFinished(-1);
    return msSince(clock);
}

struct Figures {
    double grep = 0, search = 0, firstRows = 0, busy = 0, core = 0;
};

// The worker's part alone: the walk and the matching, no window.
double coreMs(const QString& folder, bool matchCase)
{
    const CodePage codePage;
    const Search::Pattern matcher =
        FileSearch::patternFor("Tarpon", {matchCase, false, false}, codePage);
    const std::atomic<bool> cancel = false;
    QElapsedTimer clock;
    clock.start();
    FileSearch::searchFolder(
        folder.toStdString(), FileSearch::kDefaultMask, matcher, cancel,
        [](FileSearch::FileHits&&) {}, [](size_t, size_t) {});
    return msSince(clock);
}

Figures searchOnce(TForm1& form, const QString& folder, bool matchCase)
{
    FindInFiles& panel = form.feature<FindInFilesFeature>().panel();
    panel.open("Tarpon");
    panel.folderField()->setText(folder);
    panel.matchCaseBox()->setChecked(matchCase);
    bool ended = false;
    const auto connection =
        QObject::connect(&panel, &FindInFiles::searchEnded, [&] { ended = true; });
    Figures figures;
    figures.grep = grepMs(folder, !matchCase);
    figures.core = coreMs(folder, matchCase);
    Heartbeat heartbeat;
    heartbeat.take();
    QElapsedTimer clock;
    clock.start();
    panel.start();
    while (!ended) {
        QApplication::processEvents(QEventLoop::AllEvents, 1);
        if (figures.firstRows == 0 && panel.results()->count() > 0)
            figures.firstRows = msSince(clock);
    }
    figures.search = msSince(clock);
    figures.busy = heartbeat.take().wallMs;
    QObject::disconnect(connection);
    // What was found is said with each run, so that a wrong search is never
    // taken for a fast one.
    std::printf("  %s; %d rows\n", qPrintable(panel.statusLabel()->text()),
                panel.results()->count());
    return figures;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv)
{
    // At the real window on an X display (Xvfb) when there is one.
    if (qEnvironmentVariableIsEmpty("DISPLAY")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir dir;
    qputenv("XDG_STATE_HOME", (dir.path() + "/state").toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (dir.path() + "/config").toLocal8Bit());
    QApplication app(argc, argv);
    const int runs = argc > 1 ? std::atoi(argv[1]) : 5;
    const QString folder = dir.path() + "/missions";
    QDir().mkpath(folder);
    for (int i = 0; i < kFiles; ++i)
        writeBytes(folder + QString("/M%1.MAP").arg(i, 4, 10, QChar('0')), mission(i));

    AllEdit all;
    all.executablePath = (dir.path() + "/jovedit").toStdString();
    QuietDialogs dialogs;
    TForm1 form(all, &dialogs);
    form.OnCreate({});
    form.show();
    grepMs(folder, false);  // into the cache
    for (const bool matchCase : {true, false}) {
        std::vector<Figures> all;
        for (int run = 0; run < runs; ++run) {
            const Figures f = searchOnce(form, folder, matchCase);
            std::printf(
                "%s run %d: grep_ms %.1f core_ms %.1f search_ms %.1f first_rows_ms %.1f "
                "longest_busy_ms %.1f\n",
                matchCase ? "case" : "any case", run + 1, f.grep, f.core, f.search, f.firstRows,
                f.busy);
            all.push_back(f);
        }
        const auto of = [&](double Figures::*member) {
            std::vector<double> values;
            for (const Figures& f : all) values.push_back(f.*member);
            return median(values);
        };
        std::printf(
            "%s median: grep_ms %.1f core_ms %.1f search_ms %.1f (%.2fx) first_rows_ms "
            "%.1f longest_busy_ms %.1f\n",
            matchCase ? "case (grep -rc)" : "any case (grep -rci)", of(&Figures::grep),
            of(&Figures::core), of(&Figures::search), of(&Figures::search) / of(&Figures::grep),
            of(&Figures::firstRows), of(&Figures::busy));
    }
    form.journal().closed();
    return 0;
}

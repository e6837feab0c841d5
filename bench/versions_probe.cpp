// File > Earlier versions... with twenty kept versions of a 20 MB mission, in
// the real main window, offscreen:
//   shown_ms        from the command to the dialog's first paint (budget 200)
//   preview_ms      from the command to the newest version's text in the preview
//   counts_ms       from the command to the last "lines changed" filled in
//   longest_stall_ms the longest the window's event loop stayed away while
//                   the counts were made (a 5 ms timer that should tick)
// Each figure is the median of RUNS openings (5 unless given), each run's
// figures are printed too. The mission and its versions are written into a
// temporary folder, and the state folder is one there too.
//
//   versions_probe [runs]
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPointer>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "AllEdit.h"
#include "Paths.h"
#include "QuietDialogs.h"
#include "ScintillaEditor.h"
#include "Unit1.h"
#include "Versions.h"
#include "VersionsDialog.h"

namespace {

constexpr int kVersions = 20;
constexpr size_t kMissionBytes = size_t(20) << 20;

std::string missionLine(int i, int edit)
{
    char line[96];
    std::snprintf(line, sizeof line, "Ship_%06d = CreateShip(\"Fighter\", %d, %d); // %d", i,
                  i % 977, (i * 7 + edit) % 1009, i % 40);
    return line;
}

// About 20 MB of mission text; version `edit` (1, 2, ...) has every line
// whose number `edit + 1` divides changed, so each version differs by a
// different number of lines.
std::string mission(int edit)
{
    std::string text;
    text.reserve(kMissionBytes + 128);
    for (int i = 0; text.size() < kMissionBytes; ++i) {
        text += missionLine(i, edit > 0 && i % (edit + 1) == 0 ? edit : 0);
        text += "\r\n";
    }
    return text;
}

void writeBytes(const std::string& path, const std::string& bytes)
{
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(bytes.data(), qint64(bytes.size())) != qint64(bytes.size())) {
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
        std::exit(1);
    }
}

double msSince(const QElapsedTimer& clock)
{
    return double(clock.nsecsElapsed()) / 1e6;
}

// Notes the end of the first paint of what it watches.
class FirstPaint : public QObject {
public:
    const QElapsedTimer* clock = nullptr;
    double paintedAtMs = -1;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && paintedAtMs < 0) {
            paintedAtMs = 0;
            QTimer::singleShot(0, this, [this] { paintedAtMs = msSince(*clock); });
        }
        return QObject::eventFilter(watched, event);
    }
};

struct Run {
    double shownMs = -1, previewMs = -1, countsMs = -1, stallMs = 0;
};

Run openOnce(TForm1& form)
{
    Run run;
    QElapsedTimer clock;
    FirstPaint paint;
    paint.clock = &clock;
    QElapsedTimer tick;
    QTimer ticker;
    ticker.setInterval(5);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        run.stallMs = std::max(run.stallMs, msSince(tick));
        tick.restart();
    });
    clock.start();
    form.FileVersions1->trigger();
    QPointer<VersionsDialog> dialog = form.findChild<VersionsDialog*>();
    if (!dialog) return run;
    dialog->installEventFilter(&paint);
    dialog->onCountsDone = [&] { run.countsMs = msSince(clock); };
    tick.start();
    ticker.start();
    while (run.countsMs < 0 || paint.paintedAtMs <= 0 || run.previewMs < 0) {
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        if (run.previewMs < 0 && dialog->preview->length() > 0) run.previewMs = msSince(clock);
    }
    ticker.stop();
    run.shownMs = paint.paintedAtMs;
    dialog->close();
    QApplication::processEvents();
    return run;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    QTemporaryDir work;
    qputenv("XDG_STATE_HOME", (work.path() + "/state").toLocal8Bit());
    QApplication app(argc, argv);

    const std::string file = (work.path() + "/big.map").toStdString();
    writeBytes(file, mission(0));
    const std::string folder = Versions::folderOf(file, true);
    for (int edit = 1; edit <= kVersions; ++edit)
        writeBytes(folder + kPathSeparator +
                       Versions::versionName(1700000000000000000LL + edit * 60000000000LL),
                   mission(edit));

    AllEdit all;
    QuietDialogs dialogs;
    TForm1 form(all, &dialogs);
    form.SynEdit1->readFile(file);
    form.setSavePath(file);
    form.setGeometry(20, 20, 880, 629);
    form.show();
    QApplication::processEvents();

    std::vector<double> shown, preview, counts, stalls;
    for (int i = 0; i < runs; ++i) {
        const Run run = openOnce(form);
        std::printf("run %d: shown_ms %.1f preview_ms %.1f counts_ms %.1f longest_stall_ms %.1f\n",
                    i + 1, run.shownMs, run.previewMs, run.countsMs, run.stallMs);
        shown.push_back(run.shownMs);
        preview.push_back(run.previewMs);
        counts.push_back(run.countsMs);
        stalls.push_back(run.stallMs);
    }
    std::printf("versions %d of %.1f MB, %d lines\n", kVersions,
                double(QFile(QString::fromStdString(file)).size()) / (1 << 20),
                form.SynEdit1->lineCount());
    std::printf("median: shown_ms %.1f preview_ms %.1f counts_ms %.1f longest_stall_ms %.1f\n",
                median(shown), median(preview), median(counts), median(stalls));
    return 0;
}

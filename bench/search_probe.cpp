// The search bar in the real main window, offscreen, on the first search
// after a load:
//   first_hit_ms     200 MB: the longest from a key typed in the bar's field
//                    to its hit selected (budget 50)
//   count_ms         200 MB: from the word's last key to "1 of 100000" shown
//                    (budget 1000)
//   longest_busy_ms  200 MB: the longest a 1 ms timer was kept waiting while
//                    the count was made (budget 16)
//   bar_longest_ms   the same stretch, the bar's own share: the longest one
//                    event of the bar (a slice, a key in its field) took
//   replace_all_ms   20 MB: Replace all of 100,000 matches, from the click to
//                    the window idle again (budget 1000)
//   undo_ok, journal_reports, journal_removals, journal_insertions: one Ctrl+Z
//                    gives the text back; the journal was told of one change
// Each figure is printed with its run; the files are written into a
// temporary folder, and the state and settings folders are there too.
//
//   search_probe [runs]
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "AllEdit.h"
#include "Heartbeat.h"
#include "QuietDialogs.h"
#include "RecoveryJournal.h"
#include "ScintillaEditor.h"
#include "SearchBar.h"
#include "SearchBarFeature.h"
#include "StatusNote.h"
#include "Unit1.h"

namespace {

constexpr int kMatches = 100000;

std::string missionLine(size_t i, bool hit)
{
    char line[128];
    std::snprintf(line, sizeof line,
                  "    Ship_%07zu = CreateShip(\"%s\", %5zu, %5zu); // wing %4zu\n", i,
                  hit ? "Tarpon " : "Fighter", i % 977, (i * 7) % 1009, i % 4000);
    return line;
}

// About `bytes` of mission lines, `kMatches` of them holding Tarpon, spread
// evenly, and Marlin once, on the last line; the first line is a brace, so
// that the bar opens with no word at the caret.
std::string mission(size_t bytes)
{
    std::string text = "{\n";
    text.reserve(bytes + 1024);
    const size_t every = bytes / missionLine(0, false).size() / kMatches;
    for (size_t i = 0; i < every * kMatches; ++i) text += missionLine(i, i % every == every / 2);
    text += "} // Marlin\n";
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

template <typename Done>
void waitFor(Done done)
{
    while (!done()) QApplication::processEvents(QEventLoop::AllEvents, 1);
}

// Times each event the bar's own objects take (its slices' timer, its
// field's keys), so that the bar's stretches are told apart from the other
// work of the window that falls in the same turn of the loop.
class TimedApplication : public QApplication {
public:
    using QApplication::QApplication;
    bool notify(QObject* receiver, QEvent* event) override
    {
        if (!watched || !within(receiver)) return QApplication::notify(receiver, event);
        QElapsedTimer clock;
        clock.start();
        const bool taken = QApplication::notify(receiver, event);
        longestMs = std::max(longestMs, msSince(clock));
        return taken;
    }
    QObject* watched = nullptr;
    double longestMs = 0;

private:
    bool within(const QObject* object) const
    {
        for (; object; object = object->parent())
            if (object == watched) return true;
        return false;
    }
};

TimedApplication* timed()
{
    return static_cast<TimedApplication*>(QCoreApplication::instance());
}

// Hands each change on to the journal and counts what it is told.
class CountingWatcher : public ChangeWatcher {
public:
    explicit CountingWatcher(ChangeWatcher& journal) : journal_(journal) {}
    void changeComing(long position, long removed, std::string_view inserted) override
    {
        (removed ? removals : insertions) += 1;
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

struct Window {
    AllEdit all;
    QuietDialogs dialogs;
    TForm1 form;
    explicit Window(const QString& folder, const QString& file)
        : all(prepared(folder)), form(all, &dialogs)
    {
        all.LoadCodePage();
        form.SynEdit1->readFile(file.toStdString());
        form.OnCreate({});
        form.setGeometry(20, 20, 880, 629);
        form.show();
        form.SynEdit1->setFocus();
        form.SynEdit1->goToPosition(0);
        QElapsedTimer settle;
        settle.start();
        // SEARCH_PROBE_WAIT_MS: how long after the load the search starts
        // (by default 900, and 600 more watched without the bar: the checks
        // and the fold levels are still catching up).
        const int wait = qEnvironmentVariableIsSet("SEARCH_PROBE_WAIT_MS")
                             ? qEnvironmentVariableIntValue("SEARCH_PROBE_WAIT_MS")
                             : 900;
        waitFor([&] { return settle.elapsed() > wait; });
    }
    static AllEdit prepared(const QString& folder)
    {
        AllEdit all;
        all.executablePath = (folder + "/jovedit").toStdString();
        return all;
    }
    SearchBar& bar() { return form.feature<SearchBarFeature>().bar(); }
    QLineEdit& field() { return *bar().findChild<QLineEdit*>("SearchText"); }
};

void typeKey(QWidget* into, QChar c)
{
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
    QApplication::sendEvent(into, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
    QApplication::sendEvent(into, &release);
}

void searchRun(const QString& folder, const QString& big)
{
    Window window(folder, big);
    // What the window's other work (the checks, the fold levels catching up)
    // keeps it busy for without the bar, over the 600 ms a count takes.
    Heartbeat* idle = new Heartbeat;
    QElapsedTimer quiet;
    quiet.start();
    waitFor([&] { return quiet.elapsed() > 600; });
    const double idleBusy = idle->take().wallMs;
    delete idle;
    window.form.SearchBar1->trigger();
    timed()->watched = &window.bar();
    timed()->longestMs = 0;
    double firstHit = 0;
    const QString word = "Tarpon";
    QElapsedTimer clock;
    Heartbeat* beat = nullptr;
    for (int i = 0; i < word.size(); ++i) {
        if (i + 1 == word.size()) beat = new Heartbeat;
        clock.start();
        typeKey(&window.field(), word[i]);
        const QString typed = word.left(i + 1);
        waitFor([&] {
            return window.form.SynEdit1->selectedText().compare(typed, Qt::CaseInsensitive) == 0;
        });
        firstHit = std::max(firstHit, msSince(clock));
    }
    waitFor([&] { return !window.bar().busy(); });
    const double countMs = msSince(clock);
    const Heartbeat::Gap busy = beat->take();
    const double barBusy = timed()->longestMs;
    timed()->watched = nullptr;
    const QString counted = window.bar().countShown();
    // A word found once, at the very end: the hunt reads the whole text.
    window.field().clear();
    beat->take();
    clock.start();
    // Keys a fast typist's 30 ms apart: each one its own turn of the loop.
    for (const QChar c : QString("Marlin")) {
        typeKey(&window.field(), c);
        QElapsedTimer gap;
        gap.start();
        waitFor([&] { return gap.elapsed() >= 30; });
    }
    waitFor([&] { return window.form.SynEdit1->selectedText() == "Marlin"; });
    const double farMs = msSince(clock);
    const Heartbeat::Gap farBusy = beat->take();
    // The same jump without the bar, for comparison: the component shows
    // the end of the text for the first time.
    QElapsedTimer pause;
    pause.start();
    waitFor([&] { return pause.elapsed() > 300; });
    window.form.SynEdit1->goToPosition(0);
    pause.start();
    waitFor([&] { return pause.elapsed() > 300; });
    beat->take();
    window.form.SynEdit1->selectFromTo(window.form.SynEdit1->textLength() - 7,
                                       window.form.SynEdit1->textLength() - 1);
    pause.start();
    waitFor([&] { return pause.elapsed() > 300; });
    const Heartbeat::Gap jumpBusy = beat->take();
    delete beat;
    std::printf(
        "first_hit_ms=%.1f count_ms=%.0f longest_busy_ms=%.1f (cpu %.1f) bar_longest_ms=%.1f "
        "count=\"%s\" "
        "far_hit_ms=%.0f far_longest_busy_ms=%.1f jump_without_bar_busy_ms=%.1f "
        "busy_without_bar_ms=%.1f\n",
        firstHit, countMs, busy.wallMs, busy.cpuMs, barBusy, qPrintable(counted), farMs,
        farBusy.wallMs, jumpBusy.wallMs, idleBusy);
    window.form.SynEdit1->setModified(false);
    window.form.journal().closed();
}

void replaceRun(const QString& folder, const QString& mid)
{
    Window window(folder, mid);
    ScintillaEditor& editor = *window.form.SynEdit1;
    const std::string before = editor.componentText();
    window.form.SearchBar1->trigger();
    for (const QChar c : QString("Tarpon")) typeKey(&window.field(), c);
    waitFor([&] { return !window.bar().busy(); });
    window.bar().findChild<QLineEdit*>("ReplaceText")->setText("Tarpon2");
    CountingWatcher counter(window.form.journal());
    editor.setChangeWatcher(&counter);
    QElapsedTimer clock;
    clock.start();
    window.bar().findChild<QPushButton*>("SearchReplaceAll")->click();
    QApplication::processEvents();
    const double replaceMs = msSince(clock);
    waitFor([&] { return !window.bar().busy(); });
    const QString counted = window.bar().countShown();
    editor.setChangeWatcher(&window.form.journal());
    editor.undo();
    const bool undoOk = editor.componentText() == before;
    std::printf(
        "replace_all_ms=%.0f note=\"%s\" count_after=\"%s\" undo_ok=%d journal_reports=%d "
        "journal_removals=%d journal_insertions=%d\n",
        replaceMs, qPrintable(window.form.recoveryState->note()), qPrintable(counted), undoOk,
        counter.reports, counter.removals, counter.insertions);
    editor.setModified(false);
    window.form.journal().closed();
}

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    QTemporaryDir dir;
    qputenv("XDG_STATE_HOME", (dir.path() + "/state").toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (dir.path() + "/config").toLocal8Bit());
    TimedApplication app(argc, argv);
    // The starter library and scheme, as a portable copy has them.
    for (const char* name : {"Allperemen.txt", "C.hgl"})
        QFile::copy(QString(JOV_DATA) + "/" + name, dir.filePath(name));
    const QString big = dir.filePath("big.map"), mid = dir.filePath("mid.map");
    writeBytes(big, mission(size_t(200) << 20));
    writeBytes(mid, mission(size_t(20) << 20));
    for (int run = 0; run < runs; ++run) {
        std::printf("run %d: ", run + 1);
        searchRun(dir.path(), big);
        std::printf("run %d: ", run + 1);
        replaceRun(dir.path(), mid);
        std::fflush(stdout);
    }
    return 0;
}

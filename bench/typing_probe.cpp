// Types into the real main window, offscreen, as a person does: one key, then
// a pause, and again, with a large document open. The in-process keystroke
// benchmarks time a key and its paint; what a person meets is also whatever
// the window does between keys (timers, idle work, checks that follow a
// change), so this probe watches the window's thread for the whole run:
//   first_busy_ms   the longest the event loop stayed away, from the first key
//                   up to the second (the first change of the document)
//   max_busy_ms     the same, the longest over every later key
//   median_busy_ms  the median of the later keys' longest
//   first_cpu_ms, max_cpu_ms  the thread's CPU time within those longest
//                   intervals (a busy machine stretches the wall time only)
//   first_written_kb  what the process handed to write() up to the second key
//   written_kb_per_key  the same, per later key on average
//   jump_after_edit_ms  the longest busy at Ctrl+End after a key typed at
//                   the top, once the whole document has been shown
//   keys, pause_ms, recovery  the run's settings
// and, on the error stream, each key's figures.
//
//   typing_probe <folder holding Allperemen.txt and C.hgl> <file>
//                [keys=50] [pause ms=2000] [recovery=off]
//
// recovery: "on" keeps the record in a temporary state folder of the probe's
// own, "off" takes the journal off the editor, and "unwritable" gives it a
// state folder that cannot be made, as on a full or read-only disk.
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <string>
#include <vector>

#include "AllEdit.h"
#include "Heartbeat.h"
#include "QuietDialogs.h"
#include "ScintillaEditor.h"
#include "Unit1.h"

namespace {

// Bytes the whole process (its worker threads included) handed to write().
long long writtenBytes()
{
    std::ifstream io("/proc/self/io");
    for (std::string key; io >> key;) {
        long long value = 0;
        io >> value;
        if (key == "wchar:") return value;
    }
    return 0;
}

// The event loop runs as the program's own does, asleep when it has nothing
// to do (processEvents with a time limit would spin).
void waitMs(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

// The key is sent from the event loop, as a real one arrives, so that its
// cost falls in the intervals the heartbeat sees.
void typeKey(QWidget& to, int key, Qt::KeyboardModifiers modifiers, const QString& text = {})
{
    QTimer::singleShot(0, &to, [&to, key, modifiers, text] {
        QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
        QApplication::sendEvent(&to, &press);
        QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
        QApplication::sendEvent(&to, &release);
    });
}

double median(std::vector<double> values)
{
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    if (argc < 3 || argc > 6) {
        std::fprintf(stderr,
                     "usage: typing_probe <library folder> <file> [keys] [pause ms] "
                     "[recovery on|off|unwritable]\n");
        return 2;
    }
    const int keys = std::max(2, argc > 3 ? std::atoi(argv[3]) : 50);
    const int pauseMs = std::max(1, argc > 4 ? std::atoi(argv[4]) : 2000);
    const std::string recovery = argc > 5 ? argv[5] : "off";
    if (recovery != "on" && recovery != "off" && recovery != "unwritable") {
        std::fprintf(stderr, "recovery is on, off or unwritable\n");
        return 2;
    }

    QTemporaryDir state;
    if (!state.isValid()) return 1;
    QString stateHome = state.path();
    if (recovery == "unwritable") {
        // A folder inside a plain file cannot be made, not even by root.
        const QString file = state.filePath("file");
        std::ofstream(file.toStdString()) << "not a folder";
        stateHome = file + "/state";
    }
    qputenv("XDG_STATE_HOME", stateHome.toLocal8Bit());
    QApplication app(argc, argv);
    AllEdit all;
    all.executablePath = std::string(argv[1]) + "/jovedit";
    QuietDialogs dialogs;
    TForm1 form(all, &dialogs);
    ScintillaEditor& editor = *form.SynEdit1;
    if (recovery == "off") editor.setChangeWatcher(nullptr);
    form.OnCreate({argv[2]});
    form.setGeometry(20, 20, 880, 629);
    form.show();
    form.activateWindow();
    editor.setFocus();
    // A person reads before typing: the window settles, and the caret goes
    // to the middle of the document.
    waitMs(1000);
    editor.moveCaretToLine(editor.lineCount() / 2);
    waitMs(500);

    Heartbeat heartbeat;
    std::vector<Heartbeat::Gap> gaps;
    std::vector<long long> written;
    long long writtenBefore = writtenBytes();
    for (int k = 0; k < keys; ++k) {
        typeKey(editor, Qt::Key_A, Qt::NoModifier, "a");
        waitMs(pauseMs);
        gaps.push_back(heartbeat.take());
        const long long now = writtenBytes();
        written.push_back(now - writtenBefore);
        writtenBefore = now;
    }

    // Typing near the top, then a jump to the end: the lines in between were
    // shown before (the first jump) and have not changed.
    typeKey(editor, Qt::Key_End, Qt::ControlModifier);
    waitMs(pauseMs);
    typeKey(editor, Qt::Key_Home, Qt::ControlModifier);
    waitMs(pauseMs);
    typeKey(editor, Qt::Key_A, Qt::NoModifier, "a");
    waitMs(pauseMs);
    heartbeat.take();
    typeKey(editor, Qt::Key_End, Qt::ControlModifier);
    waitMs(pauseMs);
    const Heartbeat::Gap jump = heartbeat.take();

    std::vector<double> later;
    Heartbeat::Gap worst;
    long long laterWritten = 0, largestWritten = 0;
    for (size_t k = 1; k < gaps.size(); ++k) {
        later.push_back(gaps[k].wallMs);
        if (gaps[k].wallMs > worst.wallMs) worst = gaps[k];
        laterWritten += written[k];
        largestWritten = std::max(largestWritten, written[k]);
    }
    // A copy of the text (a snapshot, or the base file's copy) lands in one
    // key's share; the others write what their change takes.
    const double otherKeys = double(std::max(keys - 2, 1));
    std::printf(
        "first_busy_ms=%.1f max_busy_ms=%.1f median_busy_ms=%.1f first_cpu_ms=%.1f "
        "max_cpu_ms=%.1f first_written_kb=%.1f written_kb_per_key=%.1f "
        "largest_written_kb=%.1f written_kb_per_other_key=%.1f keys=%d "
        "jump_after_edit_ms=%.1f pause_ms=%d recovery=%s\n",
        gaps[0].wallMs, worst.wallMs, median(later), gaps[0].cpuMs, worst.cpuMs,
        double(written[0]) / 1024, double(laterWritten) / 1024 / double(keys - 1),
        double(largestWritten) / 1024, double(laterWritten - largestWritten) / 1024 / otherKeys,
        keys, jump.wallMs, pauseMs, recovery.c_str());
    for (size_t k = 0; k < gaps.size(); ++k)
        std::fprintf(stderr, "key %zu: busy %.1f ms (cpu %.1f ms), written %lld bytes\n", k + 1,
                     gaps[k].wallMs, gaps[k].cpuMs, written[k]);
    // The document is left as it was, with no question and no record.
    editor.setModified(false);
    return 0;
}

// Opens one file in the real main window, offscreen, and reports what a user
// would feel and what the process holds:
//   load_ms          reading the file into the editor (the window is not up yet)
//   first_paint_ms   from the end of the load to the editor's first paint
//   longest_stall_ms the longest the event loop stays away during the second
//                    after the first paint (a 5 ms timer that should tick)
//   end_ms           jumping to the last line and painting it
//   key_end_ms, key_middle_ms  a typed letter, painted, at the end and in the
//                    middle of the document
//   rss_mb           resident memory once the document is up and painted
//   peak_mb          the peak resident memory up to then, the load included
//   final_peak_mb    the peak at the end, after the jump and the keystrokes
//   file_mb          the size of the file
//
//   open_probe <folder holding Allperemen.txt and C.hgl> <file>
#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QKeyEvent>
#include <QTimer>
#include <cstdio>
#include <fstream>
#include <string>

#include "AllEdit.h"
#include "QuietDialogs.h"
#include "ScintillaEditor.h"
#include "Unit1.h"

namespace {

using Sci = QsciScintillaBase;

// VmRSS or VmHWM of this process, in MB.
double statusMegabytes(const std::string& field)
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind(field + ":", 0) == 0) return std::stod(line.substr(field.size() + 1)) / 1024;
    return 0;
}

class FirstPaint : public QObject {
public:
    QElapsedTimer clock;
    double paintedAtMs = -1;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && paintedAtMs < 0) {
            paintedAtMs = 0;
            QTimer::singleShot(0, this,
                               [this] { paintedAtMs = double(clock.nsecsElapsed()) / 1e6; });
        }
        return QObject::eventFilter(watched, event);
    }
};

void waitFor(const std::function<bool()>& done)
{
    while (!done()) QApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
}

double msSince(const QElapsedTimer& clock)
{
    return double(clock.nsecsElapsed()) / 1e6;
}

double timedKey(ScintillaEditor& editor)
{
    QElapsedTimer clock;
    clock.start();
    QKeyEvent press(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, "x");
    QApplication::sendEvent(&editor, &press);
    QApplication::processEvents();
    return msSince(clock);
}

double longestStall(int forMs)
{
    QElapsedTimer clock, sinceTick;
    clock.start();
    sinceTick.start();
    double longest = 0;
    QTimer tick;
    tick.setInterval(5);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        longest = std::max(longest, msSince(sinceTick));
        sinceTick.restart();
    });
    tick.start();
    waitFor([&] { return clock.elapsed() >= forMs; });
    return longest;
}

}  // namespace

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    if (argc != 3) {
        std::fprintf(stderr, "usage: open_probe <library folder> <file>\n");
        return 2;
    }
    QApplication app(argc, argv);
    // Before the window exists: the browser moves the current folder.
    const double fileMegabytes = double(QFileInfo(argv[2]).size()) / (1024 * 1024);
    AllEdit all;
    all.executablePath = std::string(argv[1]) + "/jovedit";
    QuietDialogs dialogs;
    TForm1 form(all, &dialogs);
    ScintillaEditor& editor = *form.SynEdit1;
    all.LoadCodePage();

    QElapsedTimer clock;
    clock.start();
    editor.readFile(argv[2]);
    const double loadMs = msSince(clock);
    form.OnCreate({});

    FirstPaint firstPaint;
    editor.viewport()->installEventFilter(&firstPaint);
    firstPaint.clock.start();
    form.setGeometry(20, 20, 880, 629);
    form.show();
    editor.setFocus();
    waitFor([&] { return firstPaint.paintedAtMs > 0; });
    const double stallMs = longestStall(1000);
    const double rssMb = statusMegabytes("VmRSS");
    const double peakMb = statusMegabytes("VmHWM");

    clock.restart();
    editor.sci(Sci::SCI_DOCUMENTEND);
    QApplication::processEvents();
    const double endMs = msSince(clock);
    const double keyEndMs = timedKey(editor);
    editor.moveCaretToLine(editor.lineCount() / 2);
    QApplication::processEvents();
    const double keyMiddleMs = timedKey(editor);

    std::printf(
        "load_ms=%.1f first_paint_ms=%.1f longest_stall_ms=%.1f end_ms=%.1f "
        "key_end_ms=%.2f key_middle_ms=%.2f rss_mb=%.1f peak_mb=%.1f "
        "final_peak_mb=%.1f file_mb=%.1f\n",
        loadMs, firstPaint.paintedAtMs, stallMs, endMs, keyEndMs, keyMiddleMs, rssMb, peakMb,
        statusMegabytes("VmHWM"), fileMegabytes);
    editor.setModified(false);
    return 0;
}

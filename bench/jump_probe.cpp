// What a person meets right after opening a file, at the real window (run it
// on an X display: Xvfb), in the editor and, in the same run, in the bare
// component: a main window holding one QScintilla with a stock lexer, given
// the same bytes.
//
//   jump_probe editor|bare <folder holding Allperemen.txt and C.hgl> <file>
//              <action> [<action>...]
//
// The file is opened, the window shown and left to settle; then each action
// runs in turn, sent from the event loop as a real key or click arrives. For
// each one it prints a line:
//   action=NAME busy_ms=... busy_cpu_ms=... cpu_ms=... process_cpu_ms=...
// busy_ms is the longest the window's thread kept a 1 ms timer waiting from
// the action until the window was idle again, busy_cpu_ms that thread's CPU
// time within that longest wait, cpu_ms the thread's whole CPU time for the
// action and process_cpu_ms the whole process's (its workers included). A
// first line gives the open: open_ms (from the start of the load to the
// first paint), rss_mb and peak_mb.
//
// Actions: ctrl-end, ctrl-home, page-down (30 presses, 30 ms apart, the
// figures of the worst), click-low (a click on the vertical scroll bar just
// above its lower arrow), drag-thumb (the thumb dragged to the bottom),
// goto-last (the caret put on the last line and shown, as a Find hit does),
// keys (20 letters typed, 150 ms apart: the figures are per key, medians, the
// heartbeat off so that it costs nothing), keys-few (3 and 1, for a line of
// megabytes, where a key takes seconds), keys-empty (the same in a new,
// empty document), key-checked (a key typed at the end, and the time until
// the checks as you type have caught up with it). With JOV_PROBE_CHECKS=off
// the editor's checks are switched off first; with JOV_PROBE_BLOCKS=off its
// folding, =on its folding and the outline of blocks. The open line tells
// when the checks (and the fold levels and the outline) caught up with the
// load and the longest the window's thread was busy meanwhile. fold-all and
// unfold-all fold every outer block and unfold them; keys-settled takes the
// CPU of a key with all it sets going, until that caught up; keys-apart the
// process's CPU per key for keys 300 ms apart at the end. The open line's
// settled_cpu_ms is the process's CPU from its start until the load and all
// it set going were done.
#include <Qsci/qscilexercpp.h>
#include <Qsci/qsciscintilla.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "AllEdit.h"
#include "BlockFolding.h"
#include "BlocksFeature.h"
#include "BlocksView.h"
#include "DocumentScan.h"
#include "FoldingFeature.h"
#include "Heartbeat.h"
#include "ProblemsFeature.h"
#include "ProblemsView.h"
#include "QuietDialogs.h"
#include "ScintillaEditor.h"
#include "Unit1.h"

namespace {

using Sci = QsciScintillaBase;

double processCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

double statusMegabytes(const std::string& field)
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind(field + ":", 0) == 0) return std::stod(line.substr(field.size() + 1)) / 1024;
    return 0;
}

void waitMs(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

struct Figures {
    double busyMs = 0, busyCpuMs = 0, cpuMs = 0, processCpuMs = 0;
};

void post(const std::function<void()>& what)
{
    QTimer::singleShot(0, qApp, what);
}

void sendKey(QWidget& to, int key, Qt::KeyboardModifiers modifiers, const QString& text = {})
{
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
    QApplication::sendEvent(&to, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
    QApplication::sendEvent(&to, &release);
}

void sendMouse(QWidget& to, QEvent::Type type, QPoint at, Qt::MouseButtons buttons)
{
    const QPointF local(at);
    QMouseEvent event(type, local, to.mapToGlobal(local), Qt::LeftButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(&to, &event);
}

// Runs one step from the event loop and waits for the window to be idle
// again (`settleMs` after the step with no work of its own left).
Figures measure(const std::function<void()>& step, int settleMs, bool heartbeat = true)
{
    std::optional<Heartbeat> beat;
    if (heartbeat) beat.emplace();
    const double cpu0 = threadCpuMs(), process0 = processCpuMs();
    post(step);
    waitMs(settleMs);
    Figures f;
    if (heartbeat) {
        const Heartbeat::Gap gap = beat->take();
        f.busyMs = gap.wallMs;
        f.busyCpuMs = gap.cpuMs;
    }
    f.cpuMs = threadCpuMs() - cpu0;
    f.processCpuMs = processCpuMs() - process0;
    return f;
}

constexpr int DocumentScanPauseMs = DocumentScan::kPauseMs;

double median(std::vector<double> v)
{
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

void print(const char* action, const Figures& f)
{
    std::printf("action=%s busy_ms=%.1f busy_cpu_ms=%.1f cpu_ms=%.2f process_cpu_ms=%.2f\n", action,
                f.busyMs, f.busyCpuMs, f.cpuMs, f.processCpuMs);
    std::fflush(stdout);
}

class BareWindow {
public:
    BareWindow()
    {
        editor_ = new QsciScintilla;
        editor_->setLexer(new QsciLexerCPP(editor_));
        window_.setCentralWidget(editor_);
    }
    QMainWindow& window() { return window_; }
    QsciScintilla& editor() { return *editor_; }
    void load(const QString& path)
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) return;
        const QByteArray bytes = file.readAll();
        editor_->SendScintilla(Sci::SCI_APPENDTEXT, uintptr_t(bytes.size()), bytes.constData());
    }
    void clear() { editor_->clear(); }

private:
    QMainWindow window_;
    QsciScintilla* editor_;
};

}  // namespace

int main(int argc, char* argv[])
{
    if (argc < 5) {
        std::fprintf(stderr, "usage: jump_probe editor|bare <library folder> <file> <action>...\n");
        return 2;
    }
    const std::string kind = argv[1];
    QApplication app(argc, argv);
    QElapsedTimer openClock;

    std::unique_ptr<AllEdit> all;
    std::unique_ptr<QuietDialogs> dialogs;
    std::unique_ptr<TForm1> form;
    std::unique_ptr<BareWindow> bare;
    QWidget* window = nullptr;
    QsciScintilla* editor = nullptr;
    openClock.start();
    if (kind == "editor") {
        all = std::make_unique<AllEdit>();
        all->executablePath = std::string(argv[2]) + "/jovedit";
        dialogs = std::make_unique<QuietDialogs>();
        form = std::make_unique<TForm1>(*all, dialogs.get());
        form->OnCreate({argv[3]});
        if (qgetenv("JOV_PROBE_CHECKS") == "off") form->CheckAsIType1->setChecked(false);
        if (qgetenv("JOV_PROBE_BLOCKS") == "off") form->Folding1->setChecked(false);
        if (qgetenv("JOV_PROBE_BLOCKS") == "on") {
            form->Folding1->setChecked(true);
            form->ShowBlocks1->setChecked(true);
        }
        window = form.get();
        editor = form->SynEdit1;
    } else {
        bare = std::make_unique<BareWindow>();
        bare->load(QString::fromLocal8Bit(argv[3]));
        window = &bare->window();
        editor = &bare->editor();
    }
    window->setGeometry(20, 20, 880, 629);
    bool painted = false;
    double openMs = 0;
    struct PaintWatch : QObject {
        std::function<void()> onPaint;
        bool eventFilter(QObject*, QEvent* e) override
        {
            if (e->type() == QEvent::Paint && onPaint) QTimer::singleShot(0, this, onPaint);
            return false;
        }
    } watch;
    watch.onPaint = [&] {
        if (painted) return;
        painted = true;
        openMs = double(openClock.nsecsElapsed()) / 1e6;
    };
    editor->viewport()->installEventFilter(&watch);
    window->show();
    window->activateWindow();
    editor->setFocus();
    while (!painted) waitMs(5);
    editor->viewport()->removeEventFilter(&watch);
    // The checks of the whole document, in slices after the first paint.
    double checkedMs = 0, checkBusyMs = 0;
    if (form) {
        // Without the checks, the same stretch after the paint: what the
        // window does then anyway.
        Heartbeat afterPaint;
        const bool folding = form->Folding1->isChecked(), outline = form->ShowBlocks1->isChecked();
        if (form->CheckAsIType1->isChecked() || folding || outline) {
            while ((form->CheckAsIType1->isChecked() &&
                    !form->feature<ProblemsFeature>().problems().upToDate()) ||
                   (folding && !form->feature<FoldingFeature>().folding().upToDate()) ||
                   (outline && !form->feature<BlocksFeature>().blocks().upToDate()))
                waitMs(1);
            checkedMs = double(openClock.nsecsElapsed()) / 1e6;
        } else {
            waitMs(int(qEnvironmentVariableIntValue("JOV_PROBE_WATCH_MS")));
        }
        checkBusyMs = afterPaint.take().wallMs;
    }
    waitMs(1500);
    // The whole process's CPU from its start until all a load sets going
    // (the checks, the fold levels, the outline) caught up, and the window idle.
    const double settledCpuMs = processCpuMs();
    std::printf(
        "action=open open_ms=%.1f checked_ms=%.1f check_busy_ms=%.1f problems=%zu "
        "rss_mb=%.1f peak_mb=%.1f settled_cpu_ms=%.1f\n",
        openMs, checkedMs, checkBusyMs,
        form ? form->feature<ProblemsFeature>().problems().problemCount() : size_t(0),
        statusMegabytes("VmRSS"), statusMegabytes("VmHWM"), settledCpuMs);
    std::fflush(stdout);

    QScrollBar* bar = editor->verticalScrollBar();
    for (int a = 4; a < argc; ++a) {
        const std::string action = argv[a];
        if (action == "ctrl-end" || action == "ctrl-home") {
            const int key = action == "ctrl-end" ? Qt::Key_End : Qt::Key_Home;
            print(argv[a], measure([&] { sendKey(*editor, key, Qt::ControlModifier); }, 800));
        } else if (action == "keys-settled") {
            // A key at the end and everything it sets going (the checks, the
            // fold levels, the outline) until all of it caught up: the whole
            // CPU a key costs, medians of ten.
            if (!form) continue;
            sendKey(*editor, Qt::Key_End, Qt::ControlModifier);
            waitMs(500);
            const auto settled = [&] {
                return (!form->CheckAsIType1->isChecked() ||
                        form->feature<ProblemsFeature>().problems().upToDate()) &&
                       (!form->Folding1->isChecked() ||
                        form->feature<FoldingFeature>().folding().upToDate()) &&
                       (!form->ShowBlocks1->isChecked() ||
                        form->feature<BlocksFeature>().blocks().upToDate());
            };
            std::vector<double> cpu;
            for (int k = 0; k < 10; ++k) {
                const double before = processCpuMs();
                sendKey(*editor, Qt::Key_A, Qt::NoModifier, "a");
                waitMs(DocumentScanPauseMs + 10);
                while (!settled()) waitMs(1);
                waitMs(20);
                cpu.push_back(processCpuMs() - before);
            }
            std::printf("action=keys-settled process_cpu_ms=%.2f\n", median(cpu));
            std::fflush(stdout);
        } else if (action == "keys-apart") {
            // Twenty keys at the end, 300 ms apart (JOV_PROBE_KEY_GAP_MS), as
            // a person types, after a first one: the whole process's CPU over
            // the run, each key's scans and everything else included, per key.
            const int gap = qEnvironmentVariableIsSet("JOV_PROBE_KEY_GAP_MS")
                                ? qEnvironmentVariableIntValue("JOV_PROBE_KEY_GAP_MS")
                                : 300;
            sendKey(*editor, Qt::Key_End, Qt::ControlModifier);
            waitMs(1000);
            // The first key of a loaded document sets the recovery copy of
            // the whole file going; it is counted on its own.
            const double first = processCpuMs();
            sendKey(*editor, Qt::Key_A, Qt::NoModifier, "a");
            waitMs(3000);
            const double firstKeyMs = processCpuMs() - first;
            constexpr int kKeys = 20;
            const double before = processCpuMs();
            for (int k = 0; k < kKeys; ++k) {
                sendKey(*editor, Qt::Key_A, Qt::NoModifier, "a");
                waitMs(gap);
            }
            std::printf("action=keys-apart gap_ms=%d process_cpu_ms=%.3f first_key_cpu_ms=%.1f\n",
                        gap, (processCpuMs() - before) / kKeys, firstKeyMs);
            std::fflush(stdout);
        } else if (action == "fold-all" || action == "unfold-all") {
            if (!form) continue;
            QAction* command = action == "fold-all" ? form->FoldAll1 : form->UnfoldAll1;
            print(argv[a], measure([&] { command->trigger(); }, 800));
        } else if (action == "goto-last") {
            print(argv[a], measure(
                               [&] {
                                   const long last =
                                       editor->SendScintilla(Sci::SCI_GETLINECOUNT) - 1;
                                   editor->SendScintilla(Sci::SCI_GOTOLINE, (unsigned long)last);
                               },
                               800));
        } else if (action == "page-down") {
            Figures worst;
            for (int k = 0; k < 30; ++k) {
                const Figures f =
                    measure([&] { sendKey(*editor, Qt::Key_PageDown, Qt::NoModifier); }, 30);
                if (f.busyMs > worst.busyMs) worst = f;
            }
            print(argv[a], worst);
        } else if (action == "click-low") {
            const QPoint at(bar->width() / 2, bar->height() - bar->width() - 3);
            print(argv[a], measure(
                               [&] {
                                   sendMouse(*bar, QEvent::MouseButtonPress, at, Qt::LeftButton);
                                   sendMouse(*bar, QEvent::MouseButtonRelease, at, Qt::NoButton);
                               },
                               800));
        } else if (action == "drag-thumb") {
            // The thumb is at the top after the load; dragged in a few steps
            // to the bottom, as a hand does.
            const int x = bar->width() / 2, top = bar->width() + 4;
            const int bottom = bar->height() - bar->width() - 2;
            print(argv[a],
                  measure(
                      [&] {
                          sendMouse(*bar, QEvent::MouseButtonPress, {x, top}, Qt::LeftButton);
                          for (int s = 1; s <= 8; ++s)
                              sendMouse(*bar, QEvent::MouseMove, {x, top + (bottom - top) * s / 8},
                                        Qt::LeftButton);
                          sendMouse(*bar, QEvent::MouseButtonRelease, {x, bottom}, Qt::NoButton);
                      },
                      800));
        } else if (action == "key-checked") {
            // A key at the end; the time until the problems shown are those
            // of the text with it, and the longest busy stretch meanwhile.
            if (!form || !form->CheckAsIType1->isChecked()) continue;
            sendKey(*editor, Qt::Key_End, Qt::ControlModifier);
            waitMs(500);
            std::vector<double> settle, busy;
            for (int k = 0; k < 5; ++k) {
                Heartbeat beat;
                QElapsedTimer clock;
                clock.start();
                sendKey(*editor, Qt::Key_A, Qt::NoModifier, "a");
                while (!form->feature<ProblemsFeature>().problems().upToDate()) waitMs(1);
                settle.push_back(double(clock.nsecsElapsed()) / 1e6);
                busy.push_back(beat.take().wallMs);
                waitMs(300);
            }
            std::printf("action=key-checked settle_ms=%.1f busy_ms=%.1f\n", median(settle),
                        *std::max_element(busy.begin(), busy.end()));
            std::fflush(stdout);
        } else if (action == "keys" || action == "keys-few" || action == "keys-empty") {
            // A few keys where each one takes seconds (a line of megabytes).
            const int timed = action == "keys-few" ? 3 : 20, watched = action == "keys-few" ? 1 : 5;
            if (action == "keys-empty") {
                if (form)
                    form->FileNew1Execute();
                else
                    bare->clear();
                waitMs(300);
            }
            std::vector<double> cpu, process, busy;
            for (int k = 0; k < timed; ++k) {
                const Figures f =
                    measure([&] { sendKey(*editor, Qt::Key_A, Qt::NoModifier, "a"); }, 150, false);
                cpu.push_back(f.cpuMs);
                process.push_back(f.processCpuMs);
            }
            for (int k = 0; k < watched; ++k) {
                const Figures f =
                    measure([&] { sendKey(*editor, Qt::Key_A, Qt::NoModifier, "a"); }, 150);
                busy.push_back(f.busyMs);
            }
            Figures f;
            f.cpuMs = median(cpu);
            f.processCpuMs = median(process);
            f.busyMs = median(busy);
            print(argv[a], f);
        } else {
            std::fprintf(stderr, "unknown action %s\n", argv[a]);
            return 2;
        }
    }
    if (form) form->SynEdit1->setModified(false);
    return 0;
}

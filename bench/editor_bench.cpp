// In-process benchmarks of the editor's commands on large documents, each next
// to the baseline it is judged against. The files come from make_bench_files;
// the folder is given as the first argument or JOV_BENCH_FILES.
//
//   jov_bench <files> [--benchmark_filter=...] [--benchmark_repetitions=5 ...]
//
// Runs offscreen: the window is real, but nothing reaches a screen.
#include <benchmark/benchmark.h>
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <Qsci/qscilexercpp.h>

#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "AllEdit.h"
#include "CallTip.h"
#include "CallTipFeature.h"
#include "CallTips.h"
#include "Checks.h"
#include "CompletionPopup.h"
#include "Dialogs.h"
#include "DocumentCodec.h"
#include "Documents.h"
#include "EditorAccessibility.h"
#include "FileBrowser.h"
#include "Platform.h"
#include "RecoveryJournal.h"
#include "Scheme.h"
#include "SchemeHighlighter.h"
#include "ScintillaEditor.h"
#include "TemplateLibrary.h"
#include "TextTools.h"
#include "Unit1.h"
#include "Versions.h"

namespace {

using Sci = QsciScintillaBase;

std::string gFiles;

std::string filePath(const std::string& name)
{
    return gFiles + "/" + name;
}

constexpr const char* kLastLinePhrase = "QUARTZ lantern Meridian";
constexpr const char* kReplacePhrase = "replace me";

// Answers every box without showing one: the phrase and its replacement to
// the two inputs, No to every question.
class QuietDialogs : public Dialogs {
public:
    std::string phrase = kReplacePhrase, replacement = "was replaced";
    int inputs = 0;

    Answer question(const std::string&, const std::string&, QuestionButtons) override
    {
        return Answer::No;
    }
    void message(const std::string&) override {}
    void information(const std::string&) override {}
    std::string input(const std::string&, const std::string&, const std::string&,
                      const std::string&) override
    {
        return inputs++ % 2 == 0 ? phrase : replacement;
    }
    std::optional<std::string> pickFolder(const std::string&, const std::string&) override
    {
        return std::nullopt;
    }
    std::optional<std::string> saveFileName() override { return std::nullopt; }
    std::optional<std::string> openFileName(const std::string&) override { return std::nullopt; }
    // Benchmarks find no records; any would wait a week in the discarded folder.
    std::vector<size_t> chooseRecords(const RecordsFound&) override { return {}; }
    void error(const std::string& message) override
    {
        std::fprintf(stderr, "error box: %s\n", message.c_str());
    }
};

// One main window for the whole run, with the 10,000-entry library loaded;
// `load` swaps the document only when another one is asked for.
class World {
public:
    World()
    {
        all_.executablePath = filePath("library/jovedit");
        form_ = std::make_unique<TForm1>(all_, &dialogs_);
        all_.InitExeDir();
        all_.LoadTemplateLibrary();
        all_.ApplyBlock(0);
        form_->setGeometry(20, 20, 880, 629);
        form_->show();
        // The commands are measured without the recovery journal, which
        // would take a copy of the document at each first change after a
        // load and each undo back to it; the recovery benchmarks switch it
        // on for themselves.
        editor().setChangeWatcher(nullptr);
        editor().setFocus();
        QApplication::processEvents();
    }

    AllEdit& all() { return all_; }
    TForm1& form() { return *form_; }
    ScintillaEditor& editor() { return *form_->SynEdit1; }
    QuietDialogs& dialogs() { return dialogs_; }

    void load(const std::string& name)
    {
        if (loaded_ == name) return;
        editor().readFile(filePath(name));
        loaded_ = name;
        QApplication::processEvents();
    }
    // The document changed behind load's back.
    void forget() { loaded_.clear(); }

private:
    AllEdit all_;
    QuietDialogs dialogs_;
    std::unique_ptr<TForm1> form_;
    std::string loaded_;
};

// Made on first use and let go of before the application object goes.
std::unique_ptr<World> gWorld;

World& world()
{
    if (!gWorld) gWorld = std::make_unique<World>();
    return *gWorld;
}

std::string readWhole(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY);
    std::string bytes;
    if (fd < 0) return bytes;
    std::array<char, 1 << 16> buffer;
    for (ssize_t n; (n = ::read(fd, buffer.data(), buffer.size())) > 0;)
        bytes.append(buffer.data(), size_t(n));
    ::close(fd);
    return bytes;
}

const char* documentName(int64_t size)
{
    return size == 0 ? "small100.map" : "mission20.map";
}

// ---------------------------------------------------------------- Save

void BM_Save(benchmark::State& state)
{
    world().load("mission20.map");
    const std::string out = filePath("saved.map");
    for (auto _ : state) world().editor().writeFile(out);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(world().editor().length()));
}

void BM_SaveBaseline_WriteBytes(benchmark::State& state)
{
    const std::string bytes = readWhole(filePath("mission20.map"));
    const std::string out = filePath("written.map");
    for (auto _ : state) {
        const int fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (::write(fd, bytes.data(), bytes.size()) != ssize_t(bytes.size())) std::abort();
        ::close(fd);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}

// Where a save's time goes: the conversion to the document's bytes, and the
// atomic write of those bytes (temporary file, flush to disk, rename).
void BM_SavePart_Convert(benchmark::State& state)
{
    world().load("mission20.map");
    for (auto _ : state) benchmark::DoNotOptimize(world().editor().documentBytes("saved.map"));
}

void BM_SavePart_AtomicWrite(benchmark::State& state)
{
    const std::string bytes = readWhole(filePath("mission20.map"));
    const std::string out = filePath("atomic.map");
    for (auto _ : state) Platform::writeFile(out, bytes);
}

// What keeping the version adds to a save of 200 MB whose old file can be
// linked: argument 0 writes the bytes as Platform::writeFile does without
// keeping, 1 as a document's save does (Versions::writeOver: the file's
// version folder, then a hard link to the old file just before the rename).
// A kept old file is freed by the removal thread, not by the rename; so that
// the two differ by the keeping alone, the save without it holds the old file
// open until after its timing, and the versions made are taken away outside
// the timing too.
void BM_SaveVersion200MB(benchmark::State& state)
{
    const std::string bytes = readWhole(filePath("mission200.map"));
    const std::string out = filePath("versioned.map");
    Platform::writeFile(out, bytes);
    const bool keep = state.range(0) != 0;
    for (auto _ : state) {
        state.PauseTiming();
        const int old = keep ? -1 : ::open(out.c_str(), O_RDONLY);
        state.ResumeTiming();
        if (!keep)
            Platform::writeFile(out, bytes);
        else if (!Versions::writeOver(out, bytes).kept)
            state.SkipWithError("no version was kept");
        state.PauseTiming();
        if (old >= 0) ::close(old);
        Versions::waitForRemoval();
        const std::string folder = Versions::folderOf(out, false);
        if (!folder.empty()) Platform::removeTree(folder);
        state.ResumeTiming();
    }
    state.SetLabel(keep ? "keeping the version by a link" : "without keeping");
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}

// The keeping's own steps, without the save around them: the file's version
// folder and its name, and the hard link to the 200 MB file.
void BM_SaveVersionPart_Link200MB(benchmark::State& state)
{
    const std::string file = filePath("mission200.map");
    for (auto _ : state) {
        const std::string version = Versions::folderOf(file, true) + "/" +
                                    Versions::versionName(int64_t(state.iterations()));
        if (::link(file.c_str(), version.c_str()) != 0) state.SkipWithError("no link");
        state.PauseTiming();
        ::unlink(version.c_str());
        state.ResumeTiming();
    }
    Platform::removeTree(Versions::folderOf(file, false));
}

// ---------------------------------------------------------------- Bracket test

void BM_BracketTest(benchmark::State& state)
{
    world().load("mission20.map");
    for (auto _ : state) benchmark::DoNotOptimize(TextTools::bracketSum(world().all().editor()));
}

// The checks as you type over the whole of 20 MB, with the starter scheme
// and library, as the window runs them after a load (in slices there).
void BM_ChecksWhole20MB(benchmark::State& state)
{
    const std::string bytes = readWhole(filePath("mission20.map"));
    const Scheme scheme = readSchemeFile(std::string(JOV_DATA) + "/C.hgl");
    const std::vector<std::string> lines =
        TemplateLibrary::readLines(readWhole(std::string(JOV_DATA) + "/Allperemen.txt"));
    std::vector<std::string> completion;
    TemplateLibrary::forEachBlock(lines, 0, [&](int first, int end) {
        completion.insert(completion.end(), lines.begin() + first, lines.begin() + end);
    });
    const auto knowledge = std::make_shared<Checks::Knowledge>(&scheme, completion);
    for (auto _ : state) benchmark::DoNotOptimize(Checks::check(knowledge, bytes));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}

// One pass, a table lookup per byte: each line's bracket kinds collect in a
// bit set that a line break turns into the sum.
void BM_BracketTestBaseline_OnePass(benchmark::State& state)
{
    const std::string bytes = readWhole(filePath("mission20.map"));
    std::array<unsigned char, 256> kind{};
    kind['{'] = 1;
    kind['}'] = 2;
    kind['('] = 4;
    kind[')'] = 8;
    kind['\n'] = 16;
    constexpr int kValue[16] = {0, 1, -1, 0, 1, 2, 0, 1, -1, 0, -2, -1, 0, 1, -1, 0};
    for (auto _ : state) {
        long long sum = 0;
        unsigned seen = 0;
        for (const char c : bytes) {
            const unsigned k = kind[(unsigned char)c];
            if (k == 16) {
                sum += kValue[seen];
                seen = 0;
            } else {
                seen |= k;
            }
        }
        sum += kValue[seen];
        benchmark::DoNotOptimize(sum);
    }
}

// ---------------------------------------------------------------- Find

void BM_FindLastLine(benchmark::State& state)
{
    world().load("mission20.map");
    for (auto _ : state) {
        const int hit = TextTools::FindLineFrom(world().all().editor(), world().all().codePage, 0, kLastLinePhrase);
        if (hit != world().editor().lineCount() - 1) state.SkipWithError("phrase not found");
    }
}

void BM_FindBaseline_CaseInsensitiveScan(benchmark::State& state)
{
    const std::string bytes = readWhole(filePath("mission20.map"));
    const std::string phrase = kLastLinePhrase;
    for (auto _ : state) {
        const auto it = std::search(
            bytes.begin(), bytes.end(), phrase.begin(), phrase.end(), [](char a, char b) {
                return std::toupper((unsigned char)a) == std::toupper((unsigned char)b);
            });
        if (it == bytes.end()) state.SkipWithError("phrase not found");
    }
}

// ---------------------------------------------------------------- Small edits
// Each runs with the caret in the middle of the document; the change is
// undone between iterations, outside the timing, so every iteration meets the
// same document. Argument 0: the 100-line document, 1: the 400,000-line one.

void caretToMiddle()
{
    ScintillaEditor& editor = world().editor();
    editor.moveCaretToLine(editor.lineCount() / 2);
}

void undoUntimed(benchmark::State& state)
{
    state.PauseTiming();
    world().editor().undo();
    state.ResumeTiming();
}

void BM_InsertTemplate50(benchmark::State& state)
{
    world().load(documentName(state.range(0)));
    caretToMiddle();
    for (auto _ : state) {
        world().all().ApplyBlock(1);
        undoUntimed(state);
    }
    state.SetLabel(documentName(state.range(0)));
}

void BM_DuplicateLine(benchmark::State& state)
{
    world().load(documentName(state.range(0)));
    caretToMiddle();
    for (auto _ : state) {
        TextTools::duplicateLine(world().all().editor());
        undoUntimed(state);
    }
    state.SetLabel(documentName(state.range(0)));
}

// The phrase sits on line 41 of either document, so that one Replace finds
// and changes the same line in both.
void BM_ReplaceOnce(benchmark::State& state)
{
    World& w = world();
    w.load(documentName(state.range(0)));
    ScintillaEditor& editor = w.editor();
    editor.insertLine(40, std::string("\tMessage(\"") + kReplacePhrase + " please\");");
    caretToMiddle();
    for (auto _ : state) {
        TextTools::replace(w.all());
        undoUntimed(state);
    }
    if (editor.line(40).find(kReplacePhrase) == std::string::npos)
        state.SkipWithError("the replacement was not undone");
    w.forget();
    state.SetLabel(documentName(state.range(0)));
}

// ---------------------------------------------------------------- Completion

void sendKey(QWidget* to, int key, const QString& text)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(to, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(to, &release);
}

// A typed letter with the list open on all 10,000 entries, up to the repaint
// of the list and the line; the Backspace that takes the letter back is not
// timed.
void BM_CompletionKeystroke(benchmark::State& state)
{
    World& w = world();
    w.load("small100.map");
    ScintillaEditor& editor = w.editor();
    CompletionPopup& popup = *w.form().SynCompletionProposal1;
    editor.insertLine(50, "");
    editor.moveCaretToLine(51);
    editor.sci(Sci::SCI_VCHOME);
    editor.setFocus();
    if (!popup.openAtCaret() || popup.shownEntries().size() < 10000) {
        state.SkipWithError("the list did not open on every entry");
        return;
    }
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        sendKey(&editor, Qt::Key_S, "S");
        QApplication::processEvents();
        const auto end = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
        sendKey(&editor, Qt::Key_Backspace, "\b");
        QApplication::processEvents();
    }
    if (!popup.isOpen()) state.SkipWithError("the list closed");
    state.counters["shown_after_S"] = double(popup.shownEntries().size());
    popup.close();
    w.forget();
}

// ---------------------------------------------------------------- Fast view

void BM_FastViewListingAndLoad(benchmark::State& state)
{
    World& w = world();
    const std::string folder = filePath("folder");
    for (auto _ : state) {
        w.form().browser->setFolder(folder);
        Documents::fastView(w.all(), filePath("folder/big.map"), "big.map");
    }
    w.forget();
}

void BM_FastViewListingOnly(benchmark::State& state)
{
    const std::string folder = filePath("folder");
    for (auto _ : state) world().form().browser->setFolder(folder);
}

void BM_FastViewLoadOnly(benchmark::State& state)
{
    World& w = world();
    for (auto _ : state) Documents::fastView(w.all(), filePath("folder/big.map"), "big.map");
    w.forget();
}

void BM_FastViewBaseline_ReadFile(benchmark::State& state)
{
    const std::string path = filePath("folder/big.map");
    for (auto _ : state) benchmark::DoNotOptimize(readWhole(path));
}

// What no listing can go below: the names of the folder, one readdir pass.
void BM_FastViewFloor_Readdir(benchmark::State& state)
{
    const std::string folder = filePath("folder");
    for (auto _ : state) {
        DIR* dir = ::opendir(folder.c_str());
        int count = 0;
        while (::readdir(dir)) ++count;
        ::closedir(dir);
        benchmark::DoNotOptimize(count);
    }
}

// What no load can go below: the bytes handed to a bare component in one go.
void BM_FastViewFloor_BareAppend(benchmark::State& state)
{
    const std::string path = filePath("folder/big.map");
    QsciScintilla bare;
    bare.setLexer(new QsciLexerCPP(&bare));
    for (auto _ : state) {
        const std::string bytes = readWhole(path);
        bare.SendScintilla(Sci::SCI_CLEARALL);
        bare.SendScintilla(Sci::SCI_APPENDTEXT, (unsigned long)bytes.size(), bytes.data());
    }
}

// ---------------------------------------------------------------- 200 MB
// A keystroke (typed, then painted) and an insertLine at the end and in the
// middle of the 200 MB document. Argument 0: middle, 1: end.

void caretTo(int64_t where)
{
    ScintillaEditor& editor = world().editor();
    if (where == 0) {
        editor.moveCaretToLine(editor.lineCount() / 2);
    } else {
        editor.moveCaretToLine(editor.lineCount());
        editor.sci(Sci::SCI_LINEEND);
    }
}

void BM_Keystroke200MB(benchmark::State& state)
{
    World& w = world();
    w.load("mission200.map");
    caretTo(state.range(0));
    QApplication::processEvents();
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        sendKey(&w.editor(), Qt::Key_X, "x");
        QApplication::processEvents();
        const auto end = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
        sendKey(&w.editor(), Qt::Key_Backspace, "\b");
        QApplication::processEvents();
    }
    state.SetLabel(state.range(0) == 0 ? "middle" : "end");
}

void BM_InsertLine200MB(benchmark::State& state)
{
    World& w = world();
    w.load("mission200.map");
    ScintillaEditor& editor = w.editor();
    const int at = state.range(0) == 0 ? editor.lineCount() / 2 : editor.lineCount();
    for (auto _ : state) {
        editor.insertLine(at, "\tWait(5);");
        undoUntimed(state);
    }
    state.SetLabel(state.range(0) == 0 ? "middle" : "end");
}

// ---------------------------------------------------------------- Recovery

// Seconds for one typed key and its paint; the Backspace that takes it back
// is not timed.
double timedKeystroke(ScintillaEditor& editor)
{
    const auto start = std::chrono::steady_clock::now();
    sendKey(&editor, Qt::Key_X, "x");
    QApplication::processEvents();
    const auto end = std::chrono::steady_clock::now();
    sendKey(&editor, Qt::Key_Backspace, "\b");
    QApplication::processEvents();
    return std::chrono::duration<double>(end - start).count();
}

// The 20 MB document with the recovery journal on and the caret in the middle.
RecoveryJournal& journalled20MB(World& w)
{
    w.load("mission20.map");
    RecoveryJournal& journal = w.form().journal();
    w.editor().setChangeWatcher(&journal);
    caretTo(0);
    return journal;
}

// One keystroke in the modified 20 MB document with its change journalled (the
// iteration's time), and one without (the counter off_us), in turns, so that
// both meet the same machine: it is shared and its speed moves from second to
// second.
void BM_RecoveryKeystroke20MB(benchmark::State& state)
{
    World& w = world();
    RecoveryJournal& journal = journalled20MB(w);
    ScintillaEditor& editor = w.editor();
    // Modified before the first timed key, so that the record exists and no
    // keystroke below brings the document back to its saved text.
    sendKey(&editor, Qt::Key_Y, "y");
    QApplication::processEvents();
    journal.drain();
    const auto keystroke = [&] { return timedKeystroke(editor); };
    double off = 0;
    for (auto _ : state) {
        editor.setChangeWatcher(&journal);
        state.SetIterationTime(keystroke());
        editor.setChangeWatcher(nullptr);
        off += keystroke();
    }
    state.counters["off_us"] = benchmark::Counter(off * 1e6, benchmark::Counter::kAvgIterations);
    editor.setChangeWatcher(nullptr);
    w.forget();
}

// The longest time the window's thread is kept from its events while a
// snapshot of the modified 20 MB document is taken and written: the copy on
// the window's thread, then the event loop running while the worker writes.
void BM_RecoverySnapshotStall20MB(benchmark::State& state)
{
    World& w = world();
    RecoveryJournal& journal = journalled20MB(w);
    ScintillaEditor& editor = w.editor();
    for (auto _ : state) {
        sendKey(&editor, Qt::Key_X, "x");
        QApplication::processEvents();
        journal.drain();
        auto last = std::chrono::steady_clock::now();
        journal.pauseReached();
        auto now = std::chrono::steady_clock::now();
        double longest = std::chrono::duration<double>(now - last).count();
        while (journal.writing()) {
            last = now;
            QApplication::processEvents();
            now = std::chrono::steady_clock::now();
            longest = std::max(longest, std::chrono::duration<double>(now - last).count());
        }
        state.SetIterationTime(longest);
    }
    editor.setChangeWatcher(nullptr);
    w.forget();
}

// ---------------------------------------------------------------- Assistive tools

// What a tool does with each event, as Qt's bridge to the Linux tools does
// before the event leaves the process: the changed text taken, the caret's
// offset asked for.
long gToolTook = 0;
void toolListening(QAccessibleEvent* event)
{
    if (event->type() == QAccessible::TextInserted)
        gToolTook += static_cast<QAccessibleTextInsertEvent*>(event)->textInserted().size();
    else if (event->type() == QAccessible::TextRemoved)
        gToolTook += static_cast<QAccessibleTextRemoveEvent*>(event)->textRemoved().size();
    else if (event->type() == QAccessible::TextCaretMoved)
        gToolTook += event->accessibleInterface()->textInterface()->cursorPosition();
}

// Keystrokes at the end of the 20 MB document with a tool listening (the
// iteration's time, a mean over a run of keys) and with none (the counter
// none_us), in turns, so that both meet the same machine. A tool's coming
// makes the component index the whole document once; the first key after
// each switch is left out, as the index's pass leaves the caches cold.
void BM_AccessibleKeystroke20MB(benchmark::State& state)
{
    World& w = world();
    w.load("mission20.map");
    caretTo(1);
    ScintillaEditor& editor = w.editor();
    EditorAccessibility::setEventSink(toolListening);
    const auto keystroke = [&] { return timedKeystroke(editor); };
    constexpr int kRun = 20;
    const auto run = [&](bool tool) {
        QAccessible::setActive(tool);
        keystroke();
        double total = 0;
        for (int i = 0; i < kRun; ++i) total += keystroke();
        return total / kRun;
    };
    double none = 0;
    for (auto _ : state) {
        state.SetIterationTime(run(true));
        none += run(false);
    }
    state.counters["none_us"] = benchmark::Counter(none * 1e6, benchmark::Counter::kAvgIterations);
    if (gToolTook == 0) state.SkipWithError("the tool heard nothing");
    EditorAccessibility::setEventSink(nullptr);
    w.forget();
}

// The same keystrokes with Orca itself listening through Qt's own bridge to
// the accessibility bus (bench/orca_keystroke.sh starts both): each event
// goes out on the bus, and Orca's questions back (the caret's offset, the
// character or line there) are answered in the turns of the loop the key
// takes. Turn about with the bridge switched off (none_us), as above.
void BM_AccessibleKeystrokeOrca20MB(benchmark::State& state)
{
    if (qEnvironmentVariableIsEmpty("JOV_BENCH_ORCA")) {
        state.SkipWithError("no Orca listening (bench/orca_keystroke.sh runs this)");
        return;
    }
    World& w = world();
    w.load("mission20.map");
    caretTo(1);
    ScintillaEditor& editor = w.editor();
    w.form().activateWindow();
    editor.setFocus();
    QApplication::processEvents();
    if (!QAccessible::isActive()) {
        state.SkipWithError("Qt's bridge is off (QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1, xcb)");
        return;
    }
    const auto keystroke = [&] { return timedKeystroke(editor); };
    constexpr int kRun = 20;
    const auto run = [&](bool tool) {
        QAccessible::setActive(tool);
        keystroke();
        double total = 0;
        for (int i = 0; i < kRun; ++i) total += keystroke();
        return total / kRun;
    };
    double none = 0;
    for (auto _ : state) {
        state.SetIterationTime(run(true));
        none += run(false);
    }
    QAccessible::setActive(true);
    state.counters["none_us"] = benchmark::Counter(none * 1e6, benchmark::Counter::kAvgIterations);
    w.forget();
}

// ---------------------------------------------------------------- Call tips

// The 20 MB document with the shipped scheme and the library's functions,
// the caret at its end after a new line holding the name of the library's
// first function, "(" not yet typed. The scheme goes again when `done` runs.
struct CallAtTheEnd {
    World& w = world();
    ScintillaEditor& editor = w.editor();
    CallTip& tip = w.form().feature<CallTipFeature>().tip();

    CallAtTheEnd()
    {
        w.load("mission20.map");
        w.form().loadScheme(std::string(JOV_DATA) + "/C.hgl");
        caretTo(1);
        sendKey(&editor, Qt::Key_Return, "\r");
        const CallTips::Functions functions(w.all().library, true);
        for (const char c : functions.entries().front().signature.name) {
            const bool digit = c >= '0' && c <= '9';
            const int key =
                digit ? Qt::Key_0 + (c - '0') : Qt::Key_A + (QChar(c).toUpper().unicode() - 'A');
            sendKey(&editor, key, QString(QChar(c)));
        }
        QApplication::processEvents();
    }
    ~CallAtTheEnd()
    {
        tip.close();
        w.form().SynUniSyn1->clearScheme();
        tip.setFunctions(nullptr, {});
        w.forget();
    }
};

// "(" typed after a library function at the end of the 20 MB document, up to
// its paint with the tip shown; the Backspace that takes it back is not timed.
void BM_CallTipOpen20MB(benchmark::State& state)
{
    CallAtTheEnd call;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        sendKey(&call.editor, Qt::Key_ParenLeft, "(");
        QApplication::processEvents();
        const auto end = std::chrono::steady_clock::now();
        if (call.tip.showing() != CallTip::Showing::Parameters) state.SkipWithError("no tip shown");
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
        sendKey(&call.editor, Qt::Key_Backspace, "\b");
        QApplication::processEvents();
    }
}

// A key typed inside the call at the end of the 20 MB document with the tip
// open (the iteration's time, a mean over a run of keys) and with none (the
// counter none_us), in turns, so that both meet the same machine.
void BM_CallTipKeystroke20MB(benchmark::State& state)
{
    CallAtTheEnd call;
    sendKey(&call.editor, Qt::Key_ParenLeft, "(");
    QApplication::processEvents();
    constexpr int kRun = 20;
    const auto run = [&](bool tip) {
        if (tip)
            call.tip.showAtCaret();
        else
            call.tip.close();
        double total = 0;
        for (int i = 0; i < kRun; ++i) total += timedKeystroke(call.editor);
        if ((call.tip.showing() == CallTip::Showing::Parameters) != tip)
            state.SkipWithError("the tip did not stay as it was");
        return total / kRun;
    };
    double none = 0;
    for (auto _ : state) {
        state.SetIterationTime(run(true));
        none += run(false);
    }
    state.counters["none_us"] = benchmark::Counter(none * 1e6, benchmark::Counter::kAvgIterations);
}

// A tool's questions with the caret at the end of the 20 MB document:
// argument 0 the caret's offset, 1 the character count, 2 the caret's line.
void BM_AccessibleQuery20MB(benchmark::State& state)
{
    World& w = world();
    w.load("mission20.map");
    caretTo(1);
    EditorAccessibility::setEventSink(toolListening);
    QAccessible::setActive(true);
    QAccessibleTextInterface* text =
        QAccessible::queryAccessibleInterface(&w.editor())->textInterface();
    for (auto _ : state) {
        int start = 0, end = 0;
        switch (state.range(0)) {
            case 0: benchmark::DoNotOptimize(text->cursorPosition()); break;
            case 1: benchmark::DoNotOptimize(text->characterCount()); break;
            default:
                benchmark::DoNotOptimize(text->textAtOffset(
                    text->cursorPosition(), QAccessible::LineBoundary, &start, &end));
        }
    }
    const char* labels[] = {"caret offset", "character count", "caret's line"};
    state.SetLabel(labels[std::clamp<int64_t>(state.range(0), 0, 2)]);
    QAccessible::setActive(false);
    EditorAccessibility::setEventSink(nullptr);
}

}  // namespace

BENCHMARK(BM_AccessibleKeystroke20MB)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AccessibleKeystrokeOrca20MB)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CallTipOpen20MB)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CallTipKeystroke20MB)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AccessibleQuery20MB)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Save)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveBaseline_WriteBytes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SavePart_Convert)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SavePart_AtomicWrite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveVersion200MB)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveVersionPart_Link200MB)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BracketTest)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ChecksWhole20MB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BracketTestBaseline_OnePass)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FindLastLine)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FindBaseline_CaseInsensitiveScan)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InsertTemplate50)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DuplicateLine)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReplaceOnce)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CompletionKeystroke)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FastViewListingAndLoad)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FastViewListingOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FastViewLoadOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FastViewBaseline_ReadFile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FastViewFloor_Readdir)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FastViewFloor_BareAppend)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Keystroke200MB)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RecoveryKeystroke20MB)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RecoverySnapshotStall20MB)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InsertLine200MB)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("QT_QPA_FONTDIR"))
        qputenv("QT_QPA_FONTDIR", "/usr/share/fonts/truetype");
    if (argc > 1 && argv[1][0] != '-') {
        gFiles = argv[1];
        for (int i = 1; i + 1 < argc; ++i) argv[i] = argv[i + 1];
        --argc;
    } else if (const char* files = std::getenv("JOV_BENCH_FILES")) {
        gFiles = files;
    }
    // The browser moves the process's current folder; the files stay where
    // they are.
    if (!gFiles.empty()) gFiles = QDir(QString::fromStdString(gFiles)).absolutePath().toStdString();
    if (gFiles.empty()) {
        std::fprintf(stderr, "usage: jov_bench <folder of make_bench_files> [benchmark flags]\n");
        return 2;
    }
    // The versions the saves keep and the recovery files go beside the test
    // files, never among the user's own.
    qputenv("XDG_STATE_HOME", QByteArray::fromStdString(filePath("state")));
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    gWorld.reset();
    return 0;
}

#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "BreakStyle.h"
#include "Platform.h"

// Unsaved text kept on disk while the document is modified, so that a crash
// of the program (or of the machine) loses none of it.
//
// Each window that has unsaved text keeps a record: a folder of its own under
// the recovery folder, holding
//   lock        held by the window for as long as it runs;
//   snapshot-N  the document as it was at one moment, with a checksum;
//   journal-N   every change made to the text since snapshot N was taken.
// Snapshots are written whole under another name first, so that the last
// good one is always there; a journal is only removed once a later snapshot
// is on the disk. Recovery takes the newest snapshot that reads back whole
// and replays the journals from its number on.
namespace Recovery {

// What a record brings back.
struct Document {
    // The editor component's own text: UTF-8 with LF breaks.
    std::string text;
    std::string savePath;
    std::string shownPath;
    std::string mapName;
    BreakStyle breaks = BreakStyle::CRLF;
    // 1-based.
    int caretLine = 1;
    int caretColumn = 1;
    // The file the text was read from or last written to, as it was then
    // (empty path: none).
    std::string diskPath;
    Platform::FileIdentity diskSeen;
};

std::string encodeSnapshot(Document document);
// Empty when the bytes are not a whole snapshot.
std::optional<Document> decodeSnapshot(std::string_view bytes);

// The start of journal number `generation`.
std::string journalHeader(unsigned long long generation);
// One change, as the component makes it: `removed` bytes at `position` go,
// `inserted` comes in their place.
void appendChange(std::string& journal, long long position, long long removed,
                  std::string_view inserted);
// Applies the changes of a journal (header included) to `text`, in order.
// False when the replay stopped at an entry that is torn, damaged or does
// not fit the text: what came before it is applied. `caret`, when given, is
// set after each change to where typing it would leave the caret.
bool replay(std::string& text, std::string_view journal, unsigned long long generation,
            long long* caret = nullptr);

// Runs jobs one after the other on a thread of its own. A job that throws is
// reported on the standard error; the next one still runs.
class Worker {
public:
    Worker();
    // Runs the jobs still waiting, then ends the thread.
    ~Worker();
    Worker(const Worker&) = delete;
    Worker& operator=(const Worker&) = delete;

    void post(std::function<void()> job);
    // Returns once every job posted so far has run.
    void drain();
    // No job is waiting or running.
    bool idle();

private:
    void run();

    std::mutex mutex_;
    std::condition_variable wake_, idle_;
    std::deque<std::function<void()>> jobs_;
    bool busy_ = false;
    bool stopping_ = false;
    std::thread thread_;
};

struct Found;

// One window's record. Every call is made on the window's thread; the writing
// of snapshots, the syncing and the removal run on the worker.
class Record {
public:
    // A new record under `root` (made where missing) starting from `base`.
    // Throws AppError when its folder cannot be made.
    static std::shared_ptr<Record> create(const std::string& root, Worker& worker, Document base);
    // Makes a record that a gone window left this window's own, starting
    // again from `base`.
    static std::shared_ptr<Record> adopt(Found&& found, Worker& worker, Document base);
    ~Record();

    const std::string& folder() const { return folder_; }

    // Takes note of a change before the text has it; the notes go to the
    // journal with the next writeOut, or once they are many.
    void change(long long position, long long removed, std::string_view inserted);
    // Hands the noted changes to the system: from here on they survive the
    // program.
    void writeOut();
    // Puts the journal on the disk (on the worker). Once done, `synced` is
    // called on the worker's thread, if set.
    void sync();
    // Changes were noted since the last snapshot.
    bool hasChanges() const { return changesSinceSnapshot_; }
    // The journal could not take a change: only a snapshot makes the record
    // whole again.
    bool broken() const { return broken_; }
    // Starts a new generation from `document`, the text as it is now: its
    // snapshot is written on the worker, and the older files go once it is.
    // Throws AppError when the new journal cannot be made; the record then
    // goes on as it was.
    void snapshot(Document document);
    // Removes the record (on the worker); the record takes no more changes.
    void discard();

    // Called on the worker after each sync of a journal: for tests.
    std::function<void()> synced;

private:
    Record(std::string folder, Worker& worker);
    void startGeneration(Document document);

    std::string folder_;
    Worker& worker_;
    std::shared_ptr<Platform::OwnerLock> lock_;
    std::shared_ptr<Platform::AppendFile> journal_;
    unsigned long long generation_ = 0;
    std::string pending_;
    bool changesSinceSnapshot_ = false;
    bool broken_ = false;
    bool discarded_ = false;
};

// A record whose window is gone, read back, with its lock now held here.
struct Found {
    std::string folder;
    std::shared_ptr<Platform::OwnerLock> lock;
    Document document;
    // When its files were last written, in nanoseconds since the epoch.
    long long changedAtNs = 0;
    // The journal ended in an entry that could not be applied.
    bool lastChangeLost = false;
    // Where the last change replayed left the caret, as a byte position in
    // the text; -1 when no change was replayed and the snapshot's caret holds.
    long long caretPosition = -1;
    unsigned long long generation = 0;
};

// A record that could not be read back, and where it went.
struct Damaged {
    std::string folder;
    std::string movedTo;
};

struct Scan {
    std::vector<Found> found;
    std::vector<Damaged> damaged;
};

// The records under `root` whose windows are gone, oldest change first.
// Damaged ones are moved aside to the discarded folder; records set aside
// more than a week ago are removed from it. Records of running windows are
// not touched.
Scan scan(const std::string& root, long long nowNs);

// Moves a found record to the discarded folder and lets go of it; returns
// where it went (empty when it could not be moved and was left).
std::string setAside(Found& found, const std::string& root, long long nowNs);

// The folder under `root` where records set aside go.
std::string discardedFolder(const std::string& root);

}  // namespace Recovery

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
//   journal-N   every change made to the text since generation N began,
//               after a header that says what text the changes start from:
//               the journal before it as far as a given length (whose
//               checksum it carries), an empty text, the file the document
//               was read from (as it was then), or snapshot N;
//   snapshot-N  the document as it was when generation N began, with a
//               checksum: taken when a journal has grown long, never needed
//               for the first changes to a document read from a file;
//   base-N      a copy of the file that generation N starts from, with a
//               checksum;
//   extent      how far the journals reached the disk: the generation, the
//               length and the count of changes the last sync made durable,
//               so that a journal cut short, even at a change's boundary, or
//               one that is gone is seen and its losses counted.
// A journal applies only on top of exactly the text its header names: a
// journal cut short ends what can be brought back, and the changes after the
// cut are counted as lost, never applied to the wrong text. Snapshots are
// written whole under another name first; older files go only once a later
// snapshot is on the disk.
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

// What the changes of a journal start from.
struct Base {
    enum class Kind { Follows, Empty, File, Snapshot };
    Kind kind = Kind::Snapshot;
    // Follows: the journal of generation `follows` as far as its first
    // `cutLength` bytes, whose checksum is `cutChecksum`.
    unsigned long long follows = 0, cutLength = 0, cutChecksum = 0;
    // File: the code page the file (the document's diskPath, as diskSeen
    // says it was) is read through.
    std::string codePage;
    // File: the size and ContentSum of the bytes the window read or wrote,
    // when known. A copy or a read of the file that gives other bytes is not
    // the base.
    bool knowsFile = false;
    unsigned long long fileSize = 0, fileSum = 0;
};

// The start of a journal: its generation, its base, and the document's
// particulars (its text left out) as they were when the journal began.
struct JournalHeader {
    unsigned long long generation = 0;
    Base base;
    Document document;
};
std::string encodeJournalHeader(const JournalHeader& header);
// Empty when the bytes do not start with a whole header; `size` is set to the
// header's length.
std::optional<JournalHeader> decodeJournalHeader(std::string_view bytes, size_t* size);

// One change, as the component makes it: `removed` bytes at `position` go,
// `inserted` comes in their place.
void appendChange(std::string& journal, long long position, long long removed,
                  std::string_view inserted);

// What a replay applied.
struct Replayed {
    // The journal's bytes up to the end of the last change applied, and
    // their checksum.
    size_t length = 0;
    unsigned long long checksum = 0;
    long long changes = 0;
    // The replay stopped at an entry that is torn, damaged or does not fit
    // the text.
    bool stopped = false;
};
// Applies the changes after a journal's header (of `headerSize` bytes) to
// `text`, in order. `caret`, when given, is set after each change to where
// typing it would leave the caret.
Replayed replay(std::string& text, std::string_view journal, size_t headerSize,
                long long* caret = nullptr);
// The whole changes in `entries` (journal bytes after a header or a cut).
long long countChanges(std::string_view entries);

// The checksum the record's files carry (FNV-1a, 64 bits); `seed` continues
// an earlier one.
unsigned long long checksum(std::string_view bytes,
                            unsigned long long seed = 0xcbf29ce484222325ULL);

// How far a record's journals reached the disk, as the last sync left it.
struct Extent {
    unsigned long long generation = 0, length = 0, changes = 0;
};
std::string encodeExtent(const Extent& extent);
// Empty when the bytes are not a whole extent.
std::optional<Extent> decodeExtent(std::string_view bytes);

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

// What a record tells its window, on the worker's threads.
struct Callbacks {
    // After each sync of a journal: for tests.
    std::function<void()> synced;
    // Once a snapshot or a copy of the base file was written, or failed, or
    // a sync found the journal gone: broken() may have changed.
    std::function<void()> settled;
};

// One window's record. Every call is made on the window's thread; the writing
// of snapshots, the syncing and the removal run on the worker.
class Record {
public:
    // A new record under `root` (made where missing) whose first journal
    // starts from `base`: the document's text is written as a snapshot only
    // for a snapshot base. Throws AppError when its folder or journal cannot
    // be made.
    // Copies of base files are made on `copier`, when given, so that a
    // journal's sync never waits behind the copy of a large file.
    static std::shared_ptr<Record> create(const std::string& root, Worker& worker,
                                          Document document, Base base, Worker* copier = nullptr,
                                          Callbacks callbacks = {});
    // Makes a record that a gone window left this window's own: its journal
    // goes on from where the text brought back ends.
    static std::shared_ptr<Record> adopt(Found&& found, Worker& worker, Document document,
                                         Worker* copier = nullptr, Callbacks callbacks = {});
    ~Record();

    const std::string& folder() const { return folder_; }

    // Takes note of a change before the text has it; the notes go to the
    // journal with the next writeOut, or once they are many.
    void change(long long position, long long removed, std::string_view inserted);
    // Hands the noted changes to the system: from here on they survive the
    // program.
    void writeOut();
    // Puts the journal on the disk (on the worker), then the extent that
    // says how far it goes. A journal no longer at its place (taken away by
    // another program) breaks the record.
    void sync();
    // Its folder and lock are still where the record made them.
    bool intact() const;
    // The bytes its files take on the disk.
    long long diskBytes() const;
    // Changes were noted since the last snapshot.
    bool hasChanges() const { return changesSinceSnapshot_; }
    // The bytes of changes noted since the generation began.
    long long journalLength() const { return changeBytes_; }
    // Something the record holds did not reach the disk (a journal write, a
    // snapshot, the folder gone), or the file its text starts from changed:
    // only a new generation from a snapshot makes it whole again.
    bool broken() const;
    // Why, for the user.
    std::string brokenReason() const;
    // Starts a new generation from `document`, the text as it is now, with a
    // snapshot written on the worker; the older files go once it is. Throws
    // AppError when the new journal cannot be made; the record then goes on
    // as it was.
    void snapshot(Document document);
    // Starts a new generation from `base`, which the caller knows to be
    // exactly the text as it is now (the file it was just written to).
    // Throws AppError as snapshot does.
    void restart(Document document, Base base);
    // Removes the record (on the worker); the record takes no more changes.
    void discard();

private:
    struct Shared;
    Record(std::string folder, Worker& worker, Worker* copier, Callbacks callbacks);
    void startGeneration(Document document, Base base);
    void writeBase(Document document, const Base& base, unsigned long long generation);
    void fail(const std::string& reason);

    std::string folder_;
    Worker& worker_;
    Worker& copier_;
    std::shared_ptr<Platform::OwnerLock> lock_;
    std::shared_ptr<Platform::AppendFile> journal_;
    unsigned long long generation_ = 0;
    // What was handed to the journal so far, as the reader will check it.
    unsigned long long journalBytes_ = 0, journalSum_ = 0, journalChanges_ = 0;
    long long changeBytes_ = 0;
    std::string pending_;
    unsigned long long pendingChanges_ = 0;
    bool changesSinceSnapshot_ = false;
    std::string failure_;
    bool discarded_ = false;
    // What the worker found: a snapshot that could not be written, a base
    // file that changed.
    std::shared_ptr<Shared> shared_;
};

// A record whose window is gone, read back, with its lock now held here.
struct Found {
    std::string folder;
    std::shared_ptr<Platform::OwnerLock> lock;
    Document document;
    // When its files were last written, in nanoseconds since the epoch.
    long long changedAtNs = 0;
    // Changes that could not be brought back; `lostMore` when a torn entry
    // hides how many more.
    long long lostChanges = 0;
    bool lostMore = false;
    // Where the last change replayed left the caret, as a byte position in
    // the text; -1 when no change was replayed and the base's caret holds.
    long long caretPosition = -1;
    // Where the text brought back ends: in the journal of this generation,
    // as far as `cut` (with its checksum).
    unsigned long long generation = 0, cutLength = 0, cutChecksum = 0;
    // The highest generation of any file in the record.
    unsigned long long lastGeneration = 0;
};

// A record that could not be read back, and where it went.
struct Damaged {
    std::string folder;
    std::string movedTo;
    // The document it was for, when that could be read, and why it failed.
    std::string document;
    std::string reason;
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

// Whether `name` may be the name of a record's folder under the recovery
// folder: never a path, never the discarded folder.
bool isRecordName(std::string_view name);
// The one record `name` under `root`, as scan finds it: read back (found) or
// set aside (damaged). Nothing when `name` is not a record's name (see
// isRecordName), its folder is not a folder of the program's own, or a
// running window holds it; nothing is read from any other place.
Scan take(const std::string& root, const std::string& name, long long nowNs);

// Moves a found record to the discarded folder and lets go of it; returns
// where it went (empty when it could not be moved and was left).
std::string setAside(Found& found, const std::string& root, long long nowNs);

// The folder under `root` where records set aside go.
std::string discardedFolder(const std::string& root);

}  // namespace Recovery

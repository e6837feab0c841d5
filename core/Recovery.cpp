#include "Recovery.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <future>
#include <mutex>

#include "CodePage.h"
#include "ContentSum.h"
#include "DocumentCodec.h"
#include "EditorText.h"
#include "Error.h"
#include "Paths.h"

namespace Recovery {

// FNV-1a, 64 bits: enough to tell a torn or damaged entry from a whole one.
unsigned long long checksum(std::string_view bytes, unsigned long long seed)
{
    unsigned long long hash = seed;
    for (const unsigned char c : bytes) {
        hash ^= c;
        hash *= 0x100000001b3ULL;
    }
    return hash;
}

namespace {

constexpr std::string_view kSnapshotMagic = "JOVSNAP1";
constexpr std::string_view kJournalMagic = "JOVJRNL2";
constexpr std::string_view kBaseMagic = "JOVBASE1";
constexpr std::string_view kExtentMagic = "JOVEXTN1";
constexpr char kChange = 'C';
// Noted changes wait in memory for the next writeOut up to this size.
constexpr size_t kPendingLimit = 64 * 1024;
constexpr long long kSecondNs = 1'000'000'000LL;
// What was set aside stays this long.
constexpr long long kKeepDiscardedNs = 7LL * 24 * 3600 * kSecondNs;
// A record folder that holds nothing yet may be one a window has just made
// and not yet locked; it is removed only once older than this.
constexpr long long kNewRecordGraceNs = 60 * kSecondNs;

void putNumber(std::string& out, unsigned long long value)
{
    for (int i = 0; i < 8; ++i) out.push_back(char((value >> (8 * i)) & 0xff));
}

void putText(std::string& out, std::string_view text)
{
    putNumber(out, text.size());
    out.append(text);
}

// Reads the encoded values in order; every read fails once one went past
// the end.
class Reader {
public:
    explicit Reader(std::string_view bytes) : bytes_(bytes) {}
    bool ok() const { return ok_; }
    size_t at() const { return at_; }
    bool atEnd() const { return at_ == bytes_.size(); }

    unsigned long long number()
    {
        if (!ok_ || bytes_.size() - at_ < 8) return fail();
        unsigned long long value = 0;
        for (int i = 0; i < 8; ++i)
            value |= (unsigned long long)(unsigned char)bytes_[at_ + i] << (8 * i);
        at_ += 8;
        return value;
    }
    std::string_view text()
    {
        const unsigned long long size = number();
        if (!ok_ || bytes_.size() - at_ < size) return fail(), std::string_view();
        const std::string_view out = bytes_.substr(at_, size_t(size));
        at_ += size_t(size);
        return out;
    }
    bool expect(std::string_view literal)
    {
        if (!ok_ || bytes_.substr(at_, literal.size()) != literal) return fail(), false;
        at_ += literal.size();
        return true;
    }

private:
    unsigned long long fail()
    {
        ok_ = false;
        return 0;
    }
    std::string_view bytes_;
    size_t at_ = 0;
    bool ok_ = true;
};

// The files of a record's folder: its lock, and the snapshots, journals and
// copies of base files of each generation, named by kind and number.
constexpr char kLockName[] = "lock";
constexpr char kSnapshotKind[] = "snapshot-";
constexpr char kJournalKind[] = "journal-";
constexpr char kBaseKind[] = "base-";
constexpr char kExtentName[] = "extent";
// The folder beside the records where set-aside records wait a week.
constexpr char kDiscardedName[] = "discarded";

std::string snapshotName(unsigned long long generation)
{
    return kSnapshotKind + std::to_string(generation);
}
std::string journalName(unsigned long long generation)
{
    return kJournalKind + std::to_string(generation);
}
std::string baseName(unsigned long long generation)
{
    return kBaseKind + std::to_string(generation);
}

// A copy of the file a journal starts from: its bytes first (so that the copy
// is made by appending to them), then their length, a mark and a checksum.
std::string encodeBase(std::string bytes)
{
    const size_t size = bytes.size();
    putNumber(bytes, size);
    bytes.append(kBaseMagic);
    putNumber(bytes, checksum(bytes));
    return bytes;
}

std::optional<std::string> decodeBase(std::string bytes)
{
    const size_t tail = 8 + kBaseMagic.size() + 8;
    if (bytes.size() < tail) return std::nullopt;
    Reader end(std::string_view(bytes).substr(bytes.size() - tail));
    const unsigned long long size = end.number();
    end.expect(kBaseMagic);
    const unsigned long long sum = end.number();
    if (!end.ok() || size != bytes.size() - tail ||
        sum != checksum(std::string_view(bytes).substr(0, bytes.size() - 8)))
        return std::nullopt;
    bytes.resize(size_t(size));
    return bytes;
}

// The decimal number at the start of `text`, of at most `maxDigits` digits,
// and how many digits it has (none when it starts with no digit).
struct LeadingNumber {
    unsigned long long value = 0;
    size_t digits = 0;
};
LeadingNumber leadingNumber(std::string_view text, size_t maxDigits)
{
    LeadingNumber out;
    while (out.digits < text.size() && out.digits < maxDigits && text[out.digits] >= '0' &&
           text[out.digits] <= '9')
        out.value = out.value * 10 + unsigned(text[out.digits++] - '0');
    return out;
}

// The generation a file of the record is for, or 0 for another file.
unsigned long long generationOf(const std::string& name, std::string_view prefix)
{
    if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) return 0;
    const std::string_view rest = std::string_view(name).substr(prefix.size());
    const LeadingNumber number = leadingNumber(rest, 13);
    return number.digits == rest.size() ? number.value : 0;
}

unsigned long long generationOfAnyKind(const std::string& name)
{
    return std::max({generationOf(name, kSnapshotKind), generationOf(name, kJournalKind),
                     generationOf(name, kBaseKind)});
}

// The second a record's folder was made (or set aside), which its name starts
// with; 0 for another name.
long long secondsOf(const std::string& name)
{
    const LeadingNumber number = leadingNumber(name, 18);
    return number.digits > 0 && number.digits < name.size() && name[number.digits] == '-'
               ? (long long)number.value
               : 0;
}

// A record's folder name starts with the second it was made.
std::string recordName()
{
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    return std::to_string(std::chrono::duration_cast<std::chrono::seconds>(now).count()) + "-" +
           Platform::uniqueName();
}

// Removes the files of `folder` whose names `remove` picks.
template <typename Pick>
void removeFiles(const std::string& folder, Pick remove)
{
    for (const std::string& name : Platform::listFolder(folder).files)
        if (remove(name)) Platform::removeFile(joinPath(folder, name));
}

}  // namespace

// The text comes first and the rest after it, so that the snapshot is made
// by appending to the text's own copy, and read from its end.
std::string encodeSnapshot(Document document)
{
    std::string out = std::move(document.text);
    const size_t textSize = out.size();
    out.reserve(textSize + document.savePath.size() + document.shownPath.size() +
                document.mapName.size() + document.diskPath.size() + 160);
    putText(out, document.savePath);
    putText(out, document.shownPath);
    putText(out, document.mapName);
    putNumber(out, (unsigned long long)document.breaks);
    putNumber(out, (unsigned long long)document.caretLine);
    putNumber(out, (unsigned long long)document.caretColumn);
    putText(out, document.diskPath);
    putNumber(out, document.diskSeen.exists ? 1 : 0);
    putNumber(out, (unsigned long long)document.diskSeen.size);
    putNumber(out, (unsigned long long)document.diskSeen.modifiedNs);
    putNumber(out, document.diskSeen.inode);
    putNumber(out, textSize);
    out.append(kSnapshotMagic);
    putNumber(out, checksum(out));
    return out;
}

std::optional<Document> decodeSnapshot(std::string_view bytes)
{
    const size_t tail = 8 + kSnapshotMagic.size() + 8;
    if (bytes.size() < tail) return std::nullopt;
    Reader end(bytes.substr(bytes.size() - tail));
    const unsigned long long textSize = end.number();
    end.expect(kSnapshotMagic);
    const unsigned long long sum = end.number();
    if (!end.ok() || textSize > bytes.size() - tail ||
        sum != checksum(bytes.substr(0, bytes.size() - 8)))
        return std::nullopt;
    Document document;
    document.text = bytes.substr(0, size_t(textSize));
    Reader in(bytes.substr(size_t(textSize), bytes.size() - tail - size_t(textSize)));
    document.savePath = in.text();
    document.shownPath = in.text();
    document.mapName = in.text();
    const unsigned long long breaks = in.number();
    const unsigned long long line = in.number();
    const unsigned long long column = in.number();
    document.diskPath = in.text();
    document.diskSeen.exists = in.number() != 0;
    document.diskSeen.size = (long long)in.number();
    document.diskSeen.modifiedNs = (long long)in.number();
    document.diskSeen.inode = in.number();
    if (!in.ok() || !in.atEnd()) return std::nullopt;
    if (breaks > (unsigned long long)BreakStyle::CRLF || line < 1 || line > 0x7fffffff ||
        column < 1 || column > 0x7fffffff)
        return std::nullopt;
    document.breaks = BreakStyle(breaks);
    document.caretLine = int(line);
    document.caretColumn = int(column);
    return document;
}

std::string encodeJournalHeader(const JournalHeader& header)
{
    Document particulars = header.document;
    particulars.text.clear();
    std::string body;
    putNumber(body, header.generation);
    putNumber(body, (unsigned long long)header.base.kind);
    putNumber(body, header.base.follows);
    putNumber(body, header.base.cutLength);
    putNumber(body, header.base.cutChecksum);
    putText(body, header.base.codePage);
    putText(body, encodeSnapshot(std::move(particulars)));
    // Added after the particulars, so that headers written without them
    // still read.
    if (header.base.knowsFile) {
        putNumber(body, header.base.fileSize);
        putNumber(body, header.base.fileSum);
    }
    std::string out(kJournalMagic);
    putText(out, body);
    putNumber(out, checksum(out));
    return out;
}

std::optional<JournalHeader> decodeJournalHeader(std::string_view bytes, size_t* size)
{
    Reader in(bytes);
    in.expect(kJournalMagic);
    const std::string_view body = in.text();
    const size_t summed = in.at();
    const unsigned long long sum = in.number();
    if (!in.ok() || sum != checksum(bytes.substr(0, summed))) return std::nullopt;
    Reader fields(body);
    JournalHeader header;
    header.generation = fields.number();
    const unsigned long long kind = fields.number();
    header.base.follows = fields.number();
    header.base.cutLength = fields.number();
    header.base.cutChecksum = fields.number();
    header.base.codePage = fields.text();
    const std::optional<Document> particulars = decodeSnapshot(fields.text());
    if (fields.ok() && !fields.atEnd()) {
        header.base.knowsFile = true;
        header.base.fileSize = fields.number();
        header.base.fileSum = fields.number();
    }
    if (!fields.ok() || !fields.atEnd() || !particulars ||
        kind > (unsigned long long)Base::Kind::Snapshot)
        return std::nullopt;
    header.base.kind = Base::Kind(kind);
    header.document = *particulars;
    if (size) *size = in.at();
    return header;
}

std::string encodeExtent(const Extent& extent)
{
    std::string out(kExtentMagic);
    putNumber(out, extent.generation);
    putNumber(out, extent.length);
    putNumber(out, extent.changes);
    putNumber(out, checksum(out));
    return out;
}

std::optional<Extent> decodeExtent(std::string_view bytes)
{
    Reader in(bytes);
    in.expect(kExtentMagic);
    Extent extent;
    extent.generation = in.number();
    extent.length = in.number();
    extent.changes = in.number();
    const size_t summed = in.at();
    const unsigned long long sum = in.number();
    if (!in.ok() || !in.atEnd() || sum != checksum(bytes.substr(0, summed))) return std::nullopt;
    return extent;
}

void appendChange(std::string& journal, long long position, long long removed,
                  std::string_view inserted)
{
    const size_t start = journal.size();
    journal.push_back(kChange);
    putNumber(journal, (unsigned long long)position);
    putNumber(journal, (unsigned long long)removed);
    putText(journal, inserted);
    putNumber(journal, checksum(std::string_view(journal).substr(start)));
}

namespace {

struct Change {
    unsigned long long position = 0, removed = 0;
    std::string_view inserted;
};

// The whole change at the start of `in`'s bytes, or nothing.
std::optional<Change> nextChange(Reader& in, std::string_view bytes)
{
    const size_t start = in.at();
    in.expect(std::string_view(&kChange, 1));
    Change change;
    change.position = in.number();
    change.removed = in.number();
    change.inserted = in.text();
    const size_t summed = in.at();
    const unsigned long long sum = in.number();
    if (!in.ok() || sum != checksum(bytes.substr(start, summed - start))) return std::nullopt;
    return change;
}

}  // namespace

Replayed replay(std::string& text, std::string_view journal, size_t headerSize, long long* caret)
{
    Replayed out;
    out.length = std::min(headerSize, journal.size());
    const std::string_view entries = journal.substr(out.length);
    Reader in(entries);
    while (!in.atEnd()) {
        const std::optional<Change> change = nextChange(in, entries);
        if (!change || change->position > text.size() ||
            change->removed > text.size() - change->position) {
            out.stopped = true;
            break;
        }
        text.replace(size_t(change->position), size_t(change->removed), change->inserted);
        if (caret) *caret = (long long)(change->position + change->inserted.size());
        ++out.changes;
        out.length = headerSize + in.at();
    }
    out.checksum = checksum(journal.substr(0, out.length));
    return out;
}

long long countChanges(std::string_view entries)
{
    Reader in(entries);
    long long count = 0;
    while (!in.atEnd() && nextChange(in, entries)) ++count;
    return count;
}

Worker::Worker() : thread_([this] { run(); }) {}

Worker::~Worker()
{
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_one();
    thread_.join();
}

void Worker::post(std::function<void()> job)
{
    {
        std::lock_guard lock(mutex_);
        jobs_.push_back(std::move(job));
    }
    wake_.notify_one();
}

void Worker::drain()
{
    std::unique_lock lock(mutex_);
    idle_.wait(lock, [this] { return jobs_.empty() && !busy_; });
}

bool Worker::idle()
{
    std::lock_guard lock(mutex_);
    return jobs_.empty() && !busy_;
}

void Worker::run()
{
    std::unique_lock lock(mutex_);
    while (true) {
        wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
        if (jobs_.empty()) break;
        auto job = std::move(jobs_.front());
        jobs_.pop_front();
        busy_ = true;
        lock.unlock();
        try {
            job();
        } catch (const std::exception& error) {
            logProblem("recovery file", error.what());
        }
        job = nullptr;
        lock.lock();
        busy_ = false;
        if (jobs_.empty()) idle_.notify_all();
    }
}

namespace {

// Calls a record's `settled` once a job on the worker is over, however it
// ended.
struct Settle {
    const Callbacks& callbacks;
    ~Settle()
    {
        if (callbacks.settled) callbacks.settled();
    }
};

}  // namespace

struct Record::Shared {
    std::mutex mutex;
    std::string failure;
    // The generation begun last: only its own snapshot makes the record
    // whole again, not an older one that lands late.
    unsigned long long latest = 0;
    // The record was discarded: a copy still being made stops.
    std::atomic<bool> discarded{false};
    Callbacks callbacks;

    void fail(const std::string& reason)
    {
        std::lock_guard lock(mutex);
        if (failure.empty()) failure = reason;
    }
    std::string read()
    {
        std::lock_guard lock(mutex);
        return failure;
    }
    void clear(unsigned long long generation)
    {
        std::lock_guard lock(mutex);
        if (generation >= latest) failure.clear();
    }
    void begin(unsigned long long generation)
    {
        std::lock_guard lock(mutex);
        latest = generation;
    }
};

namespace {

// The bytes of the file a generation starts from, read a piece at a time:
// only when they are exactly the bytes the window holds (the same file, as
// it was, and the same content where the window knows it), and the record is
// still wanted (`why` empty then). Otherwise nothing is returned.
std::optional<std::string> copyOfBase(const std::string& path, const Platform::FileIdentity& seen,
                                      const Base& base, const std::atomic<bool>& discarded,
                                      std::string* why)
{
    constexpr size_t kPiece = 4 << 20;
    const auto changed = [&]() -> std::optional<std::string> {
        *why = "\"" + path + "\" changed while it was read.";
        return std::nullopt;
    };
    if (Platform::identityOf(path) != seen) return changed();
    DocumentCodec::PieceReader file(path);
    std::string copy, piece;
    copy.reserve(size_t(file.size()) + 64);
    ContentSum sum;
    while (file.next(piece, kPiece)) {
        if (discarded) return std::nullopt;
        sum.add(piece);
        copy.append(piece);
    }
    if (Platform::identityOf(path) != seen) return changed();
    if (base.knowsFile && (sum.size() != base.fileSize || sum.value() != base.fileSum))
        return changed();
    return copy;
}

}  // namespace

Record::Record(std::string folder, Worker& worker, Worker* copier, Callbacks callbacks)
    : folder_(std::move(folder)),
      worker_(worker),
      copier_(copier ? *copier : worker),
      shared_(std::make_shared<Shared>())
{
    shared_->callbacks = std::move(callbacks);
}

Record::~Record() = default;

std::shared_ptr<Record> Record::create(const std::string& root, Worker& worker, Document document,
                                       Base base, Worker* copier, Callbacks callbacks)
{
    const std::string folder = joinPath(root, recordName());
    if (!Platform::makeFolders(folder)) throw AppError("Cannot create folder \"" + folder + "\".");
    std::shared_ptr<Record> record(new Record(folder, worker, copier, std::move(callbacks)));
    // Another window's start that finds the folder before it is locked
    // leaves it alone: it is empty and new.
    record->lock_ = Platform::OwnerLock::take(joinPath(folder, kLockName), true);
    try {
        if (!record->lock_) throw AppError("Cannot lock \"" + joinPath(folder, kLockName) + "\".");
        record->startGeneration(std::move(document), std::move(base));
    } catch (const AppError&) {
        record->lock_.reset();
        Platform::removeTree(folder);
        throw;
    }
    return record;
}

std::shared_ptr<Record> Record::adopt(Found&& found, Worker& worker, Document document,
                                      Worker* copier, Callbacks callbacks)
{
    std::shared_ptr<Record> record(new Record(found.folder, worker, copier, std::move(callbacks)));
    record->lock_ = std::move(found.lock);
    record->generation_ = found.lastGeneration;
    // The journal goes on from exactly where the text brought back ends;
    // what lay past that point is left behind for good.
    Base base;
    if (found.generation != 0) {
        base.kind = Base::Kind::Follows;
        base.follows = found.generation;
        base.cutLength = found.cutLength;
        base.cutChecksum = found.cutChecksum;
    }
    record->startGeneration(std::move(document), std::move(base));
    // The extent the gone window left counts what it lost; from here on it
    // counts this journal, lest a later start say that loss again.
    record->sync();
    return record;
}

void Record::change(long long position, long long removed, std::string_view inserted)
{
    if (discarded_) return;
    const size_t before = pending_.size();
    appendChange(pending_, position, removed, inserted);
    ++pendingChanges_;
    changeBytes_ += (long long)(pending_.size() - before);
    changesSinceSnapshot_ = true;
    if (pending_.size() >= kPendingLimit) writeOut();
}

void Record::writeOut()
{
    if (pending_.empty() || !journal_) return;
    // What a reader will find, were every byte to arrive: a later journal
    // follows this one as far as that.
    journalSum_ = checksum(pending_, journalSum_);
    journalBytes_ += pending_.size();
    journalChanges_ += pendingChanges_;
    pendingChanges_ = 0;
    try {
        journal_->append(pending_);
    } catch (const std::exception& error) {
        // Part of an entry may be in the file: no later journal may follow
        // this one, and the next generation starts from a snapshot.
        fail(error.what());
    }
    pending_.clear();
}

void Record::fail(const std::string& reason)
{
    if (failure_.empty()) failure_ = reason;
}

bool Record::broken() const
{
    return !failure_.empty() || !shared_->read().empty();
}

std::string Record::brokenReason() const
{
    return failure_.empty() ? shared_->read() : failure_;
}

void Record::sync()
{
    writeOut();
    if (!journal_) return;
    // What this sync makes durable, as the reader will count it. A record
    // that is already broken says nothing more: its journal may hold a torn
    // entry before that length.
    const Extent extent{generation_, journalBytes_, journalChanges_};
    const bool whole = failure_.empty();
    worker_.post([journal = journal_, shared = shared_, folder = folder_, extent, whole] {
        const Callbacks& callbacks = shared->callbacks;
        try {
            journal->sync();
            // Another program may have taken the record's files away: what
            // goes on being written would go nowhere.
            const std::string path = joinPath(folder, journalName(extent.generation));
            if (!Platform::isFile(path)) {
                shared->fail("The recovery file \"" + path + "\" is gone.");
                if (callbacks.settled) callbacks.settled();
            } else if (whole && shared->read().empty()) {
                Platform::writeFile(joinPath(folder, kExtentName), encodeExtent(extent));
            }
        } catch (const std::exception& error) {
            shared->fail(error.what());
            if (callbacks.settled) callbacks.settled();
        }
        if (callbacks.synced) callbacks.synced();
    });
}

long long Record::diskBytes() const
{
    long long bytes = 0;
    if (Platform::isFolder(folder_))
        for (const std::string& name : Platform::listFolder(folder_).files)
            bytes += Platform::identityOf(joinPath(folder_, name)).size;
    return bytes;
}

bool Record::intact() const
{
    return Platform::isFolder(folder_) && Platform::isFile(joinPath(folder_, kLockName));
}

void Record::snapshot(Document document)
{
    if (discarded_) return;
    writeOut();
    Base base;
    if (!broken()) {
        base.kind = Base::Kind::Follows;
        base.follows = generation_;
        base.cutLength = journalBytes_;
        base.cutChecksum = journalSum_;
    }
    startGeneration(std::move(document), std::move(base));
}

void Record::restart(Document document, Base base)
{
    if (discarded_) return;
    writeOut();
    startGeneration(std::move(document), std::move(base));
}

void Record::startGeneration(Document document, Base base)
{
    // The new journal takes the changes from here on, and the old one stays
    // until the snapshot that holds its changes is on the disk. The old one
    // reaches the disk before anything of the new one can.
    const unsigned long long generation = generation_ + 1;
    const std::string header = encodeJournalHeader({generation, base, document});
    auto journal =
        std::make_shared<Platform::AppendFile>(joinPath(folder_, journalName(generation)));
    journal->append(header);
    if (journal_)
        worker_.post([old = std::move(journal_), shared = shared_] {
            try {
                old->sync();
            } catch (const std::exception& error) {
                shared->fail(error.what());
            }
        });
    journal_ = std::move(journal);
    generation_ = generation;
    journalBytes_ = header.size();
    journalSum_ = checksum(header);
    journalChanges_ = 0;
    changeBytes_ = 0;
    changesSinceSnapshot_ = false;
    shared_->begin(generation);
    // A generation that starts from a snapshot is whole once the snapshot is
    // on the disk: until then a failure before it still stands.
    if (base.kind == Base::Kind::Snapshot && !failure_.empty()) shared_->fail(failure_);
    failure_.clear();
    if (base.kind != Base::Kind::Snapshot) shared_->clear(generation);
    writeBase(std::move(document), base, generation);
}

// What the generation's journal is replayed on goes to the disk off the
// window's thread; once it is there, the older generations go.
void Record::writeBase(Document document, const Base& base, unsigned long long generation)
{
    const auto removeOlder = [folder = folder_, generation] {
        removeFiles(folder, [generation](const std::string& name) {
            const unsigned long long older = generationOfAnyKind(name);
            return older != 0 && older < generation;
        });
    };
    switch (base.kind) {
        case Base::Kind::Empty: worker_.post(removeOlder); break;
        case Base::Kind::File:
            // The file is the text, as long as it stays as it was. A copy of
            // it is kept too, made off the window's thread (and apart from
            // the journal's syncs, which never wait behind it), so that the
            // text comes back even once another program has changed the file.
            copier_.post([folder = folder_, generation, path = document.diskPath,
                          seen = document.diskSeen, base, shared = shared_, removeOlder,
                          worker = &worker_] {
                const Settle done{shared->callbacks};
                try {
                    std::string why;
                    std::optional<std::string> copy =
                        copyOfBase(path, seen, base, shared->discarded, &why);
                    if (!why.empty()) shared->fail(why);
                    if (!copy || shared->discarded) return;
                    Platform::writeFile(joinPath(folder, baseName(generation)),
                                        encodeBase(std::move(*copy)));
                    // The older files go on the journal's thread, once the
                    // syncs of their journals posted before are done, unless
                    // the whole record goes meanwhile.
                    worker->post([removeOlder, shared] {
                        if (!shared->discarded) removeOlder();
                    });
                } catch (const std::exception& error) {
                    shared->fail(error.what());
                }
            });
            break;
        case Base::Kind::Follows:
        case Base::Kind::Snapshot:
            worker_.post([folder = folder_, generation, document = std::move(document),
                          shared = shared_, removeOlder]() mutable {
                const Settle done{shared->callbacks};
                try {
                    Platform::writeFile(joinPath(folder, snapshotName(generation)),
                                        encodeSnapshot(std::move(document)));
                    shared->clear(generation);
                    removeOlder();
                } catch (const std::exception& error) {
                    shared->fail(error.what());
                }
            });
            break;
    }
}

void Record::discard()
{
    if (discarded_) return;
    discarded_ = true;
    shared_->discarded = true;
    pending_.clear();
    journal_.reset();
    // The lock goes last, so that no other window reads a record half gone.
    // The files go once the journal's syncs posted before are done, and after
    // a copy still being made into the folder, on the copier's thread: the
    // journal's thread never waits for a copy.
    auto held = std::make_shared<std::shared_ptr<Platform::OwnerLock>>(std::move(lock_));
    std::function<void()> remove = [folder = folder_, held] {
        // Another program may have taken the folder away already.
        if (Platform::isFolder(folder))
            removeFiles(folder, [](const std::string& name) { return name != kLockName; });
        held->reset();
        Platform::removeTree(folder);
    };
    if (&copier_ == &worker_) {
        worker_.post(std::move(remove));
        return;
    }
    // The removal takes its place among the copies at once (so that waiting
    // for the copier waits for it too, and a copy for a record made later
    // comes after it), and waits there for the syncs posted before.
    auto synced = std::make_shared<std::promise<void>>();
    std::shared_future<void> syncsDone = synced->get_future().share();
    worker_.post([synced] { synced->set_value(); });
    copier_.post([syncsDone, remove] {
        syncsDone.wait();
        remove();
    });
}

std::string discardedFolder(const std::string& root)
{
    return joinPath(root, kDiscardedName);
}

namespace {

// Moves a record to the discarded folder and lets go of it. It moves while
// still held, so that no other window takes it meanwhile; where a folder with
// an open file cannot move, it is let go of first.
std::string moveAside(Found& found, const std::string& root, long long nowNs)
{
    const std::string aside = discardedFolder(root);
    const size_t separator = found.folder.find_last_of(kPathSeparator);
    const std::string target = joinPath(
        aside, std::to_string(nowNs / kSecondNs) + "-" + found.folder.substr(separator + 1));
    const bool made = Platform::makeFolders(aside);
    bool moved = made && Platform::rename(found.folder, target);
    found.lock.reset();
    if (made && !moved) moved = Platform::rename(found.folder, target);
    return moved ? target : std::string();
}

// Removes what was set aside more than a week ago.
void pruneDiscarded(const std::string& root, long long nowNs)
{
    const std::string aside = discardedFolder(root);
    if (!Platform::isFolder(aside)) return;
    for (const std::string& name : Platform::listFolder(aside).folders) {
        const long long seconds = secondsOf(name);
        if (seconds != 0 && nowNs - seconds * kSecondNs > kKeepDiscardedNs)
            Platform::removeTree(joinPath(aside, name));
    }
}

enum class ReadBack { Whole, Empty, Damaged };

// The document a record was for, as far as it can be told.
std::string documentOf(const Found& found)
{
    const Document& document = found.document;
    if (!document.savePath.empty()) return document.savePath;
    if (!document.diskPath.empty()) return document.diskPath;
    return document.shownPath;
}

std::string readOrEmpty(const std::string& path)
{
    try {
        return DocumentCodec::readFileBytes(path);
    } catch (const AppError&) {
        return {};
    }
}

// The text a first journal's header names as its base, or why it cannot be
// had.
std::optional<std::string> baseText(const std::string& folder, const JournalHeader& header,
                                    std::string* why)
{
    if (header.base.kind == Base::Kind::Empty) return std::string();
    if (header.base.kind != Base::Kind::File) return std::nullopt;
    const std::string& path = header.document.diskPath;
    // The copy kept in the record, or else the file itself while it is still
    // as it was.
    std::optional<std::string> bytes =
        decodeBase(readOrEmpty(joinPath(folder, baseName(header.generation))));
    if (!bytes) {
        // Read as the copy is made: the same size, time and file number do
        // not make the same bytes where the window knew them.
        const std::atomic<bool> discarded{false};
        std::string changed;
        try {
            bytes = copyOfBase(path, header.document.diskSeen, header.base, discarded, &changed);
        } catch (const AppError&) {
        }
    }
    if (!bytes) {
        *why = "it was made from \"" + path + "\", which has changed since.";
        return std::nullopt;
    }
    try {
        return EditorText::fromDocument(*bytes, CodePage(header.base.codePage));
    } catch (const AppError&) {
        *why = "its code page \"" + header.base.codePage + "\" is not known.";
        return std::nullopt;
    }
}

struct JournalFile {
    std::string bytes;
    std::optional<JournalHeader> header;
    size_t headerSize = 0;
};

// The generations of the snapshots (newest first) and the journals (oldest
// first) in a record's folder.
struct Generations {
    std::vector<unsigned long long> snapshots;
    std::vector<unsigned long long> journals;
    bool any = false;
};

Generations listGenerations(Found& found)
{
    Generations held;
    for (const std::string& name : Platform::listFolder(found.folder).files) {
        if (name == kLockName) continue;
        held.any = true;
        const std::string path = joinPath(found.folder, name);
        found.changedAtNs = std::max(found.changedAtNs, Platform::identityOf(path).modifiedNs);
        found.lastGeneration = std::max(found.lastGeneration, generationOfAnyKind(name));
        if (const unsigned long long g = generationOf(name, kSnapshotKind))
            held.snapshots.push_back(g);
        if (const unsigned long long g = generationOf(name, kJournalKind))
            held.journals.push_back(g);
    }
    std::sort(held.snapshots.rbegin(), held.snapshots.rend());
    std::sort(held.journals.begin(), held.journals.end());
    return held;
}

JournalFile readJournal(const Found& found, unsigned long long generation)
{
    JournalFile file;
    file.bytes = readOrEmpty(joinPath(found.folder, journalName(generation)));
    file.header = decodeJournalHeader(file.bytes, &file.headerSize);
    return file;
}

// The text the journals are replayed on: the newest snapshot that reads back
// whole, or else what the first journal starts from. Returns its generation,
// or 0 with the reason when there is none.
unsigned long long readBase(Found& found, const Generations& held, std::string* why)
{
    // Newest first: a snapshot, or a journal that starts from a file or from
    // nothing (as one does after Save As over the document's file).
    std::vector<unsigned long long> starts = held.snapshots;
    starts.insert(starts.end(), held.journals.begin(), held.journals.end());
    std::sort(starts.rbegin(), starts.rend());
    starts.erase(std::unique(starts.begin(), starts.end()), starts.end());
    *why = "it holds no text that can be read.";
    for (const unsigned long long generation : starts) {
        if (std::find(held.snapshots.begin(), held.snapshots.end(), generation) !=
            held.snapshots.end()) {
            std::optional<Document> document =
                decodeSnapshot(readOrEmpty(joinPath(found.folder, snapshotName(generation))));
            if (document) {
                found.document = std::move(*document);
                return generation;
            }
        }
        if (std::find(held.journals.begin(), held.journals.end(), generation) ==
            held.journals.end())
            continue;
        const JournalFile journal = readJournal(found, generation);
        if (!journal.header || journal.header->base.kind == Base::Kind::Follows ||
            journal.header->base.kind == Base::Kind::Snapshot)
            continue;
        // The document is named even where its text cannot be had.
        found.document = journal.header->document;
        std::optional<std::string> text = baseText(found.folder, *journal.header, why);
        if (!text) continue;
        found.document.text = std::move(*text);
        return generation;
    }
    return 0;
}

// How far the journals reached the disk, when the record says so.
std::optional<Extent> readExtent(const Found& found)
{
    return decodeExtent(readOrEmpty(joinPath(found.folder, kExtentName)));
}

// Each journal from the base's generation on, in turn, as long as it starts
// where the text stands; the changes of the rest are counted as lost. The
// extent says how many changes the journal it names held at least: fewer
// found there (a journal cut short, even at a change's boundary, or gone) is
// a loss too.
void replayJournals(Found& found, const Generations& held, unsigned long long current)
{
    std::optional<Extent> extent = readExtent(found);
    if (extent && extent->generation < current) extent.reset();
    const auto durable = [&](unsigned long long generation) -> long long {
        return extent && extent->generation == generation ? (long long)extent->changes : 0;
    };
    if (extent &&
        !std::binary_search(held.journals.begin(), held.journals.end(), extent->generation))
        found.lostChanges += (long long)extent->changes;
    bool going = true;
    for (const unsigned long long generation : held.journals) {
        if (generation < current) continue;
        const JournalFile file = readJournal(found, generation);
        if (!file.header) {
            // What the extent counted is lost; past it, nobody knows.
            found.lostChanges += durable(generation);
            if (!(extent && extent->generation == generation &&
                  file.bytes.size() <= extent->length))
                found.lostMore = true;
            going = false;
            continue;
        }
        const Base& base = file.header->base;
        const bool fits =
            generation == current ||
            (base.kind == Base::Kind::Follows && base.follows == found.generation &&
             base.cutLength == found.cutLength && base.cutChecksum == found.cutChecksum);
        if (!going || !fits) {
            going = false;
            found.lostChanges +=
                std::max(durable(generation),
                         countChanges(std::string_view(file.bytes).substr(file.headerSize)));
            continue;
        }
        const Replayed replayed =
            replay(found.document.text, file.bytes, file.headerSize, &found.caretPosition);
        found.lostChanges += std::max(0LL, durable(generation) - replayed.changes);
        const std::string text = std::move(found.document.text);
        found.document = file.header->document;
        found.document.text = std::move(text);
        found.generation = generation;
        found.cutLength = replayed.length;
        found.cutChecksum = replayed.checksum;
        if (replayed.stopped) {
            // The rest of this journal is a torn or damaged write: past what
            // the extent counted, nobody knows how many changes it held.
            const bool counted =
                extent && extent->generation == generation && file.bytes.size() <= extent->length;
            if (!counted) found.lostMore = true;
            going = false;
        }
    }
}

ReadBack readBack(Found& found, std::string* why)
{
    const Generations held = listGenerations(found);
    if (!held.any) return ReadBack::Empty;
    const unsigned long long base = readBase(found, held, why);
    if (base == 0) return ReadBack::Damaged;
    replayJournals(found, held, base);
    return ReadBack::Whole;
}

}  // namespace

Scan scan(const std::string& root, long long nowNs)
{
    Scan out;
    if (!Platform::isFolder(root)) return out;
    pruneDiscarded(root, nowNs);
    for (const std::string& name : Platform::listFolder(root).folders) {
        if (name == kDiscardedName) continue;
        Found found;
        found.folder = joinPath(root, name);
        // A lock held is a window still running. (Where the system's locks
        // leave no file behind, a window that ended without closing leaves
        // none: the lock is made again.)
        found.lock = Platform::OwnerLock::take(joinPath(found.folder, kLockName), true);
        if (!found.lock) continue;
        ReadBack result;
        std::string why;
        try {
            result = readBack(found, &why);
        } catch (const AppError& error) {
            why = error.what();
            result = ReadBack::Damaged;
        }
        switch (result) {
            case ReadBack::Whole: out.found.push_back(std::move(found)); break;
            case ReadBack::Empty:
                // A window that ended while it made or removed its record; a
                // record made in the last minute may be another window's
                // that has not locked it yet.
                found.lock.reset();
                if (nowNs - secondsOf(name) * kSecondNs > kNewRecordGraceNs)
                    Platform::removeTree(found.folder);
                break;
            case ReadBack::Damaged: {
                std::string movedTo = moveAside(found, root, nowNs);
                out.damaged.push_back({found.folder, std::move(movedTo), documentOf(found), why});
                break;
            }
        }
    }
    std::sort(out.found.begin(), out.found.end(),
              [](const Found& a, const Found& b) { return a.changedAtNs < b.changedAtNs; });
    return out;
}

std::string setAside(Found& found, const std::string& root, long long nowNs)
{
    return moveAside(found, root, nowNs);
}

}  // namespace Recovery

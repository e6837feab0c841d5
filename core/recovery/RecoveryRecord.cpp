// A window's record through its life: made when the text is first changed,
// its changes noted and written out, a new generation (snapshot and copy of
// the base file) when the journal has grown, healed after a failed write,
// and removed when the text is saved or dropped.
#include <algorithm>
#include <atomic>
#include <future>
#include <mutex>

#include "DocumentCodec.h"
#include "Error.h"
#include "RecoveryFiles.h"

namespace Recovery {

using namespace files;

namespace {

// Noted changes wait in memory for the next writeOut up to this size.
constexpr size_t kPendingLimit = 64 * 1024;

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
    // Nothing is written through a link or into a folder of another user.
    std::string why;
    if (!Platform::makeOwnFolder(root, &why) || !Platform::makeOwnFolder(folder, &why))
        throw AppError(why);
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
            if (!Platform::isRegularFile(path)) {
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


}  // namespace Recovery

#include "Recovery.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>

#include "DocumentCodec.h"
#include "Error.h"

namespace Recovery {

namespace {

constexpr std::string_view kSnapshotMagic = "JOVSNAP1";
constexpr std::string_view kJournalMagic = "JOVJRNL1";
constexpr char kChange = 'C';
// Noted changes wait in memory for the next writeOut up to this size.
constexpr size_t kPendingLimit = 64 * 1024;
constexpr long long kWeekNs = 7LL * 24 * 3600 * 1000000000LL;

// FNV-1a, 64 bits: enough to tell a torn or damaged entry from a whole one.
unsigned long long checksum(std::string_view bytes)
{
    unsigned long long hash = 0xcbf29ce484222325ULL;
    for (const unsigned char c : bytes) {
        hash ^= c;
        hash *= 0x100000001b3ULL;
    }
    return hash;
}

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

std::string snapshotName(unsigned long long generation)
{
    return "snapshot-" + std::to_string(generation);
}
std::string journalName(unsigned long long generation)
{
    return "journal-" + std::to_string(generation);
}

// The generation a file of the record is for, or 0 for another file.
unsigned long long generationOf(const std::string& name, std::string_view prefix)
{
    if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) return 0;
    unsigned long long value = 0;
    for (size_t i = prefix.size(); i < name.size(); ++i) {
        if (name[i] < '0' || name[i] > '9' || value > 1000000000000ULL) return 0;
        value = value * 10 + unsigned(name[i] - '0');
    }
    return value;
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
    for (const std::string& name : Platform::listFolder(folder).files) {
        if (!remove(name)) continue;
        std::error_code ignored;
        std::filesystem::remove(std::filesystem::path(folder + "/" + name), ignored);
    }
}

void removeTree(const std::string& path)
{
    std::error_code ignored;
    std::filesystem::remove_all(std::filesystem::path(path), ignored);
}

bool moveTo(const std::string& from, const std::string& to)
{
    std::error_code error;
    std::filesystem::rename(std::filesystem::path(from), std::filesystem::path(to), error);
    return !error;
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

std::string journalHeader(unsigned long long generation)
{
    std::string out(kJournalMagic);
    putNumber(out, generation);
    return out;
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

bool replay(std::string& text, std::string_view journal, unsigned long long generation,
            long long* caret)
{
    Reader in(journal);
    in.expect(kJournalMagic);
    if (in.number() != generation || !in.ok()) return false;
    while (!in.atEnd()) {
        const size_t start = in.at();
        in.expect(std::string_view(&kChange, 1));
        const unsigned long long position = in.number();
        const unsigned long long removed = in.number();
        const std::string_view inserted = in.text();
        const size_t summed = in.at();
        const unsigned long long sum = in.number();
        if (!in.ok() || sum != checksum(journal.substr(start, summed - start)) ||
            position > text.size() || removed > text.size() - position)
            return false;
        text.replace(size_t(position), size_t(removed), inserted);
        if (caret) *caret = (long long)(position + inserted.size());
    }
    return true;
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
            std::fprintf(stderr, "jovedit: recovery file: %s\n", error.what());
        }
        job = nullptr;
        lock.lock();
        busy_ = false;
        if (jobs_.empty()) idle_.notify_all();
    }
}

Record::Record(std::string folder, Worker& worker) : folder_(std::move(folder)), worker_(worker) {}

Record::~Record() = default;

std::shared_ptr<Record> Record::create(const std::string& root, Worker& worker, Document base)
{
    const std::string folder = root + "/" + recordName();
    if (!Platform::makeFolders(folder)) throw AppError("Cannot create folder \"" + folder + "\".");
    std::shared_ptr<Record> record(new Record(folder, worker));
    // Another window's start that finds the folder before it is locked
    // leaves it alone: it is empty and new.
    record->lock_ = Platform::OwnerLock::take(folder + "/lock", true);
    if (!record->lock_) throw AppError("Cannot lock \"" + folder + "/lock\".");
    try {
        record->startGeneration(std::move(base));
    } catch (const AppError&) {
        record->lock_.reset();
        removeTree(folder);
        throw;
    }
    return record;
}

std::shared_ptr<Record> Record::adopt(Found&& found, Worker& worker, Document base)
{
    std::shared_ptr<Record> record(new Record(found.folder, worker));
    record->lock_ = std::move(found.lock);
    record->generation_ = found.generation;
    record->startGeneration(std::move(base));
    return record;
}

void Record::change(long long position, long long removed, std::string_view inserted)
{
    if (discarded_) return;
    appendChange(pending_, position, removed, inserted);
    changesSinceSnapshot_ = true;
    if (pending_.size() >= kPendingLimit) writeOut();
}

void Record::writeOut()
{
    if (pending_.empty() || !journal_) return;
    try {
        journal_->append(pending_);
    } catch (const std::exception& error) {
        // Part of an entry may be in the file, and what follows it could not
        // be read: the next snapshot starts a clean journal.
        std::fprintf(stderr, "jovedit: recovery file: %s\n", error.what());
        broken_ = true;
    }
    pending_.clear();
}

void Record::sync()
{
    writeOut();
    if (!journal_) return;
    worker_.post([journal = journal_, synced = synced] {
        journal->sync();
        if (synced) synced();
    });
}

void Record::snapshot(Document document)
{
    if (discarded_) return;
    writeOut();
    startGeneration(std::move(document));
}

void Record::startGeneration(Document document)
{
    // The new journal takes the changes from here on, and the old one stays
    // until the snapshot that holds its changes is on the disk. The old one
    // reaches the disk before anything of the new one can: a later journal
    // is only ever read after a whole earlier one.
    const unsigned long long generation = generation_ + 1;
    auto journal = std::make_shared<Platform::AppendFile>(folder_ + "/" + journalName(generation));
    journal->append(journalHeader(generation));
    if (journal_) worker_.post([old = std::move(journal_)] { old->sync(); });
    journal_ = std::move(journal);
    generation_ = generation;
    changesSinceSnapshot_ = false;
    broken_ = false;
    worker_.post([folder = folder_, generation, document = std::move(document)]() mutable {
        Platform::writeFile(folder + "/" + snapshotName(generation),
                            encodeSnapshot(std::move(document)));
        removeFiles(folder, [generation](const std::string& name) {
            const unsigned long long older =
                std::max(generationOf(name, "snapshot-"), generationOf(name, "journal-"));
            return older != 0 && older < generation;
        });
    });
}

void Record::discard()
{
    if (discarded_) return;
    discarded_ = true;
    pending_.clear();
    journal_.reset();
    // The lock goes last, so that no other window reads a record half gone.
    worker_.post([folder = folder_, lock = std::move(lock_)]() mutable {
        removeFiles(folder, [](const std::string& name) { return name != "lock"; });
        lock.reset();
        removeTree(folder);
    });
}

std::string discardedFolder(const std::string& root)
{
    return root + "/discarded";
}

namespace {

// Moves a record to the discarded folder and lets go of it. It moves while
// still held, so that no other window takes it meanwhile; where a folder with
// an open file cannot move, it is let go of first.
std::string moveAside(Found& found, const std::string& root, long long nowNs)
{
    const std::string aside = discardedFolder(root);
    const size_t slash = found.folder.find_last_of('/');
    const std::string target =
        aside + "/" + std::to_string(nowNs / 1000000000LL) + "-" + found.folder.substr(slash + 1);
    const bool made = Platform::makeFolders(aside);
    bool moved = made && moveTo(found.folder, target);
    found.lock.reset();
    if (made && !moved) moved = moveTo(found.folder, target);
    return moved ? target : std::string();
}

// The second a record's folder was made (or set aside), which its name starts
// with; 0 for another name.
long long secondsOf(const std::string& name)
{
    long long seconds = 0;
    size_t i = 0;
    while (i < name.size() && name[i] >= '0' && name[i] <= '9' && i < 18)
        seconds = seconds * 10 + (name[i++] - '0');
    return i > 0 && i < name.size() && name[i] == '-' ? seconds : 0;
}

// Removes what was set aside more than a week ago.
void pruneDiscarded(const std::string& root, long long nowNs)
{
    const std::string aside = discardedFolder(root);
    if (!Platform::isFolder(aside)) return;
    for (const std::string& name : Platform::listFolder(aside).folders) {
        const long long seconds = secondsOf(name);
        if (seconds != 0 && nowNs - seconds * 1000000000LL > kWeekNs)
            removeTree(aside + "/" + name);
    }
}

enum class ReadBack { Whole, Empty, Damaged };

ReadBack readBack(Found& found)
{
    std::vector<unsigned long long> snapshots;
    std::vector<std::string> names;
    for (const std::string& name : Platform::listFolder(found.folder).files) {
        if (name == "lock") continue;
        names.push_back(name);
        if (const unsigned long long generation = generationOf(name, "snapshot-"))
            snapshots.push_back(generation);
    }
    if (names.empty()) return ReadBack::Empty;
    std::sort(snapshots.rbegin(), snapshots.rend());
    for (const unsigned long long generation : snapshots) {
        const std::string path = found.folder + "/" + snapshotName(generation);
        std::optional<Document> document;
        try {
            document = decodeSnapshot(DocumentCodec::readFileBytes(path));
        } catch (const AppError&) {
        }
        if (!document) continue;
        found.document = std::move(*document);
        found.changedAtNs = Platform::identityOf(path).modifiedNs;
        found.generation = generation;
        // A journal that stops short is the last one, unless a window took
        // the record over after that: its journal goes on from the text as
        // it was brought back, and the loss was told then.
        for (unsigned long long next = generation;; ++next) {
            const std::string journal = found.folder + "/" + journalName(next);
            if (!Platform::isFile(journal)) break;
            found.generation = next;
            std::string bytes;
            bool whole = true;
            try {
                bytes = DocumentCodec::readFileBytes(journal);
                whole = replay(found.document.text, bytes, next, &found.caretPosition);
            } catch (const AppError&) {
                whole = false;
            }
            found.changedAtNs =
                std::max(found.changedAtNs, Platform::identityOf(journal).modifiedNs);
            found.lastChangeLost = !whole;
        }
        return ReadBack::Whole;
    }
    return ReadBack::Damaged;
}

}  // namespace

Scan scan(const std::string& root, long long nowNs)
{
    Scan out;
    if (!Platform::isFolder(root)) return out;
    pruneDiscarded(root, nowNs);
    for (const std::string& name : Platform::listFolder(root).folders) {
        if (name == "discarded") continue;
        Found found;
        found.folder = root + "/" + name;
        // A lock held is a window still running. (Where the system's locks
        // leave no file behind, a window that ended without closing leaves
        // none: the lock is made again.)
        found.lock = Platform::OwnerLock::take(found.folder + "/lock", true);
        if (!found.lock) continue;
        ReadBack result;
        try {
            result = readBack(found);
        } catch (const AppError&) {
            result = ReadBack::Damaged;
        }
        switch (result) {
            case ReadBack::Whole: out.found.push_back(std::move(found)); break;
            case ReadBack::Empty:
                // A window that ended while it made or removed its record; a
                // record made in the last minute may be another window's
                // that has not locked it yet.
                found.lock.reset();
                if (nowNs - secondsOf(name) * 1000000000LL > 60LL * 1000000000LL)
                    removeTree(found.folder);
                break;
            case ReadBack::Damaged: {
                std::string movedTo = moveAside(found, root, nowNs);
                out.damaged.push_back({found.folder, std::move(movedTo)});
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

// Changes applied again: a journal's entries replayed on the text its
// header names, and a found record read back generation by generation.
#include <algorithm>

#include "CodePage.h"
#include "DocumentCodec.h"
#include "EditorText.h"
#include "Error.h"
#include "RecoveryFiles.h"

namespace Recovery {

using namespace files;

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

namespace {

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
    if (!bytes && Platform::exists(path) && !Platform::isRegularFile(path)) {
        // A FIFO or a device would never give the text back (a hand-made
        // record may name one), and is not even opened.
        *why = "its base file \"" + path + "\" is not an ordinary file.";
        return std::nullopt;
    }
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

}  // namespace

namespace files {

ReadBack readBack(Found& found, std::string* why)
{
    const Generations held = listGenerations(found);
    if (!held.any) return ReadBack::Empty;
    const unsigned long long base = readBase(found, held, why);
    if (base == 0) return ReadBack::Damaged;
    replayJournals(found, held, base);
    return ReadBack::Whole;
}


}  // namespace files

}  // namespace Recovery

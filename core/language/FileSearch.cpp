#include "FileSearch.h"

#include <QFileInfo>
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <mutex>
#include <optional>
#include <set>
#include <thread>

#include "Error.h"
#include "Paths.h"
#include "Platform.h"

namespace FileSearch {

namespace {

bool isBreak(char c)
{
    return c == '\n' || c == '\r';
}

// The line breaks in [from, to): CR LF, LF and CR each count once. The
// library's memchr does the reading, many bytes at a step: a folder of
// missions is mostly this.
size_t breaksIn(const char* from, const char* to)
{
    size_t lfs = 0, crs = 0, pairs = 0;
    for (const char* at = from; at < to;) {
        const auto* lf = static_cast<const char*>(std::memchr(at, '\n', size_t(to - at)));
        if (!lf) break;
        ++lfs;
        pairs += lf > from && lf[-1] == '\r';
        at = lf + 1;
    }
    for (const char* at = from; at < to;) {
        const auto* cr = static_cast<const char*>(std::memchr(at, '\r', size_t(to - at)));
        if (!cr) break;
        ++crs;
        at = cr + 1;
    }
    return lfs + crs - pairs;
}

// Follows the matches down the text: the line each one is on and the
// line's bounds, counting breaks only once between one match and the next.
class LineTracker {
public:
    explicit LineTracker(std::string_view bytes) : bytes_(bytes) {}

    // The 1-based line of `offset`, which never goes back.
    int lineOf(size_t offset)
    {
        if (offset < lineEnd_) return line_;
        const size_t start = lineStartOf(offset);
        // A CR LF across the counted stretch's end is one break: begin at a
        // line start, which no LF of a pair stands at.
        line_ += int(breaksIn(bytes_.data() + lineStart_, bytes_.data() + start));
        lineStart_ = start;
        lineEnd_ = lineEndOf(offset);
        return line_;
    }
    size_t lineStart() const { return lineStart_; }
    size_t lineEnd() const { return lineEnd_; }

private:
    size_t lineStartOf(size_t offset) const
    {
        size_t start = offset;
        while (start > 0 && !isBreak(bytes_[start - 1])) --start;
        return start;
    }
    size_t lineEndOf(size_t offset) const
    {
        size_t end = offset;
        while (end < bytes_.size() && !isBreak(bytes_[end])) ++end;
        return end;
    }

    std::string_view bytes_;
    int line_ = 1;
    size_t lineStart_ = 0, lineEnd_ = 0;
};

constexpr size_t kShownLine = 240;

// Where the line as a row shows it begins: past kShownLine bytes, a little
// before the match.
size_t shownFrom(std::string_view line, size_t offset)
{
    if (line.size() <= kShownLine) return 0;
    return offset > kShownLine / 3 ? offset - kShownLine / 3 : 0;
}

bool globMatches(std::string_view name, std::string_view pattern)
{
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
    size_t n = 0, p = 0, starAt = std::string_view::npos, resumeAt = 0;
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == '?' || lower(pattern[p]) == lower(name[n]))) {
            ++n;
            ++p;
        } else if (p < pattern.size() && pattern[p] == '*') {
            starAt = p++;
            resumeAt = n;
        } else if (starAt != std::string_view::npos) {
            p = starAt + 1;
            n = ++resumeAt;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    return p == pattern.size();
}

std::string_view trimmed(std::string_view text)
{
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    return text;
}

}  // namespace

Search::Pattern patternFor(const QString& text, Search::Options options, const CodePage& codePage)
{
    if (text.isEmpty()) throw AppError("Nothing to find: the text is empty.");
    const CodePage::Encoded encoded = codePage.fromUnicode(text);
    if (encoded.badCharacter)
        throw AppError("\"" + QString(text.at(*encoded.badCharacter)).toStdString() +
                       "\" cannot be found: the documents' code page (" + codePage.name() +
                       ") has no such character.");
    Search::Pattern pattern(encoded.bytes, options, codePage);
    if (!pattern.error().empty()) throw AppError(pattern.error() + ".");
    return pattern;
}

std::vector<Hit> searchText(std::string_view bytes, const Search::Pattern& pattern)
{
    std::vector<Hit> hits;
    LineTracker lines(bytes);
    Search::Scanner scanner(pattern, bytes);
    for (auto found = scanner.next(0); found; found = scanner.next(found->end())) {
        const int line = lines.lineOf(found->start);
        const std::string_view text =
            bytes.substr(lines.lineStart(), lines.lineEnd() - lines.lineStart());
        const size_t offset = found->start - lines.lineStart();
        const size_t from = shownFrom(text, offset);
        hits.push_back({line, offset, found->length, std::string(text.substr(from, kShownLine)),
                        offset - from});
    }
    return hits;
}

bool matchesMask(std::string_view name, std::string_view mask)
{
    bool anyPattern = false;
    for (size_t start = 0; start <= mask.size();) {
        size_t end = mask.find(';', start);
        if (end == std::string_view::npos) end = mask.size();
        const std::string_view pattern = trimmed(mask.substr(start, end - start));
        if (!pattern.empty()) {
            anyPattern = true;
            if (globMatches(name, pattern)) return true;
        }
        start = end + 1;
    }
    return !anyPattern;
}

Files filesUnder(const std::string& folder, std::string_view mask, const std::atomic<bool>& cancel)
{
    Files result;
    // A link back up the tree would have the walk go round for ever: each
    // folder is entered once, by where it really is.
    std::set<QString> entered;
    std::function<void(const std::string&)> walk = [&](const std::string& path) {
        if (cancel.load(std::memory_order_relaxed)) return;
        const QString real = QFileInfo(Platform::pathToQt(path)).canonicalFilePath();
        if (!entered.insert(real.isEmpty() ? Platform::pathToQt(path) : real).second) return;
        Platform::Listing listing;
        try {
            listing = Platform::listFolder(path);
        } catch (const AppError&) {
            ++result.unreadableFolders;
            return;
        }
        std::sort(listing.files.begin(), listing.files.end());
        std::sort(listing.folders.begin(), listing.folders.end());
        for (const std::string& name : listing.files)
            if (matchesMask(name, mask)) result.paths.push_back(joinPath(path, name));
        for (const std::string& name : listing.folders) walk(joinPath(path, name));
    };
    walk(folder);
    return result;
}

namespace {

// What reading and matching one file came to.
struct Outcome {
    enum Kind { Searched, Binary, TooLarge, Unreadable } kind = Searched;
    std::vector<Hit> hits;
};

// `bytes` is the reader's own buffer, kept from one file to the next so that
// a folder of missions costs no allocation a file.
Outcome searchFile(const std::string& path, const Search::Pattern& pattern, long long largest,
                   std::string& bytes)
{
    try {
        Platform::FileReader file(path);
        if (file.size() > largest) return {Outcome::TooLarge, {}};
        bytes.resize(size_t(file.size()));
        size_t filled = 0;
        while (filled < bytes.size()) {
            const size_t got = file.read(bytes.data() + filled, bytes.size() - filled);
            if (got == 0) break;
            filled += got;
        }
        bytes.resize(filled);
        if (bytes.find('\0') != std::string::npos) return {Outcome::Binary, {}};
        return {Outcome::Searched, searchText(bytes, pattern)};
    } catch (const AppError&) {
        return {Outcome::Unreadable, {}};
    }
}

// As many readers as the machine has cores, up to a few: past four, the
// page cache's copying and not the matching is what a folder waits for.
unsigned readerCount(size_t files)
{
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    return unsigned(std::min<size_t>({cores, 4, std::max<size_t>(files, 1)}));
}

// The files' outcomes as the readers finish them, handed on in the walk's
// order: slot i waits until file i is read, however far the others are.
class Handover {
public:
    explicit Handover(size_t files) : slots_(files) {}

    void put(size_t index, Outcome&& outcome)
    {
        {
            const std::lock_guard lock(mutex_);
            slots_[index] = std::move(outcome);
        }
        ready_.notify_one();
    }
    // File `index`'s outcome, or none once `cancel` is set.
    std::optional<Outcome> take(size_t index, const std::atomic<bool>& cancel)
    {
        std::unique_lock lock(mutex_);
        // Cancel comes with no notice: look at it a few times a second.
        while (!slots_[index] && !cancel.load(std::memory_order_relaxed))
            ready_.wait_for(lock, std::chrono::milliseconds(20));
        if (!slots_[index]) return std::nullopt;
        std::optional<Outcome> taken = std::move(slots_[index]);
        slots_[index].reset();
        return taken;
    }

private:
    std::mutex mutex_;
    std::condition_variable ready_;
    std::vector<std::optional<Outcome>> slots_;
};

void count(Summary& summary, const Outcome& outcome)
{
    switch (outcome.kind) {
        case Outcome::Binary: ++summary.binary; break;
        case Outcome::TooLarge: ++summary.tooLarge; break;
        case Outcome::Unreadable: ++summary.unreadable; break;
        case Outcome::Searched:
            if (!outcome.hits.empty()) {
                ++summary.filesWithHits;
                summary.hits += outcome.hits.size();
            }
            break;
    }
    ++summary.searched;
}

}  // namespace

Summary searchFolder(const std::string& folder, std::string_view mask,
                     const Search::Pattern& pattern, const std::atomic<bool>& cancel,
                     const std::function<void(FileHits&&)>& found,
                     const std::function<void(size_t searched, size_t total)>& progress,
                     long long largest)
{
    Summary summary;
    const Files files = filesUnder(folder, mask, cancel);
    const size_t total = files.paths.size();
    summary.files = total;
    summary.unreadable = files.unreadableFolders;

    Handover handover(total);
    std::atomic<size_t> next = 0;
    std::vector<std::thread> readers;
    for (unsigned r = 0; r < readerCount(total); ++r)
        readers.emplace_back([&] {
            // A pattern of its own: a regular expression is matched by one
            // thread at a time.
            const Search::Pattern own(pattern.phrase(), pattern.options(), pattern.codePage());
            std::string bytes;
            for (size_t i = next++; i < total && !cancel.load(std::memory_order_relaxed);
                 i = next++)
                handover.put(i, searchFile(files.paths[i], own, largest, bytes));
        });
    for (size_t i = 0; i < total; ++i) {
        std::optional<Outcome> outcome = handover.take(i, cancel);
        if (!outcome) break;
        count(summary, *outcome);
        if (!outcome->hits.empty()) found({files.paths[i], std::move(outcome->hits)});
        progress(summary.searched, total);
    }
    for (std::thread& reader : readers) reader.join();
    if (cancel.load(std::memory_order_relaxed)) summary.cancelled = true;
    return summary;
}

}  // namespace FileSearch

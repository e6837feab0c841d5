#include "FileSearch.h"

#include <QFileInfo>
#include <algorithm>
#include <cstring>
#include <functional>
#include <set>

#include "Error.h"
#include "Paths.h"
#include "Platform.h"
#include "Words.h"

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

// The line as a row shows it: past kShownLine bytes, the part around the match.
std::string shownLine(std::string_view line, size_t offset)
{
    if (line.size() <= kShownLine) return std::string(line);
    const size_t from = offset > kShownLine / 3 ? offset - kShownLine / 3 : 0;
    return std::string(line.substr(from, kShownLine));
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

Matcher::Matcher(const QString& text, Options options, const CodePage& codePage)
    : options_(options), codePage_(codePage)
{
    if (text.isEmpty()) throw AppError("Nothing to find: the text is empty.");
    if (options.regularExpression) {
        pattern_.setPattern(text);
        if (!options.matchCase)
            pattern_.setPatternOptions(QRegularExpression::CaseInsensitiveOption);
        if (!pattern_.isValid())
            throw AppError(
                "The regular expression is not valid: " + pattern_.errorString().toStdString() +
                " (at character " + std::to_string(pattern_.patternErrorOffset() + 1) + ").");
        return;
    }
    const CodePage::Encoded encoded = codePage.fromUnicode(text);
    if (encoded.badCharacter)
        throw AppError("\"" + QString(text.at(*encoded.badCharacter)).toStdString() +
                       "\" cannot be found: the documents' code page (" + codePage.name() +
                       ") has no such character.");
    needle_ = encoded.bytes;
    if (std::any_of(needle_.begin(), needle_.end(), isBreak))
        throw AppError("Nothing to find: the text holds a line break.");
    if (!options.matchCase)
        for (char& c : needle_) c = char(codePage.lower((unsigned char)c));
}

bool Matcher::standsAlone(std::string_view bytes, Span span) const
{
    if (!options_.wholeWord) return true;
    const bool before = span.offset > 0 && Words::isWordByte((unsigned char)bytes[span.offset - 1]);
    const size_t end = span.offset + span.length;
    const bool after = end < bytes.size() && Words::isWordByte((unsigned char)bytes[end]);
    return !before && !after;
}

// The needle's first byte is looked for with memchr (in either case, when
// the case does not matter), and the rest compared where it is found: no
// copy of the text is made, and most of it is passed over many bytes a step.
void Matcher::plainMatches(std::string_view bytes, const std::function<void(Span)>& found) const
{
    const size_t length = needle_.size();
    const auto first = (unsigned char)needle_[0];
    const int other = options_.matchCase ? first : codePage_.upper(first);
    const char* const begin = bytes.data();
    const char* const end = begin + bytes.size();
    const auto nextOf = [end](const char* at, int byte) {
        const void* hit = at < end ? std::memchr(at, byte, size_t(end - at)) : nullptr;
        return hit ? static_cast<const char*>(hit) : end;
    };
    const auto sameRest = [&](const char* at) {
        if (size_t(end - at) < length) return false;
        if (options_.matchCase) return std::memcmp(at + 1, needle_.data() + 1, length - 1) == 0;
        for (size_t i = 1; i < length; ++i)
            if (char(codePage_.lower((unsigned char)at[i])) != needle_[i]) return false;
        return true;
    };
    const char* lower = nextOf(begin, first);
    const char* upper = other == first ? end : nextOf(begin, other);
    while (lower < end || upper < end) {
        const char* at = std::min(lower, upper);
        const char* resume = at + 1;
        if (sameRest(at)) {
            const Span span{size_t(at - begin), length};
            if (standsAlone(bytes, span)) {
                found(span);
                resume = at + length;
            }
        }
        if (lower < resume) lower = nextOf(resume, first);
        if (upper < resume && other != first) upper = nextOf(resume, other);
    }
}

void Matcher::patternMatches(std::string_view line, size_t lineStart,
                             const std::function<void(Span)>& found) const
{
    // Every byte is one character of the code page, all of them in the
    // basic plane: a character's index is its byte's.
    const QString decoded = codePage_.toUnicode(line);
    for (auto it = pattern_.globalMatch(decoded); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        if (match.capturedLength() == 0) continue;
        const Span span{size_t(match.capturedStart()), size_t(match.capturedLength())};
        if (standsAlone(line, span)) found({lineStart + span.offset, span.length});
    }
}

void Matcher::forEachMatch(std::string_view bytes, const std::function<void(Span)>& found) const
{
    if (!options_.regularExpression) return plainMatches(bytes, found);
    for (size_t start = 0; start <= bytes.size();) {
        size_t end = start;
        while (end < bytes.size() && !isBreak(bytes[end])) ++end;
        patternMatches(bytes.substr(start, end - start), start, found);
        if (end == bytes.size()) return;
        start =
            end + (bytes[end] == '\r' && end + 1 < bytes.size() && bytes[end + 1] == '\n' ? 2 : 1);
    }
}

std::vector<Hit> searchText(std::string_view bytes, const Matcher& matcher)
{
    std::vector<Hit> hits;
    LineTracker lines(bytes);
    matcher.forEachMatch(bytes, [&](Matcher::Span span) {
        const int line = lines.lineOf(span.offset);
        const std::string_view text =
            bytes.substr(lines.lineStart(), lines.lineEnd() - lines.lineStart());
        const size_t offset = span.offset - lines.lineStart();
        hits.push_back({line, offset, span.length, shownLine(text, offset)});
    });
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

Summary searchFolder(const std::string& folder, std::string_view mask, const Matcher& matcher,
                     const std::atomic<bool>& cancel, const std::function<void(FileHits&&)>& found,
                     const std::function<void(size_t searched, size_t total)>& progress,
                     long long largest)
{
    Summary summary;
    const Files files = filesUnder(folder, mask, cancel);
    summary.files = files.paths.size();
    summary.unreadable = files.unreadableFolders;
    std::string bytes;
    for (const std::string& path : files.paths) {
        if (cancel.load(std::memory_order_relaxed)) {
            summary.cancelled = true;
            break;
        }
        try {
            Platform::FileReader file(path);
            if (file.size() > largest) {
                ++summary.tooLarge;
            } else {
                bytes.resize(size_t(file.size()));
                size_t filled = 0;
                while (filled < bytes.size()) {
                    const size_t got = file.read(bytes.data() + filled, bytes.size() - filled);
                    if (got == 0) break;
                    filled += got;
                }
                bytes.resize(filled);
                if (bytes.find('\0') != std::string::npos) {
                    ++summary.binary;
                } else {
                    std::vector<Hit> hits = searchText(bytes, matcher);
                    if (!hits.empty()) {
                        ++summary.filesWithHits;
                        summary.hits += hits.size();
                        found({path, std::move(hits)});
                    }
                }
            }
        } catch (const AppError&) {
            ++summary.unreadable;
        }
        ++summary.searched;
        progress(summary.searched, summary.files);
    }
    if (cancel.load(std::memory_order_relaxed)) summary.cancelled = true;
    return summary;
}

}  // namespace FileSearch

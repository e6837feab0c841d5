#pragma once

#include <QRegularExpression>
#include <atomic>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "CodePage.h"

// Find in files: the missions of a folder and its subfolders searched for a
// text, each file read as the documents are, in their code page. The rules
// live here, free of the window, so that the matching and the walk are
// tested (and timed) without one; the panel runs searchFolder on a worker.
namespace FileSearch {

struct Options {
    bool matchCase = false;
    bool wholeWord = false;
    bool regularExpression = false;
};

// Files larger than this are passed over, as no mission comes near it.
inline constexpr long long kLargestFile = 16LL << 20;
inline constexpr const char* kDefaultMask = "*.map;*.txt";

// What is looked for, ready to be matched over the documents' bytes.
class Matcher {
public:
    // `text` is what the author typed, decoded; throws AppError when it is
    // empty, cannot be written in the code page, or is a bad pattern.
    Matcher(const QString& text, Options options, const CodePage& codePage);
    Matcher(const Matcher&) = delete;
    Matcher& operator=(const Matcher&) = delete;

    // A match: its offset into the bytes searched and its length.
    struct Span {
        size_t offset, length;
    };
    // Every match in `bytes` in order, none overlapping another; a whole
    // word stands between bytes that make no word. A pattern matches within
    // a line: `bytes` may hold many, broken as the editor breaks them.
    void forEachMatch(std::string_view bytes, const std::function<void(Span)>& found) const;

private:
    void plainMatches(std::string_view bytes, const std::function<void(Span)>& found) const;
    void patternMatches(std::string_view line, size_t lineStart,
                        const std::function<void(Span)>& found) const;
    bool standsAlone(std::string_view bytes, Span span) const;

    Options options_;
    const CodePage& codePage_;
    std::string needle_;  // folded to lower case unless the case matters
    QRegularExpression pattern_;
};

// One match: its 1-based line, where it stands on the line, and the line's
// bytes as a row of the results shows them.
struct Hit {
    int line = 0;
    size_t offset = 0, length = 0;
    std::string text;
};

// Every match in a file's bytes; a line broken by CR LF, LF or CR, as the
// editor breaks it. The shown line is cut around the match past 240 bytes.
std::vector<Hit> searchText(std::string_view bytes, const Matcher& matcher);

// The name matches one of the mask's patterns ("*.map;*.txt": "*" and "?",
// letters in either case); an empty mask takes every file.
bool matchesMask(std::string_view name, std::string_view mask);

// Every file under `folder` (its subfolders too, each once, in name order)
// that the mask takes; folders that cannot be listed are counted.
struct Files {
    std::vector<std::string> paths;
    size_t unreadableFolders = 0;
};
Files filesUnder(const std::string& folder, std::string_view mask, const std::atomic<bool>& cancel);

struct FileHits {
    std::string path;
    std::vector<Hit> hits;
};

struct Summary {
    size_t files = 0, searched = 0, filesWithHits = 0, hits = 0;
    size_t binary = 0, tooLarge = 0, unreadable = 0;
    bool cancelled = false;
};

// Searches every file under the folder in turn: `found` gets each file that
// has matches as soon as it is read, `progress` the count searched so far
// and the total. A file that holds a NUL byte is binary and passed over, as
// is one over `largest` bytes; both are counted. Stops soon after `cancel`.
Summary searchFolder(const std::string& folder, std::string_view mask, const Matcher& matcher,
                     const std::atomic<bool>& cancel, const std::function<void(FileHits&&)>& found,
                     const std::function<void(size_t searched, size_t total)>& progress,
                     long long largest = kLargestFile);

}  // namespace FileSearch

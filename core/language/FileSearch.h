#pragma once

#include <QString>
#include <atomic>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "CodePage.h"
#include "Search.h"

// Find in files: the missions of a folder and its subfolders searched for a
// text, each file read as the documents are, in their code page. The rules
// live here, free of the window, so that the matching and the walk are
// tested (and timed) without one; the panel runs searchFolder on a worker.
namespace FileSearch {

// Files larger than this are passed over, as no mission comes near it.
inline constexpr long long kLargestFile = 16LL << 20;
inline constexpr const char* kDefaultMask = "*.map;*.txt";

// What the author typed, as a pattern over the documents' bytes: the search
// bar's own (Search.h), so that an option means in the files exactly what it
// means in the bar. Throws AppError when the text is empty, cannot be
// written in the code page, or is a bad pattern.
Search::Pattern patternFor(const QString& text, Search::Options options, const CodePage& codePage);

// One match: its 1-based line, where it stands on the line, and the line's
// bytes as a row of the results shows them.
struct Hit {
    int line = 0;
    size_t offset = 0, length = 0;
    std::string text;
    // Where the match stands in `text`, which is the line's or a part of it.
    size_t shownAt = 0;
};

// Every match in a file's bytes; a line broken by CR LF, LF or CR, as the
// editor breaks it. The shown line is cut around the match past 240 bytes.
std::vector<Hit> searchText(std::string_view bytes, const Search::Pattern& pattern);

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

// Searches every file under the folder: a few readers read and match files
// side by side, and `found` gets each file that has matches, in the walk's
// order, as soon as it and those before it are read; `progress` the count
// searched so far and the total, in the same order. Both are called on the
// thread that called searchFolder. A file that holds a NUL byte is binary and
// passed over, as is one over `largest` bytes; both are counted. Stops soon
// after `cancel`.
Summary searchFolder(const std::string& folder, std::string_view mask,
                     const Search::Pattern& pattern, const std::atomic<bool>& cancel,
                     const std::function<void(FileHits&&)>& found,
                     const std::function<void(size_t searched, size_t total)>& progress,
                     long long largest = kLargestFile);

}  // namespace FileSearch

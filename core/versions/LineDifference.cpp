/*
 * Reduces each text to a sorted list of line hashes, then merges two such lists to count the lines
 * left without an equal partner. The merge needs both lists sorted, so each factory sorts before
 * it returns. Both also split with the same forEachLine and hash document bytes, or equal lines
 * would not pair.
 */
#include "LineDifference.h"

#include <algorithm>
#include <functional>
#include <string>

#include "DocumentCodec.h"
#include "EditorText.h"

namespace {

std::uint64_t hashOf(std::string_view line)
{
    return std::uint64_t(std::hash<std::string_view>{}(line));
}

}  // namespace

LineSet LineSet::ofDocument(std::string_view bytes)
{
    LineSet set;
    DocumentCodec::forEachLine(bytes,
                               [&](std::string_view line) { set.hashes_.push_back(hashOf(line)); });
    std::sort(set.hashes_.begin(), set.hashes_.end());
    return set;
}

LineSet LineSet::ofEditorText(std::string_view utf8, const CodePage& codePage)
{
    LineSet set;
    DocumentCodec::forEachLine(utf8, [&](std::string_view line) {
        // ASCII is the same bytes on both sides; only other lines are turned
        // into the code page's bytes.
        set.hashes_.push_back(EditorText::isAscii(line)
                                  ? hashOf(line)
                                  : hashOf(EditorText::lineToDocument(line, codePage)));
    });
    std::sort(set.hashes_.begin(), set.hashes_.end());
    return set;
}

long long linesChanged(const LineSet& a, const LineSet& b)
{
    // Both sorted: one walk pairs every equal hash once.
    long long paired = 0;
    auto i = a.hashes_.begin(), j = b.hashes_.begin();
    while (i != a.hashes_.end() && j != b.hashes_.end()) {
        if (*i < *j) {
            ++i;
        } else if (*j < *i) {
            ++j;
        } else {
            ++paired;
            ++i;
            ++j;
        }
    }
    // Hashes {1, 2, 2} against {2, 3} pair one 2, so the result is max(3, 2) - 1 = 2.
    return std::max((long long)a.hashes_.size(), (long long)b.hashes_.size()) - paired;
}

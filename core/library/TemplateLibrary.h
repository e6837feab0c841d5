#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

// The template library file: plain lines, where "id_<n>" opens block n,
// "<n>_id" closes it, and "_nontemplates_" is followed by the number of free
// structures. Markers are whole lines compared exactly.
namespace TemplateLibrary {

// The file's lines; a break at the very end does not add an empty line.
std::vector<std::string> readLines(std::string_view bytes);

// Calls apply(first, end) for the content [first, end) of every pair of an
// opening marker of block `id` and a later closing marker, in the order the
// walk meets them: each opening marker starts its own walk to the end.
void forEachBlock(const std::vector<std::string>& lines, int id,
                  const std::function<void(int first, int end)>& apply);

// The number after the last "_nontemplates_" line, 0 when there is none.
// Throws AppError naming `fileName` when that line is missing or is no integer,
// or when the ids 100.. would not fit in an int or a list.
int freeStructureCount(const std::vector<std::string>& lines, const std::string& fileName);

// The largest number of free structures the list takes.
inline constexpr int kMaxFreeStructures = 100000;

struct CompletionEntry {
    std::string insert;
    std::string display;
};
// Split at the first "_@": insert text before it, display text after it.
// Without the separator the whole line is both.
CompletionEntry splitCompletionEntry(std::string_view line);

}  // namespace TemplateLibrary

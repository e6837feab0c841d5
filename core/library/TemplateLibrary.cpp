/*
 * Reads a template library held as plain lines: readLines cuts up the file's bytes, and the other
 * functions work on those lines without keeping any state. Line indices count from 0 and block
 * ranges leave out their end, while the line numbers in error messages count from 1.
 */
#include "TemplateLibrary.h"

#include <climits>

#include "DocumentCodec.h"
#include "Error.h"
#include "Integer.h"

namespace TemplateLibrary {

std::vector<std::string> readLines(std::string_view bytes)
{
    auto lines = DocumentCodec::splitLines(bytes);
    if (!lines.empty() && (bytes.back() == '\n' || bytes.back() == '\r')) lines.pop_back();
    return lines;
}

void forEachBlock(const std::vector<std::string>& lines, int id,
                  const std::function<void(int first, int end)>& apply)
{
    const std::string opening = "id_" + std::to_string(id);
    const std::string closing = std::to_string(id) + "_id";
    const int count = int(lines.size());
    for (int i = 0; i < count; ++i) {
        if (lines[size_t(i)] != opening) continue;
        // The walk goes on after a closing marker, so one opening pairs with each later closing.
        // For "id_7", "a", "7_id", "b", "7_id" apply gets (1, 2) and then (1, 4), the second range
        // holding the first closing marker as content.
        for (int j = i; j < count; ++j)
            if (lines[size_t(j)] == closing) apply(i + 1, j);
    }
}

namespace {

// The message reaches the error box as a C string: a NUL byte quoted from the
// file would cut off the line number and the file name behind it.
std::string quotedForMessage(std::string line)
{
    for (char& c : line)
        if (c == '\0') c = '?';
    if (line.size() > 60) {
        line.resize(60);
        line += "...";
    }
    return line;
}

}  // namespace

int freeStructureCount(const std::vector<std::string>& lines, const std::string& fileName)
{
    long long count = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (lines[i] != "_nontemplates_") continue;
        if (i + 1 >= lines.size())
            throw AppError("\"_nontemplates_\" is the last line of \"" + fileName +
                           "\"; the number of free structures is missing.");
        const auto value = parseInteger(lines[i + 1]);
        if (!value)
            throw AppError("'" + quotedForMessage(lines[i + 1]) + "' on line " +
                           std::to_string(i + 2) + " of \"" + fileName +
                           "\" is not a valid number of free structures.");
        // A later marker overwrites the count of an earlier one, but every marker met must be
        // followed by a valid number, or the whole read throws.
        count = *value;
        if (count > kMaxFreeStructures)
            throw AppError("The number of free structures " + lines[i + 1] + " on line " +
                           std::to_string(i + 2) + " of \"" + fileName + "\" is more than " +
                           std::to_string(kMaxFreeStructures) + ".");
    }
    // A negative number passes the checks above and counts as 0.
    return count < 0 ? 0 : int(count);
}

CompletionEntry splitCompletionEntry(std::string_view line)
{
    const auto at = line.find("_@");
    if (at == std::string_view::npos) return {std::string(line), std::string(line)};
    // The 2 skips the separator itself; a further "_@" stays in the display text, so "a_@b_@c"
    // gives "a" and "b_@c".
    return {std::string(line.substr(0, at)), std::string(line.substr(at + 2))};
}

}  // namespace TemplateLibrary

// The settings file is edited by hand as often as by the program. Whatever it
// holds, reading it must not fail, a file read and written unchanged keeps its
// bytes, a value set reads back, and a change touches nothing but its own line.
//
// The input is the file itself; its last bytes also choose the edits, so that
// every seed stays a plain settings file.

#include <algorithm>
#include <climits>
#include <optional>
#include <string>
#include <vector>

#include "Check.h"
#include "Integer.h"
#include "ProfileFile.h"

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view trim(std::string_view text)
{
    while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
    return text;
}

bool sameName(std::string_view a, std::string_view b)
{
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) {
               return lower(x) == lower(y);
           });
}

// A name the file can hold: a key line or a section header written with it
// parses back to the same name.
bool isWritableName(std::string_view name)
{
    return !name.empty() && trim(name) == name &&
           name.find_first_of("[]=;\r\n") == std::string_view::npos;
}

// Picks from the input's last bytes, read backwards; 0 once they run out.
class Choices {
public:
    explicit Choices(std::string_view bytes)
        : bytes_(bytes.substr(bytes.size() - std::min<size_t>(bytes.size(), 16)))
    {
    }
    size_t pick(size_t count)
    {
        if (used_ >= bytes_.size()) return 0;
        return (unsigned char)bytes_[bytes_.size() - ++used_] % count;
    }

private:
    std::string_view bytes_;
    size_t used_ = 0;
};

struct Pools {
    std::vector<std::string> names{"Form", "top", "Path", "JOV", "Editor", "CodePage", "New"};
    std::vector<std::string> values{"", "  padded\t", "a=b;c", "cut\r\nhere", "[Form]",
                                    "\xE9\xFF", "C:\\Games\\JOV"};
};

// Names and values as they stand in the file, so that edits hit existing lines.
void harvest(std::string_view bytes, Pools& pools)
{
    size_t start = 0;
    while (start < bytes.size() && pools.names.size() < 40) {
        size_t end = bytes.find_first_of("\r\n", start);
        if (end == std::string_view::npos) end = bytes.size();
        const std::string_view line = trim(bytes.substr(start, end - start));
        start = end + 1;
        std::string_view name;
        if (!line.empty() && line.front() == '[') {
            name = trim(line.substr(1, line.find(']') == std::string_view::npos
                                           ? std::string_view::npos
                                           : line.find(']') - 1));
        } else if (const size_t equals = line.find('='); equals != std::string_view::npos) {
            name = trim(line.substr(0, equals));
            pools.values.emplace_back(line.substr(equals + 1));
        }
        if (isWritableName(name)) pools.names.emplace_back(name);
    }
}

struct Edit {
    std::string section, key, value;
};

// Outside the part that differs, the new bytes equal the old; and the old part
// that was replaced holds no line break, so no untouched line changed.
void checkOnlyOneLineChanged(std::string_view before, std::string_view after)
{
    size_t prefix = 0;
    while (prefix < before.size() && prefix < after.size() && before[prefix] == after[prefix])
        ++prefix;
    size_t suffix = 0;
    while (suffix < before.size() - prefix && suffix < after.size() - prefix &&
           before[before.size() - 1 - suffix] == after[after.size() - 1 - suffix])
        ++suffix;
    const std::string_view replaced = before.substr(prefix, before.size() - prefix - suffix);
    FUZZ_CHECK(replaced.find_first_of("\r\n") == std::string_view::npos);
}

// A value as it reads: blanks around it trimmed, then a matching pair of
// quotes taken off.
std::string_view asRead(std::string_view value)
{
    value = trim(value);
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front())
        value = value.substr(1, value.size() - 2);
    return value;
}

void checkValue(const std::optional<std::string>& value)
{
    if (!value) return;
    FUZZ_CHECK(value->find_first_of("\r\n") == std::string::npos);
}

void checkIntegers(std::string_view text)
{
    const auto value = parseInteger(text);
    FUZZ_CHECK(parseInteger(" \t" + std::string(text) + "\t ") == value);
    if (!value) return;
    FUZZ_CHECK(parseInteger(std::to_string(*value)) == value);
    if (*value >= 0) {
        char hex[16];
        std::snprintf(hex, sizeof hex, "$%X", unsigned(*value));
        FUZZ_CHECK(parseInteger(hex) == value);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, size_t size)
{
    const std::string_view bytes = asText(data, size);
    ProfileFile file(bytes);
    FUZZ_CHECK(file.bytes() == bytes);

    Pools pools;
    harvest(bytes, pools);
    // Every lookup walks the lines: probing the first names only keeps the runs fast.
    const size_t probed = std::min<size_t>(pools.names.size(), 12);
    for (size_t s = 0; s < probed; ++s)
        for (size_t k = 0; k < probed; ++k) checkValue(file.value(pools.names[s], pools.names[k]));
    for (const auto& value : pools.values) checkIntegers(value);
    checkIntegers(bytes.substr(0, 24));

    Choices choices(bytes);
    const size_t editCount = 1 + choices.pick(3);
    std::vector<Edit> edits;
    for (size_t i = 0; i < editCount; ++i) {
        Edit edit{pools.names[choices.pick(pools.names.size())],
                  pools.names[choices.pick(pools.names.size())],
                  pools.values[choices.pick(pools.values.size())]};
        std::vector<std::optional<std::string>> others;
        for (size_t s = 0; s < probed; ++s)
            for (size_t k = 0; k < probed; ++k)
                others.push_back(file.value(pools.names[s], pools.names[k]));

        const std::string before = file.bytes();
        file.setValue(edit.section, edit.key, edit.value);
        const std::string after = file.bytes();
        checkOnlyOneLineChanged(before, after);

        // Values under other names stay as they were.
        for (size_t s = 0; s < probed; ++s) {
            for (size_t k = 0; k < probed; ++k) {
                const auto& section = pools.names[s];
                const auto& key = pools.names[k];
                if (sameName(section, edit.section) && sameName(key, edit.key)) continue;
                FUZZ_CHECK(file.value(section, key) == others[s * probed + k]);
            }
        }
        edits.push_back(edit);
    }

    // The written bytes read back: the last value set under each name wins.
    const ProfileFile reread(file.bytes());
    FUZZ_CHECK(reread.bytes() == file.bytes());
    for (size_t i = 0; i < edits.size(); ++i) {
        const Edit& edit = edits[i];
        const bool setAgain = std::any_of(edits.begin() + std::ptrdiff_t(i) + 1, edits.end(),
                                          [&](const Edit& later) {
                                              return sameName(later.section, edit.section) &&
                                                     sameName(later.key, edit.key);
                                          });
        if (setAgain) continue;
        std::string_view expected = edit.value;
        expected = asRead(expected.substr(0, expected.find_first_of("\r\n")));
        FUZZ_CHECK(reread.value(edit.section, edit.key) == std::string(expected));
    }
    return 0;
}

#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// A settings file in the profile format that Windows tools write: "[Section]"
// lines, "Key=Value" lines, ";" comments. It is edited line by line, so that
// every line the program does not change keeps its bytes, its break and its
// place, and a hand-edited file keeps its look.
//
// Section and key names match without regard to (ASCII) case; only the first
// section of a name and the first key of a name in it count, for reading and
// writing alike. Values are taken as they stand, without quotes or escapes,
// with the blanks around them trimmed; a value in a matching pair of double or
// single quotes is read without them. A UTF-8 byte-order mark at the start is
// kept apart from the first line and written back.
class ProfileFile {
public:
    explicit ProfileFile(std::string_view bytes = {});

    // The value, or nothing when the section or the key is missing.
    std::optional<std::string> value(std::string_view section, std::string_view key) const;

    // Replaces the value in place when the key is there; otherwise adds the key
    // after the last key of the section, or a new section at the end. A line
    // break in the value would split the line, so the value is cut there.
    void setValue(std::string_view section, std::string_view key, std::string_view value);

    std::string bytes() const;

private:
    struct Line {
        std::string text;
        std::string lineBreak;  // empty only on a last line without a break
    };
    // Where the value of a key line stands within its text.
    struct Entry {
        std::string_view key;
        size_t valueBegin, valueEnd;
    };

    static std::optional<std::string_view> sectionName(std::string_view text);
    static std::optional<Entry> entry(std::string_view text);

    size_t findSection(std::string_view section) const;
    size_t sectionEnd(size_t header) const;
    size_t findKey(size_t header, std::string_view key) const;
    void insertLine(size_t index, std::string text);

    std::string byteOrderMark_;
    std::vector<Line> lines_;
    std::string newLine_;
};

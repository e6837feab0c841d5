/*
 * Splits a settings file into lines, each held with its own break, and finds sections and keys by
 * parsing those lines again on each call. There is no index to keep in step: a lookup goes from
 * the section's header line to the key's line, and then to the value's offsets within that line.
 * Reading cuts the value out at those offsets and writing replaces just that range, so the spacing
 * around it survives. Joining the lines again gives back the bytes, with the byte-order mark in
 * front.
 */
#include "ProfileFile.h"

#include "Paths.h"

namespace {

// A file with no break at all gets the host's breaks when lines are added.
constexpr std::string_view kHostBreak = kWindowsHost ? "\r\n" : "\n";

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

std::string_view trim(std::string_view text)
{
    while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
    return text;
}

char lowerAscii(char c)
{
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

bool sameName(std::string_view a, std::string_view b)
{
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (lowerAscii(a[i]) != lowerAscii(b[i])) return false;
    return true;
}

}  // namespace

ProfileFile::ProfileFile(std::string_view bytes)
{
    // A UTF-8 byte-order mark is no part of the first line; it is written back.
    constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
    if (bytes.substr(0, kByteOrderMark.size()) == kByteOrderMark) {
        byteOrderMark_ = kByteOrderMark;
        bytes.remove_prefix(kByteOrderMark.size());
    }
    size_t start = 0;
    while (start < bytes.size()) {
        const size_t end = bytes.find_first_of("\r\n", start);
        if (end == std::string_view::npos) {
            lines_.push_back({std::string(bytes.substr(start)), {}});
            break;
        }
        // "\r\n" counts as one break, and a lone "\r" or "\n" as one too. Taking the pair as two
        // breaks would put an empty line after each line of a Windows file.
        const bool crLf = bytes[end] == '\r' && end + 1 < bytes.size() && bytes[end + 1] == '\n';
        const size_t breakLength = crLf ? 2 : 1;
        lines_.push_back({std::string(bytes.substr(start, end - start)),
                          std::string(bytes.substr(end, breakLength))});
        // The file's first break becomes the one used for added lines, even where later lines end
        // differently.
        if (newLine_.empty()) newLine_ = lines_.back().lineBreak;
        start = end + breakLength;
    }
    if (newLine_.empty()) newLine_ = kHostBreak;
}

// Gives the name between the brackets, trimmed, or nothing when the line is no header. Text after
// the first "]" is ignored, so " [ Main ] x" gives "Main".
std::optional<std::string_view> ProfileFile::sectionName(std::string_view text)
{
    text = trim(text);
    if (text.empty() || text.front() != '[') return std::nullopt;
    const size_t close = text.find(']');
    if (close == std::string_view::npos) return std::nullopt;
    return trim(text.substr(1, close - 1));
}

// Parses a key line; comments, headers, lines without "=" and lines with an empty key give
// nothing. The offsets count from the start of the text passed in, so they fit only that same,
// untrimmed line: "Key = a b " gives 6 and 9. For an empty value both are equal, which marks where
// a new value goes. A ";" after the value does not start a comment but belongs to the value.
std::optional<ProfileFile::Entry> ProfileFile::entry(std::string_view text)
{
    size_t begin = 0;
    while (begin < text.size() && isBlank(text[begin])) ++begin;
    if (begin == text.size() || text[begin] == ';' || text[begin] == '[') return std::nullopt;
    const size_t equals = text.find('=', begin);
    if (equals == std::string_view::npos) return std::nullopt;
    const std::string_view key = trim(text.substr(begin, equals - begin));
    if (key.empty()) return std::nullopt;

    size_t valueBegin = equals + 1;
    while (valueBegin < text.size() && isBlank(text[valueBegin])) ++valueBegin;
    size_t valueEnd = text.size();
    while (valueEnd > valueBegin && isBlank(text[valueEnd - 1])) --valueEnd;
    return Entry{key, valueBegin, valueEnd};
}

size_t ProfileFile::findSection(std::string_view section) const
{
    for (size_t i = 0; i < lines_.size(); ++i) {
        const auto name = sectionName(lines_[i].text);
        if (name && sameName(*name, section)) return i;
    }
    return std::string::npos;
}

// Gives the index one past the section's last line: the next header, or the number of lines when
// no header follows.
size_t ProfileFile::sectionEnd(size_t header) const
{
    size_t i = header + 1;
    while (i < lines_.size() && !sectionName(lines_[i].text)) ++i;
    return i;
}

size_t ProfileFile::findKey(size_t header, std::string_view key) const
{
    const size_t end = sectionEnd(header);
    for (size_t i = header + 1; i < end; ++i) {
        const auto found = entry(lines_[i].text);
        if (found && sameName(found->key, key)) return i;
    }
    return std::string::npos;
}

std::optional<std::string> ProfileFile::value(std::string_view section, std::string_view key) const
{
    const size_t header = findSection(section);
    if (header == std::string::npos) return std::nullopt;
    const size_t index = findKey(header, key);
    if (index == std::string::npos) return std::nullopt;
    const std::string& text = lines_[index].text;
    // findKey() returns only lines that entry() accepts, so there is a result to dereference.
    const Entry found = *entry(text);
    std::string_view value(text);
    value = value.substr(found.valueBegin, found.valueEnd - found.valueBegin);
    // A value in a matching pair of quotes is read without them.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front())
        value = value.substr(1, value.size() - 2);
    return std::string(value);
}

void ProfileFile::setValue(std::string_view section, std::string_view key, std::string_view value)
{
    // Without a break find_first_of gives npos, and substr then keeps the whole value.
    value = value.substr(0, value.find_first_of("\r\n"));
    const size_t header = findSection(section);
    if (header == std::string::npos) {
        // A blank line keeps the new section apart, as hand-written files do.
        if (!lines_.empty() && !trim(lines_.back().text).empty()) insertLine(lines_.size(), "");
        insertLine(lines_.size(), "[" + std::string(section) + "]");
        insertLine(lines_.size(), std::string(key) + "=" + std::string(value));
        return;
    }
    const size_t index = findKey(header, key);
    if (index != std::string::npos) {
        std::string& text = lines_[index].text;
        const Entry found = *entry(text);
        // The range takes in any quotes around the old value, so they go with it: Key = "a" set to
        // b becomes Key = b. The view in found.key may dangle after this; only the offsets are
        // used.
        text.replace(found.valueBegin, found.valueEnd - found.valueBegin, value);
        return;
    }
    // After the section's last key: blank lines and comments that lead into
    // the next section stay with it.
    size_t last = header;
    const size_t end = sectionEnd(header);
    for (size_t i = header + 1; i < end; ++i)
        if (entry(lines_[i].text)) last = i;
    // In a section without keys, last is still the header, so the new key goes directly below it.
    insertLine(last + 1, std::string(key) + "=" + std::string(value));
}

// Inserts a line before index, which may equal the number of lines to append. Lines from there on
// move, so indexes found earlier no longer fit them.
void ProfileFile::insertLine(size_t index, std::string text)
{
    // A last line without a break gets one first; otherwise the added text would run on from it in
    // bytes().
    if (index > 0 && lines_[index - 1].lineBreak.empty()) lines_[index - 1].lineBreak = newLine_;
    lines_.insert(lines_.begin() + std::ptrdiff_t(index), Line{std::move(text), newLine_});
}

std::string ProfileFile::bytes() const
{
    std::string out = byteOrderMark_;
    for (const Line& line : lines_) out += line.text + line.lineBreak;
    return out;
}

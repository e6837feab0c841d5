/*
 * Converts text between single-byte document bytes and the editor's UTF-8, one character at a time
 * through a CodePage. The whole-document functions also translate line breaks, while the line
 * functions leave them alone and copy pure ASCII unchanged. Going back to bytes, a whole document
 * is refused at the first character that does not fit, but a single line gets a substitute.
 */
#include "EditorText.h"

#include <cstring>

namespace EditorText {

namespace {

// Writes one to three bytes, enough for a 16-bit value: 0x416 becomes D0 96.
void appendUtf8(std::string& out, char16_t c)
{
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

// Decodes the UTF-8 sequence at text[i], advancing i; malformed input gives a
// character no code page holds.
char32_t nextCharacter(std::string_view text, size_t& i)
{
    const auto b0 = (unsigned char)text[i++];
    if (b0 < 0x80) return b0;
    int extra = b0 >= 0xF0 ? 3 : b0 >= 0xE0 ? 2 : b0 >= 0xC0 ? 1 : -1;
    if (extra < 0) return 0xFFFFFFFF;
    // The mask keeps the lead byte's payload: five bits for one following byte, four for two,
    // three for three.
    char32_t c = b0 & (0x3F >> extra);
    for (; extra > 0; --extra) {
        // The byte that breaks a sequence is not consumed, so the next call starts on it and an
        // ASCII letter there survives.
        if (i >= text.size() || ((unsigned char)text[i] & 0xC0) != 0x80) return 0xFFFFFFFF;
        c = (c << 6) | ((unsigned char)text[i++] & 0x3F);
    }
    return c;
}

}  // namespace

bool isAscii(std::string_view text)
{
    unsigned char any = 0;
    // A single byte of 0x80 or more leaves the top bit set; empty text counts as ASCII.
    for (const char c : text) any |= (unsigned char)c;
    return any < 0x80;
}

std::string fromDocument(std::string_view bytes, const CodePage& codePage)
{
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 16);
    for (size_t i = 0; i < bytes.size(); ++i) {
        const auto b = (unsigned char)bytes[i];
        if (b == '\r') {
            // CR LF must give one LF, so its second byte is skipped; a lone LF passes through the
            // ASCII branch.
            if (i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
            out += '\n';
        } else if (b < 0x80) {
            out += char(b);
        } else {
            appendUtf8(out, codePage.character(b));
        }
    }
    return out;
}

Encoded toDocument(std::string_view utf8, const CodePage& codePage, BreakStyle style)
{
    const std::string_view brk = breakText(style);
    Encoded result;
    result.bytes.reserve(utf8.size() + utf8.size() / 32);
    long long line = 0;
    for (size_t i = 0; i < utf8.size();) {
        const char c = utf8[i];
        if (c == '\n' || c == '\r') {
            ++i;
            if (c == '\r' && i < utf8.size() && utf8[i] == '\n') ++i;
            result.bytes += brk;
            ++line;
            continue;
        }
        if ((unsigned char)c < 0x80) {
            result.bytes += c;
            ++i;
            continue;
        }
        const int byte = codePage.byteOf(nextCharacter(utf8, i));
        if (byte < 0) {
            result.bytes.clear();
            // Breaks passed so far are the 0-based line: after two breaks it is 2.
            result.badLine = line;
            return result;
        }
        result.bytes += char(byte);
    }
    return result;
}

std::string lineToDocument(std::string_view utf8, const CodePage& codePage)
{
    if (isAscii(utf8)) return std::string(utf8);
    std::string out;
    out.reserve(utf8.size());
    for (size_t i = 0; i < utf8.size();) {
        const int byte = codePage.byteOf(nextCharacter(utf8, i));
        out += byte < 0 ? '?' : char(byte);
    }
    return out;
}

std::string lineFromDocument(std::string_view bytes, const CodePage& codePage)
{
    if (isAscii(bytes)) return std::string(bytes);
    std::string out;
    out.reserve(bytes.size() * 2);
    for (const char c : bytes) appendUtf8(out, codePage.character((unsigned char)c));
    return out;
}

}  // namespace EditorText

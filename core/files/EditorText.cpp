/*
 * Turns a document's code-page bytes into UTF-8 with LF breaks and back again. Whole texts go the
 * same way in both directions: nextSpecial finds the end of a plain ASCII run, the run is appended
 * in one go, and the byte or sequence that stopped it is handled alone. The two fromDocument
 * overloads share one loop and differ in what happens when the output fills up. The single-line
 * functions copy pure ASCII as it is and do not look for breaks. Nothing is remembered between
 * calls, so a CR LF split over two fromDocument calls gives two breaks unless the caller drops the
 * second half.
 */
#include "EditorText.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define JOV_HAVE_SSE2
#endif

namespace EditorText {

namespace {

// Three bytes cover every char16_t. For example 0x0416 takes the middle branch and becomes D0 96.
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
    // A continuation byte (80 to BF) cannot start a sequence and gives -1.
    int extra = b0 >= 0xF0 ? 3 : b0 >= 0xE0 ? 2 : b0 >= 0xC0 ? 1 : -1;
    if (extra < 0) return 0xFFFFFFFF;
    // The shift leaves the lead byte's payload bits: 1F, 0F or 07 for one, two or three bytes to
    // follow.
    char32_t c = b0 & (0x3F >> extra);
    for (; extra > 0; --extra) {
        // The offending byte is not consumed, so the next call starts on it: E2 41 gives one
        // malformed character, then "A".
        if (i >= text.size() || ((unsigned char)text[i] & 0xC0) != 0x80) return 0xFFFFFFFF;
        c = (c << 6) | ((unsigned char)text[i++] & 0x3F);
    }
    return c;
}

constexpr std::uint64_t kHighBits = 0x8080808080808080ULL;

// The first byte from p on that is `a`, `b` or not ASCII, or end. Mission
// files are long runs of other bytes, so the search goes sixteen bytes at a
// time where the processor can.
const char* nextSpecial(const char* p, const char* end, char a, char b)
{
#ifdef JOV_HAVE_SSE2
    const __m128i aBytes = _mm_set1_epi8(a), bBytes = _mm_set1_epi8(b);
    while (end - p >= 16) {
        const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        // A match sets its byte to FF and a non-ASCII byte already has its top bit set, so the
        // mask of top bits marks all three cases and its lowest set bit is the first hit.
        const __m128i hits = _mm_or_si128(
            _mm_or_si128(_mm_cmpeq_epi8(chunk, aBytes), _mm_cmpeq_epi8(chunk, bBytes)), chunk);
        if (const unsigned mask = unsigned(_mm_movemask_epi8(hits)))
            return p + std::countr_zero(mask);
        p += 16;
    }
#endif
    // Takes the last bytes, fewer than sixteen, or the whole range without SSE2.
    for (; p < end; ++p) {
        const char c = *p;
        if ((unsigned char)c >= 0x80 || c == a || c == b) break;
    }
    return p;
}

// Converts the bytes into `out`, calling flush(out) whenever out holds
// pieceSize bytes or more; flush is expected to empty it.
template <typename Flush>
void fromDocumentInto(std::string_view bytes, const CodePage& codePage, std::string& out,
                      size_t pieceSize, Flush&& flush)
{
    const char* p = bytes.data();
    const char* const end = p + bytes.size();
    while (p < end) {
        if (out.size() >= pieceSize) flush(out);
        // Cannot wrap around, because a full `out` has just been emptied by flush.
        const size_t room = pieceSize - out.size();
        // Only CR needs care here: a lone LF is already the editor's break and is copied with its
        // run.
        const char* stop = nextSpecial(p, p + std::min(size_t(end - p), room), '\r', '\r');
        out.append(p, size_t(stop - p));
        p = stop;
        if (p == end || out.size() >= pieceSize) continue;
        if (*p == '\r') {
            out += '\n';
            ++p;
            if (p < end && *p == '\n') ++p;
        } else {
            appendUtf8(out, codePage.character((unsigned char)*p));
            ++p;
        }
    }
}

}  // namespace

bool isAscii(std::string_view text)
{
    // Eight bytes at a time: every line of a document passes through here.
    std::uint64_t any = 0;
    size_t i = 0;
    for (; i + 8 <= text.size(); i += 8) {
        std::uint64_t word;
        // Copying avoids an unaligned read through a cast pointer.
        std::memcpy(&word, text.data() + i, sizeof word);
        any |= word;
    }
    for (; i < text.size(); ++i) any |= (unsigned char)text[i];
    return (any & kHighBits) == 0;
}

std::string fromDocument(std::string_view bytes, const CodePage& codePage)
{
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 16);
    // The size never reaches npos, so the empty flush is not called.
    fromDocumentInto(bytes, codePage, out, std::string::npos, [](std::string&) {});
    return out;
}

void fromDocument(std::string_view bytes, const CodePage& codePage, size_t pieceSize,
                  const std::function<void(std::string_view)>& take)
{
    // With a piece size of 0 there would never be room for a byte, and the loop would not advance.
    pieceSize = std::max<size_t>(pieceSize, 16);
    std::string out;
    // A character is added whole once a single byte is free, so 15 bytes of 16 plus a three-byte
    // character make 18.
    out.reserve(std::min(bytes.size(), pieceSize) + 4);
    fromDocumentInto(bytes, codePage, out, pieceSize, [&](std::string& piece) {
        // The view is good only during the call, as the buffer is reused.
        take(piece);
        piece.clear();
    });
    if (!out.empty()) take(out);
}

Encoded toDocument(std::string_view utf8, const CodePage& codePage, BreakStyle style)
{
    const std::string_view brk = breakText(style);
    Encoded result;
    result.bytes.reserve(utf8.size() + utf8.size() / 32);
    long long line = 0;
    const char* const begin = utf8.data();
    const char* const end = begin + utf8.size();
    for (const char* p = begin; p < end;) {
        const char* stop = nextSpecial(p, end, '\n', '\r');
        result.bytes.append(p, size_t(stop - p));
        p = stop;
        if (p == end) break;
        const char c = *p;
        if (c == '\n' || c == '\r') {
            ++p;
            if (c == '\r' && p < end && *p == '\n') ++p;
            result.bytes += brk;
            ++line;
            continue;
        }
        size_t i = size_t(p - begin);
        const int byte = codePage.byteOf(nextCharacter(utf8, i));
        if (byte < 0) {
            // Drops what was converted so far, so that half a document is never returned.
            result.bytes.clear();
            result.badLine = line;
            return result;
        }
        result.bytes += char(byte);
        p = begin + i;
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

namespace {
bool continues(char byte)
{
    return ((unsigned char)byte & 0xC0) == 0x80;
}
}  // namespace

// Counts down on lead bytes only. In "aЖb", 2 characters skip "a" and the two bytes of "Ж" and
// give offset 3.
size_t offsetOfCharacter(std::string_view utf8, size_t characters)
{
    size_t at = 0;
    for (; at < utf8.size(); ++at) {
        if (continues(utf8[at])) continue;
        if (characters == 0) return at;
        --characters;
    }
    return at;
}

size_t characterCount(std::string_view utf8)
{
    return size_t(std::count_if(utf8.begin(), utf8.end(), [](char c) { return !continues(c); }));
}

}  // namespace EditorText

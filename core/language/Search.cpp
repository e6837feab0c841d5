#include "Search.h"

#include "CodePage.h"
#include "Paths.h"
#include "Words.h"

#include <QtGlobal>
#include <bit>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace Search {

namespace {

// On Windows a regular expression's matcher, given a stack of its own in a
// thread where its first one ran short, crashed as that stack was freed
// after the thread (a reader of Find in files) had ended. Matched without
// Qt's just-in-time compiling it needs no such stack. Decided before any
// expression is compiled, unless the environment already says.
[[maybe_unused]] const bool kNoMatcherStacks = [] {
    if (kWindowsHost && qEnvironmentVariableIsEmpty("QT_ENABLE_REGEXP_JIT"))
        qputenv("QT_ENABLE_REGEXP_JIT", "0");
    return true;
}();

// A regular expression decodes this much of the text at a time, in whole
// lines: a line longer than that is decoded whole.
constexpr size_t kPieceBytes = 64 * 1024;

// A line ends at LF or CR (a CR LF is a line's end and an empty stretch
// that no match can stand in): the editor's own text has only LF, a file on
// the disk any of the three.
constexpr std::string_view kBreaks = "\r\n";

size_t lineStartOf(std::string_view text, size_t at)
{
    if (at == 0) return 0;
    const size_t breakBefore = text.find_last_of(kBreaks, at - 1);
    return breakBefore == std::string_view::npos ? 0 : breakBefore + 1;
}

size_t lineEndOf(std::string_view text, size_t at)
{
    const size_t lineBreak = text.find_first_of(kBreaks, at);
    return lineBreak == std::string_view::npos ? text.size() : lineBreak;
}

QRegularExpression compiled(const QString& phrase, Options options)
{
    // Unicode's properties, so that \w and case take in Cyrillic or Greek
    // letters as well as Latin ones; ^ and $ are the ends of a line.
    auto flags =
        QRegularExpression::MultilineOption | QRegularExpression::UseUnicodePropertiesOption;
    if (!options.matchCase) flags |= QRegularExpression::CaseInsensitiveOption;
    return QRegularExpression(phrase, flags);
}

}  // namespace

Pattern::Pattern(std::string_view phrase, Options options, const CodePage& codePage)
    : typed_(phrase), phrase_(phrase), options_(options), codePage_(codePage)
{
    for (int byte = 0; byte < 256; ++byte)
        fold_[byte] = options.matchCase ? (unsigned char)byte : codePage.lower((unsigned char)byte);
    if (phrase_.find_first_of(kBreaks) != std::string::npos) {
        error_ = "A search stays within a line";
        return;
    }
    if (options.regularExpression) {
        expression_ = compiled(codePage.toUnicode(phrase_), options);
        if (!expression_.isValid())
            error_ = "Not a regular expression: " + expression_.errorString().toStdString() +
                     " at " + std::to_string(expression_.patternErrorOffset() + 1);
        return;
    }
    for (char& c : phrase_) c = char(fold_[(unsigned char)c]);
    const size_t n = phrase_.size();
    skip_.fill(n == 0 ? 1 : n);
    for (size_t k = 0; k + 1 < n; ++k) skip_[(unsigned char)phrase_[k]] = n - 1 - k;
    if (n == 0) return;
    const auto standFor = [this](unsigned char folded, std::array<unsigned char, 2>& bytes) {
        int found = 0;
        for (int byte = 0; byte < 256; ++byte)
            if (fold_[byte] == folded) {
                if (found == 2) return false;
                bytes[found++] = (unsigned char)byte;
            }
        if (found == 1) bytes[1] = bytes[0];
        return found > 0;
    };
    pairsKnown_ = standFor((unsigned char)phrase_.front(), firstBytes_) &&
                  standFor((unsigned char)phrase_.back(), lastBytes_);
}

std::string Pattern::expand(std::string_view text, const Match& match,
                            std::string_view replacement) const
{
    if (!options_.regularExpression) return std::string(replacement);
    std::string out;
    const auto group = [&](size_t index) {
        if (index < match.groups.size() && match.groups[index].first != std::string_view::npos)
            out.append(text.substr(match.groups[index].first, match.groups[index].second));
    };
    const auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    for (size_t i = 0; i < replacement.size(); ++i) {
        const char c = replacement[i];
        const bool escape = (c == '\\' || c == '$') && i + 1 < replacement.size();
        if (!escape) {
            out += c;
            continue;
        }
        const char next = replacement[i + 1];
        if (isDigit(next)) {
            size_t index = size_t(next - '0');
            ++i;
            // Two digits name a group when the pattern has that many.
            if (i + 1 < replacement.size() && isDigit(replacement[i + 1])) {
                const size_t two = index * 10 + size_t(replacement[i + 1] - '0');
                if (two < match.groups.size()) {
                    index = two;
                    ++i;
                }
            }
            group(index);
        } else if (c == '\\' && next == 'n') {
            out += '\n', ++i;
        } else if (c == '\\' && next == 't') {
            out += '\t', ++i;
        } else if (next == c) {
            out += c, ++i;
        } else {
            out += c;
        }
    }
    return out;
}

std::optional<Match> Scanner::next(size_t from)
{
    if (!pattern_.usable() || from >= text_.size()) return std::nullopt;
    return pattern_.options_.regularExpression ? nextExpression(from) : nextLiteral(from);
}

std::optional<Match> Scanner::previous(size_t before)
{
    before = std::min(before, text_.size());
    size_t blockEnd = before;
    while (blockEnd > 0) {
        const size_t blockStart =
            lineStartOf(text_, blockEnd > kPieceBytes ? blockEnd - kPieceBytes : 0);
        // Only the lines a match before blockEnd may lie in are looked at,
        // so that a text with no match is read once backwards, not again
        // and again to its end.
        Scanner limited(pattern_, text_.substr(0, lineEndOf(text_, blockEnd - 1)));
        std::optional<Match> last;
        std::optional<Match> found = limited.next(blockStart);
        while (found && found->start < blockEnd) {
            last = std::move(found);
            found = limited.next(last->start + 1);
        }
        if (last) return last;
        blockEnd = blockStart;
    }
    return std::nullopt;
}

bool Scanner::literalAt(size_t at) const
{
    const std::string& needle = pattern_.phrase_;
    const auto& fold = pattern_.fold_;
    for (size_t k = 0; k < needle.size(); ++k)
        if (fold[(unsigned char)text_[at + k]] != (unsigned char)needle[k]) return false;
    return !pattern_.options_.wholeWord || wholeWordAt(at, needle.size());
}

// Sixteen places at a step: where the phrase's first and its last byte both
// stand, it is compared whole. A mission's text has few such places, so a
// search goes about as fast as the memory is read.
std::optional<Match> Scanner::nextLiteralWide(size_t from) const
{
    const size_t n = pattern_.phrase_.size();
    if (n > text_.size()) return std::nullopt;
    const size_t lastStart = text_.size() - n;
    size_t at = from;
#ifdef __SSE2__
    const char* const bytes = text_.data();
    const auto splat = [](unsigned char byte) { return _mm_set1_epi8(char(byte)); };
    const __m128i first0 = splat(pattern_.firstBytes_[0]), first1 = splat(pattern_.firstBytes_[1]);
    const __m128i last0 = splat(pattern_.lastBytes_[0]), last1 = splat(pattern_.lastBytes_[1]);
    for (; at + 15 <= lastStart; at += 16) {
        const __m128i starts = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + at));
        const __m128i ends = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + at + n - 1));
        const __m128i both = _mm_and_si128(
            _mm_or_si128(_mm_cmpeq_epi8(starts, first0), _mm_cmpeq_epi8(starts, first1)),
            _mm_or_si128(_mm_cmpeq_epi8(ends, last0), _mm_cmpeq_epi8(ends, last1)));
        for (unsigned places = unsigned(_mm_movemask_epi8(both)); places; places &= places - 1) {
            const size_t start = at + size_t(std::countr_zero(places));
            if (literalAt(start)) return Match{start, n, {}};
        }
    }
#endif
    for (; at <= lastStart; ++at)
        if (literalAt(at)) return Match{at, n, {}};
    return std::nullopt;
}

std::optional<Match> Scanner::nextLiteral(size_t from) const
{
#ifdef __SSE2__
    if (pattern_.pairsKnown_) return nextLiteralWide(from);
#endif
    const std::string& needle = pattern_.phrase_;
    const auto& fold = pattern_.fold_;
    const size_t n = needle.size();
    for (size_t i = from; i + n <= text_.size();) {
        size_t k = n;
        while (k > 0 && fold[(unsigned char)text_[i + k - 1]] == (unsigned char)needle[k - 1]) --k;
        if (k == 0) {
            if (!pattern_.options_.wholeWord || wholeWordAt(i, n)) return Match{i, n, {}};
            ++i;
            continue;
        }
        i += pattern_.skip_[fold[(unsigned char)text_[i + n - 1]]];
    }
    return std::nullopt;
}

void Scanner::decode(size_t from)
{
    pieceStart_ = lineStartOf(text_, from);
    const size_t end = lineEndOf(text_, std::min(text_.size(), pieceStart_ + kPieceBytes));
    const std::string_view bytes = text_.substr(pieceStart_, end - pieceStart_);
    piece_ = pattern_.codePage_.toUnicode(bytes);
    // The expression knows LF alone as a line's end: a CR is shown it as one,
    // so that ^ and $ take a file's CR LF and CR lines as the editor shows them.
    if (bytes.find('\r') != std::string_view::npos) piece_.replace(QChar('\r'), QChar('\n'));
    decoded_ = true;
}

Match Scanner::matchOf(const QRegularExpressionMatch& found) const
{
    Match match{pieceStart_ + size_t(found.capturedStart()), size_t(found.capturedLength()), {}};
    for (int i = 0; i <= found.lastCapturedIndex(); ++i) {
        const qsizetype start = found.capturedStart(i);
        match.groups.emplace_back(start < 0 ? std::string_view::npos : pieceStart_ + size_t(start),
                                  size_t(std::max<qsizetype>(0, found.capturedLength(i))));
    }
    return match;
}

std::optional<Match> Scanner::expressionInLine(size_t lineEnd, size_t from) const
{
    const QString line = piece_.left(qsizetype(lineEnd - pieceStart_));
    const auto found = pattern_.expression_.match(line, qsizetype(from - pieceStart_));
    if (!found.hasMatch()) return std::nullopt;
    return matchOf(found);
}

std::optional<Match> Scanner::nextExpression(size_t from)
{
    for (size_t at = from; at < text_.size();) {
        if (!decoded_ || at < pieceStart_ || at >= pieceStart_ + size_t(piece_.size())) decode(at);
        const size_t pieceEnd = pieceStart_ + size_t(piece_.size());
        const auto found = pattern_.expression_.match(piece_, qsizetype(at - pieceStart_));
        if (!found.hasMatch()) {
            at = pieceEnd + 1;
            continue;
        }
        const size_t start = pieceStart_ + size_t(found.capturedStart());
        // A match over a line break is looked for again within its first line.
        const size_t lineEnd = lineEndOf(text_, start);
        const bool overBreak = start + size_t(found.capturedLength()) > lineEnd;
        const std::optional<Match> match =
            overBreak ? expressionInLine(lineEnd, start) : std::optional<Match>(matchOf(found));
        if (!match) {
            at = lineEnd + 1;
            continue;
        }
        // An empty match selects nothing and would keep Return where it is.
        if (match->length == 0 ||
            (pattern_.options_.wholeWord && !wholeWordAt(match->start, match->length))) {
            at = match->start + 1;
            continue;
        }
        return match;
    }
    return std::nullopt;
}

bool Scanner::wholeWordAt(size_t start, size_t length) const
{
    const auto word = [this](size_t at) { return Words::isWordByte((unsigned char)text_[at]); };
    const size_t end = start + length;
    return (start == 0 || !word(start - 1)) && (end >= text_.size() || !word(end));
}

size_t count(const Pattern& pattern, std::string_view text)
{
    Scanner scanner(pattern, text);
    size_t n = 0;
    for (std::optional<Match> found = scanner.next(0); found; found = scanner.next(found->end()))
        ++n;
    return n;
}

Replaced replaceAll(const Pattern& pattern, std::string_view text, std::string_view replacement)
{
    Replaced out;
    out.text.reserve(text.size());
    Scanner scanner(pattern, text);
    size_t copied = 0;
    for (auto found = scanner.next(0); found; found = scanner.next(found->end())) {
        out.text.append(text.substr(copied, found->start - copied));
        out.text.append(pattern.expand(text, *found, replacement));
        copied = found->end();
        ++out.count;
    }
    out.text.append(text.substr(copied));
    return out;
}

std::string replacedNote(size_t count)
{
    if (count == 0) return "Nothing replaced: no match";
    return "Replaced " + std::to_string(count) + (count == 1 ? " occurrence" : " occurrences");
}

std::string countText(size_t current, size_t total)
{
    if (total == 0) return "No match";
    if (current == 0) return std::to_string(total) + (total == 1 ? " match" : " matches");
    return std::to_string(current) + " of " + std::to_string(total);
}

}  // namespace Search

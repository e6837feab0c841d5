#pragma once

#include <QRegularExpression>
#include <QString>
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class CodePage;

// The search rules of the search bar and of Find in files alike, over text in
// the documents' code page: lines of 8-bit characters parted by LF (the
// editor's text), CR LF or CR (a file on the disk), where each byte is one
// character the author sees. Because the code page maps every byte to one character of Unicode's
// first plane, a byte's index is also its character's index in the text's
// QString, which is how regular expressions see it. A match never reaches
// over a line break, so a long text can be searched a run of whole lines at
// a time and every match is found the same.
namespace Search {

struct Options {
    bool matchCase = false;
    bool wholeWord = false;
    bool regularExpression = false;
    bool operator==(const Options&) const = default;
};

struct Match {
    size_t start = 0, length = 0;
    // A regular expression's groups, [start, length] in the same text; a
    // group that took no part is {npos, 0}. Group 0 is the match itself.
    std::vector<std::pair<size_t, size_t>> groups;
    size_t end() const { return start + length; }
};

// A phrase ready to be looked for: the bytes in the document's code page,
// the options, the code page for case and for regular expressions.
class Pattern {
public:
    Pattern(std::string_view phrase, Options options, const CodePage& codePage);

    bool empty() const { return phrase_.empty(); }
    // Why the phrase can be looked for nowhere (a regular expression that
    // does not compile), or empty.
    const std::string& error() const { return error_; }
    bool usable() const { return !empty() && error_.empty(); }
    const Options& options() const { return options_; }
    // The phrase as it was given, unfolded: a second pattern made of it, its
    // options and code page is this one, for a thread of its own to use.
    const std::string& phrase() const { return typed_; }
    const CodePage& codePage() const { return codePage_; }

    // What `replacement` stands for at this match of `text`: the bytes
    // themselves, or for a regular expression with \1 or $1 (up to 99) the
    // group's text, \n a line break, \t a tab, \\ and $$ themselves.
    std::string expand(std::string_view text, const Match& match,
                       std::string_view replacement) const;

private:
    friend class Scanner;
    std::string typed_;
    std::string phrase_;
    Options options_;
    const CodePage& codePage_;
    std::string error_;
    QRegularExpression expression_;
    // Each byte as the comparison sees it: itself, or its lower case.
    std::array<unsigned char, 256> fold_{};
    // How far the search may move on after a byte that ends no match.
    std::array<size_t, 256> skip_{};
    // The bytes the phrase's first and last characters stand for (a letter
    // in either case: two; else one, twice), when no more than two do: the
    // places where both stand are found sixteen bytes at a step.
    std::array<unsigned char, 2> firstBytes_{}, lastBytes_{};
    bool pairsKnown_ = false;
};

// Looks for a pattern in one text. It keeps the piece of the text a regular
// expression last decoded, so that many searches through one text (a count,
// a Replace all) decode each line once.
class Scanner {
public:
    Scanner(const Pattern& pattern, std::string_view text) : pattern_(pattern), text_(text) {}

    // The first match that starts at or after `from`, or none.
    std::optional<Match> next(size_t from);
    // The last match that starts before `before`, or none.
    std::optional<Match> previous(size_t before);

private:
    std::optional<Match> nextLiteral(size_t from) const;
    std::optional<Match> nextLiteralWide(size_t from) const;
    bool literalAt(size_t at) const;
    std::optional<Match> nextExpression(size_t from);
    // The first match from `from` of the expression inside the line that
    // ends at `lineEnd`.
    std::optional<Match> expressionInLine(size_t lineEnd, size_t from) const;
    Match matchOf(const QRegularExpressionMatch& found) const;
    bool wholeWordAt(size_t start, size_t length) const;
    void decode(size_t from);

    const Pattern& pattern_;
    std::string_view text_;
    // The lines decoded for the expression: [pieceStart_, pieceStart_ + piece_.size()).
    QString piece_;
    size_t pieceStart_ = 0;
    bool decoded_ = false;
};

// How many matches the text holds.
size_t count(const Pattern& pattern, std::string_view text);

struct Replaced {
    std::string text;
    size_t count = 0;
};
// The text with every match replaced. The text the replacements put in is
// never searched again: "Tarpon" to "Tarpon2" gives each Tarpon one 2.
Replaced replaceAll(const Pattern& pattern, std::string_view text, std::string_view replacement);

// The note Replace all leaves: "Replaced 3 occurrences", "Replaced 1
// occurrence", "Nothing replaced: no match".
std::string replacedNote(size_t count);
// The bar's count beside its field: "3 of 17", "17 matches" when the caret is
// on none, "No match".
std::string countText(size_t current, size_t total);

}  // namespace Search

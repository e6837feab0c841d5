#include <gtest/gtest.h>

#include "CodePage.h"
#include "Search.h"

namespace {

using Search::Options;
using Search::Pattern;
using Search::Scanner;

const CodePage kLatin("windows-1252");
const CodePage kCyrillic("windows-1251");

constexpr Options kPlain{};
constexpr Options kCase{true, false, false};
constexpr Options kWord{false, true, false};
constexpr Options kRegex{false, false, true};
constexpr Options kRegexCase{true, false, true};
constexpr Options kRegexWord{false, true, true};

// The text's bytes in a code page, from what the author sees.
std::string bytes(const CodePage& page, const char16_t* shown)
{
    return page.fromUnicode(QString::fromUtf16(shown)).bytes;
}

// Where each match starts, going on from the end of the one before.
std::vector<size_t> starts(const Pattern& pattern, std::string_view text)
{
    std::vector<size_t> out;
    Scanner scanner(pattern, text);
    for (auto found = scanner.next(0); found; found = scanner.next(found->end()))
        out.push_back(found->start);
    return out;
}

}  // namespace

TEST(SearchTest, MatchesAreFoundByTheOptions)
{
    struct Case {
        const char* text;
        const char* phrase;
        Options options;
        std::vector<size_t> starts;
    } cases[] = {
        {"Tarpon tarpon TARPON", "tarpon", kPlain, {0, 7, 14}},
        {"Tarpon tarpon TARPON", "tarpon", kCase, {7}},
        {"wave wavex xwave wave_1 wave.", "wave", kWord, {0, 24}},
        {"aaaa", "aa", kPlain, {0, 2}},
        {"abc", "", kPlain, {}},
        {"abc", "abcd", kPlain, {}},
        // A phrase never reaches over a line break, even with \s.
        {"wave\nc wave c", "wave\\sc", kRegex, {7}},
        {"ship1 ship22\nSHIP3", "ship(\\d+)", kRegex, {0, 6, 13}},
        {"ship1 ship22\nSHIP3", "ship(\\d+)", kRegexCase, {0, 6}},
        {"line\nline", "^line$", kRegex, {0, 5}},
        // Empty matches are no hits: x* finds only the x's.
        {"axxb", "x*", kRegex, {1}},
        {"cat catalog cat", "cat\\w*", kRegexWord, {0, 4, 12}},
        {"cat catalog cat", "cat", kRegexWord, {0, 12}},
        // Bytes from 0x80 up are the scheme's word characters, as are digits and _.
        {"\xe9t\xe9 t\xe9 t", "t", kWord, {7}},
    };
    for (const Case& c : cases) {
        const Pattern pattern(c.phrase, c.options, kLatin);
        EXPECT_EQ(starts(pattern, c.text), c.starts) << c.text << " / " << c.phrase;
    }
}

// A phrase is found at each place of a text long enough to be read many
// bytes at a step, up to its very end, and nowhere else: not where only its
// first or only its last byte stands.
TEST(SearchTest, APhraseIsFoundWhereverItStands)
{
    const std::tuple<const char*, const char*, Options> cases[] = {
        {"Tarpon", "Tarpon", kCase}, {"Tarpon", "tARPON", kPlain}, {"Tarpon", "tarpon", kWord},
        {"T", "t", kPlain},          {"_#", "_#", kCase},
    };
    for (const auto& [shown, typed, options] : cases) {
        const Pattern pattern(typed, options, kLatin);
        const std::string_view phrase = shown;
        const size_t n = phrase.size();
        for (size_t at = 0; at + n <= 70; ++at) {
            std::string text(70, ' ');
            text.replace(at, n, phrase);
            if (n > 1 && at >= 3) text[at - 3] = phrase.front();
            if (n > 1 && at + n + 2 < text.size()) text[at + n + 2] = phrase.back();
            EXPECT_EQ(starts(pattern, text), (std::vector<size_t>{at})) << typed << " at " << at;
        }
    }
}

TEST(SearchTest, CaseIsTheCodePagesWhatTheAuthorSees)
{
    const std::string text = bytes(kCyrillic, u"Привет мир. ПРИВЕТ! привет");
    for (const Options options : {kPlain, kRegex}) {
        const Pattern pattern(bytes(kCyrillic, u"привет"), options, kCyrillic);
        EXPECT_EQ(starts(pattern, text), (std::vector<size_t>{0, 12, 20}));
    }
    // Ё and ё are a pair in Cyrillic; their bytes in Latin-1 are no letters.
    const std::string tree = bytes(kCyrillic, u"Ёлка ёлка");
    const std::string phrase = bytes(kCyrillic, u"ёлка");
    EXPECT_EQ(starts(Pattern(phrase, kPlain, kCyrillic), tree), (std::vector<size_t>{0, 5}));
    EXPECT_EQ(starts(Pattern(phrase, kPlain, kLatin), tree), (std::vector<size_t>{5}));
    // \w takes Cyrillic letters in, and a whole word of them stands alone.
    const Pattern word(bytes(kCyrillic, u"\\w+т"), kRegexWord, kCyrillic);
    EXPECT_EQ(starts(word, text), (std::vector<size_t>{0, 12, 20}));
}

TEST(SearchTest, PreviousFindsTheLastMatchBeforeAPlace)
{
    const std::string text = "one two\none two\nthree";
    for (const Options options : {kPlain, kRegex}) {
        const Pattern pattern("two", options, kLatin);
        Scanner scanner(pattern, text);
        EXPECT_EQ(scanner.previous(text.size())->start, 12u);
        EXPECT_EQ(scanner.previous(12)->start, 4u);
        EXPECT_EQ(scanner.previous(5)->start, 4u);
        EXPECT_FALSE(scanner.previous(4));
    }
    // Over many pieces of a regular expression's decoding, and none at all.
    std::string big(300000, 'x');
    for (size_t at = 999; at < big.size(); at += 1000) big[at] = '\n';
    big.replace(10, 3, "hit");
    const Pattern hit("h.t", kRegex, kLatin);
    EXPECT_EQ(Scanner(hit, big).previous(big.size())->start, 10u);
    EXPECT_FALSE(Scanner(Pattern("zzz", kPlain, kLatin), big).previous(big.size()));
}

TEST(SearchTest, ABadPatternIsSaidAndFindsNothing)
{
    const Pattern bad("ship(", kRegex, kLatin);
    EXPECT_FALSE(bad.usable());
    EXPECT_NE(bad.error().find("Not a regular expression"), std::string::npos) << bad.error();
    EXPECT_FALSE(Scanner(bad, "ship(").next(0));
    EXPECT_EQ(Search::count(bad, "ship("), 0u);
    // Taken literally, the same phrase is a phrase.
    EXPECT_EQ(Search::count(Pattern("ship(", kPlain, kLatin), "ship( ship("), 2u);
}

TEST(SearchTest, ReplaceAllNeverFindsWhatItPutIn)
{
    struct Case {
        const char* text;
        const char* phrase;
        Options options;
        const char* replacement;
        const char* result;
        size_t count;
    } cases[] = {
        {"Tarpon tarpon\nTarpon", "Tarpon", kCase, "Tarpon2", "Tarpon2 tarpon\nTarpon2", 2},
        {"Tarpon tarpon\nTarpon", "tarpon", kPlain, "tarpon2", "tarpon2 tarpon2\ntarpon2", 3},
        {"aaa", "a", kPlain, "aa", "aaaaaa", 3},
        {"Alpha3 Alpha3x", "Alpha3", kWord, "Gamma1", "Gamma1 Alpha3x", 1},
        {"none here", "zz", kPlain, "y", "none here", 0},
        // Groups as \1 and $1, the whole match as \0, escapes for \, $, a break and a tab.
        {"Spawn(a, b)", "(\\w+)\\((\\w), (\\w)\\)", kRegex, "\\1($3, $2)", "Spawn(b, a)", 1},
        {"x1 x2", "x(\\d)", kRegex, "[\\0|$1|\\\\|$$|$5]", "[x1|1|\\|$|] [x2|2|\\|$|]", 2},
        {"a b", " ", kRegex, "\\n\\t", "a\n\tb", 1},
        // Without the option the replacement is taken as it is.
        {"x1", "x1", kPlain, "$1\\n", "$1\\n", 1},
        // Twelve groups: $12 is the twelfth, $13 is the first and a 3.
        {"abcdefghijkl", "(a)(b)(c)(d)(e)(f)(g)(h)(i)(j)(k)(l)", kRegex, "$12$13", "la3", 1},
    };
    for (const Case& c : cases) {
        const Pattern pattern(c.phrase, c.options, kLatin);
        const Search::Replaced replaced = Search::replaceAll(pattern, c.text, c.replacement);
        EXPECT_EQ(replaced.text, c.result) << c.text << " / " << c.phrase;
        EXPECT_EQ(replaced.count, c.count) << c.text << " / " << c.phrase;
    }
}

TEST(SearchTest, NotesSayTheCountInWords)
{
    EXPECT_EQ(Search::replacedNote(22), "Replaced 22 occurrences");
    EXPECT_EQ(Search::replacedNote(1), "Replaced 1 occurrence");
    EXPECT_EQ(Search::replacedNote(0), "Nothing replaced: no match");
    EXPECT_EQ(Search::countText(3, 17), "3 of 17");
    EXPECT_EQ(Search::countText(0, 17), "17 matches");
    EXPECT_EQ(Search::countText(0, 1), "1 match");
    EXPECT_EQ(Search::countText(0, 0), "No match");
}

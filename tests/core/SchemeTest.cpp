/*
 * Checks that scheme text is parsed into a Scheme and that a SchemeTokenizer built from it splits
 * lines into styled runs. The parser tests feed text to parseScheme() or read the shipped file,
 * then compare the settings, or the message of the AppError thrown. The tokenizer tests turn the
 * runs of styleLine() into a mask with one letter per byte and compare that with a handwritten
 * one. Block comments cross lines only through the CarriedState, which the caller passes in and
 * takes back as endState. A randomised test holds scanCode() against styleLine(), and the last
 * tests cover the dark looks and the contrast of the colours.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <random>

#include "Error.h"
#include "Scheme.h"

namespace {

// Tests using this path read the real data file, so an edit to its colours or keywords can make
// them fail.
const std::string kShippedScheme = std::string(JOV_DATA) + "/C.hgl";

bool contains(const std::vector<std::string>& words, const std::string& word)
{
    return std::find(words.begin(), words.end(), word) != words.end();
}

// The message the parser throws for the text, or "" when it parses.
std::string parseError(const std::string& text)
{
    // Only AppError is turned into text. An exception of another type leaves this helper and fails
    // the calling test.
    try {
        parseScheme(text, "scheme.hgl");
    } catch (const AppError& e) {
        return e.what();
    }
    return {};
}

}  // namespace

TEST(SchemeFile, TheShippedSchemeParsesWithBothKeywordGroups)
{
    const Scheme scheme = readSchemeFile(kShippedScheme);
    EXPECT_TRUE(scheme.caseSensitive);
    EXPECT_EQ(scheme.background, 0xFFFFFF);
    EXPECT_EQ(scheme.lineComment, "//");
    EXPECT_EQ(scheme.blockCommentStart, "/*");
    EXPECT_EQ(scheme.blockCommentEnd, "*/");
    EXPECT_EQ(scheme.stringDelimiters, "\"");
    EXPECT_EQ(scheme.stringEscape, "\\");
    EXPECT_NE(scheme.symbols.find(';'), std::string::npos);
    // This has to be an ASSERT: the loops below index groups 0 and 1, which would be out of range
    // if fewer were parsed.
    ASSERT_EQ(scheme.keywordGroups.size(), 2u);
    for (const char* word : {"if", "else", "while", "return", "string", "null"})
        EXPECT_TRUE(contains(scheme.keywordGroups[0].words, word)) << word;
    for (const char* word : {"Mission", "Ship", "Objective", "Cue"})
        EXPECT_TRUE(contains(scheme.keywordGroups[1].words, word)) << word;
    // Every style stands out from plain text.
    for (int style = CommentStyle; style < scheme.styleCount(); ++style)
        EXPECT_NE(scheme.style(style), scheme.style(DefaultStyle)) << style;
}

TEST(SchemeFile, ReadsEverySetting)
{
    // The text mixes what the parser must tolerate: CRLF line ends, blanks around names and
    // values, section names, hex digits and yes/no in either case, and an indented comment. A ; or
    // # opens a comment only at the start of a line, so "Characters = + - ; #" keeps both as
    // symbols.
    const Scheme scheme = parseScheme(
        "; comment lines and blank lines are skipped\r\n"
        "\r\n"
        "  # also a comment\r\n"
        "[default]\r\n"
        "  text = #102030  \r\n"
        "Background=#fFeEdD\r\n"
        "CaseSensitive = No\r\n"
        "[Comments]\r\n"
        "Line = --\r\n"
        "BlockStart = (*\r\n"
        "BlockEnd = *)\r\n"
        "Style = italic #00FF00\r\n"
        "[Strings]\r\n"
        "Delimiters = \" '\r\n"
        "Escape =\r\n"
        "Style = bold\r\n"
        "[Numbers]\r\n"
        "[Symbols]\r\n"
        "Characters = + - ; #\r\n"
        "[Keywords Flow control]\r\n"
        "Words = if  else\r\n"
        "Words = while\r\n"
        "Style = #0000FF bold italic\r\n",
        "scheme.hgl");
    EXPECT_EQ(scheme.textColor, 0x102030);
    EXPECT_EQ(scheme.background, 0xFFEEDD);
    EXPECT_FALSE(scheme.caseSensitive);
    EXPECT_EQ(scheme.lineComment, "--");
    EXPECT_EQ(scheme.blockCommentStart, "(*");
    EXPECT_EQ(scheme.blockCommentEnd, "*)");
    // The fields are colour, bold, italic. The extra parentheses are needed because the macro
    // would otherwise split its arguments at the commas inside the braces.
    EXPECT_EQ(scheme.style(CommentStyle), (TextStyle{0x00FF00, false, true}));
    EXPECT_EQ(scheme.stringDelimiters, "\"'");
    // "Escape =" with nothing after it is accepted and means that strings have no escape
    // character.
    EXPECT_EQ(scheme.stringEscape, "");
    // Left without a colour, a style takes the text colour.
    EXPECT_EQ(scheme.style(StringStyle), (TextStyle{0x102030, true, false}));
    // [Numbers] has no settings at all, so its style is the text colour without bold or italic.
    EXPECT_EQ(scheme.style(NumberStyle), (TextStyle{0x102030, false, false}));
    EXPECT_EQ(scheme.symbols, "+-;#");
    ASSERT_EQ(scheme.keywordGroups.size(), 1u);
    EXPECT_EQ(scheme.keywordGroups[0].name, "Flow control");
    // A second Words line adds to the first instead of replacing it, and the double blank in "if
    // else" yields no empty word.
    EXPECT_EQ(scheme.keywordGroups[0].words, (std::vector<std::string>{"if", "else", "while"}));
    // The colour comes first here but last in the [Comments] style, so the order of the words in a
    // Style value is free.
    EXPECT_EQ(scheme.style(FirstKeywordStyle), (TextStyle{0x0000FF, true, true}));
}

TEST(SchemeFile, MalformedTextNamesTheFileAndTheLine)
{
    std::string tooManyGroups;
    // The <= makes one header more than is allowed. Each header takes a line of its own, so the
    // error belongs to line kMaxKeywordGroups + 1.
    for (int group = 0; group <= kMaxKeywordGroups; ++group)
        tooManyGroups += "[Keywords G" + std::to_string(group) + "]\n";

    struct Case {
        std::string text;
        int line;
        std::string says;
    };
    const Case cases[] = {
        {"[Default]\nText = red", 2, "\"red\" is not a colour"},
        {"[Default]\nText = #12345", 2, "not a colour"},
        {"[Default]\nText = #12345G", 2, "not a colour"},
        {"; comment\n\n[Default]\nBackground = white\n", 4, "not a colour"},
        {"Text = #000000", 1, "before any section"},
        {"[Default\n", 1, "lacks its \"]\""},
        {"[Colours]", 1, "unknown section [Colours]"},
        {"[Default]\nFont = Arial", 2, "unknown setting \"Font\""},
        {"[Numbers]\nWords = 1 2", 2, "unknown setting \"Words\""},
        {"[Default]\nCaseSensitive = maybe", 2, "neither yes nor no"},
        {"[Default]\n[Default]", 2, "appears twice"},
        {"[Keywords]", 1, "needs a name"},
        {"[Keywords A]\n[Keywords a]", 2, "appears twice"},
        {"[Comments]\nBlockStart = /*\nLine = //", 2, "BlockStart is given without BlockEnd"},
        {"[Comments]\nLine = //\nBlockEnd = */", 3, "BlockEnd is given without BlockStart"},
        {"[Strings]\nEscape = \\\\", 2, "single character"},
        {"[Numbers]\nStyle = #00FF00 underline", 2, "unknown style word \"underline\""},
        {"[Default]\njust words", 2, "expected a section header"},
        {"[Default]\n = #000000", 2, "no name"},
        {tooManyGroups, kMaxKeywordGroups + 1, "too many keyword groups"},
        {"[Dark]\nPaper = #000000", 2, "unknown setting \"Paper\""},
        {"[Dark]\nText = black", 2, "not a colour"},
        {"[Keywords A]\n[Dark]\nKeywords A = bold\nKeywords B = #FFFFFF", 4,
         "no keyword group \"B\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const std::string message = parseError(c.text);
        EXPECT_NE(message.find("\"scheme.hgl\""), std::string::npos) << message;
        EXPECT_NE(message.find("line " + std::to_string(c.line) + ":"), std::string::npos)
            << message;
        EXPECT_NE(message.find(c.says), std::string::npos) << message;
    }
}

TEST(SchemeFile, AnEmptyFileIsASchemeWithoutRules)
{
    EXPECT_EQ(parseError(""), "");
    // Without keyword groups the count stops where the first group's style would be, so just the
    // fixed styles remain.
    EXPECT_EQ(parseScheme("", "scheme.hgl").styleCount(), FirstKeywordStyle);
}

TEST(SchemeFile, AMissingFileIsNamed)
{
    // The temporary folder is new and empty, so the subfolder in the path below cannot exist. The
    // folder is removed when dir goes out of scope.
    const QTemporaryDir dir;
    const std::string path = dir.path().toStdString() + "/no-such-folder/C.hgl";
    try {
        readSchemeFile(path);
        // Reached only if the read returned normally. Without it, a reader that accepted a missing
        // file would pass the test unnoticed.
        FAIL() << "no error for a missing file";
    } catch (const AppError& e) {
        EXPECT_NE(std::string(e.what()).find(path), std::string::npos) << e.what();
    }
}

// Tokenizer cases are written as a mask with one letter per byte of the line:
// '.' plain, 'c' comment, 's' string, 'n' number, 'o' symbol, 'A' and 'B' the
// two keyword groups, 'F' the library's functions.
namespace {

// The %s is filled in by tokenizer(), not by printf. "if" stands in both groups so that a case can
// show which one wins. The literal is split after \xB1 because the a of "al" is a hex digit and
// would be taken into the escape.
const char* const kTokenizerScheme =
    "[Default]\n"
    "CaseSensitive = %s\n"
    "[Comments]\n"
    "Line = //\n"
    "BlockStart = /*\n"
    "BlockEnd = */\n"
    "[Strings]\n"
    "Delimiters = \"'\n"
    "Escape = \\\n"
    "[Symbols]\n"
    "Characters = + - * / = ; ( ) { } .\n"
    "[Keywords A]\n"
    "Words = if while\n"
    "[Keywords B]\n"
    "Words = Ship Se\xC3\xB1" "al if\n";

SchemeTokenizer tokenizer(bool caseSensitive)
{
    std::string text = kTokenizerScheme;
    // Replaces the two characters of the placeholder. The scheme text must contain %s, since
    // replace() throws when find() returns npos.
    text.replace(text.find("%s"), 2, caseSensitive ? "yes" : "no");
    return SchemeTokenizer(parseScheme(text, "tokenizer.hgl"));
}

// The mask of the runs; also checks that they cover the line, in order, and
// that neighbours differ in style.
std::string maskOf(const LineStyling& styling, size_t lineLength)
{
    // Indexed by style number: 0 is plain text, and A and B are the first two keyword styles.
    // FunctionStyle has no letter here and is dealt with before the lookup.
    static const char letters[] = ".csnoAB";
    std::string mask;
    // No run has been seen yet, so the first one has no neighbour to match.
    int lastStyle = -1;
    for (const StyleRun& run : styling.runs) {
        // The mask grows by the length of each run, so its size is where the next run must start.
        // After a run of 2 bytes at 0, the next must start at 2.
        EXPECT_EQ(run.start, mask.size()) << "runs leave a gap or overlap";
        EXPECT_NE(run.style, lastStyle) << "neighbouring runs share a style";
        EXPECT_GT(run.length, 0u);
        lastStyle = run.style;
        if (run.style == FunctionStyle) {
            mask.append(run.length, 'F');
            continue;
        }
        EXPECT_LT(run.style, int(sizeof letters - 1));
        // The check above records a failure but does not stop, so the clamp keeps the index within
        // the seven letters, 0 to 6, even for a style that is out of range.
        mask.append(run.length, letters[std::clamp(run.style, 0, int(sizeof letters - 2))]);
    }
    // The loop cannot notice bytes left over after the last run; this does. An empty line passes
    // with no runs at all.
    EXPECT_EQ(mask.size(), lineLength) << "runs do not cover the line";
    return mask;
}

constexpr CarriedState N = CarriedState::Normal;
constexpr CarriedState C = CarriedState::InBlockComment;

// One line to style: before is the state carried in, after the state expected out. The mask needs
// a letter for each byte, not each character, so an accented letter in UTF-8 takes two.
struct TokenCase {
    const char* name;
    bool caseSensitive;
    std::string line;
    CarriedState before;
    std::string mask;
    CarriedState after;
};

}  // namespace

TEST(SchemeTokenizer, StylesEachByteOfALine)
{
    const TokenCase cases[] = {
        {"keyword, then a longer word", true, "if iffy", N, "AA.....", N},
        {"keyword inside a longer word", true, "x_if if2", N, "........", N},
        {"case counts", true, "If IF if", N, "......AA", N},
        {"case ignored", false, "If IF iF WHILE whilex", N, "AA.AA.AA.AAAAA.......", N},
        {"first group wins a word both list", true, "if", N, "AA", N},
        {"second group", true, "Ship ship", N, "BBBB.....", N},
        {"line comment to the end", true, "x=1; // if \"a\"", N, ".ono.ccccccccc", N},
        {"slash alone is a symbol", true, "a/b", N, ".o.", N},
        {"block comment stays open", true, "a /* if", N, "..ccccc", C},
        {"open comment carried in", true, "still if", C, "cccccccc", C},
        {"carried comment closes", true, "still if */ if", C, "ccccccccccc.AA", N},
        {"empty line keeps the comment", true, "", C, "", C},
        {"empty line outside comments", true, "", N, "", N},
        {"comment closes on its line", true, "/**/if", N, "ccccAA", N},
        {"the opening star does not close", true, "/*/", N, "ccc", C},
        {"line comment inside block comment", true, "/* // */ if", N, "cccccccc.AA", N},
        {"string", true, "\"if\" if", N, "ssss.AA", N},
        {"escaped quote stays inside", true, "\"a\\\"b\" if", N, "ssssss.AA", N},
        {"escaped escape ends before the quote", true, "\"a\\\\\"if", N, "sssssAA", N},
        {"unterminated string ends with the line", true, "\"if", N, "sss", N},
        {"other delimiter does not close", true, "'\"' if", N, "sss.AA", N},
        {"comment marks inside a string", true, "\"//\" \"/*\" if", N, "ssss.ssss.AA", N},
        {"numbers", true, "12 1.5 0x1F 1e-5 .5", N, "nn.nnn.nnnn.nnnn.nn", N},
        {"digits inside a word", true, "x1 a-1", N, "....on", N},
        {"member access is a symbol", true, "a.b", N, ".o.", N},
        {"symbols and other characters", true, "{x}@", N, "o.o.", N},
        {"non-ASCII bytes stay inside a word", true, "Ship\xC3\xA9 Ship", N, ".......BBBB", N},
        {"non-ASCII keyword", true, "Se\xC3\xB1" "al", N, "BBBBBB", N},
        {"non-ASCII byte starts a word", true, "\xC3\xA9if if", N, ".....AA", N},
    };
    // One tokenizer serves all cases of its kind, in table order, so a case must not depend on the
    // one before it; the carried state is given afresh each time.
    const SchemeTokenizer sensitive = tokenizer(true), insensitive = tokenizer(false);
    for (const TokenCase& c : cases) {
        SCOPED_TRACE(c.name);
        const LineStyling styling =
            (c.caseSensitive ? sensitive : insensitive).styleLine(c.line, c.before);
        EXPECT_EQ(maskOf(styling, c.line.size()), c.mask);
        EXPECT_EQ(styling.endState, c.after);
    }
}

TEST(SchemeTokenizer, TheLibrarysFunctionsTakeTheirStyleWhereNoKeywordHoldsTheName)
{
    // "Ship" is a keyword of group B and a function too: the keyword holds.
    const std::vector<std::string> functions = {"Say", "Ship", "Win", "ok_2"};
    // Function names follow the same word rules as keywords: "Sayx", "xSay" and "Say2" stay plain,
    // while "ok_2" matches because digits and underscores are part of a word. A dot ends a word,
    // so the name after it in "a.Say" still matches.
    const TokenCase cases[] = {
        {"a call", true, "Say(a);", N, "FFFo.oo", N},
        {"a keyword that is a function too", true, "Ship Say", N, "BBBB.FFF", N},
        {"only whole words", true, "Sayx xSay Say2 ok_2", N, "...............FFFF", N},
        {"case counts", true, "say SAY Say", N, "........FFF", N},
        {"case ignored", false, "say SAY ship", N, "FFF.FFF.BBBB", N},
        {"not in comments or strings", true, "\"Say\" // Win", N, "sssss.cccccc", N},
        {"not in a carried comment", true, "Say */ Win", C, "cccccc.FFF", N},
        {"a member's name", true, "a.Say", N, ".oFFF", N},
    };
    SchemeTokenizer sensitive = tokenizer(true), insensitive = tokenizer(false);
    sensitive.setFunctionNames(functions);
    // Both tokenizers get the names in the same spelling, so matching "say" and "SAY" is left to
    // the tokenizer that ignores case.
    insensitive.setFunctionNames(functions);
    for (const TokenCase& c : cases) {
        SCOPED_TRACE(c.name);
        const LineStyling styling =
            (c.caseSensitive ? sensitive : insensitive).styleLine(c.line, c.before);
        EXPECT_EQ(maskOf(styling, c.line.size()), c.mask);
        EXPECT_EQ(styling.endState, c.after);
    }
    // Names given again replace the ones before; the keywords stay.
    sensitive.setFunctionNames({"Win"});
    // "Say" was a function until the call above and is plain now, while "if" is still styled as a
    // keyword. The 10 is the length of the line in bytes.
    EXPECT_EQ(maskOf(sensitive.styleLine("Say Win if", N), 10), "....FFF.AA");
}

TEST(SchemeFile, TheFunctionsSectionGivesTheirStyleAndASchemeWithoutOneTheDefault)
{
    const Scheme given = parseScheme("[Functions]\nStyle = #123456 italic\n", "scheme.hgl");
    EXPECT_EQ(given.style(FunctionStyle), (TextStyle{0x123456, false, true}));
    const Scheme none = parseScheme("[Default]\nText = #202020\n", "scheme.hgl");
    // A scheme that lacks the section gets a fixed look, not one derived from its text colour. A
    // section with a Style but no colour, tested below, does take the text colour.
    EXPECT_EQ(none.style(FunctionStyle), kDefaultFunctionLook);
    EXPECT_NE(kDefaultFunctionLook, none.style(DefaultStyle));
    // A style without a colour is the text's, as for every other style.
    const Scheme plain =
        parseScheme("[Default]\nText = #202020\n[Functions]\nStyle = bold\n", "scheme.hgl");
    EXPECT_EQ(plain.style(FunctionStyle), (TextStyle{0x202020, true, false}));
    // The names of functions come through setFunctionNames(), so the section accepts no Words
    // setting.
    EXPECT_NE(parseError("[Functions]\nWords = Say\n").find("line 2"), std::string::npos);
    // Section names are compared without regard to case, so the second spelling is a repeat.
    EXPECT_NE(parseError("[Functions]\n[functions]\n").find("appears twice"), std::string::npos);
    EXPECT_NE(readSchemeFile(kShippedScheme).style(FunctionStyle),
              readSchemeFile(kShippedScheme).style(DefaultStyle));
}

TEST(SchemeTokenizer, CarriesABlockCommentAcrossLines)
{
    const SchemeTokenizer rules = tokenizer(true);
    const std::vector<std::pair<std::string, std::string>> lines = {
        {"if /* open", "AA.ccccccc"},
        {"while", "ccccc"},
        {"*/ while", "cc.AAAAA"},
        {"while", "AAAAA"},
    };
    // The first line leaves the comment open, the second lies wholly inside it, and the third
    // closes it after two bytes, so its "while" is a keyword again.
    CarriedState state = N;
    for (const auto& [line, mask] : lines) {
        SCOPED_TRACE(line);
        const LineStyling styling = rules.styleLine(line, state);
        EXPECT_EQ(maskOf(styling, line.size()), mask);
        // Without this hand-over the second line would start outside the comment and its "while"
        // would be styled as a keyword.
        state = styling.endState;
    }
    EXPECT_EQ(state, N);
}

TEST(SchemeTokenizer, ASchemeWithoutRulesStylesOnlyNumbers)
{
    const SchemeTokenizer rules(parseScheme("", "empty.hgl"));
    // The line starts as if inside a block comment, but this scheme defines no block comments. The
    // carried state must be dropped, or every following line would be a comment with no mark to
    // end it.
    const LineStyling styling = rules.styleLine("if /* \"x\" 42", C);
    EXPECT_EQ(maskOf(styling, 12), "..........nn");
    EXPECT_EQ(styling.endState, N);
}

// The code scan the checks use sees the tokens the styling draws: what is
// styled as a comment is no token, a string is a string token, and every
// other byte but a blank belongs to a token of the same kind.
TEST(SchemeTokenizer, TheCodeScanSeesTheTokensTheStylingDraws)
{
    // The slash, the star and the plus are not listed as symbols, so the styling leaves them plain
    // when they stand alone, while the scan must still report them as symbol tokens.
    Scheme scheme = parseScheme(
        "[Comments]\nLine = //\nBlockStart = /*\nBlockEnd = */\n"
        "[Strings]\nDelimiters = \" '\nEscape = \\\n[Symbols]\nCharacters = ( ) ;\n"
        "[Keywords A]\nWords = if Say\n",
        "test.hgl");
    const SchemeTokenizer tokenizer(scheme);
    // Writes each token's kind over its bytes, with end exclusive. The caller must size kinds to
    // the line before the scan, because token() writes by index and does not grow it. Keywords and
    // other words are both marked w.
    struct Seen final : SchemeTokenizer::CodeVisitor {
        std::string kinds;  // per byte: '-' none, 'w' word, 'n' number, 's' string, 'y' symbol
        void token(SchemeTokenizer::Token kind, size_t start, size_t end) override
        {
            const char mark = kind == SchemeTokenizer::Token::Word     ? 'w'
                              : kind == SchemeTokenizer::Token::Number ? 'n'
                              : kind == SchemeTokenizer::Token::Symbol ? 'y'
                                                                       : 's';
            for (size_t i = start; i < end; ++i) kinds[i] = mark;
        }
        // Leaves no mark; the state that scanCode() returns is compared with the styling's
        // instead.
        void commentRunsOn(size_t) override {}
    };
    // The seed is fixed and the generator's sequence is set by the standard, so each run tests the
    // same lines and a failure can be repeated. Taking remainders keeps this true, as the standard
    // distributions may differ between libraries.
    std::mt19937 random(11);
    // The pieces are joined without separators, so they also form marks and words across their
    // borders: a quote may follow a backslash, and "if" next to "x1" is one longer word.
    const char* const parts[] = {"/*", "*/", "//", "\"", "'", "\\", " ", "\t", "(", ")", ";",
                                 "if", "Say", "x1", "12.5e-3", "0x1F", ".5", "\xE9", "", "+"};
    for (int round = 0; round < 2000; ++round) {
        std::string line;
        for (int i = int(random() % 12); i > 0; --i) {
            const char* part = parts[random() % std::size(parts)];
            // An empty piece stands for a zero byte, which a C string cannot hold. It is added as
            // a string of length 1, so the line goes on after it.
            line += *part ? std::string(part) : std::string(1, '\0');
        }
        for (const CarriedState start : {CarriedState::Normal, CarriedState::InBlockComment}) {
            Seen seen;
            // Bytes that no token covers keep the '-', which is what comments and blanks must
            // show.
            seen.kinds.assign(line.size(), '-');
            const CarriedState end = tokenizer.scanCode(line, start, seen);
            const LineStyling styling = tokenizer.styleLine(line, start);
            EXPECT_EQ(end, styling.endState) << line;
            for (const StyleRun& run : styling.runs)
                for (size_t i = run.start; i < run.start + run.length; ++i) {
                    const char c = line[i];
                    char wanted;
                    switch (run.style) {
                    case CommentStyle: wanted = '-'; break;
                    case StringStyle: wanted = 's'; break;
                    case NumberStyle: wanted = 'n'; break;
                    case SymbolStyle: wanted = 'y'; break;
                    // Plain runs mix words, blanks and unlisted characters, so the kind has to be
                    // worked out for each byte: "x1 +" must give w, w, -, y. A zero byte counts as
                    // a symbol.
                    case DefaultStyle: {
                        // Where char is signed, a byte such as 0xE9 is negative, which
                        // std::isalnum() must not be given and which would fail the test for 0x80
                        // and above.
                        const unsigned char b = (unsigned char)c;
                        const bool wordByte = std::isalnum(b) || b == '_' || b >= 0x80;
                        wanted = c == ' ' || c == '\t' ? '-' : wordByte ? 'w' : 'y';
                        break;
                    }
                    // What remains is the style of a keyword, since this tokenizer was given no
                    // function names.
                    default: wanted = 'w'; break;
                    }
                    EXPECT_EQ(seen.kinds[i], wanted) << "byte " << i << " of \"" << line << "\"";
                }
        }
    }
}

// A dark desktop's looks: each one the [Dark] section gives, over the light
// one; the rest as the light scheme has them.
TEST(SchemeFile, TheDarkSectionGivesTheLooksOfADarkDesktop)
{
    // The entries of [Dark] are named after the sections they restyle. "keywords words" differs in
    // case from [Keywords Words] and must still find it.
    const Scheme scheme = parseScheme("[Default]\nText = #101010\nBackground = #FFFFFF\n"
                                      "[Comments]\nLine = //\nStyle = #008000 italic\n"
                                      "[Numbers]\nStyle = #0000FF\n"
                                      "[Keywords Words]\nWords = if\nStyle = #000080 bold\n"
                                      "[Dark]\nText = #E0E0E0\nBackground = #202020\n"
                                      "Comments = #80C080\nkeywords words = #8080FF bold\n",
                                      "scheme.hgl");
    const Scheme dark = scheme.inDark();
    EXPECT_EQ(dark.background, 0x202020);
    EXPECT_EQ(dark.style(DefaultStyle), (TextStyle{0xE0E0E0, false, false}));
    // A dark entry replaces the whole look, not just the colour: the light style is italic, and
    // the dark one is not because its entry does not say so.
    EXPECT_EQ(dark.style(CommentStyle), (TextStyle{0x80C080, false, false}));
    EXPECT_EQ(dark.style(NumberStyle), (TextStyle{0x0000FF, false, false}));  // not given: light
    EXPECT_EQ(dark.style(FirstKeywordStyle), (TextStyle{0x8080FF, true, false}));
    EXPECT_EQ(scheme.style(CommentStyle), (TextStyle{0x008000, false, true}));  // light unchanged
    EXPECT_EQ(dark.lineComment, "//");
    const Scheme light = parseScheme("[Default]\nText = #101010\n", "scheme.hgl");
    // Without a [Dark] section, inDark() can still be called and keeps the light background.
    EXPECT_FALSE(light.dark.given);
    EXPECT_EQ(light.inDark().background, light.background);
}

// Every style of the shipped scheme, light and dark, stands out from its
// background as text must (a contrast of 4.5 to 1 at least).
TEST(SchemeFile, EveryStyleOfTheShippedSchemeReadsOnItsBackgroundLightAndDark)
{
    // Gives the relative luminance of an 0xRRGGBB colour, from 0 for black to 1 for white. The
    // shift is 16, 8 and 0 for red, green and blue, and the weights, which add up to 1, reflect
    // how bright each looks to the eye.
    const auto luminance = [](int rgb) {
        double sum = 0;
        const double weights[] = {0.2126, 0.7152, 0.0722};
        for (int i = 0; i < 3; ++i) {
            const double c = ((rgb >> (16 - 8 * i)) & 0xFF) / 255.0;
            // Undoes the sRGB curve before weighting: straight near black, a power above that. For
            // 0x20 the channel is 32/255, about 0.125, which becomes about 0.014.
            sum += weights[i] * (c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4));
        }
        return sum;
    };
    const Scheme shipped = readSchemeFile(kShippedScheme);
    // Without dark looks the second pass below would only measure the light colours again, so the
    // test stops here.
    ASSERT_TRUE(shipped.dark.given);
    for (const Scheme& scheme : {shipped, shipped.inDark()}) {
        std::vector<int> styles;
        for (int style = DefaultStyle; style < scheme.styleCount(); ++style) styles.push_back(style);
        // The loop ends at styleCount(), which covers the fixed styles and the keyword groups, so
        // the function style is added by itself.
        styles.push_back(FunctionStyle);
        for (const int style : styles) {
            const double a = luminance(scheme.style(style).color);
            const double b = luminance(scheme.background);
            // The lighter of the two goes on top, so the same formula serves dark text on light
            // and light text on dark. Black on white gives 1.05 / 0.05 = 21, and equal colours
            // give 1.
            const double contrast = (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
            EXPECT_GE(contrast, 4.5) << "style " << style << " on " << std::hex << scheme.background;
        }
    }
    // Contrast alone would also accept a light background in the dark scheme. The limit lets
    // through a grey such as 0x202020, at about 0.014, and rejects white, at 1.
    EXPECT_LT(luminance(shipped.inDark().background), 0.05);
}

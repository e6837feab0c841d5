#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The highlighter's rules, read from the scheme file (C.hgl beside the
// executable). The file format is described in docs/scheme-format.md.

// A colour that means "whatever the scheme's text colour is".
inline constexpr int kTextColor = -1;

struct TextStyle {
    int color = kTextColor;  // 0xRRGGBB, or kTextColor
    bool bold = false;
    bool italic = false;

    bool operator==(const TextStyle&) const = default;
};

struct KeywordGroup {
    std::string name;
    TextStyle style;
    std::vector<std::string> words;
};

// The style numbers the tokenizer hands out; keyword groups follow in the
// order the file lists them.
enum SchemeStyle : int {
    DefaultStyle = 0,
    CommentStyle = 1,
    StringStyle = 2,
    NumberStyle = 3,
    SymbolStyle = 4,
    FirstKeywordStyle = 5,
};

// Styles from 32 on are the editor component's own (line numbers, braces...),
// so the keyword groups must fit below them.
inline constexpr int kMaxKeywordGroups = 32 - FirstKeywordStyle;

// The library's functions (the names the completion list gives a parameter
// list for) take a style of their own, past the component's own styles (32
// to 39), so that it costs no keyword group its place.
inline constexpr int FunctionStyle = 40;
// Their look where the scheme has no [Functions] section: a colour apart from
// the text's and the shipped keywords', so that a known name looks known.
inline constexpr TextStyle kDefaultFunctionLook{0x00707F, false, false};

// The looks a scheme's [Dark] section gives for a dark desktop, each over the
// light one it names; what it leaves out keeps the light look.
struct DarkLooks {
    bool given = false;  // the scheme has a [Dark] section
    std::optional<int> textColor, background;
    std::optional<TextStyle> comment, string, number, symbol, function;
    // By the keyword group's name, as the file writes it.
    std::vector<std::pair<std::string, TextStyle>> keywords;
};

struct Scheme {
    int textColor = 0x000000;
    int background = 0xFFFFFF;
    bool caseSensitive = true;

    std::string lineComment;
    std::string blockCommentStart, blockCommentEnd;
    TextStyle commentLook;

    std::string stringDelimiters;
    std::string stringEscape;  // one character, or empty for none
    TextStyle stringLook;

    TextStyle numberLook;

    std::string symbols;
    TextStyle symbolLook;

    std::vector<KeywordGroup> keywordGroups;

    TextStyle functionLook = kDefaultFunctionLook;

    DarkLooks dark;
    // The scheme with its dark looks in place of the light ones; the scheme
    // itself where it has no [Dark] section.
    Scheme inDark() const;

    // Number of style numbers in use below the component's own: the fixed
    // ones plus one per group (FunctionStyle comes after the component's).
    int styleCount() const { return FirstKeywordStyle + int(keywordGroups.size()); }
    // The look of a style number, its colour resolved (never kTextColor).
    TextStyle style(int styleNumber) const;
};

// Reads the scheme text; throws AppError naming the file and the line when the
// text is malformed.
Scheme parseScheme(std::string_view text, const std::string& fileName);

// Reads and parses the scheme file; throws AppError naming the file when it is
// missing or malformed.
Scheme readSchemeFile(const std::string& path);

// What a line leaves open for the next one.
enum class CarriedState : int {
    Normal = 0,
    InBlockComment = 1,
};

// What one line does to the state carried over line breaks: the state it ends
// in, for each state it may start in. Carries compose, so the state any line
// starts in follows from the carries of the lines above it, found without
// styling them.
class LineCarry {
public:
    // A line that ends in the state it started in.
    constexpr LineCarry() = default;
    constexpr LineCarry(CarriedState fromNormal, CarriedState fromComment)
        : bits_((fromNormal == CarriedState::InBlockComment ? 1 : 0) |
                (fromComment == CarriedState::InBlockComment ? 2 : 0))
    {
    }
    static constexpr LineCarry fromBits(unsigned bits)
    {
        LineCarry carry;
        carry.bits_ = (unsigned char)(bits & 3);
        return carry;
    }
    constexpr unsigned bits() const { return bits_; }

    constexpr CarriedState after(CarriedState start) const
    {
        const unsigned bit = start == CarriedState::InBlockComment ? 2 : 1;
        return (bits_ & bit) ? CarriedState::InBlockComment : CarriedState::Normal;
    }
    // This line, and then `next`.
    constexpr LineCarry then(LineCarry next) const
    {
        return {next.after(after(CarriedState::Normal)),
                next.after(after(CarriedState::InBlockComment))};
    }
    constexpr bool operator==(const LineCarry&) const = default;

private:
    unsigned char bits_ = 2;  // from Normal to Normal, from a comment to a comment
};

struct StyleRun {
    size_t start = 0;
    size_t length = 0;
    int style = DefaultStyle;

    bool operator==(const StyleRun&) const = default;
};

struct LineStyling {
    // Cover the line from its first byte to its last, in order; neighbours
    // always differ in style.
    std::vector<StyleRun> runs;
    CarriedState endState = CarriedState::Normal;
};

// Splits lines into styled runs by the scheme's rules. It works on bytes:
// every byte from 0x80 up counts as a letter, so the UTF-8 form of any
// non-ASCII letter stays inside its word. Strings end with their line; only a
// block comment carries over to the next one.
class SchemeTokenizer {
public:
    explicit SchemeTokenizer(const Scheme& scheme);
    ~SchemeTokenizer();
    SchemeTokenizer(SchemeTokenizer&&) noexcept;
    SchemeTokenizer& operator=(SchemeTokenizer&&) noexcept;

    // `line` holds no line break.
    LineStyling styleLine(std::string_view line, CarriedState state) const;
    // The library's functions, styled FunctionStyle where they stand as
    // words in code; a keyword keeps its group's style. Names given before
    // are dropped.
    void setFunctionNames(const std::vector<std::string>& names);

    // What styleLine(line, state).endState is for each state, found by a scan
    // that keeps the tokens' bounds but styles nothing.
    LineCarry lineCarry(std::string_view line) const;

    // What a line's code holds, told token by token in order: the parts that
    // are comments are left out, and a blank is no token. The bounds are the
    // styling's.
    enum class Token { Word, Number, String, UnclosedString, Symbol };
    class CodeVisitor {
    public:
        // [start, end) of the line; a Symbol is one byte.
        virtual void token(Token kind, size_t start, size_t end) = 0;
        // A block comment opened at `start` runs past the end of the line.
        virtual void commentRunsOn(size_t start) = 0;

    protected:
        ~CodeVisitor() = default;
    };
    // Walks one line's code; returns the state the line ends in.
    CarriedState scanCode(std::string_view line, CarriedState state, CodeVisitor& visitor) const;

    struct Rules;  // the scheme's rules in the form the scan wants

private:
    std::unique_ptr<Rules> rules_;
};

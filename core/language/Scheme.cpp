/*
 * Turns the text of a scheme file into a Scheme and then uses such a Scheme to split lines of code
 * into tokens. SchemeParser goes through the file line by line, keeping the current section as its
 * state, and throws an AppError with the file's name and line at the first mistake; pairs of
 * settings that depend on each other are checked at the end. SchemeTokenizer copies what it needs
 * of a Scheme into Rules, which three scanners share: one yields styles, one only the state a line
 * ends in, one the tokens of the code. They must agree on where a token ends, so the helpers such
 * as stringEnd and numberEnd are common to them.
 */
#include "Scheme.h"

#include <algorithm>
#include <array>
#include <set>
#include <unordered_map>

#include "DocumentCodec.h"
#include "Error.h"
#include "Words.h"

// ---------------------------------------------------------------------------
// Reading the scheme file

namespace {

constexpr std::string_view kBlanks = " \t";

std::string_view trim(std::string_view text)
{
    const size_t first = text.find_first_not_of(kBlanks);
    // A text of blanks alone gives an empty view, so callers can test for a missing key or value
    // with empty().
    if (first == std::string_view::npos) return {};
    const size_t last = text.find_last_not_of(kBlanks);
    return text.substr(first, last - first + 1);
}

// Only A to Z change; other bytes stay as they are, whatever the locale or code page.
char lowerAscii(char c)
{
    return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
}

std::string lowered(std::string_view text)
{
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), lowerAscii);
    return out;
}

// The sizes are compared first, which spares the two lowered copies for most words that differ.
bool sameWord(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && lowered(a) == lowered(b);
}

std::vector<std::string_view> splitBlanks(std::string_view text)
{
    std::vector<std::string_view> parts;
    size_t pos = 0;
    while ((pos = text.find_first_not_of(kBlanks, pos)) != std::string_view::npos) {
        // The last part has no blank after it, so npos is brought down to the end of the text.
        const size_t end = std::min(text.find_first_of(kBlanks, pos), text.size());
        parts.push_back(text.substr(pos, end - pos));
        pos = end;
    }
    return parts;
}

// Text from the file as an error box can show it: a garbled line can be any
// length, and a NUL would end the message early.
std::string quoted(std::string_view text)
{
    constexpr size_t kShown = 60;
    std::string shown(text.substr(0, kShown));
    for (char& c : shown)
        if (c == '\0') c = '?';
    if (text.size() > kShown) shown += "...";
    return "\"" + shown + "\"";
}

bool isHexDigit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

enum class Section { None, Default, Comments, Strings, Numbers, Symbols, Functions, Keywords, Dark };

// Holds the state of one parse: the scheme built so far, the section being read and the lines to
// blame in the checks at the end. parse moves the scheme out, so a parser serves for one text.
class SchemeParser {
public:
    explicit SchemeParser(const std::string& fileName) : fileName_(fileName) {}

    Scheme parse(std::string_view text)
    {
        // A UTF-8 byte order mark would otherwise stand before the first line's text and make its
        // header or comment sign unrecognizable.
        if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
        const std::vector<std::string> lines = DocumentCodec::splitLines(text);
        for (size_t i = 0; i < lines.size(); ++i) {
            // Set before the line is parsed, as fail reports this number; it counts from 1.
            lineNumber_ = int(i) + 1;
            parseLine(trim(lines[i]));
        }
        // These checks wait for the end because the two settings of a pair may come in either
        // order, and a dark look may come before the keyword group it names.
        checkBlockComment();
        checkDarkKeywords();
        return std::move(scheme_);
    }

private:
    [[noreturn]] void fail(const std::string& what) const { failAt(lineNumber_, what); }

    // Takes the line as an argument for the checks made after the last line, when lineNumber_ no
    // longer points at the setting at fault.
    [[noreturn]] void failAt(int line, const std::string& what) const
    {
        throw AppError("Scheme file \"" + fileName_ + "\", line " + std::to_string(line) + ": " +
                       what);
    }

    void parseLine(std::string_view line)
    {
        // The comment signs count only at the start of a line, so a value may hold them: "Line =
        // ;" sets the line comment to ";" and a colour may begin with "#".
        if (line.empty() || line.front() == ';' || line.front() == '#') return;
        if (line.front() == '[') return enterSection(line);
        // The first "=" divides the line, so a value may contain more of them: "Characters = +-="
        // gives the value "+-=".
        const size_t equals = line.find('=');
        if (equals == std::string_view::npos)
            fail("expected a section header [Name] or a setting Name = value, found " +
                 quoted(line) + ".");
        const std::string_view key = trim(line.substr(0, equals));
        const std::string_view value = trim(line.substr(equals + 1));
        if (key.empty()) fail("the setting before \"=\" has no name.");
        applySetting(key, value);
    }

    void enterSection(std::string_view line)
    {
        // A lone "[" fails here too, as its last character is the bracket that opens it; the
        // substr below can therefore count on two characters.
        if (line.back() != ']') fail("the section header " + quoted(line) + " lacks its \"]\".");
        const std::string_view name = trim(line.substr(1, line.size() - 2));
        const std::vector<std::string_view> words = splitBlanks(name);
        // Keyword sections are told by their first word, and the rest is the group's name, inner
        // blanks included: "[Keywords My Set]" names the group "My Set".
        if (!words.empty() && sameWord(words.front(), "Keywords"))
            return enterKeywordGroup(trim(name.substr(words.front().size())));
        static const std::pair<std::string_view, Section> known[] = {
            {"Default", Section::Default}, {"Comments", Section::Comments},
            {"Strings", Section::Strings}, {"Numbers", Section::Numbers},
            {"Symbols", Section::Symbols}, {"Functions", Section::Functions},
            {"Dark", Section::Dark},
        };
        for (const auto& [knownName, section] : known) {
            if (!sameWord(name, knownName)) continue;
            // Names are stored in lower case, so [Strings] and [STRINGS] count as the same
            // section. insert reports false for a name that is already there.
            if (!seen_.insert(lowered(name)).second)
                fail("the section [" + std::string(knownName) + "] appears twice.");
            section_ = section;
            // The header alone turns the dark looks on, even when no setting follows; inDark then
            // falls back to the ordinary looks.
            if (section == Section::Dark) scheme_.dark.given = true;
            return;
        }
        fail("unknown section [" + std::string(name) +
             "]; expected Default, Comments, Strings, Numbers, Symbols, Functions, Dark or "
             "Keywords <name>.");
    }

    void enterKeywordGroup(std::string_view groupName)
    {
        if (groupName.empty()) fail("a [Keywords <name>] section needs a name.");
        // The prefix keeps group names apart from the fixed sections, so a group may be called
        // "Strings" although [Strings] exists.
        if (!seen_.insert("keywords " + lowered(groupName)).second)
            fail("the keyword group \"" + std::string(groupName) + "\" appears twice.");
        // Checked before the group is added, so the list can reach kMaxKeywordGroups but not pass
        // it.
        if (int(scheme_.keywordGroups.size()) == kMaxKeywordGroups)
            fail("too many keyword groups; at most " + std::to_string(kMaxKeywordGroups) + " fit.");
        // The new group goes last, where applyKeywords looks for it, and its position decides its
        // style number.
        scheme_.keywordGroups.push_back({std::string(groupName), {}, {}});
        section_ = Section::Keywords;
    }

    void applySetting(std::string_view key, std::string_view value)
    {
        // Each section has its own set of keys, so "Style" means a different look in each. The
        // None case does not run on into Default, as fail throws.
        switch (section_) {
            case Section::None:
                fail("the setting " + quoted(key) + " comes before any section header.");
            case Section::Default: return applyDefault(key, value);
            case Section::Comments: return applyComments(key, value);
            case Section::Strings: return applyStrings(key, value);
            case Section::Numbers: return applyNumbers(key, value);
            case Section::Symbols: return applySymbols(key, value);
            case Section::Functions: return applyFunctions(key, value);
            case Section::Keywords: return applyKeywords(key, value);
            case Section::Dark: return applyDark(key, value);
        }
    }

    [[noreturn]] void unknownSetting(std::string_view key, std::string_view allowed) const
    {
        fail("unknown setting " + quoted(key) + " here; expected " + std::string(allowed) + ".");
    }

    void applyDefault(std::string_view key, std::string_view value)
    {
        // A setting given twice is not an error; the later value replaces the earlier one.
        if (sameWord(key, "Text"))
            scheme_.textColor = colour(value);
        else if (sameWord(key, "Background"))
            scheme_.background = colour(value);
        else if (sameWord(key, "CaseSensitive"))
            scheme_.caseSensitive = yesNo(value);
        else
            unknownSetting(key, "Text, Background or CaseSensitive");
    }

    void applyComments(std::string_view key, std::string_view value)
    {
        if (sameWord(key, "Line")) {
            scheme_.lineComment = value;
        } else if (sameWord(key, "BlockStart")) {
            scheme_.blockCommentStart = value;
            // Kept for checkBlockComment, which reports a start without an end at the line where
            // the start was written.
            blockStartLine_ = lineNumber_;
        } else if (sameWord(key, "BlockEnd")) {
            scheme_.blockCommentEnd = value;
            blockEndLine_ = lineNumber_;
        } else if (sameWord(key, "Style")) {
            scheme_.commentLook = style(value);
        } else {
            unknownSetting(key, "Line, BlockStart, BlockEnd or Style");
        }
    }

    void applyStrings(std::string_view key, std::string_view value)
    {
        if (sameWord(key, "Delimiters")) {
            // Delimiters form a set of single characters, so blanks between them only separate:
            // the value \" ' \` with blanks taken out is three delimiters side by side.
            scheme_.stringDelimiters = withoutBlanks(value);
        } else if (sameWord(key, "Escape")) {
            // An empty value is accepted and leaves the strings without an escape character.
            if (value.size() > 1)
                fail("the escape " + quoted(value) + " must be a single character.");
            scheme_.stringEscape = value;
        } else if (sameWord(key, "Style")) {
            scheme_.stringLook = style(value);
        } else {
            unknownSetting(key, "Delimiters, Escape or Style");
        }
    }

    void applyNumbers(std::string_view key, std::string_view value)
    {
        // unknownSetting throws, so the next line is reached for Style alone.
        if (!sameWord(key, "Style")) unknownSetting(key, "Style");
        scheme_.numberLook = style(value);
    }

    void applySymbols(std::string_view key, std::string_view value)
    {
        if (sameWord(key, "Characters"))
            scheme_.symbols = withoutBlanks(value);
        else if (sameWord(key, "Style"))
            scheme_.symbolLook = style(value);
        else
            unknownSetting(key, "Characters or Style");
    }

    void applyFunctions(std::string_view key, std::string_view value)
    {
        if (!sameWord(key, "Style")) unknownSetting(key, "Style");
        scheme_.functionLook = style(value);
    }

    // Text, Background, Comments, Strings, Numbers, Symbols, Functions and
    // "Keywords <name>": the dark desktop's look of each.
    void applyDark(std::string_view key, std::string_view value)
    {
        DarkLooks& dark = scheme_.dark;
        // Only the Keywords entry needs the separate words; the other keys are compared whole.
        const std::vector<std::string_view> words = splitBlanks(key);
        if (sameWord(key, "Text")) {
            dark.textColor = colour(value);
        } else if (sameWord(key, "Background")) {
            dark.background = colour(value);
        } else if (sameWord(key, "Comments")) {
            dark.comment = style(value);
        } else if (sameWord(key, "Strings")) {
            dark.string = style(value);
        } else if (sameWord(key, "Numbers")) {
            dark.number = style(value);
        } else if (sameWord(key, "Symbols")) {
            dark.symbol = style(value);
        } else if (sameWord(key, "Functions")) {
            // "Keywords" with no name after it has one word and ends up as an unknown setting.
            dark.function = style(value);
        } else if (words.size() > 1 && sameWord(words.front(), "Keywords")) {
            dark.keywords.emplace_back(std::string(trim(key.substr(words.front().size()))),
                                       style(value));
            // Pushed together with the look above, so that both lists share their indexes and
            // checkDarkKeywords can find the line of a wrong name.
            darkKeywordLines_.push_back(lineNumber_);
        } else {
            unknownSetting(key, "Text, Background, Comments, Strings, Numbers, Symbols, "
                                "Functions or Keywords <name>");
        }
    }

    // A dark look for a keyword group the file does not have is a slip.
    void checkDarkKeywords() const
    {
        const auto& named = scheme_.dark.keywords;
        for (size_t i = 0; i < named.size(); ++i) {
            // The names are compared without regard to case, just as inDark matches them later.
            const bool known = std::any_of(
                scheme_.keywordGroups.begin(), scheme_.keywordGroups.end(),
                [&](const KeywordGroup& group) { return sameWord(group.name, named[i].first); });
            if (!known)
                failAt(darkKeywordLines_[i],
                       "there is no keyword group \"" + named[i].first + "\" to give a dark look.");
        }
    }

    void applyKeywords(std::string_view key, std::string_view value)
    {
        // The last group is the one whose header was read most recently, since section_ becomes
        // Keywords only when enterKeywordGroup has added one.
        KeywordGroup& group = scheme_.keywordGroups.back();
        if (sameWord(key, "Words")) {
            // Words add up over several "Words" lines, so a long list can be spread out, whereas a
            // second "Style" replaces the first.
            for (std::string_view word : splitBlanks(value)) group.words.emplace_back(word);
        } else if (sameWord(key, "Style")) {
            group.style = style(value);
        } else {
            unknownSetting(key, "Words or Style");
        }
    }

    int colour(std::string_view value) const
    {
        // All six digits are checked here because stoi alone is laxer: it stops at the first
        // character it cannot use and takes a sign or a "0x" in front.
        if (value.size() != 7 || value[0] != '#' ||
            !std::all_of(value.begin() + 1, value.end(), isHexDigit))
            fail(quoted(value) + " is not a colour; write it as #RRGGBB.");
        // Red ends up in the highest byte: "#FF8000" gives 0xFF8000, which is 16744448.
        return std::stoi(std::string(value.substr(1)), nullptr, 16);
    }

    bool yesNo(std::string_view value) const
    {
        for (std::string_view yes : {"yes", "true", "on", "1"})
            if (sameWord(value, yes)) return true;
        for (std::string_view no : {"no", "false", "off", "0"})
            if (sameWord(value, no)) return false;
        fail(quoted(value) + " is neither yes nor no.");
    }

    // "#RRGGBB bold italic", each part optional, in any order.
    TextStyle style(std::string_view value) const
    {
        // Starts from a default TextStyle, so an empty value is valid and words left out keep
        // their defaults. Of two colours the later one stands.
        TextStyle result;
        for (std::string_view word : splitBlanks(value)) {
            if (word.front() == '#')
                result.color = colour(word);
            else if (sameWord(word, "bold"))
                result.bold = true;
            else if (sameWord(word, "italic"))
                result.italic = true;
            else
                fail("unknown style word " + quoted(word) +
                     "; a style is a colour #RRGGBB, bold and italic.");
        }
        return result;
    }

    static std::string withoutBlanks(std::string_view value)
    {
        std::string out;
        for (char c : value)
            if (c != ' ' && c != '\t') out += c;
        return out;
    }

    // A block comment that could open but never close would swallow the rest
    // of every file, so the pair is all or nothing.
    void checkBlockComment() const
    {
        if (!scheme_.blockCommentStart.empty() && scheme_.blockCommentEnd.empty())
            failAt(blockStartLine_, "BlockStart is given without BlockEnd.");
        if (scheme_.blockCommentStart.empty() && !scheme_.blockCommentEnd.empty())
            failAt(blockEndLine_, "BlockEnd is given without BlockStart.");
    }

    // Only a reference, so the name passed in must outlive the parser; parseScheme uses the parser
    // within one expression.
    const std::string& fileName_;
    Scheme scheme_;
    Section section_ = Section::None;
    // Section names in lower case, keyword groups with "keywords " before them.
    std::set<std::string> seen_;
    int lineNumber_ = 0;
    int blockStartLine_ = 0;
    int blockEndLine_ = 0;
    std::vector<int> darkKeywordLines_;
};

}  // namespace

// Finds the look for a style number, with its colour resolved. A number that belongs to no fixed
// style and no keyword group gets a plain default look.
TextStyle Scheme::style(int styleNumber) const
{
    TextStyle result;
    switch (styleNumber) {
        case DefaultStyle: break;
        case CommentStyle: result = commentLook; break;
        case StringStyle: result = stringLook; break;
        case NumberStyle: result = numberLook; break;
        case SymbolStyle: result = symbolLook; break;
        case FunctionStyle: result = functionLook; break;
        default: {
            // Keyword styles are numbered from FirstKeywordStyle in the order of the groups, so
            // FirstKeywordStyle + 2 is the third group. The constructor of SchemeTokenizer hands
            // out the same numbers.
            const int group = styleNumber - FirstKeywordStyle;
            if (group >= 0 && group < int(keywordGroups.size()))
                result = keywordGroups[size_t(group)].style;
        }
    }
    // kTextColor stands for "the scheme's text colour" and is replaced only here. In the copy made
    // by inDark such a look therefore takes the dark text colour without being changed itself.
    if (result.color == kTextColor) result.color = textColor;
    return result;
}

// Returns a copy in which each dark look that was given replaces the ordinary one; what was not
// given stays, and without a [Dark] section the copy is unchanged.
Scheme Scheme::inDark() const
{
    Scheme out = *this;
    if (!dark.given) return out;
    out.textColor = dark.textColor.value_or(textColor);
    out.background = dark.background.value_or(background);
    out.commentLook = dark.comment.value_or(commentLook);
    out.stringLook = dark.string.value_or(stringLook);
    out.numberLook = dark.number.value_or(numberLook);
    out.symbolLook = dark.symbol.value_or(symbolLook);
    out.functionLook = dark.function.value_or(functionLook);
    // Names were checked when the file was parsed. When a group is named twice, the later look
    // wins, as it is written over the earlier one.
    for (const auto& [name, look] : dark.keywords)
        for (KeywordGroup& group : out.keywordGroups)
            if (sameWord(group.name, name)) group.style = look;
    return out;
}

Scheme parseScheme(std::string_view text, const std::string& fileName)
{
    return SchemeParser(fileName).parse(text);
}

// The path doubles as the file name shown in error messages.
Scheme readSchemeFile(const std::string& path)
{
    return parseScheme(DocumentCodec::readFileBytes(path), path);
}

// ---------------------------------------------------------------------------
// Styling lines

namespace {

// Lets the keyword table be searched with a string_view, without building a
// string for every word of every line.
struct WordHash {
    using is_transparent = void;
    // A std::string key converts to a view here, so stored keys and looked-up views hash alike,
    // which the look-up depends on.
    size_t operator()(std::string_view word) const { return std::hash<std::string_view>{}(word); }
};

using Words::isDigit;
using Words::isWordByte;
using Words::isWordStart;


// The bounds of the tokens whose ends the styling and the carry scan must
// agree on: a string opened at `start` (it ends with its line at the
// latest), a number and a word.
unsigned char byteAt(std::string_view line, size_t pos)
{
    // Zero past the end lets callers look one byte ahead without a bounds check of their own.
    return pos < line.size() ? (unsigned char)line[pos] : 0;
}

// Returns the position after the string, given that a delimiter stands at `start`. The string
// closes only with that same delimiter, so the other kinds may stand inside it. `closed`, when
// asked for, tells a real end from the end of the line.
size_t stringEnd(std::string_view line, size_t start, int escape, bool* closed = nullptr)
{
    const char delimiter = line[start];
    size_t pos = start + 1;
    bool found = false;
    while (pos < line.size()) {
        // Tested before the delimiter, so that an escaped one does not close the string. With
        // backslash as the escape, "a\"b" skips from 2 to 4 and ends at 6. An escape of -1 equals
        // no byte.
        if (int(byteAt(line, pos)) == escape) {
            pos += 2;
            continue;
        }
        if (line[pos++] == delimiter) {
            found = true;
            break;
        }
    }
    if (closed) *closed = found;
    // An escape as the last byte of the line carries pos one past the end.
    return std::min(pos, line.size());
}

bool startsNumber(std::string_view line, size_t pos)
{
    const unsigned char c = byteAt(line, pos);
    // A point counts only with a digit after it: ".5" is a number, a lone "." is not. A sign in
    // front is not part of the number.
    return isDigit(c) || (c == '.' && isDigit(byteAt(line, pos + 1)));
}

// Digits, hex digits, suffixes and a decimal point all belong to the number;
// so does a sign right after an exponent mark (1e-5).
size_t numberEnd(std::string_view line, size_t start)
{
    // In a hex number "e" is a digit, not an exponent mark: "0x1e-5" ends after the "e", while
    // "1e-5" is read as a whole.
    const bool hex = byteAt(line, start) == '0' &&
                     (byteAt(line, start + 1) == 'x' || byteAt(line, start + 1) == 'X');
    size_t pos = start + 1;
    while (pos < line.size()) {
        const unsigned char c = byteAt(line, pos);
        const unsigned char before = byteAt(line, pos - 1);
        const bool exponentSign =
            !hex && (c == '+' || c == '-') && (before == 'e' || before == 'E');
        if (!isWordByte(c) && c != '.' && !exponentSign) break;
        ++pos;
    }
    return pos;
}

bool delimiterAt(std::string_view line, size_t pos, const std::string& delimiter)
{
    // An empty delimiter means the scheme has none; without the first test it would match at every
    // position. `pos` must not lie past the end of the line, as substr throws there.
    return !delimiter.empty() && line.substr(pos).starts_with(delimiter);
}

// Where a block comment ends (just past its closing mark) when its end is
// looked for from `from`; npos when it runs past the line.
size_t commentEnd(std::string_view line, size_t from, const std::string& blockEnd)
{
    const size_t close = line.find(blockEnd, from);
    return close == std::string_view::npos ? close : close + blockEnd.size();
}

size_t wordEnd(std::string_view line, size_t start)
{
    // The first byte is taken without a look, since callers have tested it with isWordStart; this
    // also makes sure the scan moves on.
    size_t pos = start + 1;
    while (pos < line.size() && isWordByte(byteAt(line, pos))) ++pos;
    return pos;
}

// Collects runs, joining a run to the one before when both share a style.
class RunList {
public:
    // Runs must be added in order and without gaps, as joining only lengthens the last run and
    // does not compare positions. Three default bytes in a row give one run of length 3.
    void add(size_t start, size_t length, int style)
    {
        // A comment that closes at position 0, or an empty line, would otherwise leave a run that
        // covers nothing.
        if (length == 0) return;
        if (!runs_.empty() && runs_.back().style == style) {
            runs_.back().length += length;
            return;
        }
        runs_.push_back({start, length, style});
    }

    std::vector<StyleRun> take() { return std::move(runs_); }

private:
    std::vector<StyleRun> runs_;
};

}  // namespace

// The scheme in the form the scanners need, filled by the constructor. Afterwards only
// setFunctionNames changes it, and only the keyword table.
struct SchemeTokenizer::Rules {
    bool caseSensitive = true;
    std::string lineComment, blockStart, blockEnd;
    std::string stringDelimiters, symbols;
    int escape = -1;  // the escape byte, or -1 for none
    // Words to style numbers, function names among them; the keys are in lower case when the
    // scheme ignores case.
    std::unordered_map<std::string, int, WordHash, std::equal_to<>> keywords;
    // The bytes that may open a comment or a string. When none of them can
    // stand inside a word or a number, every one of them met outside a string
    // or comment starts a token, and the carry scan may skip straight to it.
    std::array<bool, 256> opens{};
    // False when, for example, the line comment is "rem": a jump to the next "r" would find it
    // inside "harem", so the words have to be walked.
    bool opensStartTokens = true;

    int keywordStyle(std::string_view word) const
    {
        // The table's keys were lowered in the same case, so the word must be too. This branch
        // builds a string for each word; the other searches with the view.
        auto found = caseSensitive ? keywords.find(word) : keywords.find(lowered(word));
        return found == keywords.end() ? DefaultStyle : found->second;
    }
};

namespace {

// One pass over one line; each scan function styles what it reads and returns
// the position after it.
class LineScanner {
public:
    // Keeps the rules by reference and the line as a view, so both must outlive the scanner, which
    // is made for a single call.
    LineScanner(const SchemeTokenizer::Rules& rules, std::string_view line, CarriedState state)
        : rules_(rules), line_(line), state_(state)
    {
    }

    LineStyling run()
    {
        size_t pos = 0;
        // A line that starts in a comment first looks for its end from position 0, with no opening
        // mark to skip. If there is none, the whole line is styled and the loop does not run.
        if (state_ == CarriedState::InBlockComment) pos = finishBlockComment(0, 0);
        while (pos < line_.size()) pos = scanToken(pos);
        return {runs_.take(), state_};
    }

private:
    unsigned char at(size_t pos) const { return pos < line_.size() ? line_[pos] : 0; }

    bool opensAt(size_t pos, const std::string& delimiter) const
    {
        return delimiterAt(line_, pos, delimiter);
    }

    // The order of the tests is the rule for what wins, and the other scanners must keep it. The
    // block mark goes before the line mark, so with "--[[" and "--" the longer one is seen.
    // Numbers go before symbols, so the point of ".5" is not a symbol.
    size_t scanToken(size_t pos)
    {
        const unsigned char c = at(pos);
        if (opensAt(pos, rules_.blockStart))
            return finishBlockComment(pos, pos + rules_.blockStart.size());
        if (opensAt(pos, rules_.lineComment)) return styleTo(pos, line_.size(), CommentStyle);
        if (rules_.stringDelimiters.find(char(c)) != std::string::npos) return scanString(pos);
        if (startsNumber(line_, pos)) return scanNumber(pos);
        if (isWordStart(c)) return scanWord(pos);
        const bool symbol = rules_.symbols.find(char(c)) != std::string::npos;
        return styleTo(pos, pos + 1, symbol ? SymbolStyle : DefaultStyle);
    }

    // The comment began at `start` (the previous line, when 0 is carried);
    // its end is looked for from `searchFrom`.
    size_t finishBlockComment(size_t start, size_t searchFrom)
    {
        const size_t close = line_.find(rules_.blockEnd, searchFrom);
        if (close == std::string_view::npos) {
            state_ = CarriedState::InBlockComment;
            return styleTo(start, line_.size(), CommentStyle);
        }
        // Needed when the comment was carried in from the line above, as state_ still says
        // InBlockComment then.
        state_ = CarriedState::Normal;
        return styleTo(start, close + rules_.blockEnd.size(), CommentStyle);
    }

    size_t scanString(size_t start)
    {
        return styleTo(start, stringEnd(line_, start, rules_.escape), StringStyle);
    }

    size_t scanNumber(size_t start) { return styleTo(start, numberEnd(line_, start), NumberStyle); }

    size_t scanWord(size_t start)
    {
        const size_t end = wordEnd(line_, start);
        // A word in no list gets DefaultStyle and so joins the blanks and plain bytes around it in
        // one run.
        return styleTo(start, end, rules_.keywordStyle(line_.substr(start, end - start)));
    }

    // Returns `end`, so each scan function can style its token and hand back the next position in
    // one expression.
    size_t styleTo(size_t start, size_t end, int style)
    {
        runs_.add(start, end - start, style);
        return end;
    }

    const SchemeTokenizer::Rules& rules_;
    std::string_view line_;
    CarriedState state_;
    RunList runs_;
};

// The state a line ends in, by the same token bounds as LineScanner: where
// an opener could stand inside a word or a number, the scan walks the tokens
// as the styling does; otherwise it skips to the next byte that may open one.
class CarryScanner {
public:
    CarryScanner(const SchemeTokenizer::Rules& rules, std::string_view line)
        : rules_(rules), line_(line)
    {
    }

    // Does not change the scanner, so lineCarry can run it twice on the same line, once for each
    // start state.
    CarriedState run(CarriedState state) const
    {
        size_t pos = 0;
        if (state == CarriedState::InBlockComment) {
            pos = commentEnd(line_, 0, rules_.blockEnd);
            if (pos == std::string_view::npos) return CarriedState::InBlockComment;
        }
        const size_t size = line_.size();
        while (pos < size) {
            // Jumps over bytes that cannot open anything, which is most of an ordinary line.
            // Reaching the end means no comment was opened.
            if (rules_.opensStartTokens) {
                while (pos < size && !rules_.opens[(unsigned char)line_[pos]]) ++pos;
                if (pos == size) break;
            }
            if (opensAt(pos, rules_.blockStart)) {
                // The scan goes on after a comment that closes, as another may open on the same
                // line.
                const size_t close = line_.find(rules_.blockEnd, pos + rules_.blockStart.size());
                if (close == std::string_view::npos) return CarriedState::InBlockComment;
                pos = close + rules_.blockEnd.size();
                continue;
            }
            // The rest of the line is a comment that ends with it, so a block mark in there does
            // not count and the state is Normal.
            if (opensAt(pos, rules_.lineComment)) break;
            const unsigned char c = at(pos);
            // Strings are passed over whole, or a comment mark inside one would count. A byte that
            // only might have opened something, such as the "/" of a division, falls through to
            // the single step when openers start tokens.
            if (rules_.stringDelimiters.find(char(c)) != std::string::npos)
                pos = stringEnd(line_, pos, rules_.escape);
            else if (rules_.opensStartTokens)
                ++pos;
            else
                pos = tokenEnd(pos);
        }
        return CarriedState::Normal;
    }

private:
    unsigned char at(size_t pos) const { return pos < line_.size() ? line_[pos] : 0; }

    bool opensAt(size_t pos, const std::string& delimiter) const
    {
        return delimiterAt(line_, pos, delimiter);
    }

    // A number, a word or a single byte, as LineScanner reads them.
    size_t tokenEnd(size_t start) const
    {
        // Needed so that an opener inside a token is passed over, as it is in the styling. Numbers
        // are tried before words here too.
        if (startsNumber(line_, start)) return numberEnd(line_, start);
        if (isWordStart(at(start))) return wordEnd(line_, start);
        return start + 1;
    }

    const SchemeTokenizer::Rules& rules_;
    std::string_view line_;
};

// The tokens of a line's code, by the same bounds as LineScanner.
class CodeScanner {
public:
    CodeScanner(const SchemeTokenizer::Rules& rules, std::string_view line,
                SchemeTokenizer::CodeVisitor& visitor)
        : rules_(rules), line_(line), visitor_(visitor)
    {
    }

    // Passes each token to the visitor from left to right, with its start and the position after
    // it. Blanks and comments are left out, save for a block comment that opens here and does not
    // close.
    CarriedState run(CarriedState state)
    {
        using Token = SchemeTokenizer::Token;
        size_t pos = 0;
        if (state == CarriedState::InBlockComment) {
            pos = commentEnd(line_, 0, rules_.blockEnd);
            // The visitor is not told of a comment that began on an earlier line; only the
            // returned state shows it.
            if (pos == std::string_view::npos) return CarriedState::InBlockComment;
        }
        const size_t size = line_.size();
        while (pos < size) {
            const unsigned char c = (unsigned char)line_[pos];
            // A blank is skipped unless some delimiter starts with one, in which case the tests
            // below must see it.
            if (!rules_.opens[c] && (c == ' ' || c == '\t')) {
                ++pos;
                continue;
            }
            // `opens` holds the first byte of each delimiter, so a byte that is not in it can skip
            // the three comparisons.
            if (rules_.opens[c]) {
                if (opensAt(pos, rules_.blockStart)) {
                    const size_t close =
                        line_.find(rules_.blockEnd, pos + rules_.blockStart.size());
                    if (close == std::string_view::npos) {
                        // Gets the place of the opening mark, while it is still known; later lines
                        // carry only the state.
                        visitor_.commentRunsOn(pos);
                        return CarriedState::InBlockComment;
                    }
                    pos = close + rules_.blockEnd.size();
                    continue;
                }
                if (opensAt(pos, rules_.lineComment)) break;
                if (rules_.stringDelimiters.find(char(c)) != std::string::npos) {
                    bool closed = false;
                    const size_t end = stringEnd(line_, pos, rules_.escape, &closed);
                    // An unclosed string still reaches to the end of the line, so the scan ends
                    // after it and the next line starts in Normal.
                    visitor_.token(closed ? Token::String : Token::UnclosedString, pos, end);
                    pos = end;
                    continue;
                }
            }
            // Whatever is neither a number nor a word is a symbol of one byte, whether or not the
            // scheme lists it among its symbols.
            size_t end = pos + 1;
            Token kind = Token::Symbol;
            if (startsNumber(line_, pos)) {
                end = numberEnd(line_, pos);
                kind = Token::Number;
            } else if (isWordStart(c)) {
                end = wordEnd(line_, pos);
                kind = Token::Word;
            }
            visitor_.token(kind, pos, end);
            pos = end;
        }
        return CarriedState::Normal;
    }

private:
    bool opensAt(size_t pos, const std::string& delimiter) const
    {
        return delimiterAt(line_, pos, delimiter);
    }

    const SchemeTokenizer::Rules& rules_;
    std::string_view line_;
    SchemeTokenizer::CodeVisitor& visitor_;
};

// A byte that a word or a number may hold after its first.
bool mayContinueToken(unsigned char c)
{
    // Must cover each byte numberEnd and wordEnd can step over, the point and the exponent's sign
    // included: with "--" as a comment mark, the "-" of "1e-5" is inside a number. A byte missing
    // here would let the carry scan stop in the middle of a token.
    return isWordByte(c) || c == '.' || c == '+' || c == '-';
}

}  // namespace

// Copies the settings, so the scheme need not outlive the tokenizer, and a later change to it has
// no effect here.
SchemeTokenizer::SchemeTokenizer(const Scheme& scheme) : rules_(std::make_unique<Rules>())
{
    rules_->caseSensitive = scheme.caseSensitive;
    rules_->lineComment = scheme.lineComment;
    rules_->blockStart = scheme.blockCommentStart;
    rules_->blockEnd = scheme.blockCommentEnd;
    rules_->stringDelimiters = scheme.stringDelimiters;
    rules_->symbols = scheme.symbols;
    // Through unsigned char, as byteAt gives bytes from 0 to 255; a plain negative char would not
    // equal any of them.
    if (!scheme.stringEscape.empty()) rules_->escape = (unsigned char)scheme.stringEscape[0];
    // Only first bytes matter, since a scan has to stop where a mark may begin; delimiterAt then
    // compares the whole mark. Each string delimiter is itself a single byte.
    std::string openers = scheme.stringDelimiters;
    for (const std::string* opener : {&scheme.blockCommentStart, &scheme.lineComment})
        if (!opener->empty()) openers += opener->front();
    for (const char c : openers) {
        rules_->opens[(unsigned char)c] = true;
        // One such byte is enough to make the carry scan walk tokens for the whole scheme.
        if (mayContinueToken((unsigned char)c)) rules_->opensStartTokens = false;
    }
    // An earlier group keeps a word that a later group lists again.
    for (size_t group = 0; group < scheme.keywordGroups.size(); ++group) {
        // emplace leaves an existing entry alone, which is what lets the earlier group win.
        // Scheme::style turns this number back into the group.
        const int style = FirstKeywordStyle + int(group);
        for (const std::string& word : scheme.keywordGroups[group].words)
            rules_->keywords.emplace(scheme.caseSensitive ? word : lowered(word), style);
    }
}

// Defined here, where Rules is complete, as unique_ptr needs that to delete it. A tokenizer that
// was moved from has no rules left and must be given new ones before it scans again.
SchemeTokenizer::~SchemeTokenizer() = default;
SchemeTokenizer::SchemeTokenizer(SchemeTokenizer&&) noexcept = default;
SchemeTokenizer& SchemeTokenizer::operator=(SchemeTokenizer&&) noexcept = default;

void SchemeTokenizer::setFunctionNames(const std::vector<std::string>& names)
{
    // Takes out the names of the previous call and leaves the keywords, so a new list replaces the
    // old one instead of adding to it. An empty list removes them all.
    std::erase_if(rules_->keywords, [](const auto& word) { return word.second == FunctionStyle; });
    // Looked up with the keywords, in the one look-up a word costs already;
    // a keyword is there first and stays.
    for (const std::string& name : names)
        rules_->keywords.emplace(rules_->caseSensitive ? name : lowered(name), FunctionStyle);
}

// Gives runs that cover the line from its first byte to its last, and the state for the next line.
LineStyling SchemeTokenizer::styleLine(std::string_view line, CarriedState state) const
{
    return LineScanner(*rules_, line, state).run();
}

CarriedState SchemeTokenizer::scanCode(std::string_view line, CarriedState state,
                                       CodeVisitor& visitor) const
{
    return CodeScanner(*rules_, line, visitor).run(state);
}

// Scans from both possible start states, so the result stays valid while the line's text does,
// whatever changes above it.
LineCarry SchemeTokenizer::lineCarry(std::string_view line) const
{
    const CarryScanner scan(*rules_, line);
    return {scan.run(CarriedState::Normal), scan.run(CarriedState::InBlockComment)};
}

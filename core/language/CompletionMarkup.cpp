/*
 * Turns the display text of a completion entry into a list of drawable items, or into plain text.
 * parse hands the text to a Parser, which gathers ordinary characters and, at each command, closes
 * the run gathered so far before it changes the current colour or style or adds a space or image
 * item. A colour argument is tried as a number, then against the two tables, then with the
 * caller's resolver. Colour and style carry over from run to run until a later command changes
 * them; an argument that cannot be read leaves them as they were.
 */
#include "CompletionMarkup.h"

#include <array>
#include <charconv>

#include "Integer.h"

namespace CompletionMarkup {
namespace {

// Folds only A to Z, whatever the locale; all other bytes, national letters included, must be
// equal as they stand.
bool sameLetters(std::string_view a, std::string_view b)
{
    if (a.size() != b.size()) return false;
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
    for (size_t i = 0; i < a.size(); ++i)
        if (lower(a[i]) != lower(b[i])) return false;
    return true;
}

// The result is a view into the caller's characters and must not outlive them. Text of nothing but
// blanks gives an empty view.
std::string_view trimmed(std::string_view text)
{
    auto isBlank = [](char c) { return c == ' ' || c == '\t'; };
    while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
    return text;
}

struct NamedColour {
    std::string_view name;
    std::uint32_t rgb;
};

// These values are 0xRRGGBB, the reverse of the order colourByNumber reads: clNavy is 0x000080
// here, but as a number it is written $800000.
constexpr std::array kNamedColours = {
    NamedColour{"clBlack", 0x000000},      NamedColour{"clMaroon", 0x800000},
    NamedColour{"clGreen", 0x008000},      NamedColour{"clOlive", 0x808000},
    NamedColour{"clNavy", 0x000080},       NamedColour{"clPurple", 0x800080},
    NamedColour{"clTeal", 0x008080},       NamedColour{"clGray", 0x808080},
    NamedColour{"clSilver", 0xC0C0C0},     NamedColour{"clRed", 0xFF0000},
    NamedColour{"clLime", 0x00FF00},       NamedColour{"clYellow", 0xFFFF00},
    NamedColour{"clBlue", 0x0000FF},       NamedColour{"clFuchsia", 0xFF00FF},
    NamedColour{"clAqua", 0x00FFFF},       NamedColour{"clWhite", 0xFFFFFF},
    NamedColour{"clLtGray", 0xC0C0C0},     NamedColour{"clDkGray", 0x808080},
    NamedColour{"clMoneyGreen", 0xC0DCC0}, NamedColour{"clSkyBlue", 0xA6CAF0},
    NamedColour{"clCream", 0xFFFBF0},      NamedColour{"clMedGray", 0xA0A0A4},
};

// System colours by their index, as both their names and the numbers with the
// high bit set refer to them. Those the palette has no counterpart for keep
// the classic desktop's fixed colour.
struct SystemEntry {
    std::string_view name;
    int index;
    std::optional<SystemColour> role;
    std::uint32_t rgb;
};

using enum SystemColour;
// An entry with a role leaves rgb at 0, which is then never read. The indices are not contiguous
// (25 is absent), so look entries up by the index field and not by their position.
constexpr std::array kSystemColours = {
    SystemEntry{"clScrollBar", 0, ButtonFace, 0},
    SystemEntry{"clBackground", 1, std::nullopt, 0x3A6EA5},
    SystemEntry{"clActiveCaption", 2, std::nullopt, 0x0A246A},
    SystemEntry{"clInactiveCaption", 3, std::nullopt, 0x808080},
    SystemEntry{"clMenu", 4, ButtonFace, 0},
    SystemEntry{"clWindow", 5, Window, 0},
    SystemEntry{"clWindowFrame", 6, std::nullopt, 0x000000},
    SystemEntry{"clMenuText", 7, ButtonText, 0},
    SystemEntry{"clWindowText", 8, WindowText, 0},
    SystemEntry{"clCaptionText", 9, std::nullopt, 0xFFFFFF},
    SystemEntry{"clActiveBorder", 10, ButtonFace, 0},
    SystemEntry{"clInactiveBorder", 11, ButtonFace, 0},
    SystemEntry{"clAppWorkSpace", 12, std::nullopt, 0x808080},
    SystemEntry{"clHighlight", 13, Highlight, 0},
    SystemEntry{"clHighlightText", 14, HighlightText, 0},
    SystemEntry{"clBtnFace", 15, ButtonFace, 0},
    SystemEntry{"clBtnShadow", 16, ButtonShadow, 0},
    SystemEntry{"clGrayText", 17, GrayText, 0},
    SystemEntry{"clBtnText", 18, ButtonText, 0},
    SystemEntry{"clInactiveCaptionText", 19, std::nullopt, 0xD4D0C8},
    SystemEntry{"clBtnHighlight", 20, ButtonHighlight, 0},
    SystemEntry{"cl3DDkShadow", 21, DarkShadow, 0},
    SystemEntry{"cl3DLight", 22, Light, 0},
    SystemEntry{"clInfoText", 23, InfoText, 0},
    SystemEntry{"clInfoBk", 24, InfoBackground, 0},
    SystemEntry{"clHotLight", 26, HotLight, 0},
    SystemEntry{"clGradientActiveCaption", 27, std::nullopt, 0xA6CAF0},
    SystemEntry{"clGradientInactiveCaption", 28, std::nullopt, 0xC0C0C0},
    SystemEntry{"clMenuHighlight", 29, Highlight, 0},
    SystemEntry{"clMenuBar", 30, ButtonFace, 0},
};

Colour systemColourOf(const SystemEntry& entry)
{
    return entry.role ? Colour::fromSystem(*entry.role) : Colour::fromRgb(entry.rgb);
}

std::optional<Colour> colourByName(std::string_view name)
{
    if (sameLetters(name, "clDefault")) return Colour{};
    for (const NamedColour& named : kNamedColours)
        if (sameLetters(name, named.name)) return Colour::fromRgb(named.rgb);
    for (const SystemEntry& entry : kSystemColours)
        if (sameLetters(name, entry.name)) return systemColourOf(entry);
    return std::nullopt;
}

// A colour number is a 32-bit value: "$FF000008" names a system colour just as
// "-16777208" does, though it is past the range of a signed number.
std::optional<std::uint32_t> colourNumber(std::string_view text)
{
    // The conversion wraps modulo 2^32, so -16777208 becomes 0xFF000008.
    if (const auto value = parseInteger(text)) return std::uint32_t(*value);
    // A "$" and at most eight hex digits: that many always fit in 32 bits.
    if (text.size() < 2 || text.size() > 9 || text.front() != '$') return std::nullopt;
    std::uint32_t value = 0;
    const char* end = text.data() + text.size();
    const auto result = std::from_chars(text.data() + 1, end, value, 16);
    // Stopping short of the end means a character that is no hex digit, so "$12G" is refused as a
    // whole and not read as $12.
    if (result.ec != std::errc() || result.ptr != end) return std::nullopt;
    return value;
}

// Numbers keep the byte order of the library files: 0x00BBGGRR. A set high bit
// names a system colour by its index.
std::optional<Colour> colourByNumber(std::uint32_t value)
{
    if (value & 0x80000000u) {
        // Only the low byte counts: 0x80000008 and 0xFF000008 both find clWindowText.
        const int index = int(value & 0xFF);
        for (const SystemEntry& entry : kSystemColours)
            if (entry.index == index) return systemColourOf(entry);
        // An index without an entry, such as 25, is no colour; it must not fall through and be
        // read as red, green and blue.
        return std::nullopt;
    }
    if (value == 0x20000000u) return Colour{};
    // Red sits in the lowest byte and has to change places with blue: 0x000080FF gives red FF,
    // green 80, blue 00, and so 0xFF8000.
    const std::uint32_t red = value & 0xFF, green = (value >> 8) & 0xFF,
                        blue = (value >> 16) & 0xFF;
    return Colour::fromRgb(red << 16 | green << 8 | blue);
}

// Applies a STYLE argument such as "+B" or "~i"; false when it is none.
bool applyStyle(std::string_view argument, Style& style)
{
    if (argument.size() != 2) return false;
    bool* flag = nullptr;
    switch (argument[1]) {
        case 'B':
        case 'b': flag = &style.bold; break;
        case 'I':
        case 'i': flag = &style.italic; break;
        case 'U':
        case 'u': flag = &style.underline; break;
        case 'S':
        case 's': flag = &style.strikeOut; break;
        default: return false;
    }
    switch (argument[0]) {
        case '+': *flag = true; return true;
        case '-': *flag = false; return true;
        // Relative to the style in force: as a text starts out bold, a first "~B" turns bold off.
        case '~': *flag = !*flag; return true;
        default: return false;
    }
}

// Good for one run call: the current colour, the style and the position among the items live in
// its fields, and run moves the items out without resetting the rest.
class Parser {
public:
    explicit Parser(const NameResolver& resolveName) : resolveName_(resolveName) {}

    std::vector<Item> run(std::string_view display)
    {
        size_t i = 0;
        while (i < display.size()) {
            const char c = display[i];
            if (c != '\\') {
                text_ += c;
                ++i;
            } else if (i + 1 < display.size() && display[i + 1] == '\\') {
                text_ += '\\';
                i += 2;
            } else {
                // A command that is never closed takes the rest of the entry
                // with it.
                const size_t open = display.find('{', i + 1);
                // Leaving the loop still reaches flushText, so the text ahead of the unclosed
                // command is kept.
                if (open == std::string_view::npos) break;
                const size_t close = display.find('}', open + 1);
                if (close == std::string_view::npos) break;
                // In "\COLOR{clRed}" at i = 0, open is 6 and close is 12: the name is the five
                // characters from 1, the argument the five from 7, and reading goes on at 13. The
                // first "}" closes the command, so braces do not nest.
                command(display.substr(i + 1, open - i - 1),
                        trimmed(display.substr(open + 1, close - open - 1)));
                i = close + 1;
            }
        }
        flushText();
        return std::move(items_);
    }

private:
    void command(std::string_view name, std::string_view argument)
    {
        // Must come before any change of look: the pending text belongs to the old colour and
        // style, and it has to precede a space or image in the list.
        flushText();
        if (sameLetters(name, "COLOR")) {
            if (const auto colour = colourOf(argument, resolveName_)) colour_ = *colour;
        } else if (sameLetters(name, "STYLE")) {
            Style changed = style_;
            if (applyStyle(argument, changed)) style_ = changed;
        } else if (sameLetters(name, "HSPACE")) {
            const auto pixels = parseInteger(argument);
            // A negative or unreadable width adds nothing, while 0 still makes an item.
            if (pixels && *pixels >= 0) add(Item::Kind::Space, *pixels);
        } else if (sameLetters(name, "IMAGE")) {
            // An unreadable number keeps its item, marked -1, unlike HSPACE, which is dropped.
            add(Item::Kind::Image, parseInteger(argument).value_or(-1));
        }
        // COLUMN and unknown names leave no trace.
    }

    void add(Item::Kind kind, int number)
    {
        Item item;
        item.kind = kind;
        item.number = number;
        items_.push_back(std::move(item));
    }

    void flushText()
    {
        if (text_.empty()) return;
        if (!items_.empty()) {
            Item& last = items_.back();
            // A command that changes nothing splits no run: "a\COLUMN{}b" is flushed twice but
            // comes out as the single item "ab". A space or image in between does keep the two
            // apart.
            if (last.kind == Item::Kind::Text && last.colour == colour_ && last.style == style_) {
                last.text += text_;
                text_.clear();
                return;
            }
        }
        Item item;
        item.text = std::move(text_);
        item.colour = colour_;
        item.style = style_;
        items_.push_back(std::move(item));
        // A moved-from string has no promised content, so it is emptied before the next run is
        // gathered.
        text_.clear();
    }

    // Held by reference: the resolver must outlive the parser, as it does in parse, where the
    // parser is a temporary.
    const NameResolver& resolveName_;
    std::vector<Item> items_;
    std::string text_;
    Colour colour_;
    Style style_;
};

}  // namespace

// The order decides who wins: the resolver is asked last, so it cannot redefine a number or a
// built-in name. It may also be empty, in which case an unknown name is simply no colour.
std::optional<Colour> colourOf(std::string_view argument, const NameResolver& resolveName)
{
    argument = trimmed(argument);
    if (argument.empty()) return std::nullopt;
    if (const auto value = colourNumber(argument)) return colourByNumber(*value);
    if (const auto named = colourByName(argument)) return named;
    if (resolveName) {
        if (const auto rgb = resolveName(argument)) return Colour::fromRgb(*rgb);
    }
    return std::nullopt;
}

std::vector<Item> parse(std::string_view display, const NameResolver& resolveName)
{
    return Parser(resolveName).run(display);
}

std::string plainText(std::string_view display)
{
    if (!hasCommands(display)) return std::string(display);
    std::string plain;
    for (const Item& item : parse(display)) {
        if (item.kind == Item::Kind::Text)
            plain += item.text;
        else if (item.kind == Item::Kind::Space && !plain.empty() && plain.back() != ' ')
            plain += ' ';
    }
    return plain;
}

}  // namespace CompletionMarkup

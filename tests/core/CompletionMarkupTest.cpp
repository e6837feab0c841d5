/*
 * Tests how CompletionMarkup turns a display text with backslash commands into a list of items:
 * text runs with a colour and a style, spaces and images. Small builder functions make the
 * expected items, which are compared whole with the result of parse(). Further tests cover the
 * resolver asked for unknown colour names, the quick test for commands and the plain text of a
 * row.
 */
#include <gtest/gtest.h>

#include <ostream>

#include "CompletionMarkup.h"

using CompletionMarkup::Colour;
using CompletionMarkup::Item;
using CompletionMarkup::Style;
using CompletionMarkup::SystemColour;

namespace CompletionMarkup {

// Lives in the namespace of Item so that GoogleTest finds it. Spaces and images print their number
// and return early; the text, colour and style belong to text runs.
void PrintTo(const Item& item, std::ostream* out)
{
    switch (item.kind) {
        case Item::Kind::Space: *out << "space(" << item.number << ")"; return;
        case Item::Kind::Image: *out << "image(" << item.number << ")"; return;
        case Item::Kind::Text: break;
    }
    *out << "text(\"" << item.text << "\", ";
    switch (item.colour.kind) {
        case Colour::Kind::Default: *out << "default"; break;
        // The hex setting stays on the stream after the value, so std::dec has to put it back or
        // later numbers in the same message would come out in hex.
        case Colour::Kind::Rgb: *out << std::hex << "#" << item.colour.rgb << std::dec; break;
        case Colour::Kind::System: *out << "system " << int(item.colour.system); break;
    }
    *out << ", " << (item.style.bold ? "B" : "") << (item.style.italic ? "I" : "")
         << (item.style.underline ? "U" : "") << (item.style.strikeOut ? "S" : "") << ")";
}

}  // namespace CompletionMarkup

namespace {

// Bold has no default because the normal style is already bold: a run without any style command
// equals one with Style{}, and style(false) describes a run after "-B".
Style style(bool bold, bool italic = false, bool underline = false, bool strikeOut = false)
{
    return {bold, italic, underline, strikeOut};
}

// The kind is left alone, so this relies on a new Item being a text run. Leaving out colour and
// look gives the default colour and the bold normal style.
Item text(std::string value, Colour colour = {}, Style look = {})
{
    Item item;
    item.text = std::move(value);
    item.colour = colour;
    item.style = look;
    return item;
}

// Text, colour and style keep their initial values, so the expected space does not carry the
// colour or style in force around it.
Item space(int pixels)
{
    Item item;
    item.kind = Item::Kind::Space;
    item.number = pixels;
    return item;
}

Item image(int number)
{
    Item item;
    item.kind = Item::Kind::Image;
    item.number = number;
    return item;
}

// The value is written red first, 0xRRGGBB, the reverse of the "$" numbers in the markup.
Colour rgb(std::uint32_t value)
{
    return Colour::fromRgb(value);
}

}  // namespace

TEST(CompletionMarkup, ParsesDisplayTextsIntoRuns)
{
    struct Case {
        const char* name;
        std::string display;
        std::vector<Item> expected;
    };
    // Numbers in the markup have red in the lowest byte: $00336699 has red 99, green 66 and blue
    // 33, so the run gets 0x996633. With the high bit set the low byte is a Windows system colour
    // index: -16777201 is 0xFF00000F as 32 bits, index 15, the button face. A well-formed command
    // that means nothing is dropped alone, and text with the same look on both sides joins into
    // one run. A missing brace drops the rest of the text. A bad image number still gives an item,
    // numbered -1, while a bad space gives none.
    const Case cases[] = {
        {"plain text is one bold run", "Ship(", {text("Ship(")}},
        {"empty text has no runs", "", {}},
        {"colour by name", "\\COLOR{clRed}Ship", {text("Ship", rgb(0xFF0000))}},
        {"colour name and command in any case", "\\color{CLBLUE}a", {text("a", rgb(0x0000FF))}},
        {"colour lasts to the end", "a\\COLOR{clNavy}b c", {text("a"), text("b c", rgb(0x000080))}},
        {"later colour wins",
         "\\COLOR{clRed}a\\COLOR{clLime}b",
         {text("a", rgb(0xFF0000)), text("b", rgb(0x00FF00))}},
        {"dollar number is blue-green-red", "\\COLOR{$000000FF}a", {text("a", rgb(0xFF0000))}},
        {"dollar number high byte is blue", "\\COLOR{$00FF0000}a", {text("a", rgb(0x0000FF))}},
        {"decimal number", "\\COLOR{65280}a", {text("a", rgb(0x00FF00))}},
        {"mixed bytes", "\\COLOR{$00336699}a", {text("a", rgb(0x996633))}},
        {"extra classic names",
         "\\COLOR{clMoneyGreen}a\\COLOR{clCream}b",
         {text("a", rgb(0xC0DCC0)), text("b", rgb(0xFFFBF0))}},
        {"system colour by name",
         "\\COLOR{clHighlight}a",
         {text("a", Colour::fromSystem(SystemColour::Highlight))}},
        {"system colour by hex number",
         "\\COLOR{$80000008}a",
         {text("a", Colour::fromSystem(SystemColour::WindowText))}},
        {"system colour by negative number",
         "\\COLOR{-16777201}a",
         {text("a", Colour::fromSystem(SystemColour::ButtonFace))}},
        {"system colour without a palette role",
         "\\COLOR{clActiveCaption}a",
         {text("a", rgb(0x0A246A))}},
        {"default colour name",
         "\\COLOR{clRed}a\\COLOR{clDefault}b",
         {text("a", rgb(0xFF0000)), text("b")}},
        {"unknown colour name is dropped",
         "\\COLOR{clRed}a\\COLOR{clNoSuch}b",
         {text("ab", rgb(0xFF0000))}},
        {"number with trailing letters is dropped", "\\COLOR{12px}a", {text("a")}},
        {"empty colour is dropped", "\\COLOR{}a", {text("a")}},
        {"style clears bold", "a\\STYLE{-B}b", {text("a"), text("b", {}, style(false))}},
        {"style sets bold that is on", "a\\STYLE{+B}b", {text("ab")}},
        {"style sets italic", "\\STYLE{+I}a", {text("a", {}, style(true, true))}},
        {"style toggles italic",
         "\\STYLE{~I}a\\STYLE{~i}b",
         {text("a", {}, style(true, true)), text("b")}},
        {"style sets underline and strike-out",
         "\\STYLE{+U}a\\style{+s}b",
         {text("a", {}, style(true, false, true)), text("b", {}, style(true, false, true, true))}},
        {"style keeps the colour",
         "\\COLOR{clRed}a\\STYLE{+I}b",
         {text("a", rgb(0xFF0000)), text("b", rgb(0xFF0000), style(true, true))}},
        {"style with unknown letter is dropped", "\\STYLE{+X}a", {text("a")}},
        {"style without sign is dropped", "\\STYLE{B}a", {text("a")}},
        {"style with unknown sign is dropped", "\\STYLE{*I}a", {text("a")}},
        {"style with two letters is dropped", "\\STYLE{+BI}a", {text("a")}},
        {"horizontal space", "a\\HSPACE{8}b", {text("a"), space(8), text("b")}},
        {"negative space is dropped", "a\\HSPACE{-3}b", {text("ab")}},
        {"space that is no number is dropped", "a\\HSPACE{x}b", {text("ab")}},
        {"column does nothing", "a\\COLUMN{}b", {text("ab")}},
        {"image", "\\IMAGE{3}a", {image(3), text("a")}},
        {"image that is no number never fails", "\\IMAGE{x}a", {image(-1), text("a")}},
        {"two backslashes are one", "a\\\\b", {text("a\\b")}},
        {"escaped backslash before braces", "\\\\COLOR{clRed}", {text("\\COLOR{clRed}")}},
        {"unknown command is dropped", "a\\BOLD{x}b", {text("ab")}},
        {"braces alone are text", "a{b}c", {text("a{b}c")}},
        {"backslash without brace drops the rest", "a\\COLOR clRed b", {text("a")}},
        {"backslash at the end drops nothing else", "abc\\", {text("abc")}},
        {"brace without closing drops the rest", "a\\COLOR{clRed b", {text("a")}},
        {"bytes above 127 are text", "\xC4rger", {text("\xC4rger")}},
    };
    for (const Case& c : cases) {
        // Adds the case's name to a failure, since several display texts look much alike.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CompletionMarkup::parse(c.display), c.expected);
    }
}

TEST(CompletionMarkup, UnknownColourNamesGoToTheResolver)
{
    // Records the names the resolver is asked for, in order, so the test can also tell which names
    // never reach it.
    std::vector<std::string> asked;
    const CompletionMarkup::NameResolver resolver =
        [&](std::string_view name) -> std::optional<std::uint32_t> {
        // Copied into a string, because the view need not outlive the call.
        asked.emplace_back(name);
        if (name == "tomato") return 0xFF6347;
        return std::nullopt;
    };
    // The resolver's answer is taken red first, with no swapping of bytes. "nocolour" has no
    // answer, so the tomato colour stays in force and a and b form one run.
    EXPECT_EQ(
        CompletionMarkup::parse("\\COLOR{tomato}a\\COLOR{nocolour}b\\COLOR{clRed}c", resolver),
        (std::vector<Item>{text("ab", rgb(0xFF6347)), text("c", rgb(0xFF0000))}));
    // clRed is missing here: built-in names are settled before the resolver is asked.
    EXPECT_EQ(asked, (std::vector<std::string>{"tomato", "nocolour"}));
}

TEST(CompletionMarkup, OnlyABackslashMakesCommands)
{
    // Braces without a backslash are ordinary text, so this entry needs no parsing.
    EXPECT_FALSE(CompletionMarkup::hasCommands("Wait( {x} )"));
    EXPECT_TRUE(CompletionMarkup::hasCommands("\\STYLE{+B}Ship"));
}

TEST(CompletionMarkup, PlainTextIsWhatTheRowShows)
{
    // A space command becomes one blank whatever its width, so HSPACE{8} gives "Ship craft".
    // Columns and images leave nothing behind, and a doubled backslash becomes one.
    const std::pair<std::string, std::string> cases[] = {
        {"Wait( {x} )", "Wait( {x} )"},
        {"\\STYLE{+B}Mission\\STYLE{-B} \\COLOR{clGreen}block", "Mission block"},
        {"Ship\\HSPACE{8}craft", "Ship craft"},
        {"Ship \\COLUMN{}craft", "Ship craft"},
        {"\\IMAGE{3}Base", "Base"},
        {"a\\\\b", "a\\b"},
        {"", ""},
    };
    for (const auto& [display, plain] : cases)
        EXPECT_EQ(CompletionMarkup::plainText(display), plain) << display;
}

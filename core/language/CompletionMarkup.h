#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The display text of a completion entry may carry drawing commands:
// "\COLOR{clRed}", "\STYLE{+I}", "\HSPACE{8}", "\COLUMN{}", "\IMAGE{3}", and "\\"
// for a backslash. This turns such a text into the runs the list draws. It knows
// no widgets: colours come out as RGB values or as the system roles the widget
// looks up in its palette.
namespace CompletionMarkup {

// The system colours an entry may name; the widget maps each to its palette.
enum class SystemColour {
    WindowText,
    Window,
    Highlight,
    HighlightText,
    ButtonFace,
    ButtonText,
    ButtonShadow,
    ButtonHighlight,
    DarkShadow,
    Light,
    GrayText,
    InfoText,
    InfoBackground,
    HotLight,
};

struct Colour {
    enum class Kind { Default, Rgb, System };
    Kind kind = Kind::Default;
    std::uint32_t rgb = 0;  // 0xRRGGBB when kind is Rgb
    SystemColour system = SystemColour::WindowText;

    static Colour fromRgb(std::uint32_t rgb)
    {
        Colour colour;
        colour.kind = Kind::Rgb;
        colour.rgb = rgb & 0xFFFFFF;
        return colour;
    }
    static Colour fromSystem(SystemColour role)
    {
        Colour colour;
        colour.kind = Kind::System;
        colour.system = role;
        return colour;
    }
    friend bool operator==(const Colour&, const Colour&) = default;
};

struct Style {
    bool bold = true;  // the list's font is bold
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
    friend bool operator==(const Style&, const Style&) = default;
};

struct Item {
    enum class Kind { Text, Space, Image };
    Kind kind = Kind::Text;
    std::string text;  // Text: 8-bit, in the document's code page
    Colour colour;     // Text
    Style style;       // Text
    int number = 0;    // Space: pixels; Image: the image's number, -1 when unreadable
    friend bool operator==(const Item&, const Item&) = default;
};

// Resolves a colour name the built-in table does not know ("tomato",
// "#ff8000"); nothing means the name is not a colour and the command is dropped.
using NameResolver = std::function<std::optional<std::uint32_t>(std::string_view name)>;

// True when the text holds anything that needs the runs; a text without a
// backslash is drawn as it is.
inline bool hasCommands(std::string_view display)
{
    return display.find('\\') != std::string_view::npos;
}

// The runs of a display text. Neighbouring text with the same look is one run;
// empty text makes no run.
std::vector<Item> parse(std::string_view display, const NameResolver& resolveName = {});

// The text a display text shows, without its commands: what a screen reader
// says of the entry. A space is one blank between words.
std::string plainText(std::string_view display);

// The colour a COLOR argument stands for, or nothing when it is no colour.
std::optional<Colour> colourOf(std::string_view argument, const NameResolver& resolveName = {});

}  // namespace CompletionMarkup

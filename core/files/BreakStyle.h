#pragma once

#include <string_view>

// The line break a document is written with: the one its file used, when it
// used only one kind; CR LF otherwise and before any file was read.
enum class BreakStyle { CR, LF, CRLF };

constexpr std::string_view breakText(BreakStyle style)
{
    switch (style) {
        case BreakStyle::CR: return "\r";
        case BreakStyle::LF: return "\n";
        case BreakStyle::CRLF: break;
    }
    return "\r\n";
}

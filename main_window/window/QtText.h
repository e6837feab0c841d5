#pragma once

#include <QString>
#include <string_view>

// Text held as UTF-8 (the command tables' names and captions, the
// component's bytes) as a Qt string.
inline QString fromUtf8(std::string_view text)
{
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

#pragma once

#include <string>
#include <string_view>

#include "BreakStyle.h"
#include "CodePage.h"

// The editor component holds UTF-8 text with LF breaks; documents are bytes in
// a single-byte code page with their own breaks. These convert between the two
// in one pass each.
namespace EditorText {

// Document bytes to editor text: every break becomes LF, every byte its
// character in the code page.
std::string fromDocument(std::string_view bytes, const CodePage& codePage);

struct Encoded {
    std::string bytes;
    // 0-based line of the first character the code page cannot store, or -1.
    long long badLine = -1;
};
// Editor text to document bytes with the given break after every line but
// the last. On a character the code page cannot store, bytes stay empty and
// badLine names its line.
Encoded toDocument(std::string_view utf8, const CodePage& codePage, BreakStyle style);

// One line without breaks. A character the code page cannot store becomes "?".
std::string lineToDocument(std::string_view utf8, const CodePage& codePage);
std::string lineFromDocument(std::string_view bytes, const CodePage& codePage);

// True when the text is plain ASCII, where both sides agree byte for byte.
bool isAscii(std::string_view text);

}  // namespace EditorText

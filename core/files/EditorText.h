#pragma once

#include <cstddef>
#include <functional>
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
// The same text handed to `take` in order, a piece at a time: each piece
// holds about `pieceSize` bytes and ends between two characters. A large
// document never needs its whole text in one string this way.
void fromDocument(std::string_view bytes, const CodePage& codePage, size_t pieceSize,
                  const std::function<void(std::string_view)>& take);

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

// Where the character `characters` characters into `utf8` starts (each
// character of a code page is one sequence in the editor's text); the size
// when the text holds fewer.
size_t offsetOfCharacter(std::string_view utf8, size_t characters);
// How many characters `utf8` holds.
size_t characterCount(std::string_view utf8);

// True when the text is plain ASCII, where both sides agree byte for byte.
bool isAscii(std::string_view text);

}  // namespace EditorText

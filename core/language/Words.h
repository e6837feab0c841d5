#pragma once

// What a word is, for every part that reads the mission's text. One notion
// serves the highlighting, the case keys and the editing component's own
// word moves; the two others differ from it on purpose, and say why:
//
// - A word: letters, digits and "_", and every byte of 128 and up (a letter
//   in the documents' code page), not starting with a digit where a token
//   starts. The scheme's keywords, the case keys (Alt+Up, Alt+Down,
//   Alt+T) and the search bar's Whole word take it, and so does the
//   component (its word characters are its default ones: these).
// - A name the checks read (a function, a setting, a block's head): the
//   same, but ASCII only. The library names its functions in ASCII, and a
//   word of the author's own language is never taken for a misspelt call.
// - The word completion looks back over: everything back to a blank, a
//   control character or one of "( ) [ ] .", so that the library's entries
//   that start with a sign ("$", "+", ":") complete as the author types them.
namespace Words {

inline bool isDigit(unsigned char c)
{
    return c >= '0' && c <= '9';
}

inline bool isWordStart(unsigned char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c >= 0x80;
}

inline bool isWordByte(unsigned char c)
{
    return isWordStart(c) || isDigit(c);
}

inline bool isNameStart(unsigned char c)
{
    return c < 0x80 && isWordStart(c);
}

inline bool isNameByte(unsigned char c)
{
    return c < 0x80 && isWordByte(c);
}

inline bool endsCompletionWord(unsigned char c)
{
    return c <= 32 || c == '(' || c == ')' || c == '[' || c == ']' || c == '.';
}

}  // namespace Words

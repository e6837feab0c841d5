#pragma once

#include <string>
#include <string_view>
#include <vector>

class CodePage;

// The rules of the completion list, apart from how it is drawn and placed:
// which word is being completed, which entries match it, and what each key
// does while the list is open. The pop-up widget only wires keys to these.
namespace CompletionRules {

// "(", ")", "[", "]", "." and every character with a code of 32 or less end
// the word being completed; bytes of 128 and up belong to it (Words.h says
// why it differs from a word elsewhere).
bool endsWord(unsigned char byte);

// The word that ends where `left` ends: back to the nearest character that
// ends a word.
std::string_view wordBefore(std::string_view left);

// The entries whose insert text begins with the word, letters compared
// without regard to case, by their index in library order.
std::vector<int> matching(const std::vector<std::string>& inserts, std::string_view word,
                          const CodePage& codePage);

// The keys that mean something to an open list.
enum class Key {
    Modifier,   // Shift, Ctrl, Alt ... alone
    Command,    // any key with Ctrl, Alt or Meta
    Escape,
    Accept,     // Enter, Tab
    Blank,      // the space bar
    Shorten,    // Backspace, Left
    Right,
    ListMove,   // Up, Down, Page Up, Page Down, Home, End
    Character,  // any other key that types one character
    Other,      // a key that types nothing
};

// What the list does with a key.
enum class Action {
    None,                // nothing: the key is not for the list
    Close,               // close without inserting; the key goes to the editor
    Dismiss,             // close without inserting; the key is spent (Esc)
    Complete,            // insert the selected entry (nothing matching: close)
    CompleteAndType,     // insert it, then type the blank
    Shorten,             // the editor acts, the word shortens; an empty word closes
    Take,                // takes the character under the caret, unless it ends a word
    MoveSelection,
    TypeAndExtend,       // typed, and the word grows (the list stays open)
    CloseAndType,        // "(", ")", "[", "]": closed, then typed
    CloseTypeAndReopen,  // ".": closed, typed, and opened again for a new word
};

Action actionFor(Key key, char16_t typed = 0);

}  // namespace CompletionRules

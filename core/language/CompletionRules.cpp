/*
 * Decides what an open completion list does, without keeping any state of its own. endsWord sets
 * the word boundary, wordBefore uses it to cut the word out of the text left of the caret,
 * matching finds the entries for that word, and actionFor maps a key to an action.
 */
#include "CompletionRules.h"

#include "CodePage.h"
#include "Words.h"

namespace CompletionRules {

bool endsWord(unsigned char byte)
{
    return Words::endsCompletionWord(byte);
}

std::string_view wordBefore(std::string_view left)
{
    // Stops just after the nearest ending byte: "foo.Ba" gives "Ba", and "foo." gives an empty
    // view.
    size_t from = left.size();
    while (from > 0 && !endsWord((unsigned char)left[from - 1])) --from;
    return left.substr(from);
}

std::vector<int> matching(const std::vector<std::string>& inserts, std::string_view word,
                          const CodePage& codePage)
{
    std::vector<int> rows;
    for (size_t i = 0; i < inserts.size(); ++i)
        if (codePage.startsWithIgnoringCase(inserts[i], word)) rows.push_back(int(i));
    return rows;
}

Action actionFor(Key key, char16_t typed)
{
    switch (key) {
        case Key::Modifier: return Action::None;
        case Key::Command: return Action::Close;
        case Key::Escape: return Action::Dismiss;
        case Key::Accept: return Action::Complete;
        case Key::Blank: return Action::CompleteAndType;
        case Key::Shorten: return Action::Shorten;
        case Key::Right: return Action::Take;
        case Key::ListMove: return Action::MoveSelection;
        case Key::Other: return Action::Close;
        case Key::Character: break;
    }
    // The dot, parentheses and brackets also lie between "!" and "z", so they must be tested
    // before that range.
    if (typed == '.') return Action::CloseTypeAndReopen;
    if (typed == '(' || typed == ')' || typed == '[' || typed == ']') return Action::CloseAndType;
    // "!" to "z" extend the word; "{", "|", "}", "~" and national letters end it.
    if (typed >= '!' && typed <= 'z') return Action::TypeAndExtend;
    return Action::Close;
}

}  // namespace CompletionRules

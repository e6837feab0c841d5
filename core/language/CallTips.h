#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "Checks.h"
#include "Scheme.h"

// What the editor tells of the library's functions while a call is written:
// which call the caret stands in and at which argument, the tip that names
// its parameters, and a function's entry with where the library gives it.
// All of it comes from the completion list and the scheme, so that a user's
// own library tips their own functions.
namespace CallTips {

// A function as the completion list gives it.
struct Entry {
    Checks::Signature signature;
    std::string shown;   // the entry as the list shows it, its drawing commands taken out
    long long line = 0;  // its line in the library file, from 1
};

// The completion list's functions, by name: every entry whose shown text
// reads as a signature ("Say(speaker, text, seconds)"). Where two entries
// name the same function, the first is its entry.
class Functions {
public:
    Functions() = default;
    // `libraryLines` are the library file's lines; the completion list is
    // block 0. Names compare as the scheme compares words.
    Functions(const std::vector<std::string>& libraryLines, bool caseSensitive);

    const Entry* find(std::string_view name) const;
    const std::vector<Entry>& entries() const { return entries_; }

private:
    std::string key(std::string_view name) const;

    bool caseSensitive_ = true;
    std::vector<Entry> entries_;
    std::unordered_map<std::string, size_t> byName_;  // by key()
};

// A call whose "(" the caret stands after, not closed before it.
struct Call {
    size_t nameStart = 0, nameEnd = 0;  // the called name, in the text given
    size_t open = 0;                    // its "("
    size_t argument = 0;                // the argument the caret is in, from 0
};

// The innermost call open at the end of `code`: the text from a line's
// start up to the caret, over as many lines as it holds (LF, CR or CR LF),
// the first starting in `state`. Brackets, commas and names in comments and
// strings are none; a "(" after no name groups and is passed over; a "{"
// opened inside the call ends it (the caret is in a block, not an argument).
std::optional<Call> openCall(const SchemeTokenizer& tokenizer, std::string_view code,
                             CarriedState state);
// The same, and whether `code` alone decides it: what is open at its end is
// what is open at the end of any longer text ending with it, unless nothing in
// it but brackets without a name was left open. A key typed in a call then
// reads from the call's line on, not the whole look back.
std::optional<Call> openCall(const SchemeTokenizer& tokenizer, std::string_view code,
                             CarriedState state, bool& decided);

// The tip for a call of `entry` at `argument`: "Say(speaker, text, seconds)"
// and the bytes of the parameter to highlight (empty where there is none:
// more arguments than parameters, or no parameters at all). A list that
// cannot be counted ("Log(text, ...)") keeps its last parameter for every
// argument past it.
struct Tip {
    std::string text;
    size_t highlightStart = 0, highlightEnd = 0;

    std::string_view highlighted() const
    {
        return std::string_view(text).substr(highlightStart, highlightEnd - highlightStart);
    }
};
Tip tipFor(const Entry& entry, size_t argument);

// Where an entry comes from, as the hover says it:
// "Allperemen.txt, completion list, line 125".
std::string sourceOf(const Entry& entry, std::string_view libraryFileName);

// The word (by the scheme's rule) that holds the byte at `at`, or that ends
// right before it: [start, end) of `line`, or nothing.
std::optional<std::pair<size_t, size_t>> wordAt(const SchemeTokenizer& tokenizer,
                                                std::string_view line, CarriedState state,
                                                size_t at);

}  // namespace CallTips

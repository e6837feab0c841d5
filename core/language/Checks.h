#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "Scheme.h"
#include "TemplateLibrary.h"

// The mistakes a mission can be checked for as it is written, from what the
// scheme knows of comments and strings and what the template library's
// completion list knows of the game's functions. Nothing here knows the
// mission language itself: a user's own library checks their own functions.
namespace Checks {

// A function as a completion entry shows it: "Say(speaker, text, seconds)".
struct Signature {
    std::string name;
    std::vector<std::string> parameters;
    // False when the list cannot be counted ("...", optional parts, an
    // example in place of names): the calls' arguments are not checked.
    bool countable = true;
};

// The signature a completion entry's shown text (its drawing commands already
// taken out) reads as, if it reads as one: a name right before "(", the list,
// ")" and anything after it.
std::optional<Signature> signatureOf(std::string_view shown);

// What the checks know, made once from the scheme and the library.
class Knowledge {
public:
    // Without a scheme nothing can tell code from comments and strings, so
    // nothing is checked. `completionLines` are the library's completion
    // entries as the file holds them (insert text "_@" shown text).
    Knowledge(const Scheme* scheme, const std::vector<std::string>& completionLines);
    // `libraryLines` are the whole library file's lines: the names its
    // templates and free structures write are the library's too, so a
    // mission made of them raises no alarm.
    Knowledge(const Scheme* scheme, const std::vector<TemplateLibrary::CompletionEntry>& entries,
              const std::vector<std::string>& libraryLines = {});

    bool checksAnything() const { return tokenizer_.has_value(); }
    size_t blockCommentStartLength() const { return blockStartLength_; }
    const SchemeTokenizer* tokenizer() const { return tokenizer_ ? &*tokenizer_ : nullptr; }
    const Signature* signature(std::string_view name) const;
    bool known(std::string_view name) const;
    // The known function a call of the unknown `name` was most likely meant
    // for: one differing only in case, or one or two edits away (one for
    // names of three letters or fewer); nothing when none is that near.
    std::optional<std::string> nearMiss(std::string_view name) const;
    // The same for a setting written `Name =` at a line's start, against the
    // library's settings; and for a statement's first word (a block's head,
    // `else`, `return`), against the library's block names and the scheme's
    // keywords.
    std::optional<std::string> nearSetting(std::string_view name) const;
    std::optional<std::string> nearWord(std::string_view name) const;
    std::string key(std::string_view name) const;
    char escape() const { return escape_; }

private:
    std::optional<std::string> nearest(std::string_view name,
                                       const std::vector<std::string>& candidates,
                                       bool sameInitial = false) const;
    void learnTemplates(const std::vector<std::string>& libraryLines);
    void learnTemplateLine(std::string_view line, CarriedState& state, std::string& waitingHead);
    void addName(std::vector<std::string>& into, std::string_view name);

    std::optional<SchemeTokenizer> tokenizer_;
    bool caseSensitive_ = true;
    size_t blockStartLength_ = 0;
    std::vector<Signature> signatures_;
    std::unordered_map<std::string, size_t> byName_;  // by key()
    std::unordered_set<std::string> knownWords_;      // by key()
    // The near-miss candidates besides the functions, each once.
    std::vector<std::string> functions_, settings_, words_;
    std::unordered_set<std::string> candidateKeys_;  // role byte + key()
    char escape_ = 0;
};

// What a problem's fix does: the bytes [position, position + length) become
// `replacement`. `title` is how a menu offers it ("Replace with Spawn"),
// `done` how the user is told it was made ("Replaced Spwan with Spawn").
struct Fix {
    size_t position = 0;
    size_t length = 0;
    std::string replacement;
    std::string title;
    std::string done;

    bool operator==(const Fix&) const = default;
};

struct Problem {
    size_t position = 0;  // the first byte concerned, from the document's start
    size_t length = 1;    // the bytes to underline
    long long line = 1;   // counted from 1; CR, LF and CR LF each end a line
    std::string message;
    // What would put the mistake right, where one fix is plain to see.
    std::optional<Fix> fix;

    bool operator==(const Problem&) const = default;
};

// How the code's `{ }` blocks stand on a line whose code holds a brace: how
// deep the line starts, the least depth it passes through and how deep it
// ends. A `}` with nothing open counts for nothing. Lines without a brace
// stay as deep as the line before them ended.
struct BraceLine {
    long long line = 1;  // counted from 1
    unsigned start = 0, least = 0, end = 0;

    bool operator==(const BraceLine&) const = default;
};

// A block opened at the outer level: the line of its `{` and the line that
// heads it (the one above when the `{` stands alone on its line).
struct OuterBlock {
    long long line = 1;
    long long heading = 1;

    bool operator==(const OuterBlock&) const = default;
};

// How a change moved the text: the bytes before `at` stayed where they were,
// and those from `oldEnd` on (counted in the text before it) moved by
// `bytes`, their lines by `lines`. The bytes between were changed.
// `atLine` and `oldEndLine` are the lines (counted from 1, in the text
// before) of `at` and `oldEnd`.
struct Shift {
    size_t at = 0, oldEnd = 0;
    std::ptrdiff_t bytes = 0;
    long long lines = 0;
    long long atLine = 1, oldEndLine = 1;
};

// Checks a document handed over in pieces of any size, in order: a piece may
// end inside a line, a token or a CR LF. The problems come out in text order.
// On the way it reads the blocks' structure, handed out line by line as the
// lines end.
class Checker {
public:
    explicit Checker(std::shared_ptr<const Knowledge> knowledge);
    ~Checker();
    Checker(Checker&&) noexcept;
    Checker& operator=(Checker&&) noexcept;
    // Where this one stands, to go on from here with other bytes after it.
    Checker copy() const;

    void feed(std::string_view bytes);
    // The end of the document.
    std::vector<Problem> finish();
    // The problems past this many are counted, not kept.
    static constexpr size_t kKeptProblems = 10000;
    // How many problems finish() found, kept or not.
    size_t problemCount() const;
    // The bytes fed so far.
    size_t fed() const;
    // The line being read: every line above it has been checked.
    long long line() const;
    // How deep in `{ }` blocks that line starts.
    unsigned depth() const;
    // The brace lines and outer blocks of the lines checked since the last
    // call, in order (finish() ends the last line).
    std::vector<BraceLine> takeBraceLines();
    std::vector<OuterBlock> takeOuterBlocks();

    // A scan after a change can stop where it stands as the scan before it
    // stood at the same place of the text: from there on both read the same.
    // True when this checker, fed the changed text to here, stands where
    // `before` stood over the text before the change, moved by `shift`.
    bool standsAs(const Checker& before, const Shift& shift) const;
    // This checker, standing as `here` did (standsAs), goes on to where
    // `later`, of the same scan as `here` and further on, stood: it keeps
    // what it found so far and takes on what `later` found after `here`
    // (the problems, the near misses, the names declared there), moved by
    // `shift`. Nothing taken out (brace lines, outer blocks) comes. False,
    // and nothing done, when that would not be what reading on would find:
    // a problem there names a line the change split or joined, or the scan
    // before kept fewer of them than this one would.
    bool goOnAs(const Checker& here, const Checker& later, const Shift& shift);

private:
    struct State;
    std::unique_ptr<State> state_;
};

// The whole document at once.
std::vector<Problem> check(std::shared_ptr<const Knowledge> knowledge, std::string_view text);

}  // namespace Checks

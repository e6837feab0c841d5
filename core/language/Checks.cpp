#include "Checks.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <utility>

#include "CompletionMarkup.h"
#include "TemplateLibrary.h"
#include "Words.h"

namespace Checks {

namespace {

using Words::isNameByte;
using Words::isNameStart;

bool isName(std::string_view text)
{
    if (text.empty() || !isNameStart((unsigned char)text[0])) return false;
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return isNameByte((unsigned char)c); });
}

std::string_view trimmed(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

bool isUpper(char c)
{
    return c >= 'A' && c <= 'Z';
}

std::string lowered(std::string_view text)
{
    std::string result(text);
    for (char& c : result)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return result;
}

// The edits (insertions, deletions, substitutions, swaps of neighbours) that
// make one name the other, or limit + 1 when there are more than `limit`.
int editDistance(std::string_view a, std::string_view b, int limit)
{
    const int n = int(a.size()), m = int(b.size());
    if (std::abs(n - m) > limit) return limit + 1;
    std::vector<int> before(size_t(m) + 1), row(size_t(m) + 1), next(size_t(m) + 1);
    for (int j = 0; j <= m; ++j) row[size_t(j)] = j;
    for (int i = 1; i <= n; ++i) {
        next[0] = i;
        int best = next[0];
        for (int j = 1; j <= m; ++j) {
            const int cost = a[size_t(i - 1)] == b[size_t(j - 1)] ? 0 : 1;
            int value =
                std::min({row[size_t(j)] + 1, next[size_t(j - 1)] + 1, row[size_t(j - 1)] + cost});
            if (i > 1 && j > 1 && a[size_t(i - 1)] == b[size_t(j - 2)] &&
                a[size_t(i - 2)] == b[size_t(j - 1)])
                value = std::min(value, before[size_t(j - 2)] + 1);
            next[size_t(j)] = value;
            best = std::min(best, value);
        }
        if (best > limit) return limit + 1;
        std::swap(before, row);
        std::swap(row, next);
    }
    return std::min(row[size_t(m)], limit + 1);
}

std::string bracketText(char c)
{
    return std::string("'") + c + "'";
}

char openerOf(char closer)
{
    switch (closer) {
        case ')': return '(';
        case ']': return '[';
        default: return '{';
    }
}

Problem problemAt(size_t position, size_t length, long long line, std::string message)
{
    Problem problem;
    problem.position = position;
    problem.length = length;
    problem.line = line;
    problem.message = std::move(message);
    return problem;
}

std::string argumentCount(size_t count)
{
    return std::to_string(count) + (count == 1 ? " argument" : " arguments");
}

}  // namespace

std::optional<Signature> signatureOf(std::string_view shown)
{
    shown = trimmed(shown);
    size_t nameEnd = 0;
    while (nameEnd < shown.size() && isNameByte((unsigned char)shown[nameEnd])) ++nameEnd;
    if (nameEnd == 0 || !isNameStart((unsigned char)shown[0]) || nameEnd >= shown.size() ||
        shown[nameEnd] != '(')
        return std::nullopt;
    const size_t close = shown.find(')', nameEnd + 1);
    if (close == std::string_view::npos) return std::nullopt;
    Signature signature;
    signature.name = std::string(shown.substr(0, nameEnd));
    const std::string_view list = trimmed(shown.substr(nameEnd + 1, close - nameEnd - 1));
    if (list.empty()) return signature;
    size_t start = 0;
    while (true) {
        const size_t comma = list.find(',', start);
        const std::string_view parameter = trimmed(list.substr(
            start, comma == std::string_view::npos ? std::string_view::npos : comma - start));
        if (!isName(parameter)) signature.countable = false;
        signature.parameters.emplace_back(parameter);
        if (comma == std::string_view::npos) break;
        start = comma + 1;
    }
    return signature;
}

namespace {

std::vector<TemplateLibrary::CompletionEntry> entriesOf(const std::vector<std::string>& lines)
{
    std::vector<TemplateLibrary::CompletionEntry> entries;
    for (const std::string& line : lines)
        entries.push_back(TemplateLibrary::splitCompletionEntry(line));
    return entries;
}

}  // namespace

Knowledge::Knowledge(const Scheme* scheme, const std::vector<std::string>& completionLines)
    : Knowledge(scheme, entriesOf(completionLines))
{
}

namespace {

// A line's code as a list of tokens, for reading the library's templates.
struct TokenList final : SchemeTokenizer::CodeVisitor {
    struct Item {
        SchemeTokenizer::Token kind;
        size_t start, end;
    };
    std::vector<Item> items;
    void token(SchemeTokenizer::Token kind, size_t start, size_t end) override
    {
        items.push_back({kind, start, end});
    }
    void commentRunsOn(size_t) override {}
};

bool isSymbol(const TokenList::Item& item, std::string_view line, char c)
{
    return item.kind == SchemeTokenizer::Token::Symbol && line[item.start] == c;
}

// "id_7" or "7_id" with a number other than 0: the markers around a template.
bool isTemplateMarker(std::string_view line, bool opening)
{
    const std::string_view affix = "_id";
    std::string_view number = line;
    if (opening) {
        if (line.substr(0, 3) != "id_") return false;
        number.remove_prefix(3);
    } else {
        if (line.size() < 3 || line.substr(line.size() - 3) != affix) return false;
        number.remove_suffix(3);
    }
    if (number.empty() || number == "0" || number[0] == '0') return false;
    return std::all_of(number.begin(), number.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Roles a near-miss candidate is kept under, each set apart from the others.
constexpr char kSettingRole = 's', kWordRole = 'w', kFunctionRole = 'f';

}  // namespace

Knowledge::Knowledge(const Scheme* scheme,
                     const std::vector<TemplateLibrary::CompletionEntry>& entries,
                     const std::vector<std::string>& libraryLines)
{
    if (scheme) {
        tokenizer_.emplace(*scheme);
        caseSensitive_ = scheme->caseSensitive;
        blockStartLength_ = scheme->blockCommentStart.size();
        escape_ = scheme->stringEscape.empty() ? 0 : scheme->stringEscape[0];
        for (const KeywordGroup& group : scheme->keywordGroups)
            for (const std::string& word : group.words) {
                knownWords_.insert(key(word));
                addName(words_, word);
            }
    }
    for (const TemplateLibrary::CompletionEntry& entry : entries) {
        const std::string shown = CompletionMarkup::plainText(entry.display);
        for (const std::string_view text :
             {std::string_view(entry.insert), std::string_view(shown)}) {
            const std::string_view start = trimmed(text);
            size_t end = 0;
            while (end < start.size() && isNameByte((unsigned char)start[end])) ++end;
            if (end > 0) knownWords_.insert(key(start.substr(0, end)));
        }
        std::optional<Signature> signature = signatureOf(shown);
        if (!signature) {
            // A setting inserts "Name ="; a block's head or any other word
            // inserts its name alone.
            const std::string_view insert = trimmed(entry.insert);
            size_t end = 0;
            while (end < insert.size() && isNameByte((unsigned char)insert[end])) ++end;
            const std::string_view name = insert.substr(0, end), rest = trimmed(insert.substr(end));
            if (!isName(name)) continue;
            if (rest == "=")
                addName(settings_, name);
            else if (rest.empty())
                addName(words_, name);
            continue;
        }
        const auto [found, added] = byName_.emplace(key(signature->name), signatures_.size());
        if (added) {
            signatures_.push_back(std::move(*signature));
            continue;
        }
        // Two entries that disagree on the count leave the calls unchecked.
        Signature& first = signatures_[found->second];
        if (first.parameters.size() != signature->parameters.size() || !signature->countable)
            first.countable = false;
    }
    for (const Signature& s : signatures_) functions_.push_back(s.name);
    if (tokenizer_) learnTemplates(libraryLines);
}

void Knowledge::addName(std::vector<std::string>& into, std::string_view name)
{
    const char role = &into == &settings_ ? kSettingRole : kWordRole;
    if (candidateKeys_.insert(role + key(name)).second) into.emplace_back(name);
}

void Knowledge::learnTemplates(const std::vector<std::string>& libraryLines)
{
    bool inside = false;
    CarriedState state = CarriedState::Normal;
    std::string waitingHead;
    for (const std::string& line : libraryLines) {
        if (isTemplateMarker(line, true)) {
            inside = true;
            state = CarriedState::Normal;
            waitingHead.clear();
        } else if (isTemplateMarker(line, false))
            inside = false;
        else if (inside)
            learnTemplateLine(line, state, waitingHead);
    }
}

// Every word of a template's code is known; a line's first word before "="
// is one of the library's settings, and before the "{" of its line or of the
// next one, one of its block names.
void Knowledge::learnTemplateLine(std::string_view line, CarriedState& state,
                                  std::string& waitingHead)
{
    using Token = SchemeTokenizer::Token;
    TokenList tokens;
    state = tokenizer_->scanCode(line, state, tokens);
    const std::vector<TokenList::Item>& items = tokens.items;
    if (items.empty()) return;
    if (!waitingHead.empty() && isSymbol(items[0], line, '{')) addName(words_, waitingHead);
    waitingHead.clear();
    for (const TokenList::Item& item : items)
        if (item.kind == Token::Word)
            knownWords_.insert(key(line.substr(item.start, item.end - item.start)));
    if (items[0].kind != Token::Word) return;
    const std::string_view first = line.substr(items[0].start, items[0].end - items[0].start);
    if (items.size() > 1 && isSymbol(items[1], line, '=') &&
        (items.size() == 2 || !isSymbol(items[2], line, '='))) {
        addName(settings_, first);
        return;
    }
    for (size_t i = 1; i < items.size(); ++i) {
        if (isSymbol(items[i], line, '{')) {
            addName(words_, first);
            return;
        }
        if (items[i].kind == Token::Symbol) return;
    }
    waitingHead = std::string(first);
}

std::string Knowledge::key(std::string_view name) const
{
    return caseSensitive_ ? std::string(name) : lowered(name);
}

const Signature* Knowledge::signature(std::string_view name) const
{
    const auto found = byName_.find(key(name));
    return found == byName_.end() ? nullptr : &signatures_[found->second];
}

bool Knowledge::known(std::string_view name) const
{
    return knownWords_.count(key(name)) > 0 || signature(name) != nullptr;
}

std::optional<std::string> Knowledge::nearest(std::string_view name,
                                              const std::vector<std::string>& candidates,
                                              bool sameInitial) const
{
    const std::string wanted = key(name), folded = lowered(name);
    const std::string* best = nullptr;
    int bestDistance = 3;
    for (const std::string& candidate : candidates) {
        const std::string other = key(candidate);
        int distance;
        if (lowered(other) == folded)
            distance = 0;
        else {
            if (sameInitial && (name.size() <= 3 || isUpper(name[0]) != isUpper(candidate[0])))
                continue;
            const int limit = candidate.size() <= 3 ? 1 : 2;
            distance = editDistance(wanted, other, limit);
            if (distance > limit) continue;
        }
        if (distance < bestDistance) {
            best = &candidate;
            bestDistance = distance;
        }
    }
    if (!best) return std::nullopt;
    return *best;
}

std::optional<std::string> Knowledge::nearMiss(std::string_view name) const
{
    return nearest(name, functions_);
}

std::optional<std::string> Knowledge::nearSetting(std::string_view name) const
{
    return nearest(name, settings_);
}

std::optional<std::string> Knowledge::nearWord(std::string_view name) const
{
    // An author's own block (`Boom`, `Room`) is capitalised where the
    // scheme's keywords are not, and short names (`f`, `go`) are the
    // author's more often than a keyword mistyped: past a difference in case
    // alone, a near miss keeps the initial's case and is four letters long.
    return nearest(name, words_, true);
}

struct Checker::State final : SchemeTokenizer::CodeVisitor {
    using Token = SchemeTokenizer::Token;
    static constexpr size_t kNone = size_t(-1);
    struct Open {
        char kind;
        size_t position;
        long long line;
        unsigned indent = 0;  // of the line it stands on
        // A call of a function whose arguments are counted.
        const Signature* signature = nullptr;
        size_t namePosition = 0, nameLength = 0;
        long long nameLine = 0;
        size_t commas = 0;
        bool any = false;  // anything between the brackets
        // Where the closer it lacks would go when its line ends inside it,
        // and what stands right after that place (';', '{' or nothing).
        size_t fixAt = kNone;
        char fixBefore = 0;
    };
    // A word whose part is told by what comes after it.
    struct Word {
        size_t start = 0, end = 0;  // in the current line
        bool valid = false;
        bool statement = false;  // the first of a statement, at a block's level
        bool first = false;      // the first of its line
        bool declared = false;   // right after another word: `int count`, `Mission Intro`
        bool afterDot = false;
    };
    struct Last {
        Token kind = Token::Symbol;
        char symbol = 0;
        size_t end = 0;  // in the current line
        bool valid = false;
    };
    // A line that reads like a block's head (words, strings, numbers) and
    // whose next line is indented deeper, though no '{' follows.
    struct Head {
        size_t position = 0, length = 0;
        long long line = 0;
        unsigned indent = 0;
        std::string name;
    };
    // A '{' the indentation says was never closed, though a '}' closed it:
    // `outer` is where the '{' that '}' lines up with stands.
    struct Skipped {
        size_t outer;
        Problem problem;
        bool used = false;
    };
    // A near-miss name, reported unless the document declares it.
    struct Miss {
        std::string key;
        Problem problem;
    };
    static constexpr size_t kMaxDepth = size_t(1) << 20;
    static constexpr size_t kKeptHeads = 32, kKeptGuesses = 64, kLookedBack = 64;

    explicit State(std::shared_ptr<const Knowledge> k) : knowledge(std::move(k)) {}

    void feed(std::string_view bytes)
    {
        fedBytes += bytes.size();
        size_t pos = 0;
        if (afterCR && !bytes.empty()) {
            afterCR = false;
            if (bytes[0] == '\n') {
                ++lineStart;
                pos = 1;
            }
        }
        const size_t size = bytes.size();
        while (pos < size) {
            size_t i = pos;
            while (i < size && bytes[i] != '\n' && bytes[i] != '\r') ++i;
            if (i == size) {
                pending.append(bytes.substr(pos));
                return;
            }
            size_t breakLength = 1;
            if (bytes[i] == '\r') {
                if (i + 1 < size)
                    breakLength = bytes[i + 1] == '\n' ? 2 : 1;
                else
                    afterCR = true;
            }
            size_t length = i - pos;
            if (pending.empty())
                checkLine(bytes.substr(pos, length));
            else {
                pending.append(bytes.substr(pos, length));
                length = pending.size();
                checkLine(pending);
                pending.clear();
            }
            lineStart += length + breakLength;
            ++line;
            pos = i + breakLength;
        }
    }

    static unsigned indentOf(std::string_view text)
    {
        unsigned width = 0;
        for (const char c : text) {
            if (c == ' ')
                ++width;
            else if (c == '\t')
                width = (width / 8 + 1) * 8;
            else
                break;
        }
        return width;
    }

    void checkLine(std::string_view text)
    {
        const SchemeTokenizer* tokenizer = knowledge->tokenizer();
        if (!tokenizer) return;
        current = text;
        indent = indentOf(text);
        braces = {line, depth, depth, depth};
        tokensOnLine = 0;
        openedOuter = false;
        last.valid = beforeLast.valid = false;
        headLike = false;
        carried = tokenizer->scanCode(text, carried, *this);
        if (carried == CarriedState::Normal) commentOpen = false;
        if (word.valid) resolveWord(nullptr, 0);
        word.valid = false;
        lineEnds();
        if (hadBrace) braceLines.push_back(braces);
        hadBrace = false;
        if (openedOuter) {
            // A `{` alone on its line is headed by the line above.
            const bool alone = tokensOnLine == 1 && outerAlone;
            outerBlocks.push_back({line, alone && line > 1 ? line - 1 : line});
        }
    }

    // What the line's end tells: where the closers its open brackets lack
    // would go, and whether it reads as a block's head.
    void lineEnds()
    {
        for (auto it = opens.rbegin(); it != opens.rend() && it->line == line; ++it)
            if (it->kind != '{' && it->fixAt == kNone) placeFix(*it);
        if (headLike) {
            waitingHead = lineHead;
            waitingHead.indent = indent;
            waitingHead.name =
                std::string(current.substr(lineHead.position - lineStart, lineHead.length));
            waiting = true;
        }
    }

    void placeFix(Open& entry)
    {
        Last target = last;
        char before = 0;
        if (target.valid && target.kind == Token::Symbol &&
            (target.symbol == ';' || target.symbol == '{')) {
            before = target.symbol;
            target = beforeLast;
        }
        if (!target.valid || lineStart + target.end <= entry.position + 1) return;
        const bool endsArgument = target.kind == Token::Word || target.kind == Token::Number ||
                                  target.kind == Token::String || target.symbol == ')' ||
                                  target.symbol == ']';
        if (!endsArgument) return;
        entry.fixAt = lineStart + target.end;
        entry.fixBefore = before;
    }

    void brace(char c)
    {
        hadBrace = true;
        if (c == '{') {
            if (depth == 0) {
                openedOuter = true;
                outerAlone = tokensOnLine == 1;
            }
            ++depth;
        } else if (depth > 0) {
            --depth;
            braces.least = std::min(braces.least, depth);
        }
        braces.end = depth;
    }

    // The first token of a line: a head waiting for it is one when this line
    // is indented deeper and does not open its block.
    void lineBegins(Token kind, size_t start, size_t end)
    {
        if (waiting) {
            waiting = false;
            const bool opensBlock = kind == Token::Symbol && current[start] == '{';
            if (!opensBlock && indent > waitingHead.indent) {
                if (heads.size() >= kKeptHeads) heads.erase(heads.begin());
                heads.push_back(waitingHead);
            }
        }
        headLike = kind == Token::Word;
        if (headLike) {
            lineHead.position = lineStart + start;
            lineHead.length = end - start;
            lineHead.line = line;
        }
    }

    void token(Token kind, size_t start, size_t end) override
    {
        ++tokensOnLine;
        if (tokensOnLine == 1) lineBegins(kind, start, end);
        const char c = kind == Token::Symbol ? current[start] : 0;
        if (kind == Token::Symbol || kind == Token::UnclosedString) headLike = false;
        const bool statement = atStatement;
        atStatement = false;
        const bool afterWord = word.valid;
        if (afterWord) resolveWord(&kind, start);
        beforeLast = last;
        last = {kind, c, end, true};
        if (kind == Token::Word) {
            markInside();
            word.start = start;
            word.end = end;
            word.valid = true;
            word.statement = statement;
            word.first = tokensOnLine == 1;
            word.declared = afterWord;
            word.afterDot = beforeLast.valid && beforeLast.symbol == '.';
            return;
        }
        // The word before, if any, is still there for a bracket to read.
        word.valid = false;
        if (kind == Token::UnclosedString) {
            unclosedString(start, end);
            return;
        }
        if (kind != Token::Symbol) {
            markInside();
            return;
        }
        switch (c) {
            case ',':
                if (!opens.empty()) {
                    opens.back().commas++;
                    opens.back().any = true;
                }
                return;
            case '(':
            case '[':
            case '{':
                open(c, start, afterWord ? &word : nullptr);
                if (c == '{') {
                    brace(c);
                    atStatement = true;
                }
                return;
            case ')':
            case ']': close(c, start); return;
            case '}':
                close(c, start);
                brace(c);
                atStatement = atBlockLevel();
                return;
            case ';':
                markInside();
                atStatement = atBlockLevel();
                return;
            default: markInside(); return;
        }
    }

    bool atBlockLevel() const { return opens.empty() || opens.back().kind == '{'; }

    void commentRunsOn(size_t start) override
    {
        commentOpen = true;
        commentPosition = lineStart + start;
        commentLine = line;
    }

    void markInside()
    {
        if (!opens.empty()) opens.back().any = true;
    }

    std::string_view textOf(const Word& w) const
    {
        return current.substr(w.start, w.end - w.start);
    }

    // The word before is told by what follows it (`next` is null at the
    // line's end): a call is the bracket's to check, a setting and a
    // statement's first word are checked here, and a declared name or an
    // assignment's is the author's own.
    void resolveWord(const Token* next, size_t nextStart)
    {
        const std::string_view name = textOf(word);
        if (word.declared) {
            declare(name);
            return;
        }
        const char symbol = next && *next == Token::Symbol ? current[nextStart] : 0;
        if (symbol == '(') return;
        if (symbol == '=') {
            if (nextStart + 1 < current.size() && current[nextStart + 1] == '=') return;
            if (word.first && !word.afterDot)
                checkName(kSettingRole, name, "Unknown setting ");
            else if (!word.afterDot)
                declare(name);
            return;
        }
        if (!word.statement || word.afterDot) return;
        const bool endsStatement =
            !next || *next != Token::Symbol || symbol == ';' || symbol == '{' || symbol == '}';
        if (endsStatement) checkName(kWordRole, name, "Unknown name ");
    }

    // The last place a name is declared is kept: what a part of the text
    // declares is then told apart from what the text before it did.
    void declare(std::string_view name) { declared[knowledge->key(name)] = lineStart + word.start; }

    // A name the knowledge does not have, near one it has of its kind.
    void checkName(char role, std::string_view name, const char* what)
    {
        const Verdict& verdict = verdictOf(role, name);
        if (verdict.meant) addMiss(name, lineStart + word.start, what, *verdict.meant);
    }

    // What a name is in a role, kept for the names met last: most lines
    // name what a line above named, and the knowledge's tables cost a hash
    // and a division a look.
    struct Verdict {
        const Signature* signature = nullptr;
        bool known = false;
        std::optional<std::string> meant;  // the near miss, for a name not known
    };
    struct Remembered {
        char role = 0;
        std::string name;
        Verdict verdict;
    };
    static constexpr size_t kRemembered = 256;

    const Verdict& verdictOf(char role, std::string_view name)
    {
        // The name's first and last eight bytes, its length and role mixed
        // by one multiplication: enough to spread the names a mission uses.
        std::uint64_t head = 0, tail = 0;
        std::memcpy(&head, name.data(), std::min<size_t>(name.size(), 8));
        if (name.size() > 8) std::memcpy(&tail, name.data() + name.size() - 8, 8);
        const std::uint64_t hash =
            (head ^ (tail * 31) ^ (std::uint64_t(name.size()) << 56) ^ std::uint64_t(role)) *
            0x9E3779B97F4A7C15ull;
        if (remembered.empty()) remembered.resize(kRemembered);
        Remembered& slot = remembered[hash >> 56];
        if (slot.role == role && slot.name.size() == name.size() &&
            std::memcmp(slot.name.data(), name.data(), name.size()) == 0)
            return slot.verdict;
        Verdict verdict;
        verdict.signature = role == kFunctionRole ? knowledge->signature(name) : nullptr;
        // A word of the author's own language is theirs (see Words.h).
        verdict.known = verdict.signature || !isName(name) || knowledge->known(name);
        if (!verdict.known) verdict.meant = nearOf(role, name);
        slot = {role, std::string(name), std::move(verdict)};
        return slot.verdict;
    }

    const std::optional<std::string>& nearOf(char role, std::string_view name)
    {
        std::string cacheKey = role + std::string(name);
        auto found = misses->find(cacheKey);
        if (found == misses->end()) {
            std::optional<std::string> meant = role == kSettingRole ? knowledge->nearSetting(name)
                                               : role == kWordRole  ? knowledge->nearWord(name)
                                                                    : knowledge->nearMiss(name);
            found = misses->emplace(std::move(cacheKey), std::move(meant)).first;
        }
        return found->second;
    }

    void addMiss(std::string_view name, size_t position, const char* what, const std::string& meant)
    {
        const std::string nameText(name);
        if (nearMisses.size() >= kKeptProblems) {
            ++lostMisses;
            return;
        }
        Problem problem = problemAt(position, name.size(), line,
                                    what + nameText + "; did you mean " + meant + "?");
        problem.fix = Fix{position, name.size(), meant, "Replace with " + meant,
                          "Replaced " + nameText + " with " + meant};
        nearMisses.push_back({knowledge->key(name), std::move(problem)});
    }

    void open(char kind, size_t start, const Word* callee)
    {
        markInside();
        if (opens.size() >= kMaxDepth) {
            ++overflow;
            return;
        }
        Open entry{kind, lineStart + start, line, indent};
        if (kind == '(' && callee) {
            const std::string_view name = textOf(*callee);
            const size_t namePosition = lineStart + callee->start;
            if (callee->declared) {
                // `void Dock(ship)`: the author's own function, not a call.
            } else if (const Verdict& verdict = verdictOf(kFunctionRole, name); verdict.signature) {
                const Signature* signature = verdict.signature;
                if (signature->countable) {
                    entry.signature = signature;
                    entry.namePosition = namePosition;
                    entry.nameLength = name.size();
                    entry.nameLine = line;
                }
            } else if (!verdict.known) {
                // `whiel (x)`: a statement's first word may be a keyword.
                if (const std::optional<std::string>& meant = verdict.meant)
                    addMiss(name, namePosition, "Unknown function ", *meant);
                else if (callee->statement && !callee->afterDot)
                    if (const std::optional<std::string>& word = nearOf(kWordRole, name))
                        addMiss(name, namePosition, "Unknown name ", *word);
            }
        }
        opens.push_back(entry);
    }

    void close(char kind, size_t start)
    {
        const size_t position = lineStart + start;
        if (overflow > 0) {
            --overflow;
            return;
        }
        if (opens.empty()) {
            closesNothing(kind, position);
            return;
        }
        const char wanted = openerOf(kind);
        if (opens.back().kind == wanted) {
            if (kind == '}') {
                if (tokensOnLine == 1) lineUp();
                forgetHeadsAfter(opens.back().position);
            }
            closeCall(opens.back());
            opens.pop_back();
            markInside();
            return;
        }
        // A bracket of its kind further out is what it was meant to close:
        // the ones inside it were never closed, each a mistake where it
        // stands. Without one, the closer is the mistake, standing for the
        // innermost.
        size_t match = kNone;
        for (size_t i = opens.size(), looked = 0; i-- > 0 && looked < kLookedBack; ++looked)
            if (opens[i].kind == wanted) {
                match = i;
                break;
            }
        if (match == kNone) {
            const Open& top = opens.back();
            add(problemAt(position, 1, line,
                          bracketText(kind) + " closes the " + bracketText(top.kind) +
                              " opened on line " + std::to_string(top.line)));
            opens.pop_back();
        } else {
            const std::string cause = kind == '}'
                                          ? " ends its block"
                                          : " closes the " + bracketText(wanted) + " around it";
            for (size_t i = opens.size(); i-- > match + 1;)
                add(neverClosed(opens[i], "; the " + bracketText(kind) + " on line " +
                                              std::to_string(line) + cause));
            if (kind == '}') forgetHeadsAfter(opens[match].position);
            opens.resize(match);
        }
        markInside();
    }

    // A '}' first on its line that closes a '{' indented otherwise: lined up
    // with a '{' further out, the '{' it closed is the one never closed;
    // deeper, a head above it at its indent lacks its '{'.
    void lineUp()
    {
        const Open& top = opens.back();
        if (indent < top.indent) {
            if (skipped.size() >= kKeptGuesses) return;
            for (size_t i = opens.size() - 1, looked = 0; i-- > 0 && looked < kLookedBack;
                 ++looked) {
                const Open& outer = opens[i];
                if (outer.kind != '{' || outer.indent > indent) continue;
                if (outer.indent == indent)
                    skipped.push_back(
                        {outer.position,
                         neverClosed(top, "; the '}' on line " + std::to_string(line) +
                                              " lines up with the '{' on line " +
                                              std::to_string(outer.line))});
                return;
            }
        } else if (indent > top.indent) {
            for (size_t i = heads.size(); i-- > 0;) {
                if (heads[i].position < top.position) break;
                if (heads[i].indent != indent) continue;
                if (unopened.size() < kKeptGuesses) unopened.push_back(headProblem(heads[i]));
                heads.erase(heads.begin() + long(i));
                return;
            }
        }
    }

    void forgetHeadsAfter(size_t position)
    {
        while (!heads.empty() && heads.back().position > position) heads.pop_back();
    }

    static Problem headProblem(const Head& head)
    {
        return problemAt(head.position, head.length, head.line,
                         head.name + " has no '{' to open its block");
    }

    // A closer with nothing open. A '}' the indentation gives to a head
    // without its '{' is that head's mistake, not one of its own.
    void closesNothing(char kind, size_t position)
    {
        if (kind == '}') {
            if (!unopened.empty()) {
                add(std::move(unopened.front()));
                unopened.erase(unopened.begin());
                return;
            }
            if (tokensOnLine == 1)
                for (size_t i = heads.size(); i-- > 0;)
                    if (heads[i].indent == indent) {
                        add(headProblem(heads[i]));
                        heads.erase(heads.begin() + long(i));
                        return;
                    }
        }
        add(problemAt(position, 1, line, bracketText(kind) + " closes nothing"));
    }

    Problem neverClosed(const Open& entry, const std::string& why) const
    {
        Problem problem = problemAt(entry.position, 1, entry.line,
                                    bracketText(entry.kind) + " is never closed" + why);
        if (entry.fixAt != kNone) {
            const std::string closer(1, entry.kind == '(' ? ')' : ']');
            const std::string where = entry.fixBefore ? "before the " + bracketText(entry.fixBefore)
                                                      : std::string("at the end of the line");
            problem.fix = Fix{entry.fixAt, 0, closer, "Insert '" + closer + "' " + where,
                              "Inserted '" + closer + "' " + where};
        }
        return problem;
    }

    // A string open at its line's end took in what followed it there: the
    // brackets its line opened are taken as closed inside it, and the calls
    // around it are not counted.
    void unclosedString(size_t start, size_t end)
    {
        size_t swallowed = 0;
        for (auto it = opens.rbegin(); it != opens.rend() && it->line == line && it->kind != '{';
             ++it)
            ++swallowed;
        Problem problem = problemAt(lineStart + start, end - start, line,
                                    "The string is not closed by the end of its line");
        problem.fix = closeString(start, end, swallowed);
        add(std::move(problem));
        opens.resize(opens.size() - swallowed);
        for (auto it = opens.rbegin(); it != opens.rend() && it->kind != '{'; ++it)
            it->signature = nullptr;
        markInside();
    }

    // The delimiter goes before the ';' and the closers of the line's own
    // brackets that the string ends with, else at its end.
    std::optional<Fix> closeString(size_t start, size_t end, size_t swallowed) const
    {
        const size_t inside = start + 1;
        size_t codeEnd = end;
        while (codeEnd > inside && (current[codeEnd - 1] == ' ' || current[codeEnd - 1] == '\t'))
            --codeEnd;
        size_t at = codeEnd;
        if (at > inside && current[at - 1] == ';') --at;
        size_t closers = 0;
        while (closers < swallowed && at > inside &&
               (current[at - 1] == ')' || current[at - 1] == ']')) {
            --at;
            ++closers;
        }
        if (at == inside) at = codeEnd;
        const char escape = knowledge->escape();
        size_t escapes = 0;
        while (escape && at - escapes > inside && current[at - escapes - 1] == escape) ++escapes;
        if (escapes % 2 == 1) return std::nullopt;
        return Fix{lineStart + at, 0, std::string(1, current[start]), "Close the string",
                   "Closed the string"};
    }

    void closeCall(const Open& call)
    {
        if (!call.signature) return;
        const size_t given = call.any || call.commas > 0 ? call.commas + 1 : 0;
        const std::vector<std::string>& parameters = call.signature->parameters;
        if (given == parameters.size()) return;
        std::string message = call.signature->name + " takes ";
        if (parameters.empty())
            message += "no arguments";
        else {
            message += argumentCount(parameters.size()) + " (";
            for (size_t i = 0; i < parameters.size(); ++i)
                message += (i ? ", " : "") + parameters[i];
            message += ")";
        }
        message += "; " + std::to_string(given) + " given";
        add(problemAt(call.namePosition, call.nameLength, call.nameLine, std::move(message)));
    }

    void add(Problem problem)
    {
        ++count;
        problem.length = std::max<size_t>(problem.length, 1);
        if (problems.size() < kKeptProblems) problems.push_back(std::move(problem));
    }

    // The '{' left open at `position`, or the one the indentation says was
    // meant, followed inwards.
    std::optional<Problem> explained(size_t position)
    {
        std::optional<Problem> found;
        for (bool more = true; more;) {
            more = false;
            for (Skipped& s : skipped)
                if (!s.used && s.outer == position) {
                    s.used = true;
                    found = s.problem;
                    position = s.problem.position;
                    more = true;
                    break;
                }
        }
        return found;
    }

    std::vector<Problem> finish()
    {
        if (finished) return {};
        finished = true;
        checkLine(pending);
        pending.clear();
        if (knowledge->tokenizer()) {
            if (carried == CarriedState::InBlockComment && commentOpen)
                add(problemAt(commentPosition, knowledge->blockCommentStartLength(), commentLine,
                              "The block comment is never closed"));
            for (const Open& entry : opens) {
                std::optional<Problem> meant =
                    entry.kind == '{' ? explained(entry.position) : std::nullopt;
                add(meant ? std::move(*meant) : neverClosed(entry, ""));
            }
            for (Miss& miss : nearMisses)
                if (!declared.count(miss.key)) add(std::move(miss.problem));
            count += lostMisses;
        }
        opens.clear();
        std::stable_sort(problems.begin(), problems.end(), [](const Problem& a, const Problem& b) {
            return a.position < b.position;
        });
        if (problems.size() > kKeptProblems) problems.resize(kKeptProblems);
        return std::move(problems);
    }

    std::shared_ptr<const Knowledge> knowledge;
    std::string pending;  // the start of a line whose end has not come yet
    bool afterCR = false;
    bool finished = false;
    size_t lineStart = 0;  // where the line being read starts
    long long line = 1;
    unsigned indent = 0;  // the line's, tabs eight wide
    CarriedState carried = CarriedState::Normal;
    bool commentOpen = false;
    size_t commentPosition = 0;
    long long commentLine = 0;
    std::string_view current;
    Word word;
    Last last, beforeLast;  // the line's last code tokens
    bool atStatement = true;
    std::vector<Open> opens;
    size_t overflow = 0;
    // Where a missing bracket most likely is, by the lines' indentation.
    bool headLike = false, waiting = false;
    Head lineHead, waitingHead;
    std::vector<Head> heads;
    std::vector<Problem> unopened;
    std::vector<Skipped> skipped;
    // The near-miss names: the answers by role and name, the ones found,
    // and the names the document declares, which are never near misses.
    // The answers come from the knowledge alone, so a copy of the state (a
    // scan's checkpoint) shares them rather than copying them every time.
    std::shared_ptr<std::unordered_map<std::string, std::optional<std::string>>> misses =
        std::make_shared<std::unordered_map<std::string, std::optional<std::string>>>();
    std::vector<Remembered> remembered;
    std::vector<Miss> nearMisses;
    size_t lostMisses = 0;
    std::unordered_map<std::string, size_t> declared;  // by key(), where last declared
    std::vector<Problem> problems;
    size_t count = 0;
    size_t fedBytes = 0;
    // The blocks' structure: how deep the code stands in `{ }`, and what
    // the line being checked has done to it.
    unsigned depth = 0;
    BraceLine braces;
    bool hadBrace = false, openedOuter = false, outerAlone = false;
    size_t tokensOnLine = 0;
    std::vector<BraceLine> braceLines;
    std::vector<OuterBlock> outerBlocks;
};

Checker::Checker(std::shared_ptr<const Knowledge> knowledge)
    : state_(std::make_unique<State>(std::move(knowledge)))
{
}
Checker::~Checker() = default;

Checker Checker::copy() const
{
    Checker other(state_->knowledge);
    *other.state_ = *state_;
    return other;
}

size_t Checker::fed() const
{
    return state_->fedBytes;
}
Checker::Checker(Checker&&) noexcept = default;
Checker& Checker::operator=(Checker&&) noexcept = default;

void Checker::feed(std::string_view bytes)
{
    state_->feed(bytes);
}

std::vector<Problem> Checker::finish()
{
    return state_->finish();
}

long long Checker::line() const
{
    return state_->line;
}

unsigned Checker::depth() const
{
    return state_->depth;
}

std::vector<BraceLine> Checker::takeBraceLines()
{
    return std::exchange(state_->braceLines, {});
}

std::vector<OuterBlock> Checker::takeOuterBlocks()
{
    return std::exchange(state_->outerBlocks, {});
}

size_t Checker::problemCount() const
{
    return state_->count;
}

namespace {

// Where a place of the text before a change is after it; nothing for a place
// the change rewrote.
std::optional<size_t> movedTo(size_t at, const Shift& shift)
{
    if (at < shift.at) return at;
    if (at >= shift.oldEnd) return size_t(std::ptrdiff_t(at) + shift.bytes);
    return std::nullopt;
}

// The line of a place, after the change, given its line before it.
long long movedLine(size_t at, long long line, const Shift& shift)
{
    return at < shift.at ? line : line + shift.lines;
}

bool samePlace(size_t now, long long nowLine, size_t before, long long beforeLine,
               const Shift& shift)
{
    const std::optional<size_t> moved = movedTo(before, shift);
    return moved && *moved == now && movedLine(before, beforeLine, shift) == nowLine;
}

bool moveBy(size_t& at, long long& line, const Shift& shift)
{
    const std::optional<size_t> moved = movedTo(at, shift);
    if (!moved) return false;
    line = movedLine(at, line, shift);
    at = *moved;
    return true;
}

bool moveTo(size_t& at, const Shift& shift)
{
    const std::optional<size_t> moved = movedTo(at, shift);
    if (moved) at = *moved;
    return moved.has_value();
}

// The lines a message names ("opened on line 12") where the change moved
// them. A line the change began or ended on may have parts on both sides of
// it: a message naming one is not moved (nothing), unless the change added
// or took out no line.
std::optional<std::string> movedMessage(const std::string& message, const Shift& shift)
{
    if (shift.lines == 0) return message;
    static const std::string kLine = "line ";
    std::string moved;
    size_t from = 0;
    for (size_t at = message.find(kLine); at != std::string::npos;
         at = message.find(kLine, at + 1)) {
        size_t end = at + kLine.size();
        while (end < message.size() && message[end] >= '0' && message[end] <= '9') ++end;
        if (end == at + kLine.size()) continue;
        const long long number = std::stoll(message.substr(at + kLine.size(), end - at));
        if (number >= shift.atLine && number <= shift.oldEndLine) return std::nullopt;
        moved += message.substr(from, at + kLine.size() - from);
        moved += std::to_string(number < shift.atLine ? number : number + shift.lines);
        from = end;
    }
    return moved + message.substr(from);
}

// A problem found in the text before the change, where the change moved it.
bool moveProblem(Problem& problem, const Shift& shift)
{
    if (!moveBy(problem.position, problem.line, shift)) return false;
    if (problem.fix && !moveTo(problem.fix->position, shift)) return false;
    std::optional<std::string> message = movedMessage(problem.message, shift);
    if (!message) return false;
    problem.message = std::move(*message);
    return true;
}

bool sameProblem(const Problem& now, Problem before, const Shift& shift)
{
    return moveProblem(before, shift) && before == now;
}

}  // namespace

// Every member of the state that the lines after this place read is
// compared, but what is gathered over the whole text to be told at its end
// (the problems, the near misses, the names declared), which goOnAs joins;
// the answers looked up are the knowledge's, not the text's.
bool Checker::standsAs(const Checker& before, const Shift& shift) const
{
    const State& a = *state_;
    const State& b = *before.state_;
    const std::optional<size_t> fed = movedTo(b.fedBytes, shift);
    if (a.knowledge != b.knowledge || a.finished || b.finished || !fed || *fed != a.fedBytes)
        return false;
    if (!samePlace(a.lineStart, a.line, b.lineStart, b.line, shift) || a.afterCR != b.afterCR ||
        a.pending != b.pending || a.carried != b.carried || a.commentOpen != b.commentOpen ||
        a.overflow != b.overflow || a.depth != b.depth || a.atStatement != b.atStatement ||
        a.waiting != b.waiting || a.opens.size() != b.opens.size() ||
        a.heads.size() != b.heads.size() || a.unopened.size() != b.unopened.size() ||
        a.skipped.size() != b.skipped.size())
        return false;
    if (a.commentOpen &&
        !samePlace(a.commentPosition, a.commentLine, b.commentPosition, b.commentLine, shift))
        return false;
    for (size_t i = 0; i < a.opens.size(); ++i) {
        const State::Open& x = a.opens[i];
        const State::Open& y = b.opens[i];
        if (x.kind != y.kind || x.signature != y.signature || x.indent != y.indent ||
            x.fixBefore != y.fixBefore || !samePlace(x.position, x.line, y.position, y.line, shift))
            return false;
        if ((x.fixAt == State::kNone) != (y.fixAt == State::kNone) ||
            (x.fixAt != State::kNone && movedTo(y.fixAt, shift) != x.fixAt))
            return false;
        // Only a counted call's arguments are read at its close.
        if (x.signature &&
            (x.commas != y.commas || x.any != y.any || x.nameLength != y.nameLength ||
             !samePlace(x.namePosition, x.nameLine, y.namePosition, y.nameLine, shift)))
            return false;
    }
    auto sameHead = [&](const State::Head& x, const State::Head& y) {
        return x.length == y.length && x.indent == y.indent && x.name == y.name &&
               samePlace(x.position, x.line, y.position, y.line, shift);
    };
    if (a.waiting && !sameHead(a.waitingHead, b.waitingHead)) return false;
    for (size_t i = 0; i < a.heads.size(); ++i)
        if (!sameHead(a.heads[i], b.heads[i])) return false;
    for (size_t i = 0; i < a.unopened.size(); ++i)
        if (!sameProblem(a.unopened[i], b.unopened[i], shift)) return false;
    for (size_t i = 0; i < a.skipped.size(); ++i) {
        const State::Skipped& x = a.skipped[i];
        const State::Skipped& y = b.skipped[i];
        if (x.used != y.used || movedTo(y.outer, shift) != x.outer ||
            !sameProblem(x.problem, y.problem, shift))
            return false;
    }
    return true;
}

bool Checker::goOnAs(const Checker& here, const Checker& later, const Shift& shift)
{
    State& a = *state_;
    const State& b = *here.state_;
    const State& l = *later.state_;
    // What the scan before kept of the part between `here` and `later` is
    // what this one would keep: all it found there, or as many as this one
    // had kept so far as that one had.
    const bool allProblems = l.problems.size() - b.problems.size() == l.count - b.count;
    const bool allMisses = l.lostMisses == b.lostMisses;
    if ((!allProblems && a.problems.size() != b.problems.size()) ||
        (!allMisses && a.nearMisses.size() != b.nearMisses.size()))
        return false;

    State next = l;
    bool moved = moveBy(next.lineStart, next.line, shift) && moveTo(next.fedBytes, shift);
    if (next.commentOpen) moved = moved && moveBy(next.commentPosition, next.commentLine, shift);
    for (State::Open& open : next.opens) {
        moved = moved && moveBy(open.position, open.line, shift);
        if (open.signature) moved = moved && moveBy(open.namePosition, open.nameLine, shift);
        if (open.fixAt != State::kNone) moved = moved && moveTo(open.fixAt, shift);
    }
    if (next.waiting)
        moved = moved && moveBy(next.waitingHead.position, next.waitingHead.line, shift);
    for (State::Head& head : next.heads) moved = moved && moveBy(head.position, head.line, shift);
    for (Problem& problem : next.unopened) moved = moved && moveProblem(problem, shift);
    for (State::Skipped& s : next.skipped)
        moved = moved && moveTo(s.outer, shift) && moveProblem(s.problem, shift);
    if (!moved) return false;

    // What this scan found so far, then what that one found after `here`.
    std::vector<Problem> problems = a.problems;
    for (size_t i = b.problems.size(); i < l.problems.size() && problems.size() < kKeptProblems;
         ++i) {
        Problem p = l.problems[i];
        if (!moveProblem(p, shift)) return false;
        problems.push_back(std::move(p));
    }
    std::vector<State::Miss> misses = a.nearMisses;
    size_t lost = a.lostMisses + (l.lostMisses - b.lostMisses);
    for (size_t i = b.nearMisses.size(); i < l.nearMisses.size(); ++i) {
        if (misses.size() >= kKeptProblems) {
            ++lost;
            continue;
        }
        State::Miss miss = l.nearMisses[i];
        if (!moveProblem(miss.problem, shift)) return false;
        misses.push_back(std::move(miss));
    }
    // A name declared after `here` was last declared there.
    std::unordered_map<std::string, size_t> declared = a.declared;
    for (const auto& [key, at] : l.declared)
        if (at >= b.lineStart) {
            size_t place = at;
            if (!moveTo(place, shift)) return false;
            declared[key] = place;
        }

    next.problems = std::move(problems);
    next.count = a.count + (l.count - b.count);
    next.nearMisses = std::move(misses);
    next.lostMisses = lost;
    next.declared = std::move(declared);
    next.misses = std::move(a.misses);
    next.braceLines.clear();
    next.outerBlocks.clear();
    a = std::move(next);
    return true;
}

std::vector<Problem> check(std::shared_ptr<const Knowledge> knowledge, std::string_view text)
{
    Checker checker(std::move(knowledge));
    checker.feed(text);
    return checker.finish();
}

}  // namespace Checks

#include "Checks.h"

#include <algorithm>
#include <array>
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
    return std::all_of(text.begin(), text.end(), [](char c) { return isNameByte((unsigned char)c); });
}

std::string_view trimmed(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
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
            int value = std::min({row[size_t(j)] + 1, next[size_t(j - 1)] + 1,
                                  row[size_t(j - 1)] + cost});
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
        const std::string_view parameter =
            trimmed(list.substr(start, comma == std::string_view::npos ? std::string_view::npos
                                                                       : comma - start));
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
    for (const std::string& line : lines) entries.push_back(TemplateLibrary::splitCompletionEntry(line));
    return entries;
}

}  // namespace

Knowledge::Knowledge(const Scheme* scheme, const std::vector<std::string>& completionLines)
    : Knowledge(scheme, entriesOf(completionLines))
{
}

Knowledge::Knowledge(const Scheme* scheme,
                     const std::vector<TemplateLibrary::CompletionEntry>& entries)
{
    if (scheme) {
        tokenizer_.emplace(*scheme);
        caseSensitive_ = scheme->caseSensitive;
        blockStartLength_ = scheme->blockCommentStart.size();
        for (const KeywordGroup& group : scheme->keywordGroups)
            for (const std::string& word : group.words) knownWords_.insert(key(word));
    }
    for (const TemplateLibrary::CompletionEntry& entry : entries) {
        const std::string shown = CompletionMarkup::plainText(entry.display);
        for (const std::string_view text : {std::string_view(entry.insert), std::string_view(shown)}) {
            const std::string_view start = trimmed(text);
            size_t end = 0;
            while (end < start.size() && isNameByte((unsigned char)start[end])) ++end;
            if (end > 0) knownWords_.insert(key(start.substr(0, end)));
        }
        std::optional<Signature> signature = signatureOf(shown);
        if (!signature) continue;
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

std::optional<std::string> Knowledge::nearMiss(std::string_view name) const
{
    const std::string wanted = key(name), folded = lowered(name);
    const Signature* best = nullptr;
    int bestDistance = 3;
    for (const Signature& candidate : signatures_) {
        const std::string other = key(candidate.name);
        int distance;
        if (lowered(other) == folded)
            distance = 0;
        else {
            const int limit = candidate.name.size() <= 3 ? 1 : 2;
            distance = editDistance(wanted, other, limit);
            if (distance > limit) continue;
        }
        if (distance < bestDistance) {
            best = &candidate;
            bestDistance = distance;
        }
    }
    if (!best) return std::nullopt;
    return best->name;
}

struct Checker::State final : SchemeTokenizer::CodeVisitor {
    struct Open {
        char kind;
        size_t position;
        long long line;
        // A call of a function whose arguments are counted.
        const Signature* signature = nullptr;
        size_t namePosition = 0, nameLength = 0;
        long long nameLine = 0;
        size_t commas = 0;
        bool any = false;  // anything between the brackets
    };
    struct Word {
        size_t start = 0, end = 0;  // in the current line
        bool valid = false;
    };
    static constexpr size_t kMaxDepth = size_t(1) << 20;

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

    void checkLine(std::string_view text)
    {
        const SchemeTokenizer* tokenizer = knowledge->tokenizer();
        if (!tokenizer) return;
        current = text;
        braces = {line, depth, depth, depth};
        tokensOnLine = 0;
        openedOuter = false;
        carried = tokenizer->scanCode(text, carried, *this);
        if (carried == CarriedState::Normal) commentOpen = false;
        word.valid = false;
        if (hadBrace) braceLines.push_back(braces);
        hadBrace = false;
        if (openedOuter) {
            // A `{` alone on its line is headed by the line above.
            const bool alone = tokensOnLine == 1 && outerAlone;
            outerBlocks.push_back({line, alone && line > 1 ? line - 1 : line});
        }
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

    void token(SchemeTokenizer::Token kind, size_t start, size_t end) override
    {
        using Token = SchemeTokenizer::Token;
        const bool wordBefore = word.valid;
        word.valid = false;
        ++tokensOnLine;
        if (kind == Token::Word) {
            markInside();
            word = {start, end, true};
            return;
        }
        if (kind == Token::UnclosedString)
            add(lineStart + start, end - start, line,
                "The string is not closed by the end of its line");
        if (kind != Token::Symbol) {
            markInside();
            return;
        }
        const char c = current[start];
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
            open(c, start, wordBefore);
            if (c == '{') brace(c);
            return;
        case ')':
        case ']': close(c, start); return;
        case '}':
            close(c, start);
            brace(c);
            return;
        default: markInside(); return;
        }
    }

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

    void open(char kind, size_t start, bool afterWord)
    {
        markInside();
        if (opens.size() >= kMaxDepth) {
            ++overflow;
            return;
        }
        Open entry{kind, lineStart + start, line};
        if (kind == '(' && afterWord) {
            const std::string_view name = current.substr(word.start, word.end - word.start);
            const size_t namePosition = lineStart + word.start;
            if (const Signature* signature = knowledge->signature(name)) {
                if (signature->countable) {
                    entry.signature = signature;
                    entry.namePosition = namePosition;
                    entry.nameLength = name.size();
                    entry.nameLine = line;
                }
            } else if (!knowledge->known(name)) {
                const std::string nameText(name);
                auto found = misses.find(nameText);
                if (found == misses.end())
                    found = misses.emplace(nameText, knowledge->nearMiss(name)).first;
                if (found->second)
                    add(namePosition, name.size(), line,
                        "Unknown function " + nameText + "; did you mean " + *found->second + "?");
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
            add(position, 1, line, bracketText(kind) + " closes nothing");
            return;
        }
        const char wanted = openerOf(kind);
        if (opens.back().kind == wanted) {
            closeCall(opens.back());
            opens.pop_back();
            markInside();
            return;
        }
        const Open& top = opens.back();
        add(position, 1, line,
            bracketText(kind) + " closes the " + bracketText(top.kind) + " opened on line " +
                std::to_string(top.line));
        // A bracket of its kind further out is what it was meant to close;
        // without one, it stands for the innermost.
        size_t keep = opens.size() - 1;
        for (size_t i = opens.size(); i-- > 0;)
            if (opens[i].kind == wanted) {
                keep = i;
                break;
            }
        opens.resize(keep);
        markInside();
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
        add(call.namePosition, call.nameLength, call.nameLine, std::move(message));
    }

    void add(size_t position, size_t length, long long onLine, std::string message)
    {
        ++count;
        if (problems.size() < kKeptProblems)
            problems.push_back({position, std::max<size_t>(length, 1), onLine, std::move(message)});
    }

    // A message that names the line of an opening bracket names it where
    // the change moved it. The bracket was open here or opened later, past
    // the change.
    std::string movedMessage(const std::string& message, const Shift& shift) const
    {
        static const std::string kOpenedOn = " opened on line ";
        const size_t at = message.rfind(kOpenedOn);
        if (at == std::string::npos || at < 3) return message;
        const std::string number = message.substr(at + kOpenedOn.size());
        if (number.empty() || number.find_first_not_of("0123456789") != std::string::npos)
            return message;
        const long long opened = std::stoll(number);
        bool moves = opened > shift.oldEndLine;
        if (opened >= shift.atLine && opened <= shift.oldEndLine) {
            moves = true;
            const char kind = message[at - 2];
            for (const Open& entry : opens)
                if (entry.line == opened && entry.kind == kind) moves = entry.position >= shift.at;
        }
        if (!moves) return message;
        return message.substr(0, at + kOpenedOn.size()) + std::to_string(opened + shift.lines);
    }

    std::vector<Problem> finish()
    {
        if (finished) return {};
        finished = true;
        checkLine(pending);
        pending.clear();
        if (knowledge->tokenizer()) {
            if (carried == CarriedState::InBlockComment && commentOpen)
                add(commentPosition, knowledge->blockCommentStartLength(), commentLine, "The block comment is never closed");
            for (const Open& entry : opens)
                add(entry.position, 1, entry.line, bracketText(entry.kind) + " is never closed");
        }
        opens.clear();
        std::stable_sort(problems.begin(), problems.end(),
                         [](const Problem& a, const Problem& b) { return a.position < b.position; });
        if (problems.size() > kKeptProblems) problems.resize(kKeptProblems);
        return std::move(problems);
    }

    std::shared_ptr<const Knowledge> knowledge;
    std::string pending;  // the start of a line whose end has not come yet
    bool afterCR = false;
    bool finished = false;
    size_t lineStart = 0;  // where the line being read starts
    long long line = 1;
    CarriedState carried = CarriedState::Normal;
    bool commentOpen = false;
    size_t commentPosition = 0;
    long long commentLine = 0;
    std::string_view current;
    Word word;
    std::vector<Open> opens;
    size_t overflow = 0;
    std::unordered_map<std::string, std::optional<std::string>> misses;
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

void moveBy(size_t& at, long long& line, const Shift& shift)
{
    if (const std::optional<size_t> moved = movedTo(at, shift)) {
        line = movedLine(at, line, shift);
        at = *moved;
    }
}

}  // namespace

// Every member of the state that the lines after this place read is
// compared; the problems found and the names looked up are what came of the
// text before, not what reads it.
bool Checker::standsAs(const Checker& before, const Shift& shift) const
{
    const State& a = *state_;
    const State& b = *before.state_;
    const std::optional<size_t> fed = movedTo(b.fedBytes, shift);
    if (a.knowledge != b.knowledge || a.finished || b.finished || !fed || *fed != a.fedBytes)
        return false;
    if (!samePlace(a.lineStart, a.line, b.lineStart, b.line, shift) || a.afterCR != b.afterCR ||
        a.pending != b.pending || a.carried != b.carried || a.commentOpen != b.commentOpen ||
        a.overflow != b.overflow || a.depth != b.depth || a.opens.size() != b.opens.size())
        return false;
    if (a.commentOpen &&
        !samePlace(a.commentPosition, a.commentLine, b.commentPosition, b.commentLine, shift))
        return false;
    for (size_t i = 0; i < a.opens.size(); ++i) {
        const State::Open& x = a.opens[i];
        const State::Open& y = b.opens[i];
        if (x.kind != y.kind || x.signature != y.signature ||
            !samePlace(x.position, x.line, y.position, y.line, shift))
            return false;
        // Only a counted call's arguments are read at its close.
        if (x.signature &&
            (x.commas != y.commas || x.any != y.any || x.nameLength != y.nameLength ||
             !samePlace(x.namePosition, x.nameLine, y.namePosition, y.nameLine, shift)))
            return false;
    }
    return true;
}

void Checker::goOnAs(const Checker& here, const Checker& later, const Shift& shift)
{
    State next = *later.state_;
    moveBy(next.lineStart, next.line, shift);
    if (const std::optional<size_t> fed = movedTo(next.fedBytes, shift)) next.fedBytes = *fed;
    moveBy(next.commentPosition, next.commentLine, shift);
    for (State::Open& open : next.opens) {
        moveBy(open.position, open.line, shift);
        if (open.signature) moveBy(open.namePosition, open.nameLine, shift);
    }
    std::vector<Problem> problems = std::move(state_->problems);
    const std::vector<Problem>& found = later.state_->problems;
    for (size_t i = here.state_->problems.size();
         i < found.size() && problems.size() < kKeptProblems; ++i) {
        Problem p = found[i];
        moveBy(p.position, p.line, shift);
        p.message = here.state_->movedMessage(p.message, shift);
        problems.push_back(std::move(p));
    }
    next.problems = std::move(problems);
    next.count = state_->count + (later.state_->count - here.state_->count);
    next.misses = std::move(state_->misses);
    next.braceLines.clear();
    next.outerBlocks.clear();
    *state_ = std::move(next);
}

std::vector<Problem> check(std::shared_ptr<const Knowledge> knowledge, std::string_view text)
{
    Checker checker(std::move(knowledge));
    checker.feed(text);
    return checker.finish();
}

}  // namespace Checks

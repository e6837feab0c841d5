#include "CallTips.h"

#include "CompletionMarkup.h"
#include "TemplateLibrary.h"

namespace CallTips {

namespace {

std::string lowered(std::string_view text)
{
    std::string result(text);
    for (char& c : result)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return result;
}

// A bracket open before the caret: its kind, where it is, and for a "(" right
// after a name, the name.
struct Open {
    char kind = '(';
    size_t at = 0;
    bool named = false;
    size_t nameStart = 0, nameEnd = 0;
    size_t commas = 0;
};

char openerOf(char closer)
{
    return closer == ')' ? '(' : closer == ']' ? '[' : '{';
}

// Follows the brackets of the code, token by token, across lines.
class BracketStack : public SchemeTokenizer::CodeVisitor {
public:
    void startLine(std::string_view line, size_t offset)
    {
        line_ = line;
        offset_ = offset;
    }

    void token(SchemeTokenizer::Token kind, size_t start, size_t end) override
    {
        const bool afterWord = lastWasWord_;
        lastWasWord_ = kind == SchemeTokenizer::Token::Word;
        if (lastWasWord_) {
            wordStart_ = offset_ + start;
            wordEnd_ = offset_ + end;
            return;
        }
        if (kind != SchemeTokenizer::Token::Symbol) return;
        const char c = line_[start];
        if (c == '(' || c == '[' || c == '{') {
            Open open{c, offset_ + start};
            if (c == '(' && afterWord) {
                open.named = true;
                open.nameStart = wordStart_;
                open.nameEnd = wordEnd_;
            }
            opens_.push_back(open);
        } else if (c == ')' || c == ']' || c == '}') {
            close(openerOf(c));
        } else if (c == ',' && !opens_.empty()) {
            ++opens_.back().commas;
        }
    }
    void commentRunsOn(size_t) override {}

    const std::vector<Open>& opens() const { return opens_; }

private:
    // A closer of another kind than the innermost bracket closes the nearest
    // bracket of its own kind, and everything opened inside it; one that
    // matches nothing open closes a bracket opened before the text, which
    // holds everything open in it.
    void close(char kind)
    {
        size_t k = opens_.size();
        while (k > 0 && opens_[k - 1].kind != kind) --k;
        opens_.resize(k > 0 ? k - 1 : 0);
    }

    std::string_view line_;
    size_t offset_ = 0;
    bool lastWasWord_ = false;
    size_t wordStart_ = 0, wordEnd_ = 0;
    std::vector<Open> opens_;
};

// Calls `onLine(line, offset)` for each line of `text`, without its break.
template <typename OnLine>
void forEachLine(std::string_view text, OnLine&& onLine)
{
    size_t start = 0;
    while (true) {
        const size_t end = text.find_first_of("\r\n", start);
        if (end == std::string_view::npos) {
            onLine(text.substr(start), start);
            return;
        }
        onLine(text.substr(start, end - start), start);
        start = end + (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n' ? 2 : 1);
    }
}

}  // namespace

Functions::Functions(const std::vector<std::string>& libraryLines, bool caseSensitive)
    : caseSensitive_(caseSensitive)
{
    TemplateLibrary::forEachBlock(libraryLines, 0, [&](int first, int end) {
        for (int i = first; i < end; ++i) {
            const auto split = TemplateLibrary::splitCompletionEntry(libraryLines[size_t(i)]);
            std::string shown = CompletionMarkup::plainText(split.display);
            std::optional<Checks::Signature> signature = Checks::signatureOf(shown);
            if (!signature) continue;
            if (!byName_.emplace(key(signature->name), entries_.size()).second) continue;
            entries_.push_back({std::move(*signature), std::move(shown), i + 1});
        }
    });
}

std::string Functions::key(std::string_view name) const
{
    return caseSensitive_ ? std::string(name) : lowered(name);
}

const Entry* Functions::find(std::string_view name) const
{
    const auto found = byName_.find(key(name));
    return found == byName_.end() ? nullptr : &entries_[found->second];
}

std::optional<Call> openCall(const SchemeTokenizer& tokenizer, std::string_view code,
                             CarriedState state)
{
    bool decided = false;
    return openCall(tokenizer, code, state, decided);
}

// What a longer text opened before `code` is below what `code` leaves open:
// a closer that finds nothing of its kind here closes it all in either. So
// the innermost '{' or named '(' here is the answer for both.
std::optional<Call> openCall(const SchemeTokenizer& tokenizer, std::string_view code,
                             CarriedState state, bool& decided)
{
    BracketStack stack;
    forEachLine(code, [&](std::string_view line, size_t offset) {
        stack.startLine(line, offset);
        state = tokenizer.scanCode(line, state, stack);
    });
    decided = true;
    const std::vector<Open>& opens = stack.opens();
    for (size_t k = opens.size(); k-- > 0;) {
        const Open& open = opens[k];
        if (open.kind == '{') return std::nullopt;
        if (open.kind == '(' && open.named)
            return Call{open.nameStart, open.nameEnd, open.at, open.commas};
    }
    decided = false;
    return std::nullopt;
}

Tip tipFor(const Entry& entry, size_t argument)
{
    const std::vector<std::string>& parameters = entry.signature.parameters;
    if (!parameters.empty() && argument >= parameters.size() && !entry.signature.countable)
        argument = parameters.size() - 1;
    Tip tip;
    tip.text = entry.signature.name + "(";
    for (size_t k = 0; k < parameters.size(); ++k) {
        if (k > 0) tip.text += ", ";
        if (k == argument) tip.highlightStart = tip.text.size();
        tip.text += parameters[k];
        if (k == argument) tip.highlightEnd = tip.text.size();
    }
    tip.text += ")";
    return tip;
}

std::string sourceOf(const Entry& entry, std::string_view libraryFileName)
{
    return std::string(libraryFileName) + ", completion list, line " + std::to_string(entry.line);
}

std::optional<std::pair<size_t, size_t>> wordAt(const SchemeTokenizer& tokenizer,
                                                std::string_view line, CarriedState state,
                                                size_t at)
{
    struct Finder : SchemeTokenizer::CodeVisitor {
        size_t at = 0;
        std::optional<std::pair<size_t, size_t>> found;
        void token(SchemeTokenizer::Token kind, size_t start, size_t end) override
        {
            if (kind == SchemeTokenizer::Token::Word && start <= at && at <= end &&
                (at < end || !found))
                found = std::pair(start, end);
        }
        void commentRunsOn(size_t) override {}
    } finder;
    finder.at = at;
    tokenizer.scanCode(line, state, finder);
    return finder.found;
}

}  // namespace CallTips

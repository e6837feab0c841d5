/*
 * Finds the bracket at the caret and its partner, to highlight the pair or to move or select
 * between them. An editor update that touches selection or content runs the highlighting, and
 * goToPartner takes the same two steps: bracketBesideCaret gives a position, partnerOf the other
 * end. partnerOf reads the text in chunks of lines through codeBrackets, which leaves to the
 * scheme's scan what counts as code. Nothing is kept between calls but the line buffer, so each
 * answer is worked out from the text as it stands.
 */
#include "BracketMatch.h"

#include <Qsci/qsciscintillabase.h>

#include <algorithm>

#include "SchemeHighlighter.h"
#include "ScintillaEditor.h"

namespace {

using Sci = QsciScintillaBase;

bool isOpener(char c)
{
    return c == '(' || c == '[' || c == '{';
}

bool isCloser(char c)
{
    return c == ')' || c == ']' || c == '}';
}

char partnerKind(char c)
{
    switch (c) {
    case '(': return ')';
    case '[': return ']';
    case '{': return '}';
    case ')': return '(';
    case ']': return '[';
    default: return '{';
    }
}

// The code brackets of one line, told by the scheme's scan.
struct Collector final : SchemeTokenizer::CodeVisitor {
    std::string_view text;
    long offset = 0;
    std::vector<std::pair<long, char>>* out = nullptr;
    void token(SchemeTokenizer::Token kind, size_t start, size_t) override
    {
        // Only symbol tokens count, so a bracket inside a token of another kind is never
        // collected.
        if (kind != SchemeTokenizer::Token::Symbol) return;
        const char c = text[start];
        if (isOpener(c) || isCloser(c)) out->push_back({offset + long(start), c});
    }
    void commentRunsOn(size_t) override {}
};

}  // namespace

BracketMatch::BracketMatch(ScintillaEditor& editor, SchemeHighlighter& highlighter)
    : QObject(&editor), editor_(editor), highlighter_(highlighter)
{
    connect(&editor_, &QsciScintillaBase::SCN_UPDATEUI, this, [this](int updated) {
        if (updated & (Sci::SC_UPDATE_SELECTION | Sci::SC_UPDATE_CONTENT)) update();
    });
}

std::vector<BracketMatch::Bracket> BracketMatch::codeBrackets(long first, long last)
{
    std::vector<std::pair<long, char>> found;
    const SchemeTokenizer* tokenizer = highlighter_.tokenizer();
    // The scan begins in the state the first line starts in and carries it from line to line, so
    // the lines must be read in order. With no tokenizer, every bracket character counts, wherever
    // it stands.
    CarriedState state = tokenizer ? highlighter_.startStateOf(first) : CarriedState::Normal;
    for (long line = first; line <= last; ++line) {
        const long from = editor_.positionFromLine(line);
        const long end = editor_.lineEndPosition(line);
        const long gap = editor_.gapPosition();
        std::string_view text;
        if (from < gap && end > gap) {
            // The line the gap stands in is copied, so that the gap stays.
            line_.assign(size_t(end - from) + 1, '\0');
            editor_.copyRange(from, end, line_.data());
            text = std::string_view(line_.data(), size_t(end - from));
        } else {
            text = editor_.storedRange(from, end);
        }
        if (!tokenizer) {
            for (size_t i = 0; i < text.size(); ++i)
                if (isOpener(text[i]) || isCloser(text[i])) found.push_back({from + long(i), text[i]});
            continue;
        }
        Collector collector;
        collector.text = text;
        collector.offset = from;
        collector.out = &found;
        state = tokenizer->scanCode(text, state, collector);
    }
    // Only positions and characters were gathered, since a line's text may lie in the buffer that
    // the next copied line overwrites.
    std::vector<Bracket> brackets;
    brackets.reserve(found.size());
    for (const auto& [position, c] : found) brackets.push_back({position, c});
    return brackets;
}

long BracketMatch::partnerOf(long position)
{
    constexpr long kChunk = 64;
    const long line = editor_.lineFromPosition(position);
    const long lines = editor_.documentLines();
    std::vector<Bracket> chunk = codeBrackets(line, line);
    const auto at = std::find_if(chunk.begin(), chunk.end(),
                                 [&](const Bracket& b) { return b.position == position; });
    // The character may be a bracket and still be missing here, when the scan did not take it as
    // code.
    if (at == chunk.end()) return -2;
    const char c = at->c;
    // Brackets opened (or, looking back, closed) between the two.
    std::vector<char> between;
    // Returns -3 to go on, -1 when the bracket that should close the pair is of another kind, or
    // else the partner's position. From the first bracket of "(a[b]c)", the "[" is pushed, the "]"
    // pops it, and the ")" then meets an empty stack and is the partner.
    auto meet = [&](const Bracket& b, bool forward) -> long {
        const bool away = forward ? isOpener(b.c) : isCloser(b.c);
        if (away) {
            between.push_back(b.c);
            return -3;
        }
        if (!between.empty()) {
            between.pop_back();
            return -3;
        }
        return b.c == partnerKind(c) ? b.position : -1;
    };
    if (isOpener(c)) {
        const long last = std::min(lines - 1, line + kReachLines);
        for (long first = line; first <= last; first += kChunk) {
            chunk = codeBrackets(first, std::min(last, first + kChunk - 1));
            for (const Bracket& b : chunk) {
                if (b.position <= position) continue;
                if (const long found = meet(b, true); found != -3) return found;
            }
        }
        return last == lines - 1 ? -1 : -2;
    }
    const long reach = std::max(0L, line - kReachLines);
    for (long last = line; last >= reach; last -= kChunk) {
        chunk = codeBrackets(std::max(reach, last - kChunk + 1), last);
        for (auto it = chunk.rbegin(); it != chunk.rend(); ++it) {
            if (it->position >= position) continue;
            if (const long found = meet(*it, false); found != -3) return found;
        }
    }
    return reach == 0 ? -1 : -2;
}

long BracketMatch::bracketBesideCaret()
{
    const long caret = editor_.currentPosition();
    const long length = editor_.textLength();
    // The bracket before the caret wins when there is one on both sides: in "()" with the caret at
    // 1, it is the one at 0.
    for (const long at : {caret - 1, caret}) {
        if (at < 0 || at >= length) continue;
        const char c = char(editor_.charAt(at));
        if (isOpener(c) || isCloser(c)) return at;
    }
    return -1;
}

void BracketMatch::update()
{
    const long at = bracketBesideCaret();
    // No bracket at all is treated like a partner out of reach: any earlier highlight is cleared.
    const long partner = at < 0 ? -2 : partnerOf(at);
    if (partner >= 0)
        editor_.highlightBraces(at, partner);
    else if (partner == -1)
        editor_.highlightBadBrace(at);
    else
        editor_.highlightBraces(-1, -1);
}

bool BracketMatch::goToPartner(bool select)
{
    const long at = bracketBesideCaret();
    if (at < 0) return false;
    const long partner = partnerOf(at);
    if (partner < 0) return false;
    const long caret = editor_.currentPosition();
    if (select) {
        // From the bracket beside the caret to just past its partner, or the
        // other way round: both brackets inside the selection.
        const long anchor = partner > at ? at : at + 1;
        // In "(ab)" from the bracket at 0, this selects from 0 to 4; from the one at 3, from 4
        // back to 0.
        const long to = partner > at ? partner + 1 : partner;
        editor_.selectFromTo(anchor, to);
    } else {
        // The caret keeps its side of the bracket.
        const long to = caret == at ? partner : partner + 1;
        // In "(ab)", a caret at 0 goes to 3, before the partner, and one at 4 goes to 1, just
        // after it.
        editor_.goToPosition(to);
    }
    editor_.showCaret();
    return true;
}

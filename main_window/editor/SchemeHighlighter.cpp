#include "SchemeHighlighter.h"

#include <Qsci/qsciscintilla.h>

#include <QEvent>
#include <QGuiApplication>
#include <QPalette>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "Fonts.h"
#include "ScintillaEditor.h"

namespace {

using Sci = QsciScintillaBase;

// A request for styles up to this many bytes is styled whole; a larger one
// (a jump far from what was shown) only where it is in view.
constexpr long kWholeRequest = 64 * 1024;
// A line this long is styled again near an edit rather than whole; the styling
// looks this far around the edit for the places where its tokens start.
constexpr long kLongLine = 64 * 1024;
constexpr long kNearEdit = 4096;

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

// The editor's own font for every style (Fonts.h), in the style's weight.
QFont editorFont(const TextStyle& style = {})
{
    QFont font = textFont();
    font.setBold(style.bold);
    font.setItalic(style.italic);
    return font;
}

QColor rgb(int color)
{
    return QColor::fromRgb(QRgb(color));
}

// The component's text a window at a time, so that reading many lines never
// copies them all at once, and a few lines copy little more than they hold.
class TextWindow {
public:
    TextWindow(const ScintillaEditor& sci, long length, long window = 64 * 1024)
        : sci_(sci), length_(length), window_(window)
    {
    }

    std::string_view range(long start, long end)
    {
        if (start < from_ || end > to_) {
            from_ = start;
            to_ = std::max(end, std::min(start + window_, length_));
            text_.resize(size_t(to_ - from_) + 1);
            sci_.copyRange(from_, to_, text_.data());
        }
        return std::string_view(text_).substr(size_t(start - from_), size_t(end - start));
    }

private:
    const ScintillaEditor& sci_;
    const long length_, window_;
    std::string text_;
    long from_ = 0, to_ = 0;
};

}  // namespace

SchemeHighlighter::SchemeHighlighter(QObject* parent) : QsciLexerCustom(parent)
{
    clearScheme();
}

QString SchemeHighlighter::description(int style) const
{
    if (style < 0 || size_t(style) >= descriptions_.size()) return {};
    return descriptions_[size_t(style)];
}

void SchemeHighlighter::setScheme(const Scheme& scheme)
{
    tokenizer_.emplace(scheme);
    tokenizer_->setFunctionNames(functionNames_);
    blanksEndTokens_ = true;
    for (const std::string* marks :
         {&scheme.lineComment, &scheme.blockCommentStart, &scheme.blockCommentEnd,
          &scheme.stringDelimiters, &scheme.stringEscape})
        if (std::any_of(marks->begin(), marks->end(), isBlank)) blanksEndTokens_ = false;
    caseSensitive_ = scheme.caseSensitive;
    descriptions_ = {"Default", "Comment", "String", "Number", "Symbol"};
    for (const KeywordGroup& group : scheme.keywordGroups)
        descriptions_.push_back(QString::fromStdString(group.name));
    // The component takes a style from the highlighter only where it has a
    // description; those between are the component's own.
    descriptions_.resize(FunctionStyle + 1);
    descriptions_[FunctionStyle] = "Function";
    scheme_ = scheme;
    applyLooks();
    restyleLazily();
}

void SchemeHighlighter::setFunctionNames(std::vector<std::string> names)
{
    functionNames_ = std::move(names);
    if (!tokenizer_) return;
    tokenizer_->setFunctionNames(functionNames_);
    // Every line's styles are wrong for the names now, whatever its start.
    states_.reset(states_.size());
    scanned_ = false;
    restyleLazily();
}

void SchemeHighlighter::clearScheme()
{
    tokenizer_.reset();
    caseSensitive_ = true;
    descriptions_ = {"Default"};
    scheme_.reset();
    applyLooks();
    restyleLazily();
}

bool SchemeHighlighter::paletteIsDark()
{
    const QPalette palette = QGuiApplication::palette();
    return palette.color(QPalette::Base).lightness() < 128 &&
           palette.color(QPalette::Window).lightness() < 128;
}

void SchemeHighlighter::setDark(bool dark)
{
    if (dark == dark_) return;
    dark_ = dark;
    applyLooks();
    if (editor()) editor()->recolor();
}

// The component's own colour for the edge line.
const QColor kLightEdge(0xC0, 0xC0, 0xC0);

void SchemeHighlighter::applyLooks()
{
    const Scheme shown = !scheme_ ? Scheme{} : dark_ ? scheme_->inDark() : *scheme_;
    applyStyles(shown);
    QsciScintilla* sci = editor();
    if (!sci) return;
    // Only a scheme with dark looks darkens the text; the caret and the
    // margins follow its background so that both stay readable.
    const bool darkened = dark_ && scheme_ && scheme_->dark.given;
    if (!darkened && !darkenedNow_) return;  // the component's own, untouched
    darkenedNow_ = darkened;
    if (darkened) {
        const QColor paper = rgb(shown.background);
        sci->setMarginsBackgroundColor(paper.lighter(130));
        sci->setMarginsForegroundColor(rgb(shown.textColor).darker(130));
        sci->setCaretForegroundColor(rgb(shown.textColor));
        sci->setFoldMarginColors(paper.lighter(120), paper.lighter(120));
        // The line at column 90 is a faint guide on white; the component's
        // light grey would be the brightest thing on a dark page.
        sci->setEdgeColor(paper.lighter(200));
    } else {
        // Back to the colours the component starts with.
        const QPalette palette = sci->palette();
        sci->setMarginsBackgroundColor(palette.color(QPalette::Active, QPalette::Button));
        sci->setMarginsForegroundColor(palette.color(QPalette::Active, QPalette::ButtonText));
        sci->setCaretForegroundColor(palette.color(QPalette::Active, QPalette::Text));
        sci->resetFoldMarginColors();
        sci->setEdgeColor(kLightEdge);
    }
}

void SchemeHighlighter::applyStyles(const Scheme& scheme)
{
    setDefaultColor(rgb(scheme.textColor));
    setDefaultPaper(rgb(scheme.background));
    setDefaultFont(editorFont());
    // The component's default style paints the area past the end of the
    // lines, so it follows the scheme's background too.
    for (const int style : {int(Sci::STYLE_DEFAULT), int(DefaultStyle)}) {
        setColor(rgb(scheme.textColor), style);
        setPaper(rgb(scheme.background), style);
        setFont(editorFont(), style);
    }
    std::vector<int> styles;
    for (int style = DefaultStyle + 1; style < scheme.styleCount(); ++style)
        styles.push_back(style);
    styles.push_back(FunctionStyle);
    for (const int style : styles) {
        const TextStyle look = scheme.style(style);
        setColor(rgb(look.color), style);
        setPaper(rgb(scheme.background), style);
        setFont(editorFont(look), style);
    }
}

// Marks the whole document unstyled without styling any of it: the next paint
// asks for the lines in view only. Without a scheme every byte takes the
// default style, which text gets as it comes in.
void SchemeHighlighter::restyleLazily()
{
    scanned_ = false;
    change_ = {};
    lineEdit_ = {};
    QsciScintilla* sci = editor();
    if (!sci) return;
    if (!tokenizer_) component().clearDocumentStyle();
    startStyling(0);
    sci->viewport()->update();
}

void SchemeHighlighter::setEditor(QsciScintilla* newEditor)
{
    if (QsciScintilla* old = editor()) {
        disconnect(old, nullptr, this, nullptr);
        old->viewport()->removeEventFilter(this);
    }
    Q_ASSERT(!newEditor || qobject_cast<ScintillaEditor*>(newEditor));
    QsciLexerCustom::setEditor(newEditor);
    scanned_ = false;
    change_ = {};
    document_ = nullptr;
    if (!newEditor) return;
    // The notices that come before each change, which the editor asks for in
    // any case; those after a change cost a pass over the text.
    connect(newEditor, &QsciScintillaBase::SCN_MODIFIED, this,
            [this](int position, int type, const char*, int length) {
                changeComing(position, type, length);
            });
    newEditor->viewport()->installEventFilter(this);
}

bool SchemeHighlighter::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Paint && editor() && watched == editor()->viewport())
        beforePaint();
    return QsciLexerCustom::eventFilter(watched, event);
}

const ScintillaEditor& SchemeHighlighter::component() const
{
    return *static_cast<const ScintillaEditor*>(editor());
}

long SchemeHighlighter::lineOf(long position) const
{
    return component().lineFromPosition(position);
}

long SchemeHighlighter::lineStart(long line) const
{
    return line < component().documentLines() ? component().positionFromLine(line)
                                              : component().textLength();
}

CarriedState SchemeHighlighter::startStateOf(long line)
{
    if (!tokenizer_ || !editor()) return CarriedState::Normal;
    catchUp();
    knowLinesBefore(line);
    return states_.startOf(line);
}

void SchemeHighlighter::catchUp()
{
    // A document read from a file replaces the component's document without
    // a notice; what was known of the old one is of no use.
    const void* document = component().documentPointer();
    if (document != document_) {
        document_ = document;
        scanned_ = false;
        change_ = {};
        lineEdit_ = {};
    }
    if (!scanned_)
        scanDocument();
    else
        settleChange();
}

namespace {

// Cuts text handed over a piece at a time into lines ending at LF, CR or
// CR LF, as the component ends them. Breaks are LF but for a rare CR, which
// is looked for once a piece and again only once passed.
class LineSplitter {
public:
    template <typename OnLine>
    void add(std::string_view piece, OnLine&& onLine)
    {
        const char* at = piece.data();
        const char* const stop = at + piece.size();
        if (afterCR_ && at < stop && *at == '\n') ++at;
        afterCR_ = false;
        const char* cr = find(at, stop, '\r');
        while (at < stop) {
            const char* const lf = find(at, stop, '\n');
            if (cr < at) cr = find(at, stop, '\r');
            const char* end = std::min(lf, cr);
            if (end == stop) {
                pending_.append(at, size_t(stop - at));
                return;
            }
            const std::string_view line(at, size_t(end - at));
            if (pending_.empty()) {
                onLine(line);
            } else {
                pending_.append(line);
                onLine(std::string_view(pending_));
                pending_.clear();
            }
            if (*end == '\r') {
                if (end + 1 == stop) afterCR_ = true;
                if (end + 1 < stop && end[1] == '\n') ++end;
            }
            at = end + 1;
        }
    }
    // The last line, which no break ends.
    std::string_view rest() const { return pending_; }

private:
    static const char* find(const char* at, const char* stop, char c)
    {
        const void* found = std::memchr(at, c, size_t(stop - at));
        return found ? static_cast<const char*>(found) : stop;
    }

    std::string pending_;  // a line that runs on into the next piece
    bool afterCR_ = false;
};

// The carries of the lines of a text whose last line is ended by a break,
// or is the document's last when `last` is set.
std::vector<LineCarry> carriesOf(const SchemeTokenizer& tokenizer, std::string_view text, bool last)
{
    std::vector<LineCarry> carries;
    carries.reserve(text.size() / 32);
    LineSplitter lines;
    lines.add(text, [&](std::string_view line) { carries.push_back(tokenizer.lineCarry(line)); });
    if (last) carries.push_back(tokenizer.lineCarry(lines.rest()));
    return carries;
}

// Above this size a document's lines are scanned by several threads at once,
// each over its part of the component's text, while the window waits.
constexpr long kScanInParts = 8 * 1024 * 1024;

}  // namespace

// Every line's carry, from one pass over the text as the component holds it.
void SchemeHighlighter::scanDocument()
{
    scanned_ = true;
    change_ = {};
    states_.reset(0);
    if (!tokenizer_) return;
    const ScintillaEditor& sci = component();
    const long length = component().textLength();
    if (!scanInParts(length)) {
        constexpr long kPiece = 1024 * 1024;
        TextWindow text(sci, length, kPiece);
        LineSplitter lines;
        for (long from = 0; from < length; from += kPiece)
            lines.add(text.range(from, std::min(length, from + kPiece)),
                      [this](std::string_view line) {
                          states_.appendKnown(tokenizer_->lineCarry(line));
                      });
        states_.appendKnown(tokenizer_->lineCarry(lines.rest()));
    }
    // The component's own count of lines decides; were they ever to differ,
    // every line is read again where it is needed.
    if (states_.size() != component().documentLines()) states_.reset(component().documentLines());
}

// A document just read holds its text in one piece (its gap at the end),
// which threads may read while the window's thread waits for them: nothing
// changes it meanwhile. Where the component hands out no pointer (64-bit
// Windows, whose long is narrower than one), or the text is in two pieces,
// the window's thread scans alone.
bool SchemeHighlighter::scanInParts(long length)
{
    if constexpr (sizeof(long) < sizeof(void*)) return false;
    const unsigned threads = std::min(4u, std::thread::hardware_concurrency());
    if (length < kScanInParts || threads < 2 || component().gapPosition() != length) return false;
    const char* text = component().rangePointer(0, length);
    const std::string_view all(text, size_t(length));
    // Each part ends just after an LF, so that no break is cut in two.
    std::vector<size_t> bounds{0};
    for (unsigned k = 1; k < threads; ++k) {
        const size_t lf = all.find('\n', std::max(bounds.back(), all.size() * k / threads));
        if (lf == std::string_view::npos) break;
        bounds.push_back(lf + 1);
    }
    bounds.push_back(all.size());
    std::vector<std::vector<LineCarry>> parts(bounds.size() - 1);
    const auto scan = [&](size_t part) {
        const bool last = part + 1 == parts.size();
        parts[part] =
            carriesOf(*tokenizer_, all.substr(bounds[part], bounds[part + 1] - bounds[part]), last);
    };
    std::vector<std::thread> workers;
    for (size_t part = 1; part < parts.size(); ++part) workers.emplace_back(scan, part);
    scan(0);
    for (std::thread& worker : workers) worker.join();
    for (const std::vector<LineCarry>& part : parts)
        for (const LineCarry carry : part) states_.appendKnown(carry);
    return true;
}

void SchemeHighlighter::changeComing(long position, int type, long length)
{
    catchUp();
    if (!tokenizer_ || !(type & (Sci::SC_MOD_BEFOREINSERT | Sci::SC_MOD_BEFOREDELETE))) return;
    change_ = {position, length, bool(type & Sci::SC_MOD_BEFOREINSERT), states_.size()};
}

// The change is made. Its first line changed, and lines came in after it or
// went; the count comes from the component, as a break can join a CR before
// it or an LF after it.
void SchemeHighlighter::settleChange()
{
    const Change made = std::exchange(change_, {});
    if (made.length <= 0) return;
    const long first = lineOf(made.position);
    const long lines = component().documentLines();
    if (lines == made.linesBefore)
        noteLineEdit(made, first);
    else
        lineEdit_ = {};
    if (made.insertion)
        states_.insert(first + 1, lines - made.linesBefore);
    else
        states_.remove(first + 1, made.linesBefore - lines);
    states_.forget(first);
}

// Called before the line is forgotten, while the highlighter still knows
// whether its styles were right.
void SchemeHighlighter::noteLineEdit(const Change& made, long line)
{
    const long from = made.position, to = made.insertion ? from + made.length : from;
    if (lineEdit_.line == line) {
        // Another edit of the same line before it was styled again: the
        // changed bytes are the span of both.
        long before = lineEdit_.to;
        if (made.insertion && before >= from)
            before += made.length;
        else if (!made.insertion && before > from)
            before = std::max(from, before - made.length);
        lineEdit_.from = std::min(lineEdit_.from, from);
        lineEdit_.to = std::max(before, to);
        return;
    }
    lineEdit_ = {};
    const long start = component().positionFromLine(line);
    if (!blanksEndTokens_ || component().lineEndPosition(line) - start < kLongLine) return;
    if (states_.nextUnknown(0) < line) return;
    const CarriedState state = states_.startOf(line);
    if (states_.styledFrom(line, state)) lineEdit_ = {line, from, to, state};
}

void SchemeHighlighter::knowLine(long line)
{
    const long from = component().positionFromLine(line);
    const long end = component().lineEndPosition(line);
    std::string text(size_t(end - from) + 1, '\0');
    component().copyRange(from, end, text.data());
    text.resize(size_t(end - from));
    states_.setCarry(line, tokenizer_->lineCarry(text));
}

void SchemeHighlighter::knowLinesBefore(long line)
{
    for (long at = states_.nextUnknown(0); at < line; at = states_.nextUnknown(at + 1))
        knowLine(at);
}

SchemeHighlighter::View SchemeHighlighter::linesInView(long margin) const
{
    const long top = component().firstShownLine();
    const long screen = component().linesOnScreen();
    const long first = component().documentLineFromShown(top);
    const long last = component().documentLineFromShown(top + screen);
    return {std::max(0L, first - margin), last + margin};
}

// A line in view that the highlighter passed over, or whose start state
// changed since it was styled, takes the component's styled part back to
// it: the paint that follows asks for its styles.
void SchemeHighlighter::beforePaint()
{
    if (!tokenizer_) return;
    catchUp();
    const long lineCount = component().documentLines();
    const View view = linesInView(0);
    const long last = std::min(view.last, lineCount - 1);
    knowLinesBefore(view.first);
    CarriedState state = states_.startOf(view.first);
    for (long line = view.first; line <= last; ++line) {
        if (!states_.styledFrom(line, state)) {
            const long from = component().positionFromLine(line);
            if (component().endStyled() > from) startStyling(int(from));
            return;
        }
        state = states_.carry(line).after(state);
    }
}

void SchemeHighlighter::styleText(int start, int end)
{
    QsciScintilla* sci = editor();
    if (!sci || end <= start) return;
    catchUp();
    // Scintilla starts at a line start; finishing the last line keeps every
    // styled line whole.
    const long first = lineOf(start);
    const long last = lineOf(end - 1);
    if (tokenizer_) {
        if (end - start <= kWholeRequest) {
            styleLines(first, last);
        } else {
            const long screen = component().linesOnScreen();
            const View view = linesInView(screen);
            styleLines(std::max(first, view.first), std::min(last, view.last));
        }
    }
    startStyling(int(lineStart(last + 1)));
}

// Styles the lines from `first` to `last` whose styles are not right for
// their start state, a run of neighbours at a time.
void SchemeHighlighter::styleLines(long first, long last)
{
    if (first > last) return;
    const ScintillaEditor& sci = component();
    const long length = component().textLength();
    TextWindow text(sci, length);
    knowLinesBefore(first);
    CarriedState state = states_.startOf(first);
    std::string styles;
    long stylesFrom = -1;
    const auto flush = [&] {
        if (styles.empty()) return;
        startStyling(int(stylesFrom));
        sci.setStyles(long(styles.size()), styles.data());
        styles.clear();
        stylesFrom = -1;
    };
    for (long line = first; line <= last; ++line) {
        if (line == lineEdit_.line && state == lineEdit_.start) {
            flush();
            restyleNearEdit(line, state);
        }
        if (states_.styledFrom(line, state)) {
            flush();
            state = states_.carry(line).after(state);
            continue;
        }
        const long from = component().positionFromLine(line);
        const long contentEnd = component().lineEndPosition(line);
        const long next = lineStart(line + 1);
        const std::string_view content = text.range(from, contentEnd);
        const LineStyling styling = tokenizer_->styleLine(content, state);
        if (!states_.known(line)) states_.setCarry(line, tokenizer_->lineCarry(content));
        if (stylesFrom < 0) stylesFrom = from;
        for (const StyleRun& run : styling.runs) styles.append(run.length, char(run.style));
        styles.append(size_t(next - contentEnd), char(DefaultStyle));
        states_.setStyled(line, state);
        state = styling.endState;
    }
    flush();
    if (lineEdit_.line >= first && lineEdit_.line <= last) lineEdit_ = {};
}

// Styles a long line again from the last blank before its edit that stood
// outside strings and comments (where a token started) to the first such
// blank after it whose old style says a token started there before too:
// from there on the tokens, and so the styles, are those the line had. Where
// no such blank is near, the line is left unstyled, to be styled whole.
void SchemeHighlighter::restyleNearEdit(long line, CarriedState state)
{
    const LineEdit edit = std::exchange(lineEdit_, {});
    const ScintillaEditor& sci = component();
    const long lineFrom = component().positionFromLine(line);
    const long lineEnd = component().lineEndPosition(line);
    if (edit.from < lineFrom || edit.to > lineEnd) return;
    const long length = component().textLength();
    TextWindow text(sci, length);
    const auto styleAt = [this](long at) { return component().styleAt(at) & 0x1f; };

    long restart = edit.from;
    const long earliest = std::max(lineFrom, edit.from - kNearEdit);
    const std::string_view before = text.range(earliest, edit.from);
    while (restart > lineFrom && !(isBlank(before[size_t(restart - 1 - earliest)]) &&
                                   styleAt(restart - 1) == DefaultStyle)) {
        if (--restart == earliest && earliest > lineFrom) return;
    }
    const long windowEnd = std::min(lineEnd, edit.to + kNearEdit);
    const std::string_view near = text.range(restart, windowEnd);
    const LineStyling styling =
        tokenizer_->styleLine(near, restart == lineFrom ? state : CarriedState::Normal);
    // Where the tokens fall again as they did: the whole window when it runs
    // to the end of the line.
    long resume = windowEnd == lineEnd ? windowEnd : -1;
    for (const StyleRun& run : styling.runs) {
        if (resume >= 0) break;
        if (run.style != DefaultStyle) continue;
        for (size_t k = run.start; k < run.start + run.length; ++k) {
            const long at = restart + long(k);
            if (at >= edit.to && isBlank(near[k]) && at + 1 < windowEnd &&
                styleAt(at) == DefaultStyle) {
                resume = at + 1;
                break;
            }
        }
    }
    if (resume < 0) return;
    std::string styles;
    styles.reserve(size_t(resume - restart));
    for (const StyleRun& run : styling.runs) {
        const size_t end = std::min(run.start + run.length, size_t(resume - restart));
        if (run.start >= end) break;
        styles.append(end - run.start, char(run.style));
    }
    startStyling(int(restart));
    sci.setStyles(long(styles.size()), styles.data());
    states_.setCarry(line, tokenizer_->lineCarry(text.range(lineFrom, lineEnd)));
    states_.setStyled(line, state);
}

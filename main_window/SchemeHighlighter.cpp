#include "SchemeHighlighter.h"

#include <Qsci/qsciscintilla.h>

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <string>
#include <string_view>
#include <utility>

#include "Fonts.h"

namespace {

using Sci = QsciScintillaBase;

// The editor's own font at 13 px for every style: the scheme picks colours
// and weights, never the face or the size.
QFont editorFont(const TextStyle& style = {})
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    QFont font = textFont(13, screen ? screen->logicalDotsPerInchY() : 96.0);
    font.setBold(style.bold);
    font.setItalic(style.italic);
    return font;
}

QColor rgb(int color)
{
    return QColor::fromRgb(QRgb(color));
}

CarriedState carriedState(long lineState)
{
    return lineState == long(CarriedState::InBlockComment) ? CarriedState::InBlockComment
                                                           : CarriedState::Normal;
}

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
    caseSensitive_ = scheme.caseSensitive;
    descriptions_ = {"Default", "Comment", "String", "Number", "Symbol"};
    for (const KeywordGroup& group : scheme.keywordGroups)
        descriptions_.push_back(QString::fromStdString(group.name));
    applyStyles(scheme);
    restyleLazily();
}

void SchemeHighlighter::clearScheme()
{
    tokenizer_.reset();
    caseSensitive_ = true;
    descriptions_ = {"Default"};
    applyStyles(Scheme{});
    restyleLazily();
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
    for (int style = DefaultStyle + 1; style < scheme.styleCount(); ++style) {
        const TextStyle look = scheme.style(style);
        setColor(rgb(look.color), style);
        setPaper(rgb(scheme.background), style);
        setFont(editorFont(look), style);
    }
}

// Marks the whole document unstyled without styling any of it: the next paint
// asks for the lines in view only.
void SchemeHighlighter::restyleLazily()
{
    forgetStyling();
    QsciScintilla* sci = editor();
    if (!sci) return;
    startStyling(0);
    sci->viewport()->update();
}

void SchemeHighlighter::forgetStyling()
{
    styledTo_ = 0;
    dirty_.clear();
    insertion_ = {};
}

void SchemeHighlighter::setEditor(QsciScintilla* newEditor)
{
    if (QsciScintilla* old = editor()) disconnect(old, nullptr, this, nullptr);
    QsciLexerCustom::setEditor(newEditor);
    forgetStyling();
    document_ = nullptr;
    if (!newEditor) return;
    // The notices that come before each change, which the editor asks for in
    // any case; those after a change cost a pass over the text.
    connect(newEditor, &QsciScintillaBase::SCN_MODIFIED, this,
            [this](int position, int type, const char*, int length) {
                changeComing(position, type, length);
            });
}

long SchemeHighlighter::send(unsigned int message, long wParam) const
{
    return editor()->SendScintilla(message, (unsigned long)wParam);
}

long SchemeHighlighter::lineOf(long position) const
{
    return send(Sci::SCI_LINEFROMPOSITION, position);
}

void SchemeHighlighter::catchUp()
{
    // A document read from a file replaces the component's document without
    // a notice; what was known of the old one is of no use.
    const void* document = editor()->SendScintillaPtrResult(Sci::SCI_GETDOCPOINTER);
    if (document != document_) {
        document_ = document;
        forgetStyling();
    }
    settleInsertion();
}

void SchemeHighlighter::changeComing(long position, int type, long length)
{
    catchUp();
    if (type & Sci::SC_MOD_BEFOREINSERT) {
        insertion_ = {position, length};
    } else if (type & Sci::SC_MOD_BEFOREDELETE) {
        const long first = lineOf(position);
        linesChanged(first, first - lineOf(position + length));
    }
}

void SchemeHighlighter::settleInsertion()
{
    const Insertion made = std::exchange(insertion_, {});
    if (made.length <= 0) return;
    const long first = lineOf(made.position);
    linesChanged(first, lineOf(made.position + made.length) - first);
}

// Line `first` changed, and `added` lines came in after it (or -added lines
// after it went, their text joined to it).
void SchemeHighlighter::linesChanged(long first, long added)
{
    const auto moved = [first, added](long line) {
        return line <= first ? line : std::max(first, line + added);
    };
    if (styledTo_ > first) styledTo_ = std::max(first + 1, moved(styledTo_));
    for (Lines& lines : dirty_) lines = {moved(lines.first), moved(lines.last)};
    markDirty({first, first + std::max(added, 0L)});
}

void SchemeHighlighter::markDirty(Lines lines)
{
    // Kept in order and apart: few, as each styling takes away what it passes.
    std::vector<Lines> merged;
    merged.reserve(dirty_.size() + 1);
    bool placed = false;
    for (const Lines& d : dirty_) {
        if (!placed && lines.first < d.first) {
            merged.push_back(lines);
            placed = true;
        }
        merged.push_back(d);
    }
    if (!placed) merged.push_back(lines);
    dirty_.clear();
    for (const Lines& d : merged) {
        if (!dirty_.empty() && d.first <= dirty_.back().last + 1)
            dirty_.back().last = std::max(dirty_.back().last, d.last);
        else
            dirty_.push_back(d);
    }
}

const SchemeHighlighter::Lines* SchemeHighlighter::dirtyFrom(long line) const
{
    for (const Lines& d : dirty_)
        if (d.last >= line) return &d;
    return nullptr;
}

bool SchemeHighlighter::dirty(long line) const
{
    const Lines* d = dirtyFrom(line);
    return d && d->first <= line;
}

void SchemeHighlighter::cleanBefore(long line)
{
    std::erase_if(dirty_, [line](const Lines& d) { return d.last < line; });
    if (!dirty_.empty()) dirty_.front().first = std::max(dirty_.front().first, line);
}

namespace {

// The component's text a window at a time, so that styling many lines never
// copies them all at once.
class TextWindow {
public:
    explicit TextWindow(QsciScintilla& sci, long length) : sci_(sci), length_(length) {}

    std::string_view range(long start, long end)
    {
        if (start < from_ || end > to_) {
            constexpr long kWindow = 64 * 1024;
            from_ = start;
            to_ = std::max(end, std::min(start + kWindow, length_));
            text_.resize(size_t(to_ - from_) + 1);
            sci_.SendScintilla(Sci::SCI_GETTEXTRANGE, from_, to_, text_.data());
        }
        return std::string_view(text_).substr(size_t(start - from_), size_t(end - start));
    }

private:
    QsciScintilla& sci_;
    const long length_;
    std::string text_;
    long from_ = 0, to_ = 0;
};

}  // namespace

void SchemeHighlighter::styleText(int start, int end)
{
    QsciScintilla* sci = editor();
    if (!sci || end <= start) return;
    catchUp();
    if (!tokenizer_) {
        startStyling(start);
        setStyling(end - start, DefaultStyle);
        return;
    }
    const long lineCount = send(Sci::SCI_GETLINECOUNT);
    const long length = send(Sci::SCI_GETLENGTH);
    const auto lineStart = [&](long line) {
        return line < lineCount ? send(Sci::SCI_POSITIONFROMLINE, line) : length;
    };
    TextWindow text(*sci, length);

    // Scintilla starts at a line start; finishing the last line keeps every
    // styled line whole, so its line state is always true.
    long line = lineOf(start);
    const long last = lineOf(end - 1);
    CarriedState state =
        line > 0 ? carriedState(send(Sci::SCI_GETLINESTATE, line - 1)) : CarriedState::Normal;
    startStyling(int(lineStart(line)));
    bool converged = false;
    while (line <= last) {
        const bool asItWas = line < styledTo_ && !dirty(line);
        const long endedBefore = send(Sci::SCI_GETLINESTATE, line);
        const long from = lineStart(line);
        const long contentEnd = send(Sci::SCI_GETLINEENDPOSITION, line);
        const long next = lineStart(line + 1);
        const LineStyling styling = tokenizer_->styleLine(text.range(from, contentEnd), state);
        for (const StyleRun& run : styling.runs) setStyling(int(run.length), run.style);
        if (next > contentEnd) setStyling(int(next - contentEnd), DefaultStyle);
        state = styling.endState;
        sci->SendScintilla(Sci::SCI_SETLINESTATE, (unsigned long)line, long(state));
        styledTo_ = std::max(styledTo_, ++line);
        if (!asItWas || long(state) != endedBefore) continue;
        // The lines that follow start as they did: up to the next changed or
        // unstyled line they keep their styles.
        const Lines* changed = dirtyFrom(line);
        const long resume =
            changed ? std::min(std::max(line, changed->first), styledTo_) : styledTo_;
        if (resume == line) continue;
        line = resume;
        converged = true;
        startStyling(int(lineStart(line)));
        if (line <= last) {
            converged = false;
            state = carriedState(send(Sci::SCI_GETLINESTATE, line - 1));
        }
    }
    // Every line above `line` is now right. The next one was styled after a
    // line that may end differently now, unless the styling just skipped to it.
    cleanBefore(line);
    if (!converged && line < styledTo_) markDirty({line, line});
}

#include "SchemeHighlighter.h"

#include <Qsci/qsciscintilla.h>

#include <QGuiApplication>
#include <QScreen>

#include <string>

#include "Fonts.h"

namespace {

using Sci = QsciScintillaBase;

// The editor's own font, Courier New at 13 px, for every style: the scheme
// picks colours and weights, never the face or the size. The component takes
// sizes in points only (a pixel-sized QFont reaches it as -1 pt and shows at
// its 2 pt floor), so the 13 px go over as points at the screen's resolution.
QFont editorFont(const TextStyle& style = {})
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    const qreal dotsPerInch = screen ? screen->logicalDotsPerInchY() : 96.0;
    QFont font(installedFamily("Courier New"));
    font.setPointSizeF(13.0 * 72.0 / dotsPerInch);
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
    QsciScintilla* sci = editor();
    if (!sci) return;
    startStyling(0);
    sci->viewport()->update();
}

void SchemeHighlighter::styleText(int start, int end)
{
    QsciScintilla* sci = editor();
    if (!sci || end <= start) return;
    if (!tokenizer_) {
        startStyling(start);
        setStyling(end - start, DefaultStyle);
        return;
    }
    // Scintilla starts at a line start; finishing the last line keeps every
    // styled line whole, so its line state is always true.
    styleLines(sci->SendScintilla(Sci::SCI_LINEFROMPOSITION, start),
               sci->SendScintilla(Sci::SCI_LINEFROMPOSITION, end - 1));
}

void SchemeHighlighter::styleLines(long firstLine, long lastLine)
{
    QsciScintilla* sci = editor();
    auto send = [sci](unsigned int message, long wParam = 0) {
        return sci->SendScintilla(message, (unsigned long)wParam);
    };
    auto lineStart = [&](long line) {
        return line < send(Sci::SCI_GETLINECOUNT) ? send(Sci::SCI_POSITIONFROMLINE, line)
                                                  : send(Sci::SCI_GETLENGTH);
    };
    const long rangeStart = lineStart(firstLine);
    const long rangeEnd = lineStart(lastLine + 1);
    std::string text(size_t(rangeEnd - rangeStart) + 1, '\0');
    sci->SendScintilla(Sci::SCI_GETTEXTRANGE, rangeStart, rangeEnd, text.data());

    CarriedState state = CarriedState::Normal;
    if (firstLine > 0) state = carriedState(send(Sci::SCI_GETLINESTATE, firstLine - 1));
    startStyling(int(rangeStart));
    for (long line = firstLine; line <= lastLine; ++line) {
        const long start = lineStart(line);
        const long contentEnd = send(Sci::SCI_GETLINEENDPOSITION, line);
        const std::string_view content(text.data() + (start - rangeStart),
                                       size_t(contentEnd - start));
        const LineStyling styling = tokenizer_->styleLine(content, state);
        for (const StyleRun& run : styling.runs) setStyling(int(run.length), run.style);
        const long breakLength = lineStart(line + 1) - contentEnd;
        if (breakLength > 0) setStyling(int(breakLength), DefaultStyle);
        state = styling.endState;
        sci->SendScintilla(Sci::SCI_SETLINESTATE, (unsigned long)line, long(state));
    }
}

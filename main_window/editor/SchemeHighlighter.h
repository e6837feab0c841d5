#pragma once

#include <Qsci/qscilexercustom.h>

#include <optional>
#include <string>
#include <vector>

#include "LineStates.h"
#include "Scheme.h"

class ScintillaEditor;

// Colours the editor by a scheme, where the editor shows text and nowhere
// else, so that a jump to the end of a 200 MB document styles a screenful.
//
// The component asks for styles from the first line it holds none for down
// to what it shows next, which after a jump to the end would be the whole
// file. Styling a line needs only the state it starts in, and that follows
// from the lines' carries (LineStates), scanned once over the whole document
// when it arrives and again, line by line, where it changes. So the
// highlighter styles the lines of a request that are in view (the whole
// request when it is small) and tells the component the rest is done; the
// lines it passed over are styled just before they are first painted, as
// are lines whose start state changed since they were styled.
//
// Without a scheme every character has the default style.
class SchemeHighlighter : public QsciLexerCustom {
    Q_OBJECT
public:
    explicit SchemeHighlighter(QObject* parent = nullptr);

    // Takes the scheme's styles and words and drops the document's styling,
    // so that the component styles again only what it shows next.
    void setScheme(const Scheme& scheme);
    void clearScheme();
    // On a dark desktop the scheme's [Dark] looks, and the editor's caret and
    // margins to match; the light looks otherwise, exactly as the scheme has
    // them. Told again whenever the desktop's palette changes.
    void setDark(bool dark);
    bool dark() const { return dark_; }
    // Whether the application's palette is a dark one.
    static bool paletteIsDark();
    // The library's functions, drawn in the scheme's style for them (with or
    // without a scheme, kept for the next one). The document is styled again
    // as it is next shown.
    void setFunctionNames(std::vector<std::string> names);
    bool hasScheme() const { return tokenizer_.has_value(); }
    const SchemeTokenizer* tokenizer() const { return tokenizer_ ? &*tokenizer_ : nullptr; }
    // The state `line` starts in, as the styling finds it (with a scheme).
    CarriedState startStateOf(long line);

    const char* language() const override { return "JOV mission code"; }
    QString description(int style) const override;
    bool caseSensitive() const override { return caseSensitive_; }
    void styleText(int start, int end) override;
    void setEditor(QsciScintilla* editor) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // A change the component told of before making it.
    struct Change {
        long position = -1;
        long length = 0;
        bool insertion = false;
        long linesBefore = 0;
    };
    struct View {
        long first = 0, last = -1;
    };

    void applyStyles(const Scheme& scheme);
    void restyleLazily();
    void catchUp();
    void scanDocument();
    bool scanInParts(long length);
    void changeComing(long position, int type, long length);
    void settleChange();
    void knowLinesBefore(long line);
    void knowLine(long line);
    View linesInView(long margin) const;
    void beforePaint();
    void styleLines(long first, long last);
    void noteLineEdit(const Change& made, long line);
    void restyleNearEdit(long line, CarriedState state);
    // The editor styled, through whose typed calls the highlighter reaches
    // the component: always a ScintillaEditor.
    const ScintillaEditor& component() const;
    long lineOf(long position) const;
    long lineStart(long line) const;

    std::optional<SchemeTokenizer> tokenizer_;
    // The scheme whose looks are shown (none: no scheme), and which of them.
    std::optional<Scheme> scheme_;
    bool dark_ = false;
    // The caret and margins are ours while dark looks are shown.
    bool darkenedNow_ = false;
    void applyLooks();
    std::vector<std::string> functionNames_;
    std::vector<QString> descriptions_;
    bool caseSensitive_ = true;

    // What is known of the document's lines: their carries, and the lines
    // whose styles in the component are right for their start state. The
    // component's notice of a change comes before the change: its lines are
    // counted at the next notice, styling or paint.
    LineStates states_;
    bool scanned_ = false;
    Change change_;
    // An edit inside one long line whose styles were right: where its bytes
    // changed (component positions, after the edit), so that the line is
    // styled again from just before them to where the tokens fall as they
    // did, not whole. Only while no other line changes.
    struct LineEdit {
        long line = -1;
        long from = 0, to = 0;
        CarriedState start = CarriedState::Normal;
    };
    LineEdit lineEdit_;
    // A blank outside strings and comments always ends a token: no opener of
    // the scheme holds one.
    bool blanksEndTokens_ = false;
    const void* document_ = nullptr;
};

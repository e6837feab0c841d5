#pragma once

#include <Qsci/qscilexercustom.h>

#include <optional>
#include <vector>

#include "Scheme.h"

// Colours the editor by a scheme. Scintilla asks for the lines it is about to
// show and nothing more, so a long file costs no more than the screenful in
// view. Each line's state (inside a block comment or not) is kept as the
// component's line state, where the next line starts from.
//
// Scintilla forgets everything below an edit: it asks again from the edited
// line down to whatever is shown next, which after a jump to the end of a
// large file would be the whole file again. The highlighter remembers which
// lines it has styled and which have changed since, and once a restyled line
// ends in the state it ended in before, it skips the lines that are as they
// were: an edit costs the lines it changed and those it really affects.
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
    bool hasScheme() const { return tokenizer_.has_value(); }

    const char* language() const override { return "JOV mission code"; }
    QString description(int style) const override;
    bool caseSensitive() const override { return caseSensitive_; }
    void styleText(int start, int end) override;
    void setEditor(QsciScintilla* editor) override;

private:
    struct Lines {
        long first = 0;
        long last = 0;
    };
    struct Insertion {
        long position = -1;
        long length = 0;
    };

    void applyStyles(const Scheme& scheme);
    void restyleLazily();
    void forgetStyling();
    void catchUp();
    void changeComing(long position, int type, long length);
    void settleInsertion();
    void linesChanged(long first, long added);
    void markDirty(Lines lines);
    const Lines* dirtyFrom(long line) const;
    bool dirty(long line) const;
    void cleanBefore(long line);
    long send(unsigned int message, long wParam = 0) const;
    long lineOf(long position) const;

    std::optional<SchemeTokenizer> tokenizer_;
    std::vector<QString> descriptions_;
    bool caseSensitive_ = true;

    // Lines [0, styledTo_) have been styled with this scheme, in this
    // document; the lines of dirty_ may have changed since, or follow a line
    // that now ends differently. The component's notice of an insertion
    // comes before the text is in: its lines are counted at the next notice
    // or styling.
    long styledTo_ = 0;
    std::vector<Lines> dirty_;
    Insertion insertion_;
    const void* document_ = nullptr;
};

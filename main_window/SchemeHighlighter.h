#pragma once

#include <Qsci/qscilexercustom.h>

#include <optional>

#include "Scheme.h"

// Colours the editor by a scheme. Scintilla asks for the lines it is about to
// show and nothing more, so a long file costs no more than the screenful in
// view. Each line's state (inside a block comment or not) is kept as the
// component's line state, where the next line starts from.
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

private:
    void applyStyles(const Scheme& scheme);
    void styleLines(long firstLine, long lastLine);
    void restyleLazily();

    std::optional<SchemeTokenizer> tokenizer_;
    std::vector<QString> descriptions_;
    bool caseSensitive_ = true;
};

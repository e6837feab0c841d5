#pragma once

#include <QObject>
#include <string>
#include <vector>

class ScintillaEditor;
class SchemeHighlighter;

// The bracket beside the caret and its partner, highlighted: brackets in
// comments and strings, as the scheme has them, are passed over, and kinds
// must match. A bracket that closes another kind, or whose partner is missing
// up to the document's end, shows in the error colour. The partner is looked
// for a few thousand lines away at most, so that no caret move waits on a
// long document; past that reach nothing is highlighted.
class BracketMatch : public QObject {
    Q_OBJECT
public:
    BracketMatch(ScintillaEditor& editor, SchemeHighlighter& highlighter);

    // The caret to the partner of the bracket beside it; with `select` the
    // text up to and with it is selected. False when there is none in reach.
    bool goToPartner(bool select);

    // Where the partner of the bracket at `position` is: -1 none (an error),
    // -2 not in reach or no bracket in code there.
    long partnerOf(long position);

    static constexpr long kReachLines = 5000;

private:
    struct Bracket {
        long position;
        char c;
    };
    void update();
    long bracketBesideCaret();
    // The code brackets of lines [first, last], in order.
    std::vector<Bracket> codeBrackets(long first, long last);

    ScintillaEditor& editor_;
    SchemeHighlighter& highlighter_;
    std::string line_;
};

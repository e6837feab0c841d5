#pragma once

#include "Feature.h"

class BracketMatch;

// The matching bracket: the pair beside the caret highlighted as the caret
// moves (BracketMatch), and the two commands that go to the partner, Ctrl+B,
// or select up to it, Ctrl+Shift+B.
class BracketFeature : public Feature {
    Q_OBJECT
public:
    explicit BracketFeature(FeatureHost& host);

    void goToPartner();      // MatchBracket1
    void selectToPartner();  // SelectToBracket1

    BracketMatch& match() const { return *match_; }

private:
    BracketMatch* match_;
};

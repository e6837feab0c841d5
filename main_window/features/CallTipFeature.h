#pragma once

#include "Feature.h"

class CallTip;
class QLabel;

// The tips of the library's functions (CallTip): the parameters of the call
// being written, a name's entry on Ctrl+Shift+Space or under the mouse, and
// the status line's label that a screen reader hears the tip from. A tip
// over a marked problem says the problem too.
class CallTipFeature : public Feature {
    Q_OBJECT
public:
    explicit CallTipFeature(FeatureHost& host);

    void showParameters();  // ShowParameters1, Ctrl+Shift+Space

    CallTip& tip() const { return *tip_; }
    QLabel& label() const { return *label_; }

    void windowBuilt() override;
    void schemeLoaded(const SchemeInUse& scheme) override;

private:
    CallTip* tip_;
    QLabel* label_ = nullptr;
};

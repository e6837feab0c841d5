#pragma once

#include <string>

#include "Feature.h"

// Whole lines at once (LineEdits): the selected lines a tab further in, one
// tab stop back out, and commented out or back in with the scheme's line
// comment, which it learns as the scheme is read.
class LineEditsFeature : public Feature {
    Q_OBJECT
public:
    explicit LineEditsFeature(FeatureHost& host) : Feature(host) {}

    void indent();         // Indent1, Ctrl+]
    void outdent();        // Outdent1, Ctrl+[
    void toggleComment();  // ToggleComment1, Ctrl+/

    void schemeLoaded(const SchemeInUse& scheme) override;

private:
    // None without a scheme.
    std::string lineComment_;
};

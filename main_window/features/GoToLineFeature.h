#pragma once

#include "Feature.h"

// Go to line... (Ctrl+G): asks for a line number and puts the caret at the
// start of that line, in view; a number that is no line of the document is
// said in a box, with the document's range.
class GoToLineFeature : public Feature {
    Q_OBJECT
public:
    explicit GoToLineFeature(FeatureHost& host) : Feature(host) {}

    void goToLine();  // GoToLine1
};

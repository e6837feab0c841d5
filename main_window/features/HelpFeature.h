#pragma once

#include "Feature.h"

// The Help menu's additions (HelpGuide): the program's own guide in the
// system's browser, and the list of every command with its keys.
class HelpFeature : public Feature {
    Q_OBJECT
public:
    explicit HelpFeature(FeatureHost& host) : Feature(host) {}

    void openGuide();      // UserGuide1: "User guide"
    void showShortcuts();  // KeyboardShortcuts1: "Keyboard shortcuts"
};

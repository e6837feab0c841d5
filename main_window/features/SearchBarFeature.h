#pragma once

#include "Feature.h"

class SearchBar;

// The search bar below the editor (SearchBar), beside the design's Find and
// Replace: F3 opens it or goes to its next hit, Shift+F3 to the previous
// one; its options are kept in the settings.
class SearchBarFeature : public Feature {
    Q_OBJECT
public:
    explicit SearchBarFeature(FeatureHost& host);

    void findNext();      // SearchBar1, F3
    void findPrevious();  // SearchPrevious1, Shift+F3

    SearchBar& bar() const { return *bar_; }

    void settingsApplied() override;

private:
    SearchBar* bar_;
};

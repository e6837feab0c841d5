#pragma once

#include <string>

#include "Feature.h"

class FindInFiles;

// Find in files (Ctrl+Shift+F): the panel at the foot of the page
// (FindInFiles) opens with the selection, when it is one line, or else the
// word at the caret; a match chosen loads its file as Fast view loads one,
// unless it is the document's own, and puts the caret on the match.
class FindInFilesFeature : public Feature {
    Q_OBJECT
public:
    explicit FindInFilesFeature(FeatureHost& host);

    void open();  // FindInFiles1

    FindInFiles& panel() const { return *panel_; }

private:
    void openHit(const std::string& path, int line, int offset);

    FindInFiles* panel_;
};

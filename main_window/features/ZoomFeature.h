#pragma once

#include "Feature.h"

// The text's size: Larger text, Smaller text and Normal text size, and the
// zoom the author last chose kept in the settings (Editor, Zoom). Ctrl+wheel
// zooms in the component itself; every way ends in the same place, which
// fits the gutter and the lines' height to the new size.
class ZoomFeature : public Feature {
    Q_OBJECT
public:
    explicit ZoomFeature(FeatureHost& host) : Feature(host) {}

    void zoomIn();      // ZoomIn1, Ctrl+plus, Ctrl+=
    void zoomOut();     // ZoomOut1, Ctrl+minus
    void zoomNormal();  // ZoomNormal1, Ctrl+0

    void windowBuilt() override;
    void settingsApplied() override;

private:
    void apply();
};

#pragma once

#include "Feature.h"

class QMimeData;

// Files dropped on the window or on the editor: local files only, the first
// loaded here as the browser loads a file, each other opened in a second
// window. Text dragged within the editor is moved as before.
class DroppedFilesFeature : public Feature {
    Q_OBJECT
public:
    explicit DroppedFilesFeature(FeatureHost& host) : Feature(host) {}

    void windowBuilt() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Whether `data` is files this takes; with `drop`, they are taken.
    bool take(const QMimeData* data, bool drop);
};

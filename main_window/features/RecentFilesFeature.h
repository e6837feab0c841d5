#pragma once

#include <string>

#include "Feature.h"

// File > Recent files: the documents last loaded or saved (RecentFiles keeps
// the list in the settings), numbered for the keyboard, filled each time the
// submenu opens; one that is gone is taken off the list with a word why.
class RecentFilesFeature : public Feature {
    Q_OBJECT
public:
    explicit RecentFilesFeature(FeatureHost& host) : Feature(host) {}

    // The submenu, made when the File menu's layout places it.
    QMenu* menu() const { return menu_; }

    QMenu* submenu(std::string_view title, QMenu& parent) override;

private:
    void fill();
    void open(const std::string& path);

    QMenu* menu_ = nullptr;
};

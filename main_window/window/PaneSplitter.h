#pragma once

#include <QSplitter>

#include <functional>

// Two panes of the window with a handle between them that the author drags:
// the browser beside the document, the editor beside the Blocks list, the
// editor above the Problems list. A double click on the handle gives the
// pane its first size back. Each move tells `chosen` the size of the pane the
// splitter keeps (its `kept` one), for the settings.
class PaneSplitter : public QSplitter {
    Q_OBJECT
public:
    PaneSplitter(Qt::Orientation orientation, int kept, QWidget* parent = nullptr);

    // The size the kept pane starts at and a double click gives back.
    void setFirstSize(int size) { firstSize_ = size; }
    // The kept pane at `size`, the other taking the rest.
    void setKeptSize(int size);
    int keptSize() const;
    void onChosen(std::function<void(int)> chosen) { chosen_ = std::move(chosen); }

protected:
    QSplitterHandle* createHandle() override;

private:
    friend class PaneHandle;
    void giveFirstSizeBack();

    int kept_;
    int firstSize_ = 0;
    std::function<void(int)> chosen_;
};

/*
 * Both a drag and a double click on the handle end in chosen_ with the kept pane's resulting size,
 * while setKeptSize called from outside reports nothing.
 */
#include "PaneSplitter.h"

#include <QMouseEvent>

class PaneHandle : public QSplitterHandle {
public:
    PaneHandle(Qt::Orientation orientation, PaneSplitter* parent)
        : QSplitterHandle(orientation, parent), splitter_(parent)
    {
    }

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override
    {
        splitter_->giveFirstSizeBack();
        event->accept();
    }

private:
    PaneSplitter* splitter_;
};

PaneSplitter::PaneSplitter(Qt::Orientation orientation, int kept, QWidget* parent)
    : QSplitter(orientation, parent), kept_(kept)
{
    setChildrenCollapsible(false);
    setHandleWidth(4);
    connect(this, &QSplitter::splitterMoved, this, [this] {
        if (chosen_) chosen_(keptSize());
    });
}

QSplitterHandle* PaneSplitter::createHandle()
{
    return new PaneHandle(orientation(), this);
}

int PaneSplitter::keptSize() const
{
    const QList<int> now = sizes();
    return kept_ < now.size() ? now[kept_] : 0;
}

void PaneSplitter::setKeptSize(int size)
{
    QList<int> now = sizes();
    if (now.size() != 2) return;
    const int total = now[0] + now[1];
    if (total <= 0) return;
    // The total stays as it was: panes of 200 and 600 with kept_ 0 and size 250 become 250 and
    // 550, and a size of 900 is cut to 800.
    now[kept_] = std::min(size, total);
    now[1 - kept_] = total - now[kept_];
    setSizes(now);
}

void PaneSplitter::giveFirstSizeBack()
{
    if (firstSize_ <= 0) return;
    setKeptSize(firstSize_);
    // setSizes emits no splitterMoved, so the new size is reported here.
    if (chosen_) chosen_(keptSize());
}

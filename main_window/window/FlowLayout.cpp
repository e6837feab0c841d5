/*
 * Wraps a layout's items into rows, with one routine both measuring and placing them. The arrange
 * method works row by row from size hints: setGeometry has it move the items, while heightForWidth
 * runs it only for the height, so both break rows alike at a given width. The layout owns its
 * items until takeAt hands them to the caller.
 */
#include "FlowLayout.h"

#include <QWidget>
#include <algorithm>

FlowLayout::FlowLayout(QWidget* parent, int spacing) : QLayout(parent)
{
    setSpacing(spacing);
    setContentsMargins(0, 0, 0, 0);
}

// Frees the items still held; takeAt returns null on an empty list, which ends the loop.
FlowLayout::~FlowLayout()
{
    while (QLayoutItem* item = takeAt(0)) delete item;
}

void FlowLayout::addItem(QLayoutItem* item)
{
    items_.append(item);
}

QLayoutItem* FlowLayout::takeAt(int index)
{
    return index >= 0 && index < items_.size() ? items_.takeAt(index) : nullptr;
}

QSize FlowLayout::minimumSize() const
{
    // Any width down to the widest single item works: the rows simply grow.
    QSize size;
    for (const QLayoutItem* item : items_) size = size.expandedTo(item->minimumSize());
    const QMargins m = contentsMargins();
    return size + QSize(m.left() + m.right(), m.top() + m.bottom());
}

void FlowLayout::setGeometry(const QRect& rect)
{
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

int FlowLayout::arrange(const QRect& rect, bool apply) const
{
    const QRect room = rect.marginsRemoved(contentsMargins());
    // A negative spacing counts as none, so neighbours never overlap.
    const int gap = std::max(0, spacing());
    int y = room.y();
    int used = 0;
    // Each row is measured first, then placed, so that its items share one
    // centre line whatever their heights.
    for (qsizetype first = 0; first < items_.size();) {
        qsizetype last = first;
        int width = 0, height = 0;
        for (; last < items_.size(); ++last) {
            const QLayoutItem* item = items_[last];
            if (item->isEmpty()) continue;
            const QSize hint = item->sizeHint();
            const int next = width == 0 ? hint.width() : width + gap + hint.width();
            // A row's first item is taken even when wider than the room, so the outer loop always
            // advances. With room 100, gap 4 and widths 40, 50, 30, the row reaches 94; the third
            // would make 128 and starts the next row.
            if (width != 0 && next > room.width()) break;
            width = next;
            height = std::max(height, hint.height());
        }
        if (apply) {
            int x = room.x();
            for (qsizetype i = first; i < last; ++i) {
                QLayoutItem* item = items_[i];
                if (item->isEmpty()) continue;
                const QSize hint = item->sizeHint();
                item->setGeometry(QRect(QPoint(x, y + (height - hint.height()) / 2), hint));
                x += hint.width() + gap;
            }
        }
        // A row of empty items adds neither height nor gap. The gap below the last row is not
        // counted: two rows of 20 with gap 4 use 44.
        if (height > 0) {
            used = y + height - room.y();
            y += height + gap;
        }
        first = last;
    }
    const QMargins m = contentsMargins();
    return used + m.top() + m.bottom();
}

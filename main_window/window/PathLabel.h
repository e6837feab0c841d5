#pragma once

#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QTextDocument>

// The save path in one line: a path too long for the panel loses its middle,
// and the tooltip shows it whole. A path has no blanks to wrap at, and a
// wrapping label costs a text layout on every measuring.
class PathLabel : public QLabel {
public:
    PathLabel() { setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed); }

    // One line high, empty or not, so that the panel below never moves.
    QSize sizeHint() const override
    {
        const QMargins m = contentsMargins();
        return {m.left() + m.right(), fontMetrics().height() + m.top() + m.bottom()};
    }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    bool event(QEvent* event) override
    {
        if (event->type() == QEvent::ToolTip)
            setToolTip(Qt::convertFromPlainText(text(), Qt::WhiteSpaceNoWrap));
        return QLabel::event(event);
    }
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        const QRect room = contentsRect();
        painter.drawText(room, Qt::AlignLeft | Qt::AlignVCenter,
                         fontMetrics().elidedText(text(), Qt::ElideMiddle, room.width()));
    }
};

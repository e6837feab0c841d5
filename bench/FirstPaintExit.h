#pragma once

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QTimer>
#include <QWidget>
#include <cstdlib>

// Ends the process as soon as `painted` has painted once: bench/run.sh times
// start-up and opening a file that way, from the start of the process to the
// first paint. The process ends on the spot (no settings written, no widgets
// torn down), so that the figure holds the way to the first paint and nothing
// after it. The benchmarks' build of the editor (jovedit_firstpaint) and their
// bare window both end here, so that their figures end at the same point.
inline void exitAfterFirstPaint(QWidget* painted)
{
    class ExitAfterFirstPaint : public QObject {
    public:
        using QObject::QObject;

    protected:
        bool eventFilter(QObject* watched, QEvent* event) override
        {
            if (event->type() == QEvent::Paint && !exiting_) {
                exiting_ = true;
                QTimer::singleShot(0, qApp, [] { std::_Exit(0); });
            }
            return QObject::eventFilter(watched, event);
        }

    private:
        bool exiting_ = false;
    };
    painted->installEventFilter(new ExitAfterFirstPaint(painted));
}

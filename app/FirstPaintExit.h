#pragma once

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QTimer>
#include <QWidget>
#include <cstdlib>

// JOV_EXIT_AFTER_FIRST_PAINT=1 ends the process as soon as `painted` has
// painted once: bench/run.sh times start-up and opening a file that way, from
// the start of the process to the first paint. The process ends on the spot
// (no settings written, no widgets torn down), so that the figure holds the
// way to the first paint and nothing after it. The editor and the benchmarks'
// bare window both end here, so that their figures end at the same point.
inline void exitAfterFirstPaintWhenAsked(QWidget* painted)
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
    if (qgetenv("JOV_EXIT_AFTER_FIRST_PAINT") != "1") return;
    painted->installEventFilter(new ExitAfterFirstPaint(painted));
}

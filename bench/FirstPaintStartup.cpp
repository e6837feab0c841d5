// Linked into the benchmarks' build of the editor (jovedit_firstpaint) alone:
// as the application object comes up, it starts watching for the editor's
// first paint and ends the process there. The program itself knows nothing
// of it.
#include <QAbstractScrollArea>
#include <QCoreApplication>
#include <QEvent>
#include <QWidget>

#include "FirstPaintExit.h"

namespace {

// Waits for the editor's text area: the widget whose parent is SynEdit1.
class EditorAppears : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show && watched->isWidgetType()) {
            auto* widget = static_cast<QWidget*>(watched);
            if (widget->objectName() == QLatin1String("SynEdit1")) {
                exitAfterFirstPaint(static_cast<QAbstractScrollArea*>(widget)->viewport());
                qApp->removeEventFilter(this);
            }
        }
        return QObject::eventFilter(watched, event);
    }
};

void watchForTheEditor()
{
    qApp->installEventFilter(new EditorAppears(qApp));
}

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(watchForTheEditor)

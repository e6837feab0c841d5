/*
 * Speaks short sentences to assistive tools through an undrawn child widget of a window, whose
 * interface has the notification role. A call to `say` finds that child from a widget in the same
 * window and queues the sentence; `tell` then makes it the accessible name and sends a show event.
 * The interface comes from a factory that the first constructor call installs.
 */
#include "Announcer.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QPointer>
#include <QTimer>

namespace {

class AnnouncerAccessible final : public QAccessibleWidget {
public:
    explicit AnnouncerAccessible(QWidget* announcer)
        : QAccessibleWidget(announcer, QAccessible::Notification)
    {
    }

    // Never drawn, but showing whenever it speaks: a screen reader passes by
    // what is not shown.
    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.invisible = false;
        s.offscreen = false;
        return s;
    }
};

QAccessibleInterface* announcerAccessible(const QString& className, QObject* object)
{
    if (className != QLatin1String("Announcer") || !object || !object->isWidgetType())
        return nullptr;
    return new AnnouncerAccessible(static_cast<QWidget*>(object));
}

}  // namespace

Announcer::Announcer(QWidget* window) : QWidget(window)
{
    static const bool installed = (QAccessible::installFactory(announcerAccessible), true);
    (void)installed;
    setObjectName("Announcer");
    setGeometry(0, 0, 0, 0);
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void Announcer::say(QWidget* inside, const QString& text)
{
    if (!inside || text.isEmpty()) return;
    auto* announcer =
        inside->window()->findChild<Announcer*>(QString(), Qt::FindDirectChildrenOnly);
    if (!announcer) return;
    QTimer::singleShot(0, announcer, [announcer = QPointer<Announcer>(announcer), text] {
        if (announcer) announcer->tell(text);
    });
}

void Announcer::tell(const QString& text)
{
    // The name is set before the event goes out: the event carries no text, so a tool reads the
    // sentence back from the interface.
    setAccessibleName(text);
    if (!QAccessible::isActive()) return;
    QAccessibleEvent shown(this, QAccessible::ObjectShow);
    QAccessible::updateAccessibility(&shown);
}

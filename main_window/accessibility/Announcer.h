#pragma once

#include <QString>
#include <QWidget>

// Says a short sentence to a screen reader, for what happened where the
// focus is not: a free structure put into the text from its box, a paste, an
// undo, the problem F8 went to. Qt 6.4's bridge has no announcement of its
// own; a notification that shows is what Orca reads aloud, whatever has the
// focus. The announcer is such a notification, one per window, never drawn:
// each sentence is its name, and its showing is told anew for each.
class Announcer : public QWidget {
    Q_OBJECT
public:
    explicit Announcer(QWidget* window);

    // Says `text` through the announcer of the window `inside` is in; does
    // nothing while no assistive tool listens, or where there is none. It is
    // told once the turn of the event loop is over, after the caret's move
    // and the focus that the same command made.
    static void say(QWidget* inside, const QString& text);

    // The sentence last said, for the tests.
    QString lastSaid() const { return accessibleName(); }

private:
    void tell(const QString& text);
};

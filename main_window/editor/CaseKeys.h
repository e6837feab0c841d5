#pragma once

#include <QKeySequence>
#include <QList>
#include <QObject>

class ScintillaEditor;

// Wires Alt+Up, Alt+Down and Alt+T to the case changes of the word at the
// caret (CaseChange); the rules are there.
class CaseKeys : public QObject {
    Q_OBJECT
public:
    explicit CaseKeys(ScintillaEditor* editor);

    // The keys, which the editor component must leave to this object.
    static QList<QKeySequence> keys();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    ScintillaEditor* editor_;
};

#pragma once

#include <QObject>

class ScintillaEditor;

// Alt+Up, Alt+Down and Alt+T: upper-, lower- and title-case the word at the
// caret (not the selection), as one undo step, leaving the caret where it was.
class CaseKeys : public QObject {
    Q_OBJECT
public:
    enum class Change { Upper, Lower, Title };

    explicit CaseKeys(ScintillaEditor* editor);

    static void apply(ScintillaEditor& editor, Change change);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    ScintillaEditor* editor_;
};

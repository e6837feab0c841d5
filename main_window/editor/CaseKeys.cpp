/*
 * Filters the editor's key events, looks each key press up in one table and applies the case
 * change it finds. The same table feeds keys(), so a new row serves both.
 */
#include "CaseKeys.h"

#include <QKeyEvent>
#include <optional>

#include "CaseChange.h"
#include "ScintillaEditor.h"

namespace {

struct CaseKey {
    QKeyCombination key;
    CaseChange::Change change;
};

const CaseKey kCaseKeys[] = {
    {Qt::ALT | Qt::Key_Up, CaseChange::Change::Upper},
    {Qt::ALT | Qt::Key_Down, CaseChange::Change::Lower},
    {Qt::ALT | Qt::Key_T, CaseChange::Change::Title},
};

std::optional<CaseChange::Change> changeFor(const QKeyEvent* key)
{
    // Qt marks keypad keys with a modifier of their own; without dropping it, Alt with the
    // keypad's Up would not match.
    const QKeyCombination pressed(key->modifiers() & ~Qt::KeypadModifier, Qt::Key(key->key()));
    for (const CaseKey& entry : kCaseKeys)
        if (entry.key == pressed) return entry.change;
    return std::nullopt;
}

}  // namespace

CaseKeys::CaseKeys(ScintillaEditor* editor) : QObject(editor), editor_(editor)
{
    editor->installEventFilter(this);
}

QList<QKeySequence> CaseKeys::keys()
{
    QList<QKeySequence> keys;
    for (const CaseKey& entry : kCaseKeys) keys << QKeySequence(entry.key);
    return keys;
}

bool CaseKeys::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != editor_ ||
        (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride))
        return false;
    const auto change = changeFor(static_cast<QKeyEvent*>(event));
    if (!change) return false;
    // Qt asks this before it tries shortcuts. Accepting makes the key arrive again as a KeyPress,
    // and only then is the text changed.
    if (event->type() == QEvent::ShortcutOverride) {
        event->accept();  // the key is ours, not a menu's
        return true;
    }
    CaseChange::apply(*editor_, *change, editor_->codePage());
    return true;
}

/*
 * Turns Alt with Up, Down or T, pressed in the editor, into a change of case for the word at the
 * caret. The event filter picks the change from the key and hands it to apply, which works on any
 * editor through Scintilla messages and keeps no state. There the word goes from UTF-8 to the
 * document's code page, is cased byte by byte, and returns as UTF-8 in place of the old text.
 */
#include "CaseKeys.h"

#include <QKeyEvent>

#include "EditorText.h"
#include "ScintillaEditor.h"

CaseKeys::CaseKeys(ScintillaEditor* editor) : QObject(editor), editor_(editor)
{
    editor->installEventFilter(this);
}

bool CaseKeys::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != editor_ ||
        (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride))
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    // The keypad bit is masked out so that arrows on the keypad count too; with Shift or Ctrl
    // added, the key goes on to the editor.
    if ((key->modifiers() & ~Qt::KeypadModifier) != Qt::AltModifier) return false;
    Change change;
    switch (key->key()) {
        case Qt::Key_Up: change = Change::Upper; break;
        case Qt::Key_Down: change = Change::Lower; break;
        case Qt::Key_T: change = Change::Title; break;
        default: return false;
    }
    // Qt asks with this event before it sends the key press. The change waits for that press, or
    // one keystroke would apply it twice.
    if (event->type() == QEvent::ShortcutOverride) {
        event->accept();  // the key is ours, not a menu's
        return true;
    }
    apply(*editor_, change);
    return true;
}

void CaseKeys::apply(ScintillaEditor& editor, Change change)
{
    const long caret = editor.sci(QsciScintillaBase::SCI_GETCURRENTPOS);
    const long start = editor.sci(QsciScintillaBase::SCI_WORDSTARTPOSITION, caret, 1);
    const long end = editor.sci(QsciScintillaBase::SCI_WORDENDPOSITION, caret, 1);
    if (start >= end) return;
    // SCI_GETTEXTRANGE writes a closing NUL after the text; the extra byte holds it and is then
    // cut off.
    std::string utf8(size_t(end - start) + 1, '\0');
    editor.SendScintilla(QsciScintillaBase::SCI_GETTEXTRANGE, start, end, utf8.data());
    utf8.resize(size_t(end - start));

    const CodePage& codePage = editor.codePage();
    std::string word = EditorText::lineToDocument(utf8, codePage);
    for (size_t i = 0; i < word.size(); ++i) {
        const auto c = (unsigned char)word[i];
        // Title raises the first byte and lowers the rest, so "wORD" becomes "Word".
        const bool up = change == Change::Upper || (change == Change::Title && i == 0);
        word[i] = char(up ? codePage.upper(c) : codePage.lower(c));
    }
    const std::string replaced = EditorText::lineFromDocument(word, codePage);
    // A word already in the wanted case leaves here, before an undo step is opened or the text
    // touched.
    if (replaced == utf8) return;

    const long anchor = editor.sci(QsciScintillaBase::SCI_GETANCHOR);
    editor.beginUndoStep();
    editor.sci(QsciScintillaBase::SCI_SETTARGETRANGE, (unsigned long)start, end);
    editor.SendScintilla(QsciScintillaBase::SCI_REPLACETARGET, replaced.size(), replaced.c_str());
    editor.endUndoStep();
    // Case never changes a word's length in a single-byte code page, but its
    // UTF-8 form may; keep the caret on the same character.
    const long shift = long(replaced.size()) - long(utf8.size());
    auto moved = [&](long pos) { return pos >= end ? pos + shift : pos; };
    editor.sci(QsciScintillaBase::SCI_SETSEL, (unsigned long)moved(anchor), moved(caret));
}

#pragma once

#include <QString>

#include "ScintillaEditor.h"
#include "ScriptedDialogs.h"

// Replaces the text as an edit would, leaving the document modified.
inline void change(ScintillaEditor* editor, const QString& text)
{
    editor->setText("");
    editor->insert(text);
}

// The unsaved-changes question with the given buttons and answer.
inline ScriptedDialogs::Question unsaved(QuestionButtons buttons, Answer answer)
{
    return ScriptedDialogs::Question{"The Document is not saved.\nSave?\n", "Confirm termination",
                                     buttons, answer};
}

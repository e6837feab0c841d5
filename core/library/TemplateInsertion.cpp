#include "TemplateInsertion.h"

#include "Editor.h"

void insertLibraryLines(Editor& editor, const std::vector<std::string>& library, int first, int end)
{
    const int caret = editor.caretLine();
    const int count = editor.lineCount();
    {
        UndoStep step(editor);
        // An empty line goes to the end first in two places, as the templates
        // written for this editor expect: in an empty document, where the caret's line 1 must exist for the block
        // to go below it; and with the caret on the line before the last,
        // where the block then ends up followed by the old last line and the
        // new empty one.
        if (count == 0 || count == caret + 1) editor.appendLine("");
        for (int k = 0; first + k < end; ++k)
            editor.insertLine(caret + k, library[size_t(first + k)]);
    }
    editor.setModified(true);
    editor.focus();
}

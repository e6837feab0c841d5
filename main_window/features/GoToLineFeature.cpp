/*
 * Asks for a line, checks it against the document's line count and moves the caret there; an empty
 * answer ends the command silently.
 */
#include "GoToLineFeature.h"

#include <algorithm>
#include <optional>

#include "Dialogs.h"
#include "ScintillaEditor.h"
#include "TextTools.h"
#include "Window.h"

void GoToLineFeature::goToLine()
{
    ScintillaEditor& editor = host_.editor;
    const int lines = std::max(1, editor.lineCount());
    const std::string typed = host_.dialogs.input(
        "Go to line", "Line number (1 to " + std::to_string(lines) + "):", "", "");
    if (typed.empty()) return;
    const std::optional<int> line = TextTools::lineNumber(typed, lines);
    if (!line) {
        host_.dialogs.message("\"" + typed + "\" is no line of this document: its lines are 1 to " +
                              std::to_string(lines) + ".");
        return;
    }
    editor.goToLine(*line - 1);
    editor.showCaret();
    editor.setFocus(Qt::OtherFocusReason);
    host_.shell.refreshStatus();
}

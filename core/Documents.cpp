#include "Documents.h"

#include "AllEdit.h"
#include "Dialogs.h"
#include "Editor.h"
#include "Guard.h"
#include "Paths.h"
#include "Window.h"

namespace Documents {

namespace {

Answer askUnsaved(AllEdit& all, QuestionButtons buttons)
{
    return all.dialogs().question(kUnsavedText, kUnsavedTitle, buttons);
}

void clearDocument(Editor& editor)
{
    editor.clear();
    editor.setModified(false);
}

}  // namespace

void fileNew(AllEdit& all)
{
    Editor& editor = all.editor();
    if (editor.modified()) {
        switch (askUnsaved(all, QuestionButtons::YesNoCancel)) {
            case Answer::Yes:
                // The text the user asked to keep goes only when it was written.
                if (!fileSaveAs(all)) return;
                clearDocument(editor);
                return;
            case Answer::No: clearDocument(editor); return;
            case Answer::Cancel: return;
        }
    }
    editor.clear();
    all.window().setDocumentCaption(defaultDocumentPath(all.GamePath, all.MapName));
    editor.setModified(false);
    editor.focus();
}

void fileSave(AllEdit& all)
{
    const std::string path = all.window().savePath();
    if (path.empty() || !all.editor().modified()) return;
    all.editor().writeFile(path);
    all.editor().setModified(false);
}

bool fileSaveAs(AllEdit& all)
{
    const auto path = all.dialogs().saveFileName();
    if (!path || path->empty()) return false;
    all.editor().writeFile(*path);
    return true;
}

bool closeQuery(AllEdit& all)
{
    bool canClose = true;
    if (all.editor().modified()) {
        switch (askUnsaved(all, QuestionButtons::YesNoCancel)) {
            case Answer::Yes:
                runGuarded(all.dialogs(), [&] { fileSaveAs(all); });
                canClose = false;
                break;
            case Answer::No: break;
            case Answer::Cancel: canClose = false; break;
        }
    }
    runGuarded(all.dialogs(), [&] { all.SaveSettings(); });
    return canClose;
}

void fastView(AllEdit& all, const std::string& path, const std::string& fileName)
{
    Editor& editor = all.editor();
    if (editor.modified() && askUnsaved(all, QuestionButtons::YesNo) == Answer::Yes) {
        // Loading over text the user asked to save happens only once it is saved.
        if (!fileSaveAs(all)) return;
    }
    // Reading first: a file that cannot be read changes nothing here.
    editor.readFile(path);
    all.window().setSavePath(path);
    all.MapName = fileName;
    editor.setModified(false);
    all.window().updateStatus();
    all.window().setDocumentCaption(path);
}

}  // namespace Documents

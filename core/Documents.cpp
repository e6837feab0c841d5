#include "Documents.h"

#include "AllEdit.h"
#include "Dialogs.h"
#include "Editor.h"
#include "Guard.h"
#include "Paths.h"
#include "Window.h"

namespace Documents {

namespace {

void clearDocument(Editor& editor)
{
    editor.clear();
    editor.setModified(false);
}

}  // namespace

Unsaved confirmDiscard(AllEdit& all, QuestionButtons buttons, SaveWith save)
{
    if (!all.editor().modified()) return Unsaved::None;
    switch (all.dialogs().question(kUnsavedText, kUnsavedTitle, buttons)) {
        case Answer::Yes: {
            const bool saved = save == SaveWith::SaveAs ? fileSaveAs(all) : fileSave(all);
            return saved ? Unsaved::Saved : Unsaved::NotSaved;
        }
        case Answer::No: return Unsaved::Dropped;
        case Answer::Cancel: return Unsaved::Cancelled;
    }
    return Unsaved::Cancelled;
}

void fileNew(AllEdit& all)
{
    Editor& editor = all.editor();
    switch (confirmDiscard(all, QuestionButtons::YesNoCancel, SaveWith::SaveAs)) {
        case Unsaved::None: break;
        // Changes the user asked to keep go only once they are written; after
        // the question, the paths and the focus stay as they are.
        case Unsaved::Saved:
        case Unsaved::Dropped: clearDocument(editor); return;
        case Unsaved::NotSaved:
        case Unsaved::Cancelled: return;
    }
    editor.clear();
    all.window().setDocumentCaption(defaultDocumentPath(all.GamePath, all.MapName));
    editor.setModified(false);
    editor.focus();
}

bool fileSave(AllEdit& all)
{
    const std::string path = all.window().savePath();
    if (path.empty() || !all.editor().modified()) return false;
    all.editor().writeFile(path);
    all.editor().setModified(false);
    return true;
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
    // Yes keeps the window open whatever the save did; a failed save is shown
    // and the settings are still written.
    Unsaved unsaved = Unsaved::NotSaved;
    runGuarded(all.dialogs(), [&] {
        unsaved = confirmDiscard(all, QuestionButtons::YesNoCancel, SaveWith::SaveAs);
    });
    runGuarded(all.dialogs(), [&] { all.SaveSettings(); });
    return unsaved == Unsaved::None || unsaved == Unsaved::Dropped;
}

void fastView(AllEdit& all, const std::string& path, const std::string& fileName)
{
    Editor& editor = all.editor();
    // Loading over text the user asked to save happens only once it is saved.
    if (confirmDiscard(all, QuestionButtons::YesNo, SaveWith::SaveAs) == Unsaved::NotSaved) return;
    // Reading first: a file that cannot be read changes nothing here.
    editor.readFile(path);
    all.window().setSavePath(path);
    all.MapName = fileName;
    editor.setModified(false);
    all.window().updateStatus();
    all.window().setDocumentCaption(path);
}

}  // namespace Documents

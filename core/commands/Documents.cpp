#include "Documents.h"

#include "AllEdit.h"
#include "Dialogs.h"
#include "Editor.h"
#include "Guard.h"
#include "Paths.h"
#include "Platform.h"
#include "RecentFiles.h"
#include "Settings.h"
#include "Window.h"

namespace Documents {

namespace {

void clearDocument(Editor& editor)
{
    editor.clear();
    editor.setModified(false);
}

void tell(AllEdit& all, const std::string& text, const std::string& brief)
{
    all.window().tell(text, brief);
}

// What a save of the text as it was read would change, or what the author
// should know the file is besides text, said as soon as it is in.
void tellOddities(AllEdit& all, const DocumentCodec::Oddities& found)
{
    if (found.utf16Mark)
        tell(all,
             std::string("This file is UTF-16 text, shown as its bytes") +
                 (found.mixedBreaks ? ": saving writes CR LF throughout and it is UTF-16 no more"
                                    : ""),
             "UTF-16");
    else if (found.mixedBreaks)
        tell(all,
             std::string("This file mixes line breaks") +
                 (found.nul ? " and holds NUL bytes" : "") + ": saving writes CR LF throughout",
             "Mixed breaks");
    else if (found.nul)
        tell(all, "This file holds NUL bytes: saving keeps them as they are", "NUL bytes");
}

// The file as the unmodified document, its file watched. Reading comes first:
// a file that cannot be read changes nothing.
void loadDocument(AllEdit& all, const std::string& path)
{
    readDocument(all, path);
    all.editor().setModified(false);
    all.window().refreshStatus();
}

}  // namespace

void readDocument(AllEdit& all, const std::string& path)
{
    // The file as it was before the read: one replaced or rewritten while
    // it was read is seen as changed on disk.
    const Platform::FileIdentity before = Platform::identityOf(path);
    const DocumentCodec::Oddities found = all.editor().readFile(path);
    all.seenFile.rememberRead(path, before);
    RecentFiles::add(all.RecentFiles, Platform::absolutePath(path));
    tellOddities(all, found);
}

void loadAsDocumentFile(AllEdit& all, const std::string& path, const std::string& fileName)
{
    loadDocument(all, path);
    all.window().setSavePath(path);
    all.MapName = fileName;
    all.window().setDocumentCaption(path);
}

std::string unsavedDescription(const std::string& caption)
{
    const std::string name = fileNameOf(caption);
    return name.empty() ? std::string("The new document has unsaved changes")
                        : name + " has unsaved changes";
}

Unsaved confirmDiscard(AllEdit& all, QuestionButtons buttons, SaveWith saveWith)
{
    if (!all.editor().modified()) return Unsaved::None;
    all.dialogs().describeNext(unsavedDescription(all.window().documentCaption()));
    switch (all.dialogs().question(kUnsavedText, kUnsavedTitle, buttons)) {
        case Answer::Yes: {
            const bool saved = saveWith == SaveWith::SaveAs ? saveAs(all) : save(all);
            return saved ? Unsaved::Saved : Unsaved::NotSaved;
        }
        case Answer::No: return Unsaved::Dropped;
        case Answer::Cancel: return Unsaved::Cancelled;
    }
    return Unsaved::Cancelled;
}

void newDocument(AllEdit& all)
{
    Editor& editor = all.editor();
    switch (confirmDiscard(all, QuestionButtons::YesNoCancel, SaveWith::SaveAs)) {
        case Unsaved::None: break;
        // Changes the user asked to keep go only once they are written; after
        // the question, the paths and the focus stay as they are.
        case Unsaved::Saved:
        case Unsaved::Dropped:
            clearDocument(editor);
            all.seenFile.forget();
            return;
        // Deliberately not cleared: a save cancelled or failed keeps the text
        // the user asked to keep, although New otherwise always clears.
        case Unsaved::NotSaved:
        case Unsaved::Cancelled: return;
    }
    editor.clear();
    // The new document has no file: nothing on the disk is its to watch.
    all.seenFile.forget();
    all.window().setDocumentCaption(defaultDocumentPath(all.GamePath, all.MapName));
    editor.setModified(false);
    editor.focus();
}

bool mayOverwrite(AllEdit& all, const std::string& path)
{
    if (!all.seenFile.watches(path) || !all.seenFile.changed()) return true;
    return all.dialogs().question(
               shownPathText(path, all.codePage) +
                   " has been changed on disk since it was opened. Overwrite it?",
               kChangedOnDiskTitle, QuestionButtons::YesNo) == Answer::Yes;
}

namespace {

// Writes the document, unless the file changed on disk and the user keeps it.
// `versionProblem` says why the version it replaced could not be kept.
bool writeDocument(AllEdit& all, const std::string& path, std::string& versionProblem)
{
    if (!mayOverwrite(all, path)) {
        tell(all, "Nothing saved: " + fileNameOf(path) + " keeps what is on the disk", "Not saved");
        return false;
    }
    versionProblem = all.editor().writeFile(path);
    if (all.seenFile.watches(path)) all.seenFile.remember(path);
    RecentFiles::add(all.RecentFiles, Platform::absolutePath(path));
    return true;
}

// "Saved NAME", and what became of the version it replaced when it could not
// be kept: the author should know that the old text is gone.
void tellSaved(AllEdit& all, const std::string& said, const std::string& brief,
               const std::string& versionProblem)
{
    if (versionProblem.empty())
        tell(all, said, brief);
    else
        tell(all, said + ". " + versionProblem, "Old not kept");
}

}  // namespace

bool save(AllEdit& all)
{
    const std::string path = all.window().savePath();
    // Save writes nothing in these cases, as it always did; now it says so.
    if (path.empty()) {
        tell(all, "Nothing saved: this document has no file of its own; use Save as", "Not saved");
        return false;
    }
    if (!all.editor().modified()) {
        tell(all, "Nothing to save: " + fileNameOf(path) + " has no unsaved changes", "No change");
        return false;
    }
    std::string versionProblem;
    if (!writeDocument(all, path, versionProblem)) return false;
    all.editor().setModified(false);
    tellSaved(all, "Saved " + fileNameOf(path), "Saved", versionProblem);
    return true;
}

bool saveAs(AllEdit& all)
{
    const auto path = all.dialogs().saveFileName();
    if (!path || path->empty()) return false;
    std::string versionProblem;
    if (!writeDocument(all, *path, versionProblem)) return false;
    // Save as writes a copy: the document stays on its own file, which the
    // note names, so that nobody takes the copy for the file Save writes.
    const std::string own = all.window().savePath();
    if (!own.empty() && Platform::absolutePath(own) == Platform::absolutePath(*path))
        tellSaved(all, "Saved " + fileNameOf(*path), "Saved", versionProblem);
    else if (own.empty())
        tellSaved(
            all,
            "Copy saved as " + fileNameOf(*path) + "; this document still has no file of its own",
            "Copy saved", versionProblem);
    else
        tellSaved(all,
                  "Copy saved as " + fileNameOf(*path) + "; Save still writes " + fileNameOf(own),
                  "Copy saved", versionProblem);
    return true;
}

void offerReload(AllEdit& all)
{
    if (!all.seenFile.worthReloading()) return;
    const std::string path = all.seenFile.path();
    if (all.dialogs().question(
            shownPathText(path, all.codePage) + " has been changed on disk. Reload it?",
            kChangedOnDiskTitle, QuestionButtons::YesNo) == Answer::No) {
        all.seenFile.decline();
        return;
    }
    switch (confirmDiscard(all, QuestionButtons::YesNo, SaveWith::SaveAs)) {
        case Unsaved::NotSaved:
        case Unsaved::Cancelled: all.seenFile.decline(); return;
        default: break;
    }
    // A file that cannot be read is told of once, not asked about again
    // until it changes again.
    all.seenFile.decline();
    loadDocument(all, path);
}

bool closeQuery(AllEdit& all)
{
    // Yes keeps the window open whatever the save did; a failed save is shown
    // and the settings are still written (Settings::saveAtClose).
    Unsaved unsaved = Unsaved::NotSaved;
    runGuarded(all.dialogs(), [&] {
        unsaved = confirmDiscard(all, QuestionButtons::YesNoCancel, SaveWith::SaveAs);
    });
    Settings::saveAtClose(all);
    return unsaved == Unsaved::None || unsaved == Unsaved::Dropped;
}

bool mayLoadOver(AllEdit& all)
{
    // Loading over text the user asked to save happens only once it is saved.
    // A Yes/No box cannot be cancelled; were it ever, the text stays too.
    const Unsaved unsaved = confirmDiscard(all, QuestionButtons::YesNo, SaveWith::SaveAs);
    return unsaved != Unsaved::NotSaved && unsaved != Unsaved::Cancelled;
}

bool fastView(AllEdit& all, const std::string& path, const std::string& fileName)
{
    // Something that can be no document is refused before anything is asked.
    Platform::requireOrdinaryFile(path);
    if (!mayLoadOver(all)) return false;
    loadAsDocumentFile(all, path, fileName);
    return true;
}

}  // namespace Documents

#pragma once

#include <string>

#include "Dialogs.h"

class AllEdit;

// The document commands. Every command that may drop text (New, Fast view,
// the close query, Run map) asks through confirmDiscard, the one gate for "the
// document is not saved".
namespace Documents {

inline constexpr const char* kUnsavedText = "The Document is not saved.\nSave?\n";
inline constexpr const char* kUnsavedTitle = "Confirm termination";

// How the gate's Yes saves: through the save dialog, or to the save path.
enum class SaveWith { SaveAs, Save };

// What became of unsaved text at the gate.
enum class Unsaved {
    None,       // the document was not modified: nothing was asked
    Saved,      // Yes, and the text was written
    NotSaved,   // Yes, but nothing was written (dialog cancelled, no save path)
    Dropped,    // No
    Cancelled,  // Cancel
};

// When the document is modified, asks the unsaved-changes question with
// `buttons`; Yes saves as `saveWith` says. A failed write throws, as the save does.
Unsaved confirmDiscard(AllEdit& all, QuestionButtons buttons, SaveWith saveWith);
// What a screen reader hears of the question besides its text, which names
// no document: the document it is about, from the window's caption.
std::string unsavedDescription(const std::string& caption);

// New clears the text and names the default document, but keeps the save
// path: Save after New writes to the file last loaded from the browser (Save
// as picks another).
void newDocument(AllEdit& all);
// Reads `path` into the editor and watches it; what a save would not give
// back as it was (mixed breaks, NULs, a UTF-16 mark) is said in the status
// line.
void readDocument(AllEdit& all, const std::string& path);
// Reads `path` as the unmodified document, which becomes its file: the save
// path, the map name (`fileName`) and the tab name it. A file that cannot be
// read throws and changes none of them.
void loadAsDocumentFile(AllEdit& all, const std::string& path, const std::string& fileName);
// True when the document was written. What it wrote, or why it wrote
// nothing, is said in the status line.
bool save(AllEdit& all);
// True when the document was written; the status line says it was a copy
// and which file Save still writes.
bool saveAs(AllEdit& all);
// The close query: true lets the window close. Always writes the settings.
bool closeQuery(AllEdit& all);

// The gate as a load over the document asks it (Yes/No, Yes saves through
// the save dialog): false when the text the user asked to keep is not saved.
bool mayLoadOver(AllEdit& all);

// Loads a file chosen in the browser; see the browser panel. True when the
// file became the document.
bool fastView(AllEdit& all, const std::string& path, const std::string& fileName);

inline constexpr const char* kChangedOnDiskTitle = "Changed on disk";

// Before a write over `path`: when it is the document's file and another
// program changed (or deleted) it since the document read or wrote it, asks
// whether to overwrite it. False: write nothing.
bool mayOverwrite(AllEdit& all, const std::string& path);

// When the document's file changed on disk since it was read or written (and
// the user has not declined that change), asks whether to reload it; Yes
// reloads it through the unsaved-changes question, No keeps the text and
// does not ask again for that change.
void offerReload(AllEdit& all);

}  // namespace Documents

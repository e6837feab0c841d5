#pragma once

#include <string>

class AllEdit;

// The document commands. Every command that may drop text asks through
// confirmDiscard, the one gate for "the document is not saved".
namespace Documents {

inline constexpr const char* kUnsavedText = "The Document is not saved.\nSave?\n";
inline constexpr const char* kUnsavedTitle = "Confirm termination";

void fileNew(AllEdit& all);
void fileSave(AllEdit& all);
// True when the document was written.
bool fileSaveAs(AllEdit& all);
// The close query: true lets the window close. Always writes the settings.
bool closeQuery(AllEdit& all);

// Loads a file chosen in the browser; see the browser panel.
void fastView(AllEdit& all, const std::string& path, const std::string& fileName);

}  // namespace Documents

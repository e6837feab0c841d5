/*
 * Lists the carried code pages and switches the document to another one. choose settles unsaved
 * changes first, then swaps the shared code page and reads the file again, putting the old page
 * back if that read throws.
 */
#include "CodePageChoice.h"

#include <utility>

#include "AllEdit.h"
#include "CodePageTables.h"
#include "Documents.h"
#include "Editor.h"
#include "Platform.h"
#include "Window.h"

namespace CodePageChoice {

std::vector<Choice> choices()
{
    std::vector<Choice> out;
    for (const CodePageTables::Table& table : CodePageTables::all())
        out.push_back({table.name, std::string(table.script) + " (" + table.name + ")"});
    return out;
}

bool choose(AllEdit& all, const std::string& name)
{
    CodePage chosen(name);
    if (chosen.name() == all.codePage.name()) return false;
    const std::string file = all.seenFile.path();
    const bool readAgain = !file.empty() && Platform::isRegularFile(file);
    if (readAgain) {
        switch (Documents::confirmDiscard(all, QuestionButtons::YesNoCancel,
                                          Documents::SaveWith::Save)) {
            case Documents::Unsaved::NotSaved:
            case Documents::Unsaved::Cancelled: return false;
            default: break;
        }
    }
    // Swapped after the question, so that a save made there still writes in the old code page, and
    // before the read, so that the file is read with the new one in place.
    CodePage before = std::exchange(all.codePage, std::move(chosen));
    if (!readAgain) return true;
    try {
        Documents::readDocument(all, file);
    } catch (...) {
        all.codePage = std::move(before);
        throw;
    }
    all.editor().setModified(false);
    all.window().refreshStatus();
    return true;
}

}  // namespace CodePageChoice

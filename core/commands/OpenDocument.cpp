/*
 * Chooses a folder for the file dialog, then loads the chosen file as the document. The folder is
 * the first candidate that exists, with the browser's own as the last resort. The browser moves
 * only after a successful load.
 */
#include "OpenDocument.h"

#include "AllEdit.h"
#include "Dialogs.h"
#include "Documents.h"
#include "Paths.h"
#include "Platform.h"
#include "Window.h"

namespace OpenDocument {

namespace {

std::string missionsFolder(const std::string& gamePath)
{
    // startFolder takes the empty result as no candidate.
    if (gamePath.empty()) return {};
    return joinPath(joinPath(gamePath, "data"), "MISSIONS");
}

}  // namespace

std::string startFolder(const AllEdit& all)
{
    const std::string savePath = all.window().savePath();
    if (!savePath.empty()) {
        const std::string own = folderOf(Platform::absolutePath(savePath));
        if (Platform::isFolder(own)) return own;
    }
    const std::string missions = missionsFolder(all.GamePath);
    if (!missions.empty() && Platform::isFolder(missions)) return missions;
    return all.window().shownFolder();
}

bool open(AllEdit& all)
{
    const auto path = all.dialogs().openFileName(startFolder(all));
    if (!path || path->empty()) return false;
    // The load, the shown name and the browser's folder below all use this one absolute path.
    const std::string absolute = Platform::absolutePath(*path);
    if (!Documents::fastView(all, absolute, fileNameOf(absolute))) return false;
    all.window().showFolder(folderOf(absolute));
    return true;
}

}  // namespace OpenDocument

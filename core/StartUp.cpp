/*
 * Runs the start-up steps in a fixed order, each under its own runGuarded, so that they fail
 * separately. InitExeDir sets the folder that the library and scheme paths start from, and the
 * library must be read before its free structures are counted and block 0 is applied.
 */
#include "StartUp.h"

#include <QFileInfo>
#include <QString>

#include "AllEdit.h"
#include "Editor.h"
#include "Guard.h"
#include "Paths.h"
#include "Window.h"

namespace {

bool isExistingFile(const std::string& path)
{
    const QFileInfo info(QString::fromLocal8Bit(path.data(), qsizetype(path.size())));
    return info.exists() && !info.isDir();
}

}  // namespace

void runStartUp(AllEdit& all, const std::vector<std::string>& arguments)
{
    Dialogs& dialogs = all.dialogs();
    Window& window = all.window();

    runGuarded(dialogs, [&] { all.LoadCodePage(); });
    runGuarded(dialogs, [&] {
        if (arguments.empty() || !isExistingFile(arguments.front())) return;
        all.editor().readFile(arguments.front());
        window.setDocumentCaption(arguments.front());
    });
    runGuarded(dialogs, [&] { all.LoadSettings(); });
    runGuarded(dialogs, [&] { all.InitExeDir(); });
    runGuarded(dialogs, [&] { all.LoadTemplateLibrary(); });
    runGuarded(dialogs, [&] { all.FillFreeStructures(); });
    runGuarded(dialogs, [&] { all.ApplyBlock(0); });
    runGuarded(dialogs, [&] { window.loadScheme(all.ExeDir + "C.hgl"); });
    runGuarded(dialogs, [&] { all.MapName = "jovtemp.map"; });
    runGuarded(dialogs, [&] {
        // A file that could not be read has set no caption, so the default path is named here too,
        // from the MapName just set.
        if (window.documentCaption().empty())
            window.setDocumentCaption(defaultDocumentPath(all.GamePath, all.MapName));
    });
}

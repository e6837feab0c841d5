#include "StartUp.h"

#include "AllEdit.h"
#include "Dialogs.h"
#include "Documents.h"
#include "Editor.h"
#include "Guard.h"
#include "Paths.h"
#include "Platform.h"
#include "Window.h"

namespace {

// A save written in place that a process did not finish: the file may hold
// part of its new text, and its old text is in the backup. Said once.
void reportInterruptedWrites(Dialogs& dialogs, const CodePage& codePage)
{
    for (const Platform::InterruptedWrite& write : Platform::interruptedWrites()) {
        dialogs.information("Saving \"" + shownPathText(write.file, codePage) +
                            "\" was cut short. Its text before that save is kept in \"" +
                            shownPathText(write.backup, codePage) + "\".");
        Platform::forget(write);
    }
}

}  // namespace

void runStartUp(AllEdit& all, const std::vector<std::string>& arguments)
{
    Dialogs& dialogs = all.dialogs();
    Window& window = all.window();

    runGuarded(dialogs, [&] { all.LoadCodePage(); });
    // A document named on the command line (a second window, "Open with") is
    // the window's file, as one loaded from the browser is: Save writes it and
    // Run map! starts the game on it. Its path is made absolute at once, as
    // the browser moves the current folder.
    runGuarded(dialogs, [&] {
        // A name that is not there is passed over; whatever is there is
        // read, and what is no ordinary file (a folder, a FIFO, a device) is
        // refused with its name.
        if (arguments.empty() || !Platform::exists(arguments.front())) return;
        const std::string path = Platform::absolutePath(arguments.front());
        Documents::loadAsDocumentFile(all, path, fileNameOf(path));
    });
    runGuarded(dialogs, [&] { all.LoadSettings(); });
    runGuarded(dialogs, [&] { all.InitExeDir(); });
    runGuarded(dialogs, [&] { all.LoadTemplateLibrary(); });
    runGuarded(dialogs, [&] { all.FillFreeStructures(); });
    runGuarded(dialogs, [&] { all.ApplyBlock(0); });
    runGuarded(dialogs, [&] { window.loadScheme(all.dataPath("C.hgl")); });
    runGuarded(dialogs, [&] {
        if (window.savePath().empty()) all.MapName = "jovtemp.map";
    });
    runGuarded(dialogs, [&] {
        if (window.documentCaption().empty())
            window.setDocumentCaption(defaultDocumentPath(all.GamePath, all.MapName));
    });
    runGuarded(dialogs, [&] { reportInterruptedWrites(dialogs, all.codePage); });
}

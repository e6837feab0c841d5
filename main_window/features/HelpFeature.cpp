/*
 * Forwards the two Help commands to HelpGuide, and answers a guide that would not open with an
 * error box naming the path tried.
 */
#include "HelpFeature.h"

#include <QMainWindow>

#include "AllEdit.h"
#include "Dialogs.h"
#include "HelpGuide.h"
#include "ProgramFiles.h"

void HelpFeature::openGuide()
{
    const std::string& exeDir = host_.all.ExeDir;
    if (!HelpGuide::openGuide(exeDir))
        host_.dialogs.error("The user guide could not be opened: it should be \"" +
                            ProgramFiles::dataFile(exeDir, HelpGuide::kGuideFile) + "\".");
}

void HelpFeature::showShortcuts()
{
    HelpGuide::showShortcuts(&host_.window);
}

/*
 * Hangs the code page menu on an existing action and runs each choice under a guard; only a choice
 * that went through has the path and caption set again to their own values.
 */
#include "CodePageFeature.h"

#include <QAction>
#include <QMainWindow>

#include "AllEdit.h"
#include "CodePageChoice.h"
#include "CodePageMenu.h"
#include "Guard.h"
#include "Window.h"

CodePageFeature::CodePageFeature(FeatureHost& host) : Feature(host)
{
    QAction* command = host.action("CodePage1");
    // The code page is read at each call, not kept.
    menu_ = new CodePageMenu(
        command->text(), [&all = host.all]() -> const CodePage& { return all.codePage; },
        [this](const std::string& name) { choose(name); }, &host.window);
    command->setMenu(menu_);
}

void CodePageFeature::choose(const std::string& name)
{
    runGuarded(host_.dialogs, [this, &name] {
        if (!CodePageChoice::choose(host_.all, name)) return;
        // A name that is not UTF-8 shows through the code page.
        Window& shell = host_.shell;
        shell.setSavePath(shell.savePath());
        shell.setDocumentCaption(shell.documentCaption());
    });
}

/*
 * Ties the search panel to the window in both directions: open() takes a text from the editor into
 * the panel, and a match chosen there comes back through a hook to openHit, which moves the caret.
 */
#include "FindInFilesFeature.h"

#include <QVBoxLayout>

#include "AllEdit.h"
#include "Documents.h"
#include "FindInFiles.h"
#include "Guard.h"
#include "Paths.h"
#include "Platform.h"
#include "ScintillaEditor.h"
#include "Window.h"

FindInFilesFeature::FindInFilesFeature(FeatureHost& host) : Feature(host)
{
    FindInFiles::Hooks hooks;
    // Asks the shell at each call, so the default folder follows the browser; the shell must
    // outlive the hook.
    hooks.browserFolder = [&shell = host.shell] { return shell.shownFolder(); };
    hooks.openHit = [this](const std::string& path, int line, int offset) {
        openHit(path, line, offset);
    };
    panel_ = new FindInFiles(host.all, host.dialogs, std::move(hooks));
    panel_->hide();
    connect(panel_, &FindInFiles::closed, this, [this] { host_.editor.setFocus(); });
    host.pageFoot.addWidget(panel_);
}

void FindInFilesFeature::open()
{
    // The selection when it is one line, or else the word at the caret.
    ScintillaEditor& editor = host_.editor;
    QString text = editor.selectedText();
    // A cleared selection falls through to the word lookup below.
    if (text.contains('\n')) text.clear();
    if (text.isEmpty()) {
        int line = 0, index = 0;
        editor.getCursorPosition(&line, &index);
        text = editor.wordAtLineIndex(line, index);
    }
    panel_->open(text);
}

void FindInFilesFeature::openHit(const std::string& path, int line, int offset)
{
    runGuarded(host_.dialogs, [&] {
        const std::string own = host_.shell.savePath();
        const bool isOwn =
            !own.empty() && Platform::absolutePath(own) == Platform::absolutePath(path);
        // The document's own file is not loaded again, which keeps unsaved edits; a load that
        // fails returns before the caret moves.
        if (!isOwn && !Documents::fastView(host_.all, path, fileNameOf(path))) return;
        ScintillaEditor& editor = host_.editor;
        // Equal ends select nothing and only place the caret.
        editor.select({line, offset}, {line, offset});
        editor.setFocus();
        host_.shell.refreshStatus();
    });
}

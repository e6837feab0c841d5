#include "DroppedFilesFeature.h"

#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QMainWindow>
#include <QMimeData>
#include <QUrl>
#include <string>
#include <vector>

#include "AllEdit.h"
#include "Documents.h"
#include "GameLaunch.h"
#include "Guard.h"
#include "Paths.h"
#include "ScintillaEditor.h"

void DroppedFilesFeature::windowBuilt()
{
    host_.window.setAcceptDrops(true);
    host_.window.installEventFilter(this);
    host_.editor.viewport()->installEventFilter(this);
}

// On the window, what enters and what drops; on the editor, every move over
// it too, or the component would take the drag for text of its own.
bool DroppedFilesFeature::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    const bool onEditor = watched == host_.editor.viewport();
    const bool handled =
        type == QEvent::DragEnter || type == QEvent::Drop || (onEditor && type == QEvent::DragMove);
    if (!handled || (!onEditor && watched != &host_.window)) return false;
    auto* drag = static_cast<QDropEvent*>(event);
    if (!take(drag->mimeData(), type == QEvent::Drop)) return false;
    drag->acceptProposedAction();
    return true;
}

bool DroppedFilesFeature::take(const QMimeData* data, bool drop)
{
    if (!data || !data->hasUrls()) return false;
    std::vector<std::string> paths;
    for (const QUrl& url : data->urls()) {
        if (!url.isLocalFile()) return false;
        // With the host's separator, as the browser hands a path on.
        paths.push_back(
            QFile::encodeName(QDir::toNativeSeparators(url.toLocalFile())).toStdString());
    }
    if (paths.empty()) return false;
    if (!drop) return true;
    AllEdit& all = host_.all;
    Dialogs& dialogs = host_.dialogs;
    runGuarded(dialogs,
               [&] { Documents::fastView(all, paths.front(), fileNameOf(paths.front())); });
    for (size_t i = 1; i < paths.size(); ++i)
        runGuarded(dialogs,
                   [&] { GameLaunch::start(GameLaunch::secondWindowCommand(all, paths[i])); });
    return true;
}

/*
 * Makes the submenu when its title is asked for, refills it from the settings' list at each
 * opening, and views the chosen path or drops it from that list when no file is there.
 */
#include "RecentFilesFeature.h"

#include <QAction>
#include <QMenu>

#include "AllEdit.h"
#include "CommandTable.h"
#include "Dialogs.h"
#include "Documents.h"
#include "Guard.h"
#include "Paths.h"
#include "Platform.h"
#include "QtText.h"
#include "RecentFiles.h"

QMenu* RecentFilesFeature::submenu(std::string_view title, QMenu& parent)
{
    if (title != kRecentSubmenu) return nullptr;
    menu_ = new QMenu(fromUtf8(kRecentSubmenu), &parent);
    menu_->setObjectName("RecentMenu");
    connect(menu_, &QMenu::aboutToShow, this, &RecentFilesFeature::fill);
    return menu_;
}

void RecentFilesFeature::fill()
{
    menu_->clear();
    const AllEdit& all = host_.all;
    if (all.RecentFiles.empty()) {
        menu_->addAction("No recent files")->setEnabled(false);
        return;
    }
    int number = 0;
    for (const std::string& path : all.RecentFiles) {
        ++number;
        // A doubled ampersand shows as one; a single one in a path would turn the next character
        // into the entry's key.
        const QString shown = shownPath(path, all.codePage).replace("&", "&&");
        // The ninth entry starts with "&9 ", the tenth with "1&0 ", so 0 is its key.
        QAction* act =
            menu_->addAction((number < 10 ? QString("&%1 ").arg(number) : QString("1&0 ")) + shown);
        // The path is captured by value, since open() may take it off the list and still names it
        // in the message.
        connect(act, &QAction::triggered, this,
                [this, path] { runGuarded(host_.dialogs, [this, path] { open(path); }); });
    }
}

void RecentFilesFeature::open(const std::string& path)
{
    AllEdit& all = host_.all;
    if (!Platform::isFile(path)) {
        RecentFiles::remove(all.RecentFiles, path);
        host_.dialogs.message("\"" + shownPathText(path, all.codePage) +
                              "\" is gone; it is taken off the recent files.");
        return;
    }
    Documents::fastView(all, path, fileNameOf(path));
}

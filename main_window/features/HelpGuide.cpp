/*
 * Opens the guide through the desktop, and turns the command table into a list of captions and
 * keys. shortcutRows does the reading and showShortcuts only displays its rows, so the list is
 * built afresh each time the box opens and nothing is kept between calls.
 */
#include "HelpGuide.h"

#include <QDesktopServices>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QHeaderView>
#include <QKeySequence>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>

#include "CommandTable.h"
#include "Platform.h"
#include "ProgramFiles.h"
#include "QtText.h"

namespace HelpGuide {

bool openGuide(const std::string& exeDir)
{
    const QString path = Platform::pathToQt(ProgramFiles::dataFile(exeDir, kGuideFile));
    // Checked first because openUrl may report success once a program is launched, even if the
    // file is missing.
    if (!QFileInfo(path).isFile()) return false;
    // The path is made absolute since a file URL made from a relative one would not locate the
    // guide.
    return QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()));
}

std::vector<ShortcutRow> shortcutRows()
{
    std::vector<ShortcutRow> rows;
    for (const CommandRow& row : commandTable()) {
        if (row.caption.empty()) continue;
        QString caption = fromUtf8(row.caption);
        caption.remove('&');
        QStringList keys;
        // Each key goes from Qt's portable spelling to the desktop's: "Ctrl+F; F3" becomes "Ctrl+F
        // or F3" where those are the native names. A command without a shortcut keeps its row,
        // with empty keys.
        for (const QString& key : fromUtf8(row.shortcut).split("; ", Qt::SkipEmptyParts))
            keys << QKeySequence::fromString(key, QKeySequence::PortableText)
                        .toString(QKeySequence::NativeText);
        rows.push_back({caption, keys.join(" or ")});
    }
    return rows;
}

void showShortcuts(QWidget* parent)
{
    QDialog box(parent);
    box.setObjectName("KeyboardShortcuts");
    box.setWindowTitle("Keyboard shortcuts");
    box.setSizeGripEnabled(true);
    auto* layout = new QVBoxLayout(&box);
    auto* list = new QTreeWidget;
    list->setAccessibleName("Keyboard shortcuts");
    list->setRootIsDecorated(false);
    list->setHeaderLabels({"Command", "Keys"});
    for (const ShortcutRow& row : shortcutRows()) {
        auto* item = new QTreeWidgetItem(list, {row.command, row.keys});
        // A screen reader hears the row whole: the command, then its keys.
        item->setData(0, Qt::AccessibleTextRole,
                      row.keys.isEmpty() ? row.command : row.command + ", " + row.keys);
    }
    list->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    // A current row lets the arrow keys work from the first command.
    list->setCurrentItem(list->topLevelItem(0));
    layout->addWidget(list);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close);
    // The Close button has the reject role, so it arrives here as rejected.
    QObject::connect(buttons, &QDialogButtonBox::rejected, &box, &QDialog::reject);
    layout->addWidget(buttons);
    box.resize(box.sizeHint().width() + 160, 420);
    box.exec();
}

}  // namespace HelpGuide

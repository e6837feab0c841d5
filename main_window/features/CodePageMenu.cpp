/*
 * Builds a checkable item for each code page on offer and keeps the mark on the one in use, which
 * it asks for anew through a callback instead of remembering the last click.
 */
#include "CodePageMenu.h"

#include <QActionGroup>

#include "CodePage.h"
#include "CodePageChoice.h"

CodePageMenu::CodePageMenu(const QString& title, std::function<const CodePage&()> current,
                           std::function<void(const std::string&)> choose, QWidget* parent)
    : QMenu(title, parent), current_(std::move(current))
{
    setObjectName("CodePageMenu");
    auto* group = new QActionGroup(this);
    group->setExclusive(true);
    for (const CodePageChoice::Choice& choice : CodePageChoice::choices()) {
        QAction* item = addAction(QString::fromStdString(choice.caption));
        item->setCheckable(true);
        // The name, not the caption, is what markCurrent compares.
        item->setData(QString::fromStdString(choice.name));
        group->addAction(item);
        const std::string name = choice.name;
        connect(item, &QAction::triggered, this, [this, choose, name] {
            choose(name);
            // The click has already checked this item, so the mark must go back if the choice was
            // not taken.
            markCurrent();
        });
    }
    connect(this, &QMenu::aboutToShow, this, &CodePageMenu::markCurrent);
    markCurrent();
}

void CodePageMenu::markCurrent()
{
    const QString name = QString::fromStdString(current_().name());
    for (QAction* item : actions()) item->setChecked(item->data().toString() == name);
}

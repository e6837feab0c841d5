/*
 * Stacks a title label over a list view that the derived class supplies, and brings its keys and
 * activations together in one call, choose(row). Return is caught by the event filter before the
 * list sees it; other activations come through the view's activated signal. The constructor needs
 * a non-null list, as it uses it at once.
 */
#include "TitledList.h"

#include <QAbstractItemView>
#include <QKeyEvent>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>

#include "AccessibleViews.h"

TitledList::TitledList(const QString& name, QAbstractItemView* list, QMargins margins, QWidget* parent)
    : QWidget(parent), list_(list)
{
    AccessibleViews::manage(list_);
    setObjectName(name + "View");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(margins);
    layout->setSpacing(2);
    title_ = new QLabel;
    title_->setObjectName(name + "Title");
    list_->setObjectName(name + "List");
    // Without this a double click could open an editor in the row.
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    title_->setBuddy(list_);
    layout->addWidget(title_);
    layout->addWidget(list_);
    list_->installEventFilter(this);
    connect(list_, &QAbstractItemView::activated, this, [this](const QModelIndex& index) {
        if (index.isValid()) choose(index.row());
    });
}

void TitledList::setTitle(const QString& title)
{
    title_->setText(title);
    list_->setAccessibleName(title);
}

bool TitledList::eventFilter(QObject* watched, QEvent* event)
{
    // Return on a row chooses it here, not also the window's default button
    // or shortcut the list would hand the key on to.
    if (watched == list_ && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && list_->currentIndex().isValid()) {
            choose(list_->currentIndex().row());
            // Consuming the key also keeps the list from emitting activated for it, so choose runs
            // once. With no current row the key goes on to the list.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

int TitledList::heightFor(int rows) const
{
    // An empty list has no row to measure, so a text line plus 4 px stands in.
    const int row = list_->model() && list_->model()->rowCount() > 0
                        ? list_->sizeHintForRow(0)
                        : list_->fontMetrics().height() + 4;
    const QMargins margins = layout() ? layout()->contentsMargins() : QMargins();
    const int spacing = layout() ? std::max(0, layout()->spacing()) : 0;
    // For example, a 16 px title, spacing 2, no margins, five rows of 18 and a 1 px frame give 16
    // + 2 + 90 + 2 = 110.
    return title_->sizeHint().height() + spacing + margins.top() + margins.bottom() +
           rows * std::max(1, row) + 2 * list_->frameWidth();
}

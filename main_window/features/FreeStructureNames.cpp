#include "FreeStructureNames.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QFontMetrics>
#include <algorithm>

namespace {

// Where the item keeps its name; its text stays the number.
constexpr int kNameRole = Qt::UserRole + 1;
// The list never grows wider than this for a long name: the rest is elided.
constexpr int kWidestList = 360;
// The list's room for its frame, its margins and a scroll bar.
constexpr int kListRoom = 32;

}  // namespace

FreeStructureNames::FreeStructureNames(QComboBox* box)
    : QStyledItemDelegate(box), box_(box), plainTip_(box->toolTip())
{
    box_->setItemDelegate(this);
    widest_ = box_->view()->minimumWidth();
    connect(box_, &QComboBox::currentIndexChanged, this, &FreeStructureNames::showChosen);
}

QString FreeStructureNames::nameOf(const QString& title)
{
    const qsizetype colon = title.indexOf(':');
    return (colon < 0 ? title : title.left(colon)).trimmed();
}

void FreeStructureNames::nameItem(int row, const QString& title)
{
    const QString name = nameOf(title);
    if (name.isEmpty()) return;
    box_->setItemData(row, name, kNameRole);
    // One measure per structure, as it comes: a thousand of them cost no
    // pass over the list at the end.
    const QFontMetrics metrics(box_->view()->font());
    const int width = metrics.horizontalAdvance(shownText(box_->model()->index(row, 0))) + kListRoom;
    if (width > widest_) {
        widest_ = std::min(width, kWidestList);
        box_->view()->setMinimumWidth(widest_);
    }
}

QString FreeStructureNames::shownText(const QModelIndex& index)
{
    const QString number = index.data(Qt::DisplayRole).toString();
    const QString name = index.data(kNameRole).toString();
    return name.isEmpty() ? number : number + ": " + name;
}

void FreeStructureNames::initStyleOption(QStyleOptionViewItem* option,
                                         const QModelIndex& index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    option->text = shownText(index);
    option->textElideMode = Qt::ElideRight;
}

void FreeStructureNames::showChosen()
{
    const int row = box_->currentIndex();
    box_->setToolTip(row < 0 ? plainTip_
                             : plainTip_ + " " + shownText(box_->model()->index(row, 0)));
}

#pragma once

#include <QStyledItemDelegate>

class QComboBox;

// The free structures' list names each structure beside its number
// ("100: Patrol loop"), so that a sighted author sees what a screen reader
// already hears; the closed box keeps the number alone, narrow as it is, and
// its tooltip names the one shown. The items' texts stay their numbers: what
// is inserted, and what the box reports, is decided by them as before.
class FreeStructureNames : public QStyledItemDelegate {
    Q_OBJECT
public:
    // Takes over the drawing of the box's list.
    explicit FreeStructureNames(QComboBox* box);

    // A structure's name from its block's first comment: the part before
    // its first colon ("Patrol loop: a pirate guard ..." is "Patrol loop").
    static QString nameOf(const QString& title);

    // The item at `row` (its text the structure's number) has this title;
    // the list grows wide enough for the longest name, within reason.
    void nameItem(int row, const QString& title);

    // What the list shows for an item: "100: Patrol loop", or the number
    // where the structure has no name.
    static QString shownText(const QModelIndex& index);

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;

private:
    void showChosen();

    QComboBox* box_;
    QString plainTip_;
    int widest_ = 0;
};

#pragma once

#include <QMargins>
#include <QWidget>

class QAbstractItemView;
class QLabel;

// A list under a title that says what it holds and how many ("Problems (3)"):
// the title is the list's accessible name too, so that a screen reader
// entering the list hears it. Return on a row, or a double click, chooses it.
class TitledList : public QWidget {
    Q_OBJECT
public:
    // The height that shows the title and `rows` rows of the list.
    int heightFor(int rows) const;

protected:
    // `name` makes the object names: "<name>View", "<name>Title", "<name>List".
    TitledList(const QString& name, QAbstractItemView* list, QMargins margins, QWidget* parent);

    QAbstractItemView* view() const { return list_; }
    void setTitle(const QString& title);
    // The row chosen (Return or a double click).
    virtual void choose(int row) = 0;

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLabel* title_ = nullptr;
    QAbstractItemView* list_ = nullptr;
};

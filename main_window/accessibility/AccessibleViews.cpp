#include "AccessibleViews.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListView>
#include <QPointer>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <algorithm>
#include <vector>

namespace {

constexpr char kManaged[] = "jovManagedRows";

QString withoutMnemonics(QString text)
{
    // "&&" is a shown "&"; any other "&" marks the next letter.
    QString out;
    for (int i = 0; i < text.size(); ++i) {
        if (text[i] == '&' && i + 1 < text.size()) ++i;
        out += text[i];
    }
    return out;
}

// The interfaces a parent made for its children, each registered once and
// let go together when what they stand for changes.
class ChildCache {
public:
    ~ChildCache() { clear(); }

    template <typename Make>
    QAccessibleInterface* at(int i, Make make)
    {
        if (i < 0) return nullptr;
        if (size_t(i) >= ids_.size()) ids_.resize(size_t(i) + 1, 0);
        QAccessible::Id& id = ids_[size_t(i)];
        if (!id) id = QAccessible::registerAccessibleInterface(make());
        return QAccessible::accessibleInterface(id);
    }

    void clear()
    {
        for (const QAccessible::Id id : ids_)
            if (id) QAccessible::deleteAccessibleInterface(id);
        ids_.clear();
    }

private:
    std::vector<QAccessible::Id> ids_;
};

// A parent whose children stand by number (a list's rows, a bar's tabs):
// each made when first asked for and registered once.
template <class Child>
class NumberedParent : public QAccessibleWidget {
public:
    using QAccessibleWidget::QAccessibleWidget;

    QAccessibleInterface* child(int i) const override
    {
        if (i < 0 || i >= childCount()) return nullptr;
        return children_.at(i, [&] { return makeChild(i); });
    }

    int indexOfChild(const QAccessibleInterface* child) const override
    {
        const auto* numbered = dynamic_cast<const Child*>(child);
        return numbered && numbered->parent() == this ? numbered->number() : -1;
    }

protected:
    virtual Child* makeChild(int i) const = 0;

    mutable ChildCache children_;
};

// A child that stands by its number under a widget (a row, a tab): it has
// no object or children of its own, and one action.
class NumberedLeaf : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    NumberedLeaf(QWidget* parent, int number) : parent_(parent), number_(number) {}

    int number() const { return number_; }

    QObject* object() const override { return nullptr; }
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(parent_); }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* focusChild() const override { return nullptr; }
    void setText(QAccessible::Text, const QString&) override {}
    void* interface_cast(QAccessible::InterfaceType t) override
    {
        return t == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

protected:
    QPointer<QWidget> parent_;
    const int number_;
};

// One row of a managed list.
class RowAccessible final : public NumberedLeaf {
public:
    RowAccessible(QAbstractItemView* view, int row) : NumberedLeaf(view, row) {}

    bool isValid() const override { return modelIndex().isValid(); }
    QAccessible::Role role() const override { return QAccessible::ListItem; }

    QString text(QAccessible::Text t) const override
    {
        const QModelIndex at = modelIndex();
        if (!at.isValid()) return {};
        if (t == QAccessible::Name) {
            const QString told = at.data(Qt::AccessibleTextRole).toString();
            return told.isEmpty() ? at.data(Qt::DisplayRole).toString().trimmed() : told;
        }
        if (t == QAccessible::Description) return at.data(Qt::AccessibleDescriptionRole).toString();
        return {};
    }

    QRect rect() const override
    {
        const QModelIndex at = modelIndex();
        if (!at.isValid()) return {};
        const QRect local = view()->visualRect(at);
        return QRect(view()->viewport()->mapToGlobal(local.topLeft()), local.size());
    }

    QAccessible::State state() const override
    {
        QAccessible::State s;
        const QModelIndex at = modelIndex();
        if (!at.isValid()) {
            s.invalid = true;
            return s;
        }
        if (!view()->isVisible()) s.invisible = true;
        if (!view()->visualRect(at).intersects(view()->viewport()->rect())) s.offscreen = true;
        const Qt::ItemFlags flags = at.flags();
        if (!(flags & Qt::ItemIsEnabled)) s.disabled = true;
        if (flags & Qt::ItemIsSelectable) {
            s.selectable = true;
            s.focusable = true;
            const auto mode = view()->selectionMode();
            s.multiSelectable = mode == QAbstractItemView::MultiSelection;
            s.extSelectable = mode == QAbstractItemView::ExtendedSelection;
        }
        if (view()->selectionModel() && view()->selectionModel()->isSelected(at)) s.selected = true;
        // The current row has the focus only while its list has it.
        if (view()->hasFocus() && view()->currentIndex() == at) s.focused = true;
        return s;
    }

    QStringList actionNames() const override { return {setFocusAction()}; }
    void doAction(const QString& name) override
    {
        if (name != setFocusAction() || !isValid()) return;
        view()->setFocus(Qt::OtherFocusReason);
        view()->setCurrentIndex(modelIndex());
    }

private:
    QModelIndex modelIndex() const
    {
        if (!view() || !view()->model()) return {};
        const auto* list = qobject_cast<const QListView*>(view());
        return view()->model()->index(number_, list ? list->modelColumn() : 0, view()->rootIndex());
    }

    // The list, or null once it is gone.
    QAbstractItemView* view() const { return static_cast<QAbstractItemView*>(parent_.data()); }
};

// A managed list: its children are its rows, made when asked for and let go
// whenever the model's rows change.
class ListAccessible final : public NumberedParent<RowAccessible> {
public:
    explicit ListAccessible(QAbstractItemView* view) : NumberedParent(view, QAccessible::List) {}
    ~ListAccessible() override { disconnectModel(); }

    int childCount() const override
    {
        follow();
        const QAbstractItemModel* model = view()->model();
        return model ? model->rowCount(view()->rootIndex()) : 0;
    }

    QAccessibleInterface* childAt(int x, int y) const override
    {
        const QModelIndex at = view()->indexAt(view()->viewport()->mapFromGlobal(QPoint(x, y)));
        return at.isValid() ? child(at.row()) : nullptr;
    }

    QAccessibleInterface* focusChild() const override
    {
        const QModelIndex current = view()->currentIndex();
        return view()->hasFocus() && current.isValid() ? child(current.row()) : nullptr;
    }

private:
    QAbstractItemView* view() const { return static_cast<QAbstractItemView*>(widget()); }
    RowAccessible* makeChild(int i) const override { return new RowAccessible(view(), i); }

    // The rows' interfaces stand for rows by number: any change of the rows
    // lets them go. A new model is followed the first time it is asked about.
    void follow() const
    {
        QAbstractItemModel* model = view()->model();
        if (model == model_) return;
        disconnectModel();
        children_.clear();
        model_ = model;
        if (!model) return;
        const auto forget = [this] { children_.clear(); };
        connections_ = {
            QObject::connect(model, &QAbstractItemModel::rowsInserted, view(), forget),
            QObject::connect(model, &QAbstractItemModel::rowsRemoved, view(), forget),
            QObject::connect(model, &QAbstractItemModel::rowsMoved, view(), forget),
            QObject::connect(model, &QAbstractItemModel::modelReset, view(), forget),
            QObject::connect(model, &QAbstractItemModel::layoutChanged, view(), forget),
        };
    }

    void disconnectModel() const
    {
        for (const auto& c : connections_) QObject::disconnect(c);
        connections_.clear();
    }

    mutable QPointer<QAbstractItemModel> model_;
    mutable std::vector<QMetaObject::Connection> connections_;
};

// One document tab.
class TabAccessible final : public NumberedLeaf {
public:
    TabAccessible(QTabBar* bar, int index) : NumberedLeaf(bar, index) {}

    bool isValid() const override { return bar() && number_ < bar()->count(); }
    QAccessible::Role role() const override { return QAccessible::PageTab; }

    QString text(QAccessible::Text t) const override
    {
        if (!isValid()) return {};
        if (t == QAccessible::Name) return withoutMnemonics(bar()->tabText(number_));
        if (t == QAccessible::Description) return bar()->tabToolTip(number_);
        return {};
    }

    QRect rect() const override
    {
        if (!isValid()) return {};
        const QRect local = bar()->tabRect(number_);
        return QRect(bar()->mapToGlobal(local.topLeft()), local.size());
    }

    QAccessible::State state() const override
    {
        QAccessible::State s;
        if (!isValid()) {
            s.invalid = true;
            return s;
        }
        s.focusable = true;
        s.selectable = true;
        if (!bar()->isVisible() || !bar()->isTabVisible(number_)) s.invisible = true;
        if (!bar()->tabRect(number_).intersects(bar()->rect())) s.offscreen = true;
        if (!bar()->isTabEnabled(number_)) s.disabled = true;
        const bool current = bar()->currentIndex() == number_;
        s.selected = current;
        s.focused = current && bar()->hasFocus();
        return s;
    }

    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString& name) override
    {
        if (name == pressAction() && isValid()) bar()->setCurrentIndex(number_);
    }

private:
    // The bar, or null once it is gone.
    QTabBar* bar() const { return static_cast<QTabBar*>(parent_.data()); }
};

// The document tabs: named as the current one, as the bar shows it.
class TabBarAccessible final : public NumberedParent<TabAccessible> {
public:
    explicit TabBarAccessible(QTabBar* bar) : NumberedParent(bar, QAccessible::PageTabList) {}

    int childCount() const override
    {
        // Tabs stand by number: a tab opened or closed lets them all go.
        if (bar()->count() != tabsCount_) {
            children_.clear();
            tabsCount_ = bar()->count();
        }
        return tabsCount_;
    }

    QAccessibleInterface* childAt(int x, int y) const override
    {
        const int at = bar()->tabAt(bar()->mapFromGlobal(QPoint(x, y)));
        return at >= 0 ? child(at) : nullptr;
    }

    QAccessibleInterface* focusChild() const override
    {
        return bar()->hasFocus() ? child(bar()->currentIndex()) : nullptr;
    }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name && bar()->accessibleName().isEmpty() && bar()->currentIndex() >= 0)
            return withoutMnemonics(bar()->tabText(bar()->currentIndex()));
        return QAccessibleWidget::text(t);
    }

private:
    QTabBar* bar() const { return static_cast<QTabBar*>(widget()); }
    TabAccessible* makeChild(int i) const override { return new TabAccessible(bar(), i); }

    mutable int tabsCount_ = 0;
};

// A widget that hands its focus on to another: the other one says it has it.
class HandsFocusOn final : public QAccessibleWidget {
public:
    explicit HandsFocusOn(QWidget* widget) : QAccessibleWidget(widget) {}

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.focused = false;
        return s;
    }
};

// A combo box named for what it chooses ("Drive"), not for its current
// choice, which is its value and its list's selected row. Qt 6.4's bridge
// offers no selection of a list and no value of a combo box on AT-SPI, and
// Orca, finding neither, reads the box's text: a box that cannot be typed
// into has its current choice as its (read-only) text.
class ComboAccessible final : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    explicit ComboAccessible(QComboBox* box) : QAccessibleWidget(box, QAccessible::ComboBox) {}

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TextInterface && !box()->isEditable())
            return static_cast<QAccessibleTextInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    // QAccessibleTextInterface: the current choice, read only.
    void selection(int, int* startOffset, int* endOffset) const override
    {
        *startOffset = *endOffset = 0;
    }
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override {}
    QString text(int startOffset, int endOffset) const override
    {
        const QString all = box()->currentText();
        startOffset = std::clamp(startOffset, 0, int(all.size()));
        endOffset = std::clamp(endOffset, startOffset, int(all.size()));
        return all.mid(startOffset, endOffset - startOffset);
    }
    int characterCount() const override { return int(box()->currentText().size()); }
    QRect characterRect(int) const override { return rect(); }
    int offsetAtPoint(const QPoint&) const override { return -1; }
    void scrollToSubstring(int, int) override {}
    QString attributes(int, int* startOffset, int* endOffset) const override
    {
        *startOffset = 0;
        *endOffset = characterCount();
        return {};
    }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Value) return box()->isEditable() ? box()->lineEdit()->text() : box()->currentText();
        if (t == QAccessible::Name && box()->accessibleName().isEmpty()) return text(QAccessible::Value);
        return QAccessibleWidget::text(t);
    }

    int childCount() const override { return box()->lineEdit() ? 2 : 1; }

    QAccessibleInterface* child(int i) const override
    {
        if (i == 0) return QAccessible::queryAccessibleInterface(box()->view());
        if (i == 1 && box()->lineEdit()) return QAccessible::queryAccessibleInterface(box()->lineEdit());
        return nullptr;
    }

    int indexOfChild(const QAccessibleInterface* child) const override
    {
        if (!child) return -1;
        if (child->object() == box()->view()) return 0;
        if (box()->lineEdit() && child->object() == box()->lineEdit()) return 1;
        return -1;
    }

    QAccessibleInterface* childAt(int, int) const override { return nullptr; }

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        const bool open = box()->view()->isVisible();
        s.expandable = true;
        s.expanded = open;
        s.collapsed = !open;
        s.hasPopup = true;
        s.editable = box()->isEditable();
        return s;
    }

    QStringList actionNames() const override { return {showMenuAction(), pressAction()}; }
    void doAction(const QString& name) override
    {
        if (name == showMenuAction() || name == pressAction()) {
            if (box()->view()->isVisible())
                box()->hidePopup();
            else
                box()->showPopup();
        }
    }

private:
    QComboBox* box() const { return static_cast<QComboBox*>(widget()); }
};

// A note of the status line that shows only while it has something to say:
// with nothing, a screen reader passes it by.
class NoteAccessible final : public QAccessibleWidget {
public:
    explicit NoteAccessible(QWidget* note) : QAccessibleWidget(note, QAccessible::StaticText) {}

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        if (widget()->accessibleName().isEmpty()) s.invisible = true;
        return s;
    }
};

QAccessibleInterface* accessibleView(const QString& className, QObject* object)
{
    if (!object || !object->isWidgetType()) return nullptr;
    // Only for the object's own class: a class made from these (a combo
    // box's list, say) keeps the interface Qt gives it.
    if (className != QLatin1String(object->metaObject()->className())) return nullptr;
    auto* widget = static_cast<QWidget*>(object);
    if (widget->property(kManaged).toBool())
        if (auto* view = qobject_cast<QAbstractItemView*>(widget)) return new ListAccessible(view);
    if (className == QLatin1String("QTabBar")) return new TabBarAccessible(static_cast<QTabBar*>(widget));
    if (className == QLatin1String("QComboBox")) return new ComboAccessible(static_cast<QComboBox*>(widget));
    if (className == QLatin1String("StatusNote")) return new NoteAccessible(widget);
    // The pages' stack of a tab widget only lays out: Qt calls it a layered
    // pane, which a screen reader says on every way back into the text.
    if (className == QLatin1String("QStackedWidget") &&
        qobject_cast<QTabWidget*>(widget->parentWidget()))
        return new QAccessibleWidget(widget, QAccessible::Client);
    if ((className == QLatin1String("QWidget") || className == QLatin1String("QTabWidget")) &&
        widget->focusProxy())
        return new HandsFocusOn(widget);
    return nullptr;
}

// Entering a list tells its current row (a tab bar its current tab) after
// the list itself, whose own focus event comes once the focus has moved.
void tellCurrentChild(QWidget* now)
{
    if (!now || !QAccessible::isActive()) return;
    int child = -1;
    if (auto* view = qobject_cast<QAbstractItemView*>(now); view && view->property(kManaged).toBool())
        child = view->currentIndex().row();
    else if (auto* bar = qobject_cast<QTabBar*>(now))
        child = bar->currentIndex();
    if (child < 0) return;
    QTimer::singleShot(0, now, [now, child] {
        if (!now->hasFocus()) return;
        QAccessibleEvent told(now, QAccessible::Focus);
        told.setChild(child);
        QAccessible::updateAccessibility(&told);
    });
}

// What a window not yet shown does (a box being filled in before it opens:
// its field's text and caret set, its buttons named) is not told: Orca takes
// a caret's move for the focus, and when the box then shows with the focus
// in that field it has nothing new to say. Its showing, hiding and going are
// told as ever. Qt hands every event to the one handler installed, in place
// of its platform bridge, which gets them again with the handler out of the
// way.
void onlyShownWindowsTell(QAccessibleEvent* event);

void tellThePlatform(QAccessibleEvent* event)
{
    QAccessible::installUpdateHandler(nullptr);
    QAccessible::updateAccessibility(event);
    QAccessible::installUpdateHandler(onlyShownWindowsTell);
}

void onlyShownWindowsTell(QAccessibleEvent* event)
{
    switch (event->type()) {
        case QAccessible::ObjectCreated:
        case QAccessible::ObjectDestroyed:
        case QAccessible::ObjectShow:
        case QAccessible::ObjectHide:
        case QAccessible::ParentChanged: break;
        default:
            if (QObject* object = event->object();
                object && object->isWidgetType() &&
                !static_cast<QWidget*>(object)->window()->isVisible())
                return;
    }
    tellThePlatform(event);
}

}  // namespace

void AccessibleViews::install()
{
    static const bool installed =
        (QAccessible::installUpdateHandler(onlyShownWindowsTell),
         QAccessible::installFactory(accessibleView),
         QObject::connect(qApp, &QApplication::focusChanged, qApp,
                          [](QWidget*, QWidget* now) { tellCurrentChild(now); }),
         true);
    (void)installed;
}

void AccessibleViews::manage(QAbstractItemView* list)
{
    install();
    list->setProperty(kManaged, true);
}

#pragma once

#include <QApplication>
#include <QProxyStyle>
#include <QStyleFactory>

// The window's own touches on the application's style, each given to the
// widgets that need it with giveOwnStyle.

// A combo box with a 10 px arrow and a 2 px margin before its text, so that
// three digits fit in 40 px.
class NarrowComboStyle : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;

    QRect subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl part,
                         const QWidget* widget) const override
    {
        if (control == CC_ComboBox && (part == SC_ComboBoxArrow || part == SC_ComboBoxEditField)) {
            constexpr int arrow = 10;
            const QRect r = option->rect;
            const QRect rect =
                part == SC_ComboBoxArrow
                    ? QRect(r.right() - arrow, r.top(), arrow, r.height())
                    : QRect(r.left() + 2, r.top() + 2, r.width() - arrow - 3, r.height() - 4);
            return visualRect(option->direction, r, rect);
        }
        return QProxyStyle::subControlRect(control, option, part, widget);
    }
};

// A tool bar drawn flat, in the window's own colour: no gradient and no rims.
class FlatToolBarStyle : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;

    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override
    {
        if (element == CE_ToolBar) return;
        QProxyStyle::drawControl(element, option, painter, widget);
    }
};

// Gives the widget a style of its own, over the application's, that the
// widget owns.
template <class Style>
void giveOwnStyle(QWidget* widget)
{
    auto* style = new Style(QStyleFactory::create(QApplication::style()->name()));
    style->setParent(widget);
    widget->setStyle(style);
}

#pragma once

class QAbstractItemView;

// What a screen reader is told of the window's lists and document tabs, so
// that only the part that really has the keyboard focus says it has it.
//
// Qt's own accessible lists and tab bars call their current row or tab
// focused whether the list has the focus or not, and a widget that hands its
// focus on (a scroll area's viewport, a tab widget) calls itself focused with
// the widget it hands it to: a screen reader that asks what has the focus
// hears several answers. Here:
//  - a list given to `manage` exposes its rows, each focused only while the
//    list has the focus and the row is current; entering the list tells the
//    list, then its current row;
//  - a tab bar's tabs: the current one focused only while the bar has it;
//  - a combo box is named for what it chooses, as its label says, and its
//    current choice is its value (Qt names it by its choice on Linux);
//  - a status line's note (StatusNote) with nothing to say is not shown;
//  - a plain widget or tab widget that hands its focus to another is never
//    focused itself;
//  - a window not yet shown tells nothing but its parts' coming and going.
namespace AccessibleViews {

// Makes assistive tools see these interfaces; once is enough, more is harmless.
void install();

// The list's rows are exposed as above. Call it right after making the list
// (or the combo box whose list it is), before it is named, filled or shown.
void manage(QAbstractItemView* list);

}  // namespace AccessibleViews

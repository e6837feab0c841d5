#pragma once

#include <QFont>
#include <QString>

// The window is drawn in the classic Windows families ("MS Sans Serif",
// "Arial", "Courier New"). Where one is not installed, as on most Linux
// desktops, an installed family of the same metrics stands in for it, chosen
// once per run. Left to itself the font system searches for a stand-in for
// every size and weight it is asked for, which made up a tenth of start-up.
QString installedFamily(const QString& family);

// `family` (or its stand-in) at a size in pixels.
QFont classicFont(const QString& family, int pixelSize);

#pragma once

#include <QFont>
#include <QString>

// The window is drawn in the classic Windows families ("MS Sans Serif",
// "Arial", "Courier New"). Where one is not installed, as on most Linux
// desktops, an installed family of the same metrics stands in for it, chosen
// once per run. Left to itself the font system searches for a stand-in for
// every size and weight it is asked for, which made up a tenth of start-up.
QString installedFamily(const QString& family);

inline constexpr char kWindowFamily[] = "MS Sans Serif";  // menus, bars, boxes
inline constexpr char kBrowserFamily[] = "Arial";         // the browser's lists
inline constexpr char kTextFamily[] = "Courier New";      // the editor's text and margin

// `family` (or its stand-in) at a size in pixels.
QFont classicFont(const QString& family, int pixelSize);

// The editor's text is 13 px in every style, with or without a scheme (a
// scheme picks colours and weights, never the face or the size); its line
// numbers are 11 px. Zoom works on these.
inline constexpr int kTextPixels = 13;
inline constexpr int kGutterPixels = 11;

// The editor's family at a size in pixels, for the editor component, which
// takes sizes in points only (a pixel-sized font reaches it as -1 pt and
// shows at its 2 pt floor): the pixels go over as points at the primary
// screen's logical dots per inch.
QFont textFont(int pixels = kTextPixels);

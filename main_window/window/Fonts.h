#pragma once

#include <QFont>
#include <QString>
#include <QStringList>

// The window is drawn in the classic Windows families ("MS Sans Serif",
// "Arial", "Courier New") where they are whole: installed, drawn from
// outlines, so that they grow at 150 % and 200 % (Windows' own MS Sans Serif
// is a bitmap font that does not), and with every letter (Wine's MS Sans
// Serif has an empty capital I). Where one is not, the nearest whole family
// stands in for it: one of the same widths, or the system's own face for
// menus and boxes on Windows, and always a monospaced one for the editor.
// Chosen once per run: left to itself the font system searches for a
// stand-in for every size and weight it is asked for, which made up a tenth
// of start-up.
QString installedFamily(const QString& family);

inline constexpr char kWindowFamily[] = "MS Sans Serif";  // menus, bars, boxes
inline constexpr char kBrowserFamily[] = "Arial";         // the browser's lists
inline constexpr char kTextFamily[] = "Courier New";      // the editor's text and margin

// Whether `family` is whole: installed, drawn from outlines, and with ink in
// the letters stand-ins were seen to lose: 'I', '!' and 'Ä' (monospaced too,
// where `monospaced`).
bool isWholeFamily(const QString& family, bool monospaced);

// The first whole family of `candidates`, or an empty string.
QString firstWholeFamily(const QStringList& candidates, bool monospaced);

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
// The editor's text as the component draws it at a zoom: each step adds a
// point, down to its 2 pt floor.
QFont textFontAtZoom(int zoom);

// How many pixels the marks over capitals ("ÄÖÜÅÉ") rise above `font`'s
// ascent: the editor draws each line within its own height, so a line
// keeps that much room above, or the marks are cut off.
int marksAboveAscent(const QFont& font);

#pragma once

#include <vector>

// Where a window goes so that the user can reach it: a place saved on a
// screen that is gone (two monitors before, a laptop now) would leave it off
// every screen, running and invisible, and a size larger than the screen
// (a settings file edited by hand, a smaller screen now) would leave its
// status line and its edges where nobody can reach them.
namespace WindowPlace {

struct Rect {
    int left = 0, top = 0, width = 0, height = 0;
    bool operator==(const Rect&) const = default;
};

// The window's band a user grabs it by, and how much of it must show.
inline constexpr int kGrabBand = 40;
inline constexpr int kGrabWidth = 100;

// `window` itself when a screen shows enough of its top band to grab it by
// and it is no larger than that screen, raised where it is mostly on that
// screen but its foot below it; otherwise moved onto the screen nearest to
// it (or the one it is on), cut to that screen's size where it is larger,
// wholly on it. No screens: as it is.
Rect ontoScreens(const Rect& window, const std::vector<Rect>& screens);

struct Size {
    int width = 0, height = 0;
    bool operator==(const Size&) const = default;
};

// The size the settings keep of a window that was cut to its screen. A cut
// is the program's doing, for this screen at this scale: a window opened at
// 200 % on a small screen, or on a laptop once, must not come back cut on
// the large screen it was sized for. So each side the author left as it was
// cut goes back as the author had it (`asked`); a side the author changed
// since is what it is `now`. A window that was never cut keeps what it is.
Size keptSize(Size asked, Size cut, Size now);

}  // namespace WindowPlace

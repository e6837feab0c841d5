#pragma once

#include <vector>

// Where a window goes so that the user can reach it: a place saved on a
// screen that is gone (two monitors before, a laptop now) would leave it off
// every screen, running and invisible.
namespace WindowPlace {

struct Rect {
    int left = 0, top = 0, width = 0, height = 0;
    bool operator==(const Rect&) const = default;
};

// The window's band a user grabs it by, and how much of it must show.
inline constexpr int kGrabBand = 40;
inline constexpr int kGrabWidth = 100;

// `window` itself when a screen shows enough of its top band to grab it by;
// otherwise moved onto the screen nearest to it, wholly where it fits, else
// to that screen's top left corner. Its size stays. No screens: as it is.
Rect ontoScreens(const Rect& window, const std::vector<Rect>& screens);

}  // namespace WindowPlace

#include "WindowPlace.h"

#include <algorithm>
#include <climits>

namespace WindowPlace {

namespace {

long long overlap(int from1, int length1, int from2, int length2)
{
    const long long start = std::max<long long>(from1, from2);
    const long long end =
        std::min<long long>((long long)from1 + length1, (long long)from2 + length2);
    return std::max(0LL, end - start);
}

// How far a point is from a rectangle, squared (0 inside it).
long long distance(long long x, long long y, const Rect& r)
{
    const long long dx =
        x < r.left ? r.left - x : (x >= r.left + r.width ? x - (r.left + r.width - 1) : 0);
    const long long dy =
        y < r.top ? r.top - y : (y >= r.top + r.height ? y - (r.top + r.height - 1) : 0);
    return dx * dx + dy * dy;
}

int placed(int at, int length, int from, int room)
{
    if (length >= room) return from;
    return std::clamp(at, from, from + room - length);
}

// The window cut to the screen's size where it is larger, and wholly on it,
// as near to where it was as that allows.
Rect wholeOn(const Rect& window, const Rect& screen)
{
    Rect out = window;
    out.width = std::min(window.width, screen.width);
    out.height = std::min(window.height, screen.height);
    out.left = placed(window.left, out.width, screen.left, screen.width);
    out.top = placed(window.top, out.height, screen.top, screen.height);
    return out;
}

// The screen that shows enough of the window's top band to grab it by.
const Rect* grabbedOn(const Rect& window, const std::vector<Rect>& screens)
{
    for (const Rect& screen : screens) {
        const long long wide = overlap(window.left, window.width, screen.left, screen.width);
        const long long high =
            overlap(window.top, std::min(window.height, kGrabBand), screen.top, screen.height);
        if (wide >= std::min(kGrabWidth, window.width) &&
            high >= std::min(kGrabBand, window.height) / 2)
            return &screen;
    }
    return nullptr;
}

// A window mostly on its screen whose foot is below it, raised so that its
// foot shows. The same place and size take more of a screen at a larger
// scale (a window at 100,100 of 600x600 reaches past a 1280x1024 screen at
// 150 %), and what goes first is the foot: the status line and Fast view. A
// window mostly off its screen was put aside there, and stays.
Rect footRaised(const Rect& window, const Rect& screen)
{
    const long long shown = overlap(window.left, window.width, screen.left, screen.width) *
                            overlap(window.top, window.height, screen.top, screen.height);
    const long long whole = (long long)window.width * window.height;
    const long long foot = (long long)window.top + window.height;
    if (2 * shown < whole || foot <= (long long)screen.top + screen.height) return window;
    Rect out = window;
    out.top = screen.top + screen.height - window.height;
    return out;
}

}  // namespace

Rect ontoScreens(const Rect& window, const std::vector<Rect>& screens)
{
    if (screens.empty()) return window;
    if (const Rect* home = grabbedOn(window, screens)) {
        if (window.width > home->width || window.height > home->height)
            return wholeOn(window, *home);
        return footRaised(window, *home);
    }
    const long long cx = (long long)window.left + window.width / 2;
    const long long cy = (long long)window.top + window.height / 2;
    const Rect* nearest = &screens.front();
    long long best = LLONG_MAX;
    for (const Rect& screen : screens) {
        const long long d = distance(cx, cy, screen);
        if (d < best) {
            best = d;
            nearest = &screen;
        }
    }
    return wholeOn(window, *nearest);
}

Size keptSize(Size asked, Size cut, Size now)
{
    return {now.width == cut.width ? asked.width : now.width,
            now.height == cut.height ? asked.height : now.height};
}

}  // namespace WindowPlace

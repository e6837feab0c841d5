#include <gtest/gtest.h>

#include "WindowPlace.h"

using WindowPlace::Rect;

namespace WindowPlace {
void PrintTo(const Rect& r, std::ostream* out)
{
    *out << r.left << "," << r.top << " " << r.width << "x" << r.height;
}
void PrintTo(const Size& s, std::ostream* out)
{
    *out << s.width << "x" << s.height;
}
}  // namespace WindowPlace

// A window a user can grab stays; one off every screen comes onto the
// nearest, and one larger than its screen is cut to it, wholly on it.
TEST(WindowPlace, AWindowOffEveryScreenComesOntoTheNearestAndOneLargerThanItsScreenIsCut)
{
    const Rect laptop{0, 0, 1024, 768};
    const Rect right{1024, 0, 1920, 1080};
    struct Case {
        Rect window;
        std::vector<Rect> screens;
        Rect expected;
        const char* what;
    } cases[] = {
        {{100, 100, 600, 600}, {laptop}, {100, 100, 600, 600}, "on the screen"},
        {{900, 700, 600, 600}, {laptop}, {900, 700, 600, 600}, "its title bar's corner on it"},
        {{1500, 900, 600, 600}, {laptop}, {424, 168, 600, 600}, "saved on a monitor that is gone"},
        {{-2000, 50, 600, 600}, {laptop}, {0, 50, 600, 600}, "far left"},
        {{100, 760, 600, 600}, {laptop}, {100, 168, 600, 600}, "only its top pixels showing"},
        {{100, -500, 600, 600}, {laptop}, {100, 0, 600, 600}, "its title bar above the screen"},
        {{5000, 200, 880, 629}, {laptop, right}, {2064, 200, 880, 629}, "nearest of two"},
        {{3000, 3000, 1200, 900}, {laptop}, {0, 0, 1024, 768}, "off the screen and larger than it"},
        {{100, 100, 100000, 100000}, {laptop}, {0, 0, 1024, 768}, "far larger than the screen"},
        {{100, 50, 600, 900}, {laptop}, {100, 0, 600, 768}, "taller than the screen"},
        {{1200, 100, 1920, 600},
         {laptop, right},
         {1200, 100, 1920, 600},
         "as wide as the screen it is on"},
        {{1200, 100, 2500, 600},
         {laptop, right},
         {1024, 100, 1920, 600},
         "wider than the screen it is on"},
        {{3000, 3000, 600, 600}, {}, {3000, 3000, 600, 600}, "no screen known"},
        // 1280x1024 at 150 % and 200 %, 1920x1080 at 200 %, in the
        // device-independent pixels the settings keep.
        {{100, 100, 600, 600}, {{0, 0, 853, 683}}, {100, 83, 600, 600}, "its foot below at 150 %"},
        {{100, 100, 600, 600},
         {{0, 0, 640, 512}},
         {40, 0, 600, 512},
         "taller than 1280x1024 at 200 %"},
        {{100, 100, 600, 600},
         {{0, 0, 960, 540}},
         {100, 0, 600, 540},
         "taller than 1920x1080 at 200 %"},
        {{100, 400, 600, 600},
         {laptop},
         {100, 168, 600, 600},
         "mostly on the screen, its foot below"},
        {{600, 400, 600, 600}, {laptop}, {600, 400, 600, 600}, "mostly off the screen, put aside"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WindowPlace::ontoScreens(c.window, c.screens), c.expected) << c.what;
}

// A side cut to the screen goes back to the settings as the author had it
// until the author changes it; a window never cut keeps whatever it is.
TEST(WindowPlace, TheSizeKeptIsTheAuthorsWhereOnlyTheProgramCutIt)
{
    using WindowPlace::Size;
    struct Case {
        Size asked, cut, now, kept;
        const char* what;
    } cases[] = {
        {{600, 600}, {600, 600}, {600, 600}, {600, 600}, "never cut, never changed"},
        {{600, 600}, {600, 600}, {700, 500}, {700, 500}, "never cut, resized by the author"},
        {{1200, 1006}, {960, 510}, {960, 510}, {1200, 1006}, "cut and left as it was cut"},
        {{600, 600}, {600, 482}, {600, 482}, {600, 600}, "only its height cut"},
        {{600, 600}, {600, 482}, {640, 482}, {640, 600}, "cut, then made wider"},
        {{600, 600}, {600, 482}, {600, 400}, {600, 400}, "cut, then made lower still"},
        {{100000, 100000}, {1024, 768}, {800, 700}, {800, 700}, "cut, then resized both ways"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WindowPlace::keptSize(c.asked, c.cut, c.now), c.kept) << c.what;
}

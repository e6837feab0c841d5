#include <gtest/gtest.h>

#include <string>

#include "Paths.h"

TEST(JoinPath, PutsOneSeparatorBetweenFolderAndName)
{
    const std::string s(1, kPathSeparator);
    struct Case {
        const char* what;
        std::string folder, name, joined;
    };
    const Case cases[] = {
        {"a folder", s + "missions", "a.map", s + "missions" + s + "a.map"},
        {"the root", s, "tmp", s + "tmp"},
        {"a folder that ends in the separator", s + "tmp" + s, "x", s + "tmp" + s + "x"},
        {"nothing after it", s + "tmp", "", s + "tmp" + s},
#ifdef _WIN32
        {"a drive's root", "C:\\", "JOV", "C:\\JOV"},
#endif
    };
    for (const Case& c : cases) EXPECT_EQ(joinPath(c.folder, c.name), c.joined) << c.what;
}

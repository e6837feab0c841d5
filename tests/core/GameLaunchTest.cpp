#include <gtest/gtest.h>

#include "GameLaunch.h"

// Run map's command on each host, on every host: Windows takes the map name
// on the command line as its bytes stand; elsewhere it is an argument, and a
// Windows game goes through wine when there is one.
TEST(GameLaunch, TheGamesCommandFollowsTheHostsRules)
{
    const std::string sep(1, kPathSeparator);
    const std::string bin = "G" + sep + "bin";
    const GameLaunch::Command windows = GameLaunch::gameCommand("G", "JOV.exe", "my map", true, "");
    EXPECT_EQ(windows.program, bin + sep + "JOV.exe");
    EXPECT_EQ(windows.workingFolder, bin);
    EXPECT_EQ(windows.nativeArguments, "+run my map");
    EXPECT_TRUE(windows.arguments.empty());

    const GameLaunch::Command wine = GameLaunch::gameCommand("G", "JOV.exe", "my map", false, "/usr/bin/wine");
    EXPECT_EQ(wine.program, "/usr/bin/wine");
    EXPECT_EQ(wine.arguments, (std::vector<std::string>{bin + sep + "JOV.exe", "+run", "my map"}));
    EXPECT_TRUE(wine.nativeArguments.empty());

    const GameLaunch::Command native = GameLaunch::gameCommand("G", "jov", "", false, "/usr/bin/wine");
    EXPECT_EQ(native.program, bin + sep + "jov");
    EXPECT_EQ(native.arguments, (std::vector<std::string>{"+run"}));
    const GameLaunch::Command noWine = GameLaunch::gameCommand("G", "JOV.exe", "m", false, "");
    EXPECT_EQ(noWine.program, bin + sep + "JOV.exe");
}

#include <gtest/gtest.h>

#include "GameLaunch.h"

// Run map's command on each host, on every host: Windows takes the map name
// on the command line as its bytes stand, quoted where a blank would split it; elsewhere it is an
// argument, and a Windows game goes through wine when there is one.
TEST(GameLaunch, TheGamesCommandFollowsTheHostsRules)
{
    const std::string sep(1, kPathSeparator);
    const std::string bin = "G" + sep + "bin";
    const GameLaunch::Command windows = GameLaunch::gameCommand("G", "JOV.exe", "my map", true, "");
    EXPECT_EQ(windows.program, bin + sep + "JOV.exe");
    EXPECT_EQ(windows.workingFolder, bin);
    EXPECT_EQ(windows.nativeArguments, "+run \"my map\"");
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

// What a Windows program's start-up code splits back into the one argument:
// backslashes stand for themselves except before a quote.
TEST(GameLaunch, AMapNameGoesOnTheWindowsCommandLineAsOneArgument)
{
    const struct {
        const char* name;
        const char* written;
    } cases[] = {
        {"jovtemp.map", "jovtemp.map"},
        {"", ""},
        {"sub\\dir\\m.map", "sub\\dir\\m.map"},
        {"\xC3\x9C"
         "bung Stra\xC3\x9F"
         "e.map",
         "\"\xC3\x9C"
         "bung Stra\xC3\x9F"
         "e.map\""},
        {"tab\there.map", "\"tab\there.map\""},
        {"say \"hi\".map", "\"say \\\"hi\\\".map\""},
        {"a\\\"b", "\"a\\\\\\\"b\""},
        {"a\\b c", "\"a\\b c\""},
        {"ends in \\", "\"ends in \\\\\""},
        {"ends in \\\\", "\"ends in \\\\\\\\\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(GameLaunch::windowsArgument(c.name), c.written);
        EXPECT_EQ(GameLaunch::gameCommand("G", "JOV.exe", c.name, true, "").nativeArguments,
                  std::string("+run ") + c.written);
    }
}

// A process for the kill tests to start and kill while it saves. It prepares
// everything first, says "ready", waits for one line on its standard input,
// saves, and says "saved"; so the killer knows the kill lands in the save and
// not in the loading before it.
//
//   save_child document <source> <target>   loads <source> into the real editor
//                                           and writes it to <target>
//   save_child settings <executable> <top>  reads the settings of <executable>
//                                           and saves them with the window's
//                                           top at <top>

#include <QApplication>
#include <cstdio>
#include <iostream>
#include <memory>
#include <string>

#include "AllEdit.h"
#include "MemoryEditor.h"
#include "RecordingWindow.h"
#include "ScintillaEditor.h"
#include "ScriptedDialogs.h"

namespace {

void say(const char* word)
{
    std::fputs(word, stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

bool waitForGo()
{
    std::string line;
    return bool(std::getline(std::cin, line));
}

int saveDocument(const std::string& source, const std::string& target)
{
    ScintillaEditor editor;
    editor.readFile(source);
    editor.setModified(true);
    say("ready");
    if (!waitForGo()) return 2;
    editor.writeFile(target);
    say("saved");
    return 0;
}

int runSettingsChild(const std::string& executable, int top)
{
    AllEdit all;
    RecordingWindow window;
    MemoryEditor editor;
    ScriptedDialogs dialogs;
    all.attach(window, editor, dialogs);
    all.executablePath = executable;
    all.InitExeDir();
    all.LoadCodePage();
    all.LoadSettings();
    window.topValue = top;
    say("ready");
    if (!waitForGo()) return 2;
    all.SaveSettings();
    say("saved");
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s document <source> <target> | settings <exe> <top>\n",
                     argv[0]);
        return 2;
    }
    const std::string mode = argv[1];
    try {
        if (mode == "settings") return runSettingsChild(argv[2], std::stoi(argv[3]));
        if (mode == "document") {
            QApplication app(argc, argv);
            return saveDocument(argv[2], argv[3]);
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    std::fprintf(stderr, "unknown mode %s\n", mode.c_str());
    return 2;
}

#include "AllEdit.h"
#include "Window.h"

// Interim: defaults only, until the settings file is read and written.
void AllEdit::LoadSettings()
{
    window().setTop(100);
    window().setLeft(100);
    window().setWidth(600);
    window().setHeight(600);
    CoreName = "corejov.exe";
    GamePath = "C:";
    settingsLoaded = true;
}

void AllEdit::SaveSettings() {}

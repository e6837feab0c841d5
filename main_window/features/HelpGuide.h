#pragma once

#include <QString>

#include <string>
#include <vector>

class QWidget;

// The Help menu's additions: the program's own guide (guide.html, a data
// file beside the library and the scheme) in the system's browser, and
// "Keyboard shortcuts", every command of the window with its keys, read from
// the command table so that the list can never fall behind it.
namespace HelpGuide {

inline constexpr const char* kGuideFile = "guide.html";

// Opens the guide found as the data files are (ProgramFiles::dataFile);
// false, with nothing opened, when it is not there or no program took it.
bool openGuide(const std::string& exeDir);

struct ShortcutRow {
    QString command;  // the caption, without its "&"
    QString keys;     // as the desktop writes them; several parted by " or "
};
// Every command of the table that has a caption, in the table's order.
std::vector<ShortcutRow> shortcutRows();

// The list, in a box of its own ("Keyboard shortcuts"), closed with Escape.
void showShortcuts(QWidget* parent);

}  // namespace HelpGuide

/*
 * Holds the main window's commands and template commands as constant tables, with the layouts that
 * say where they stand in the menus, the toolbar and the context menu. The tables tell what a
 * command is; the layouts refer to it by name, so a command is placed or moved by editing a layout
 * and not its row. Callers get views of the arrays, look up a menu by its title, or ask the
 * reverse question of where a name stands. Nothing here changes at run time or creates an action.
 */
#include "CommandTable.h"

#include "Unit1.h"

#include <algorithm>

namespace {

// The names are the keys by which the layouts refer to these rows, so a renamed row must be
// renamed in the layouts too; they are plain strings, and the compiler catches no mismatch. No two
// rows share a shortcut, and a new row must keep it so: Qt treats a key held by two enabled
// actions as ambiguous and triggers neither.
const CommandRow kCommands[] = {
    {"FileNew1", "File", "New", "", "Ctrl+N", &TForm1::FileNew1Execute, &TForm1::FileNew1},
    {"FileSave1", "File", "Save", "", "Ctrl+S", &TForm1::FileSave1Execute, &TForm1::FileSave1},
    {"FileSaveAS", "File", "Save as...", "", "", &TForm1::FileSaveASExecute, &TForm1::FileSaveAS},
    {"FileVersions1", "File", "Earlier versions\u2026",
     "Earlier versions|Shows the versions of a file that its saves kept, to read or restore one", "",
     &TForm1::FileVersions1Execute, &TForm1::FileVersions1},
    {"FileExit1", "File", "Exit", "Exit|Quits the application", "Ctrl+F12",
     &TForm1::FileExit1Execute, &TForm1::FileExit1},
    {"Action31", "File", "Run map!", "", "F9", &TForm1::Action31Execute, &TForm1::Action31},
    {"Action30", "File", "path up to JOV", "", "", &TForm1::Action30Execute, &TForm1::Action30},
    {"Action32", "File", "Core name", "", "", &TForm1::Action32Execute, &TForm1::Action32},
    {"Action33", "File", "Find", "", "Ctrl+F", &TForm1::Action33Execute, &TForm1::Action33},
    {"Action34", "File", "Replace", "", "Ctrl+H", &TForm1::Action34Execute, &TForm1::Action34},
    {"EditUndo1", "Edit", "&Undo", "Undo|Reverts the last action", "Ctrl+Z",
     &TForm1::EditUndo1Execute, &TForm1::EditUndo1},
    {"Redo1", "Edit", "Redo", "", "Ctrl+Y", &TForm1::Redo1Execute, &TForm1::Redo1},
    {"EditCut1", "Edit", "Cut", "Cut|Cuts the selection and puts it on the Clipboard", "Ctrl+X",
     &TForm1::EditCut1Execute, &TForm1::EditCut1},
    {"EditCopy1", "Edit", "Copy", "Copy|Copies the selection and puts it on the Clipboard",
     "Ctrl+C", &TForm1::EditCopy1Execute, &TForm1::EditCopy1},
    {"EditPaste1", "Edit", "Paste", "Paste|Inserts Clipboard contents", "Ctrl+V",
     &TForm1::EditPaste1Execute, &TForm1::EditPaste1},
    {"Action26", "Edit", "Select All", "", "Ctrl+A", &TForm1::Action26Execute, &TForm1::Action26},
    {"Action29", "Edit", "counterpart", "", "Ctrl+D", &TForm1::Action29Execute, &TForm1::Action29},
    {"Action27", "Edit", "Delete", "", "Ctrl+Del", nullptr, &TForm1::Action27},
    {"HelpIndex1", "Help", "", "", "", nullptr, &TForm1::HelpIndex1},
    {"HelpCommands", "Help", "", "", "", nullptr, &TForm1::HelpCommands},
    // Menu items that are not actions of the action list.
    {"SpellCheck1", "", "To test brackets", "", "", &TForm1::SpellCheck1Click, &TForm1::SpellCheck1},
    {"Index1", "", "&Index", "", "F1", nullptr, &TForm1::Index1},
    {"About1", "", "&About...", "", "", &TForm1::About1Click, &TForm1::About1},
};

// The block id and the two positions are separate numbers that part ways near the end: "Boom"
// inserts block 22 but stands 23rd on the toolbar and 22nd in the submenu, while "AsteroidField"
// is block 26 at places 22 and 23. Each position column runs from 1 to 26 without gaps or repeats,
// so a row put in the middle means renumbering those after it.
const TemplateRow kTemplates[] = {
    {"Action1", "Header", 1, 1, 1},
    {"Action2", "AIGoal", 2, 2, 2},
    {"Action3", "Team", 3, 3, 3},
    {"Action4", "Model", 4, 4, 4},
    {"Action5", "Ship", 5, 5, 5},
    {"Action6", "SingleShip", 6, 6, 6},
    {"Action7", "Path", 7, 7, 7},
    {"Action8", "Beacons", 8, 8, 8},
    {"Action9", "Messages", 9, 9, 9},
    {"Action10", "Dialog", 10, 10, 10},
    {"Action11", "Objective", 11, 11, 11},
    {"Action12", "Music", 12, 12, 12},
    {"Action13", "Execute", 13, 13, 13},
    {"Action14", "Camera", 14, 14, 14},
    {"Action15", "FreeCamera", 15, 15, 15},
    {"Action16", "Viewer", 16, 16, 16},
    {"Action17", "ObjectPos", 17, 17, 17},
    {"Action18", "Properties", 18, 18, 18},
    {"Action19", "OverRideControl", 19, 19, 19},
    {"Action20", "Subtitles", 20, 20, 20},
    {"Action21", "Animation", 21, 21, 21},
    {"Action22", "Boom", 22, 23, 22},
    {"Action23", "ParticleSystem", 23, 24, 24},
    {"Action24", "CustomCue", 24, 25, 25},
    {"Action25", "Mission End", 25, 26, 26},
    {"Action28", "AsteroidField", 26, 22, 23},
};

// The order here is the order shown, and the separators count as entries, the leading one
// included.
const std::string_view kMainToolBar[] = {
    "-",        "FileNew1",  "FileSave1",  "-", "EditUndo1", "Redo1",   "-",
    "EditCut1", "EditCopy1", "EditPaste1", "-", "Action33",  "Action34"};
const std::string_view kFileMenu[] = {"FileNew1", "FileSave1", "FileSaveAS", "FileVersions1",
                                      "FileExit1"};
const std::string_view kEditMenu[] = {"EditUndo1", "Redo1",     "SpellCheck1", "-",
                                      "EditCut1",  "EditCopy1", "EditPaste1",  "Action26",
                                      "-",         "Action33",  "Action34"};
const std::string_view kOptionMenu[] = {"Action30", "Action32"};
const std::string_view kHelpMenu[] = {"Index1", "About1"};
// The menu bar: its menus by title, and "Run map!" standing on it directly.
// Option has a letter too (Alt+O): the keyboard's only way to its commands.
const std::string_view kMenuBar[] = {"&File", "Action31", "&Edit", "&Option", "&Help"};
// "Action29" stands in this layout alone, so taking it out here leaves that command no place in a
// menu or on the toolbar.
const std::string_view kPopup[] = {"EditCut1",    "EditCopy1", "EditPaste1",
                                   "Template...", "Action26",  "Action29"};

}  // namespace

// The span views a static array, so it stays valid for the whole run and may be kept.
std::span<const CommandRow> commandTable()
{
    return kCommands;
}
// The argument is a pointer to the member to sort by, so one function serves both orders. By
// toolBarPosition "AsteroidField" (22) comes before "Boom" (23); by submenuPosition "Boom" (22)
// comes before "AsteroidField" (23). The pointers lead into the static table, so the rows outlive
// the vector.
std::vector<const TemplateRow*> templatesInOrder(int TemplateRow::*position)
{
    std::vector<const TemplateRow*> rows;
    for (const TemplateRow& row : kTemplates) rows.push_back(&row);
    // std::sort does not keep equal elements in order; the result is fixed because no position
    // occurs twice in a column.
    std::sort(rows.begin(), rows.end(),
              [position](auto* a, auto* b) { return a->*position < b->*position; });
    return rows;
}

std::span<const TemplateRow> templateTable()
{
    return kTemplates;
}
std::span<const std::string_view> mainToolBarLayout()
{
    return kMainToolBar;
}
std::span<const std::string_view> fileMenuLayout()
{
    return kFileMenu;
}
std::span<const std::string_view> editMenuLayout()
{
    return kEditMenu;
}
std::span<const std::string_view> optionMenuLayout()
{
    return kOptionMenu;
}
std::span<const std::string_view> helpMenuLayout()
{
    return kHelpMenu;
}
std::span<const std::string_view> popupLayout()
{
    return kPopup;
}
std::span<const std::string_view> menuBarLayout()
{
    return kMenuBar;
}

// The titles must match those in the menu bar layout letter for letter, ampersand included. An
// entry such as "Action31" matches none and gets an empty span, which tells a command on the bar
// from a menu.
std::span<const std::string_view> menuLayout(std::string_view title)
{
    if (title == "&File") return kFileMenu;
    if (title == "&Edit") return kEditMenu;
    if (title == "&Option") return kOptionMenu;
    if (title == "&Help") return kHelpMenu;
    return {};
}

// Searches the layouts and sets one bit for each that holds the name. "EditCut1" is in the Edit
// menu, on the toolbar and in the context menu: 2 + 32 + 64 = 98. "Action27" is in no layout and
// gives 0, as does an unknown name.
unsigned placementOf(std::string_view name)
{
    const auto in = [name](std::span<const std::string_view> layout) {
        return std::find(layout.begin(), layout.end(), name) != layout.end();
    };
    unsigned placement = 0;
    if (in(kFileMenu)) placement |= InFileMenu;
    if (in(kEditMenu)) placement |= InEditMenu;
    if (in(kOptionMenu)) placement |= InOptionMenu;
    if (in(kHelpMenu)) placement |= InHelpMenu;
    if (in(kMenuBar)) placement |= OnMenuBar;
    if (in(kMainToolBar)) placement |= OnToolBar;
    if (in(kPopup)) placement |= InPopup;
    return placement;
}

#pragma once

#include <span>
#include <string_view>
#include <vector>

class QAction;
class TForm1;

// Where a command shows up, as the layouts below place it. A command may
// stand in several places.
enum Placement : unsigned {
    InFileMenu = 1u << 0,
    InEditMenu = 1u << 1,
    InOptionMenu = 1u << 2,
    InHelpMenu = 1u << 3,
    OnMenuBar = 1u << 4,
    OnToolBar = 1u << 5,
    InPopup = 1u << 6,
};

using Handler = void (TForm1::*)();
using ActionMember = QAction* TForm1::*;

// One command of the main window. Rows without a handler exist and do
// nothing, and their keys are still the window's: the editor never gets them
// (Ctrl+Del deletes nothing, say).
// `member` is the window's member that holds the command's action, so that
// code reaches a command by a name the compiler checks.
struct CommandRow {
    std::string_view name;
    // The command's group in the list of actions, not the menu it stands in:
    // Find, Replace and Run map! are of the File group, shown elsewhere.
    std::string_view category;
    std::string_view caption;
    std::string_view hint;
    std::string_view shortcut;  // in QKeySequence's portable text
    Handler handler;
    ActionMember member;
};

// One template command: a library block inserted below the caret.
struct TemplateRow {
    std::string_view name;
    std::string_view caption;  // also the hint
    int blockId;
    int toolBarPosition;  // 1-based order on the template toolbar
    int submenuPosition;  // 1-based order in the context menu's "Template..."
};

std::span<const CommandRow> commandTable();
std::span<const TemplateRow> templateTable();
// The template rows in the order of one of their positions
// (&TemplateRow::toolBarPosition or &TemplateRow::submenuPosition).
std::vector<const TemplateRow*> templatesInOrder(int TemplateRow::*position);

// The order of items in each container, by command name; "-" is a separator.
std::span<const std::string_view> mainToolBarLayout();
std::span<const std::string_view> fileMenuLayout();
std::span<const std::string_view> editMenuLayout();
std::span<const std::string_view> optionMenuLayout();
std::span<const std::string_view> helpMenuLayout();
// "Template..." stands for the template submenu.
std::span<const std::string_view> popupLayout();
// The menu bar: menu titles, and commands that stand on it directly.
std::span<const std::string_view> menuBarLayout();
// The layout of the menu with that title (empty for a command).
std::span<const std::string_view> menuLayout(std::string_view title);
// Where the layouts place a command: the Placement bits.
unsigned placementOf(std::string_view name);

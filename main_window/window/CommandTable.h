#pragma once

#include <cstddef>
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

// A command's handler: the window's own, for the design's commands, or a
// feature's, reached through the window's list of features (the table
// writes onFeature<&ZoomFeature::zoomIn>, see CommandTable.cpp).
class Handler {
public:
    constexpr Handler(std::nullptr_t = nullptr) {}
    constexpr Handler(void (TForm1::*member)()) : member_(member) {}
    constexpr Handler(void (*function)(TForm1&)) : function_(function) {}
    constexpr explicit operator bool() const { return member_ || function_; }
    void operator()(TForm1& form) const;

private:
    void (TForm1::*member_)() = nullptr;
    void (*function_)(TForm1&) = nullptr;
};
// A switch's handler, given the new state; every switch is a feature's.
using Toggle = void (*)(TForm1& form, bool on);
using ActionMember = QAction* TForm1::*;

// Whether a command is a switch, and how it stands before the settings are
// read (they set every switch the window keeps).
enum class Check { None, Off, On };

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
    // In QKeySequence's portable text: several keys are parted by "; "
    // ("Ctrl++; Ctrl+="), the two strokes of a chord by ", " ("Ctrl+K, Ctrl+0").
    std::string_view shortcut;
    Handler handler;
    ActionMember member;
    Check check = Check::None;
    // A switch's handler: it runs whenever the switch turns, by the user or
    // by the settings, and is given the new state.
    Toggle toggled = nullptr;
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

// In a layout, the place of a submenu, by its title: the templates (built
// from their table) and the recent files (filled as the menu opens).
inline constexpr std::string_view kTemplateSubmenu = "Template...";
inline constexpr std::string_view kRecentSubmenu = "Recent files";

// The order of items in each container, by command name; "-" is a separator.
std::span<const std::string_view> mainToolBarLayout();
std::span<const std::string_view> popupLayout();

// One entry of the menu bar: a menu with its title and layout, or (with no
// items) a command that stands on the bar itself.
struct MenuBarEntry {
    std::string_view name;  // the menu's title, or the command's name
    std::span<const std::string_view> items;
    Placement placement;
};
std::span<const MenuBarEntry> menuBarLayout();

// Where the layouts place a command: the Placement bits.
unsigned placementOf(std::string_view name);

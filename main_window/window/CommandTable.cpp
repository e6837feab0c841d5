/*
 * Holds the main window's commands as constant tables: what each command is called, which keys it
 * has and what it runs, and, apart from that, where the toolbar, menus and context menu show it. A
 * command's name is the link between the two: layouts list names as plain text, so a misspelt one
 * still compiles. The templates have their own table, with two display orders stored as numbers in
 * the rows. The functions at the end give out views of these static arrays, except that the sorted
 * templates come as a new vector of pointers and placementOf works backwards from a name to its
 * places.
 */
#include "CommandTable.h"

#include "BlocksFeature.h"
#include "BracketFeature.h"
#include "CallTipFeature.h"
#include "FindInFilesFeature.h"
#include "FoldingFeature.h"
#include "GoToLineFeature.h"
#include "HelpFeature.h"
#include "LineEditsFeature.h"
#include "ProblemsFeature.h"
#include "SearchBarFeature.h"
#include "Unit1.h"
#include "ZoomFeature.h"

#include <algorithm>

// A Handler is built from a member function, a free function or nothing, so at most one pointer is
// set and the order of the tests doesn't matter. An empty one does nothing when called, which lets
// a caller run a row's handler without testing it first.
void Handler::operator()(TForm1& form) const
{
    if (member_)
        (form.*member_)();
    else if (function_)
        function_(form);
}

namespace {

// The feature whose function a row names, found in the window's list.
template <class>
struct FeatureOf;
// Takes the class out of a method pointer's type: &ZoomFeature::zoomIn is a void
// (ZoomFeature::*)(), so type is ZoomFeature. The general template has no body, so a const method,
// whose pointer type doesn't match this form, fails to compile. The pointer's type names the class
// that declares the method, so one inherited from a base class would give that base, not the
// derived feature.
template <class F, class R, class... A>
struct FeatureOf<R (F::*)(A...)> {
    using type = F;
};

// Each method named in the table makes its own plain function here, with the method fixed at
// compile time. It therefore carries no state and fits Handler's void (*)(TForm1&). The feature is
// looked up in the window at every call, not when the table is made, so the rows can exist before
// any window or feature does.
template <auto function>
void onFeature(TForm1& form)
{
    (form.feature<typename FeatureOf<decltype(function)>::type>().*function)();
}

// The same for a switch: the method must accept the new state as a bool, and the result has the
// signature of Toggle.
template <auto function>
void onFeatureToggled(TForm1& form, bool on)
{
    (form.feature<typename FeatureOf<decltype(function)>::type>().*function)(on);
}

// The fields are given by position, in the order CommandRow declares them, so a field added in the
// middle of the struct shifts every row. Rows that stop after the action's member get Check::None
// and no toggle. The switches pass nullptr as the handler and do their work through the toggle in
// the last field instead. Row order says nothing about menu order, which the layouts below decide.
// With constinit, a row that needed code to run at startup would not compile, so the table is
// complete before any static object's constructor could read it.
constinit const CommandRow kCommands[] = {
    {"FileNew1", "File", "New", "", "Ctrl+N", &TForm1::FileNew1Execute, &TForm1::FileNew1},
    {"FileSave1", "File", "Save", "", "Ctrl+S", &TForm1::FileSave1Execute, &TForm1::FileSave1},
    {"FileSaveAS", "File", "Save as...", "", "", &TForm1::FileSaveASExecute, &TForm1::FileSaveAS},
    {"FileOpen1", "File", "Open\u2026", "Open|Opens a mission or any other file from the disk",
     "Ctrl+O", &TForm1::FileOpen1Execute, &TForm1::FileOpen1},
    {"FileVersions1", "File", "Earlier versions\u2026",
     "Earlier versions|Shows the versions of a file that its saves kept, to read or restore one",
     "", &TForm1::FileVersions1Execute, &TForm1::FileVersions1},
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
    {"SpellCheck1", "", "To test brackets", "", "", &TForm1::SpellCheck1Click,
     &TForm1::SpellCheck1},
    {"Index1", "", "&Index", "", "F1", nullptr, &TForm1::Index1},
    {"About1", "", "&About...", "", "", &TForm1::About1Click, &TForm1::About1},
    // The Help menu's additions: the guide, and this table as a list.
    {"UserGuide1", "", "User guide", "", "", onFeature<&HelpFeature::openGuide>,
     &TForm1::UserGuide1},
    {"KeyboardShortcuts1", "", "Keyboard shortcuts", "", "", onFeature<&HelpFeature::showShortcuts>,
     &TForm1::KeyboardShortcuts1},
    // Added since the design: finding one's way through a long document,
    // the checks as one types, folding and the text's size. They are of no
    // group of the action list.
    // The search bar below the editor, beside the design's Find and Replace.
    {"SearchBar1", "", "Search bar", "", "F3", onFeature<&SearchBarFeature::findNext>,
     &TForm1::SearchBar1},
    {"SearchPrevious1", "", "Search bar: previous", "", "Shift+F3",
     onFeature<&SearchBarFeature::findPrevious>, &TForm1::SearchPrevious1},
    {"GoToLine1", "", "Go to line...", "", "Ctrl+G", onFeature<&GoToLineFeature::goToLine>,
     &TForm1::GoToLine1},
    {"MatchBracket1", "", "Matching bracket", "", "Ctrl+B", onFeature<&BracketFeature::goToPartner>,
     &TForm1::MatchBracket1},
    {"SelectToBracket1", "", "Select to matching bracket", "", "Ctrl+Shift+B",
     onFeature<&BracketFeature::selectToPartner>, &TForm1::SelectToBracket1},
    {"NextProblem1", "", "Next problem", "", "F8", onFeature<&ProblemsFeature::goToNext>,
     &TForm1::NextProblem1},
    {"PreviousProblem1", "", "Previous problem", "", "Shift+F8",
     onFeature<&ProblemsFeature::goToPrevious>, &TForm1::PreviousProblem1},
    {"FixProblem1", "", "Fix problem", "", "Ctrl+.", onFeature<&ProblemsFeature::fix>,
     &TForm1::FixProblem1},
    {"FoldBlock1", "", "Fold block", "", "Ctrl+Shift+[", onFeature<&FoldingFeature::foldBlock>,
     &TForm1::FoldBlock1},
    {"UnfoldBlock1", "", "Unfold block", "", "Ctrl+Shift+]",
     onFeature<&FoldingFeature::unfoldBlock>, &TForm1::UnfoldBlock1},
    {"FoldAll1", "", "Fold all", "", "Ctrl+K, Ctrl+0", onFeature<&FoldingFeature::foldAll>,
     &TForm1::FoldAll1},
    {"UnfoldAll1", "", "Unfold all", "", "Ctrl+K, Ctrl+J", onFeature<&FoldingFeature::unfoldAll>,
     &TForm1::UnfoldAll1},
    {"Indent1", "", "Indent lines", "Indent lines|Puts the selected lines a tab further in",
     "Ctrl+]", onFeature<&LineEditsFeature::indent>, &TForm1::Indent1},
    {"Outdent1", "", "Outdent lines",
     "Outdent lines|Takes the selected lines one tab stop back out", "Ctrl+[",
     onFeature<&LineEditsFeature::outdent>, &TForm1::Outdent1},
    {"ToggleComment1", "", "Toggle comment",
     "Toggle comment|Comments the selected lines out, or back in, with the scheme's line comment",
     "Ctrl+/", onFeature<&LineEditsFeature::toggleComment>, &TForm1::ToggleComment1},
    {"FindInFiles1", "", "Find in files\u2026",
     "Find in files|Searches every mission of a folder and its subfolders", "Ctrl+Shift+F",
     onFeature<&FindInFilesFeature::open>, &TForm1::FindInFiles1},
    {"CheckAsIType1", "", "Check as I type", "", "", nullptr, &TForm1::CheckAsIType1, Check::Off,
     onFeatureToggled<&ProblemsFeature::checkingToggled>},
    {"ShowProblems1", "", "Problems", "", "", nullptr, &TForm1::ShowProblems1, Check::Off,
     onFeatureToggled<&ProblemsFeature::listToggled>},
    {"Folding1", "", "Fold blocks", "", "", nullptr, &TForm1::Folding1, Check::Off,
     onFeatureToggled<&FoldingFeature::toggled>},
    {"ShowBlocks1", "", "Blocks", "", "", nullptr, &TForm1::ShowBlocks1, Check::Off,
     onFeatureToggled<&BlocksFeature::toggled>},
    // Ctrl+= is Ctrl+plus without Shift, where plus is shifted.
    {"ZoomIn1", "", "Larger text", "", "Ctrl++; Ctrl+=", onFeature<&ZoomFeature::zoomIn>,
     &TForm1::ZoomIn1},
    {"ZoomOut1", "", "Smaller text", "", "Ctrl+-", onFeature<&ZoomFeature::zoomOut>,
     &TForm1::ZoomOut1},
    {"ZoomNormal1", "", "Normal text size", "", "Ctrl+0", onFeature<&ZoomFeature::zoomNormal>,
     &TForm1::ZoomNormal1},
    // The library's knowledge where the caret is: the tip of the call being
    // written, or the entry of the name at the caret.
    {"ShowParameters1", "", "Show parameters", "", "Ctrl+Shift+Space",
     onFeature<&CallTipFeature::showParameters>, &TForm1::ShowParameters1},
    // The documents' code page: a submenu of one radio item for each
    // (CodePageMenu), chosen from there; no key of its own.
    {"CodePage1", "", "Code page", "", "", nullptr, &TForm1::CodePage1},
};

// The numbers are the block, the toolbar position and the submenu position. The two orders differ
// near the end: the toolbar has Animation 21, AsteroidField 22, Boom 23, while the submenu has
// Animation 21, Boom 22, AsteroidField 23. Each column uses every number from 1 to 26 once, so a
// block put in between means renumbering the ones after it. The number in a name is not the block:
// Action28 inserts block 26, as Action26 and Action27 are ordinary commands in the table above.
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

// Shown in the order written here, starting with a separator. Action33 and Action34 are Find and
// Replace.
const std::string_view kMainToolBar[] = {
    "-",        "FileNew1",  "FileSave1",  "-", "EditUndo1", "Redo1",   "-",
    "EditCut1", "EditCopy1", "EditPaste1", "-", "Action33",  "Action34"};
// Open stands with the recent files, after the design's commands, so that
// every key counted down the menu reaches what it always did.
const std::string_view kFileMenu[] = {"FileNew1",       "FileSave1", "FileSaveAS", "FileVersions1",
                                      kRecentSubmenu, "FileOpen1", "-",          "FileExit1"};
// The design's Edit menu, then the ways through a document.
const std::string_view kEditMenu[] = {"EditUndo1",
                                      "Redo1",
                                      "SpellCheck1",
                                      "-",
                                      "EditCut1",
                                      "EditCopy1",
                                      "EditPaste1",
                                      "Action26",
                                      "-",
                                      "Action33",
                                      "Action34",
                                      "SearchBar1",
                                      "SearchPrevious1",
                                      "FindInFiles1",
                                      "-",
                                      "GoToLine1",
                                      "MatchBracket1",
                                      "SelectToBracket1",
                                      "NextProblem1",
                                      "PreviousProblem1",
                                      "FixProblem1",
                                      "-",
                                      "FoldBlock1",
                                      "UnfoldBlock1",
                                      "FoldAll1",
                                      "UnfoldAll1",
                                      "-",
                                      "ShowParameters1",
                                      "-",
                                      "Indent1",
                                      "Outdent1",
                                      "ToggleComment1"};
// The design's two, then the window's switches, the text's size and the
// code page, last, so that the keys that count down to the others still do.
const std::string_view kOptionMenu[] = {"Action30",      "Action32", "-",           "CheckAsIType1",
                                        "ShowProblems1", "Folding1", "ShowBlocks1", "-",
                                        "ZoomIn1",       "ZoomOut1", "ZoomNormal1", "-",
                                        "CodePage1"};
// The design's two, then the guide and the list of keys.
const std::string_view kHelpMenu[] = {"Index1", "About1", "-", "UserGuide1", "KeyboardShortcuts1"};
// The menu bar: its menus, and "Run map!" standing on it directly.
// Option has a letter too (Alt+O): the keyboard's only way to its commands.
const MenuBarEntry kMenuBar[] = {
    {"&File", kFileMenu, InFileMenu}, {"Action31", {}, OnMenuBar},
    {"&Edit", kEditMenu, InEditMenu}, {"&Option", kOptionMenu, InOptionMenu},
    {"&Help", kHelpMenu, InHelpMenu},
};
// A problem's fix first, where the menu opens on one.
const std::string_view kPopup[] = {"FixProblem1", "-",        "EditCut1", "EditCopy1", "EditPaste1",
                                   kTemplateSubmenu, "Action26", "Action29"};

}  // namespace

// The view takes its length from the array, so a new row needs no count changed, and it stays
// valid for the whole run of the program.
std::span<const CommandRow> commandTable()
{
    return kCommands;
}
// Sorts pointers and leaves the constant table as it is. The caller owns the vector, but the rows
// it points to are the static ones, so they may be kept after the vector is gone. The argument
// picks the field to compare, which lets one function serve both the toolbar and the submenu.
std::vector<const TemplateRow*> templatesInOrder(int TemplateRow::*position)
{
    std::vector<const TemplateRow*> rows;
    // The reference matters: with a copy in the loop, every stored address would point to a
    // variable that is gone after its turn.
    for (const TemplateRow& row : kTemplates) rows.push_back(&row);
    // std::sort doesn't keep equal elements in their table order, so the result is fully
    // determined only while no two rows share a position.
    std::sort(rows.begin(), rows.end(),
              [position](auto* a, auto* b) { return a->*position < b->*position; });
    return rows;
}

// Table order, which is also the order of the block numbers, 1 to 26.
std::span<const TemplateRow> templateTable()
{
    return kTemplates;
}
// The separators come along as "-", which is no command name, so a caller has to sort them out
// before looking up a row.
std::span<const std::string_view> mainToolBarLayout()
{
    return kMainToolBar;
}
// Besides separators this holds kTemplateSubmenu, a placeholder for a whole submenu that has no
// row in the command table either.
std::span<const std::string_view> popupLayout()
{
    return kPopup;
}
// An entry with empty items is a command, here Action31, and its name is to be looked up; for the
// others the name is a title such as "&File".
std::span<const MenuBarEntry> menuBarLayout()
{
    return kMenuBar;
}

// Computed from the layouts at each call, so moving a name between them is enough to change the
// answer. EditCut1 stands in the Edit menu (2), on the toolbar (32) and in the context menu (64),
// which gives 98. A command that no layout lists, such as HelpIndex1, gives 0. So does a template
// such as Action1, because the context menu's layout has just the submenu's placeholder and not
// the templates in it.
unsigned placementOf(std::string_view name)
{
    // string_view compares the characters, not the addresses, so the name may come from anywhere
    // and need not be the table's own literal.
    const auto in = [name](std::span<const std::string_view> layout) {
        return std::find(layout.begin(), layout.end(), name) != layout.end();
    };
    unsigned placement = 0;
    for (const MenuBarEntry& entry : kMenuBar) {
        // A menu's title is never compared, so "&File" gives 0; the name counts just for an entry
        // without items. Action31 is found that way and gets OnMenuBar (16).
        if (entry.items.empty() ? entry.name == name : in(entry.items))
            placement |= entry.placement;
    }
    // The toolbar and the context menu are not entries of the menu bar, so the loop above doesn't
    // reach them.
    if (in(kMainToolBar)) placement |= OnToolBar;
    if (in(kPopup)) placement |= InPopup;
    return placement;
}

#pragma once

#include <string>
#include <vector>

#include "CodePage.h"
#include "FileSearch.h"
#include "SeenFile.h"
#include "Versions.h"

class Dialogs;
class Editor;
class Window;

// The state several commands share: the four strings, the library, the code
// page, and the window, editor and dialogs the commands reach them through.
// One instance lives for the whole run; the main window attaches itself, its
// editor and its dialogs once it exists. Its operations (LoadSettings,
// ApplyBlock, ...) are the window's names for them and hand the work to the
// units that hold the rules: Settings (the settings file), TemplateLibrary (blocks and the
// completion entries), insertLibraryLines (a block into the document).
class AllEdit {
public:
    // ExeDir: folder of the running executable, always ending in the separator.
    std::string ExeDir;
    // Bare file name of the current map, handed to the game.
    std::string MapName;
    // The game's installation folder as the user entered it.
    std::string GamePath;
    // The game's executable, relative to GamePath/bin.
    std::string CoreName;

    // Full path of the running executable; the settings file and ExeDir
    // derive from it.
    std::string executablePath;
    // The document's code page: the settings file's, else the system's
    // (SystemCodePage).
    CodePage codePage;
    // Its name as the start took it. The settings file is given the code
    // page only once the program's differs from this, so that an edit made
    // by hand while the program runs stays; empty before LoadCodePage.
    std::string codePageAtStart;
    // The template library, one entry per line, read once at start-up.
    std::vector<std::string> library;
    // The file the document was read from or last written to, as it was.
    SeenFile seenFile;
    // True once LoadSettings has read the file (or found none), so that
    // SaveSettings never writes values that were never loaded.
    bool settingsLoaded = false;
    // The options, all but RecentFiles, are read and written as the rows of
    // SettingRows, whose defaults are the values they start with here.
    // The Option menu's "Check as I type", and whether the Problems list shows.
    bool CheckAsYouType = true;
    bool ShowProblems = false;
    // Blocks can be folded; the outline of blocks is shown.
    bool Folding = true;
    bool ShowBlocks = false;
    // The search bar's options: Match case, Whole word, Regular expression.
    bool SearchMatchCase = false;
    bool SearchWholeWord = false;
    bool SearchRegularExpression = false;
    // The documents last loaded or saved, the newest first (RecentFiles).
    std::vector<std::string> RecentFiles;
    // The text's zoom, in points added to its size (0: as designed).
    int Zoom = 0;
    // The panes' sizes the author chose, in the window's own pixels: the
    // browser's width, the Blocks list's, the Problems list's height (0: as
    // tall as its rows need, up to a third of the page).
    int BrowserWidth = 185;
    int BlocksWidth = 220;
    int ProblemsHeight = 0;
    // The files Find in files reads, as patterns parted by ";".
    std::string FindInFilesMask = FileSearch::kDefaultMask;
    // The folder the author last chose for Find in files (the system's
    // bytes); empty: the browser's folder, as long as none was chosen.
    std::string FindInFilesFolder;
    // How many of the versions that saves replace are kept ([Versions]).
    Versions::Limits versionLimits;

    void attach(Window& window, Editor& editor, Dialogs& dialogs);
    Window& window() const { return *window_; }
    Editor& editor() const { return *editor_; }
    Dialogs& dialogs() const { return *dialogs_; }

    // executablePath, or the running program's own when it is not set.
    std::string programPath() const;
    void InitExeDir();

    // The settings file and its reading and writing; see Settings.h.
    std::string settingsPath() const;
    void LoadCodePage();
    void LoadSettings();
    void SaveSettings();

    // A data file of the program (Allperemen.txt, C.hgl): beside the
    // executable, or where an installed program keeps it; see ProgramFiles.
    std::string dataPath(const std::string& name) const;
    std::string libraryPath() const { return dataPath("Allperemen.txt"); }
    void LoadTemplateLibrary();
    void ApplyBlock(int id);
    void FillFreeStructures();
    void AddCompletionEntries(int first, int end);
    void InsertTemplateLines(int first, int end);

private:
    Window* window_ = nullptr;
    Editor* editor_ = nullptr;
    Dialogs* dialogs_ = nullptr;
};

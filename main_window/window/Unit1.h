#pragma once

#include <QFont>
#include <QHash>
#include <QMainWindow>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "Features.h"
#include "Window.h"

class AllEdit;
class Dialogs;
class FileBrowser;
class PaneSplitter;
class QVBoxLayout;
struct FeatureHost;
class QAction;
class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class StatusNote;
class FreeStructureNames;
class QListWidget;
class QMenu;
class QStatusBar;
class QTabWidget;
class QTimer;
class QToolBar;
class SchemeHighlighter;
class ScintillaEditor;
class CompletionPopup;
class RecoveryJournal;

// TForm1 (the designer's name, in the unit Unit1): the program's only window,
// with the browser panel, the document page with the editor, the two toolbars,
// the menus and the status line. Every command of the design ends in one
// handler here, named after its component and event as the window's form
// names them, which hands the work to the core; the features added since are
// units of their own (Features.cpp), which the window makes and tells of its
// moments, and their commands' handlers are theirs.
class TForm1 : public QMainWindow, public Window {
    Q_OBJECT
public:
    // `dialogs` replaces the real boxes (tests script them); the window keeps
    // the real ones when it is null.
    explicit TForm1(AllEdit& all, Dialogs* dialogs = nullptr, QWidget* parent = nullptr);
    ~TForm1() override;

    // The start-up sequence (the window's creation handler); `arguments`
    // follow the program's own name.
    void OnCreate(const std::vector<std::string>& arguments);

    // Handlers of the command table (CommandTable.cpp).
    void FileNew1Execute();    // New, Ctrl+N
    void FileSave1Execute();   // Save, Ctrl+S
    void FileSaveASExecute();  // Save as...
    void FileOpen1Execute();   // Open..., Ctrl+O: any file, through the open dialog
    void FileVersions1Execute();  // Earlier versions...: the versions saves kept
    void FileExit1Execute();   // Exit, Ctrl+F12: closes the window
    void Action31Execute();    // "Run map!", F9: starts the game on the map
    void Action30Execute();    // "path up to JOV": picks the game folder
    void Action32Execute();    // "Core name": asks for the game's executable
    void Action33Execute();    // Find, Ctrl+F
    void Action34Execute();    // Replace, Ctrl+H
    void EditUndo1Execute();
    void Redo1Execute();
    void EditCut1Execute();
    void EditCopy1Execute();
    void EditPaste1Execute();
    void Action26Execute();   // Select All, Ctrl+A
    void Action29Execute();   // "counterpart", Ctrl+D: duplicates the line above the caret
    void SpellCheck1Click();  // "To test brackets": the bracket test
    void About1Click();
    // Panels 0 and 1 of the status line from the editor.
    void UpdateStatus();
    // The user moved the free-structure list's (ComboBox1) selection.
    void OnClickCB1();
    // The browser panel: a file selected (Fast view), a file double-clicked
    // (a second window), and the "Browser" box (ClCB, "click on check box").
    void Fileclick();
    void FileDblclick();
    void ClCB();

    // The close query: false keeps the window open.
    bool FormClose();

    // Window
    int top() const override;
    int left() const override;
    int width() const override;
    int height() const override;
    void setTop(int top) override;
    void setLeft(int left) override;
    void setWidth(int width) override;
    void setHeight(int height) override;
    void showFolder(const std::string& path) override;
    std::string shownFolder() const override;
    void addFreeStructure(const std::string& id) override;
    void addCompletionEntry(const std::string& display, const std::string& insert) override;
    std::string savePath() const override;
    void setSavePath(const std::string& path) override;
    void refreshStatus() override;
    void tell(const std::string& text, const std::string& brief) override;
    std::string documentCaption() const override;
    void setDocumentCaption(const std::string& caption) override;
    void loadScheme(const std::string& path) override;

    // A command or template by its name in the command tables (the layouts
    // are written with those names); code reaches a command by its member.
    QAction* action(const QString& name) const { return actions_.value(name); }
    Dialogs& dialogs() const { return *dialogs_; }
    AllEdit& all() const { return all_; }
    // A feature of the window's list by its type: feature<SearchBarFeature>().
    // The commands added since the design have their handlers there.
    template <class F>
    F& feature() const
    {
        return features_.get<F>();
    }

    // Components, by their designer names.
    QToolBar* ToolBar1 = nullptr;              // the main tool bar: New, Save, Undo ...
    QCheckBox* CheckBox2 = nullptr;            // "Browser": shows or hides Panel1
    QFrame* Panel1 = nullptr;                  // the browser panel on the left
    QLabel* Label1 = nullptr;                  // the save path, shown decoded
    QComboBox* DriveComboBox1 = nullptr;       // the drives (mount points here)
    QListWidget* DirectoryListBox1 = nullptr;  // the folders
    QListWidget* FileListBox1 = nullptr;       // the files of the current folder
    QCheckBox* CheckBox1 = nullptr;            // "Fast view": a selected file loads
    QWidget* Panel2 = nullptr;                 // everything right of the browser
    QTabWidget* PageControl1 = nullptr;        // the page control with its one page
    QWidget* TabSheet1 = nullptr;              // the document page; its tab is the shown path
    // The template bar: it wraps onto as many rows as the page's width needs.
    QWidget* ToolBar2 = nullptr;
    QComboBox* ComboBox1 = nullptr;           // "Free struc": the free structures 100, 101 ...
    ScintillaEditor* SynEdit1 = nullptr;      // the editor
    SchemeHighlighter* SynUniSyn1 = nullptr;  // the highlighter, from C.hgl
    QStatusBar* StatusBar1 = nullptr;
    QLabel* StatusPanels[3] = {};   // caret and line count, "Modified", empty
    QMenu* PopupMenu1 = nullptr;    // the editor's context menu
    QMenu* TemplateMenu = nullptr;  // its "Template..." submenu
    // In the status line: whether unsaved text is kept safe on the disk.
    // What is said of the recovery record, and for a few seconds what the
    // last command said of the document (saved, nothing saved, what a save
    // of the file just read would change).
    StatusNote* recoveryState = nullptr;
    FileBrowser* browser = nullptr;

    // The completion list; it owns the entries of block 0.
    CompletionPopup* SynCompletionProposal1 = nullptr;

    // The commands' actions, by their designer names (see the command table).
    QAction* FileNew1 = nullptr;
    QAction* FileSave1 = nullptr;
    QAction* FileSaveAS = nullptr;
    QAction* FileOpen1 = nullptr;  // Open...
    QAction* FileVersions1 = nullptr;  // Earlier versions...
    QAction* FileExit1 = nullptr;
    QAction* Action31 = nullptr;  // Run map!
    QAction* Action30 = nullptr;  // path up to JOV
    QAction* Action32 = nullptr;  // Core name
    QAction* Action33 = nullptr;  // Find
    QAction* Action34 = nullptr;  // Replace
    QAction* EditUndo1 = nullptr;
    QAction* Redo1 = nullptr;
    QAction* EditCut1 = nullptr;
    QAction* EditCopy1 = nullptr;
    QAction* EditPaste1 = nullptr;
    QAction* Action26 = nullptr;  // Select All
    QAction* Action29 = nullptr;  // counterpart
    QAction* Action27 = nullptr;  // Delete (does nothing)
    QAction* HelpIndex1 = nullptr;
    QAction* HelpCommands = nullptr;
    QAction* SpellCheck1 = nullptr;  // To test brackets
    QAction* Index1 = nullptr;
    QAction* About1 = nullptr;
    QAction* UserGuide1 = nullptr;
    QAction* KeyboardShortcuts1 = nullptr;
    // The checks as you type: the Option menu's switches, and the keys that
    // go from problem to problem.
    QAction* CheckAsIType1 = nullptr;
    QAction* ShowProblems1 = nullptr;
    QAction* NextProblem1 = nullptr;
    QAction* PreviousProblem1 = nullptr;
    QAction* FixProblem1 = nullptr;
    // Finding one's way: go to a line, the matching bracket, the text's size,
    // the documents last loaded or saved.
    QAction* GoToLine1 = nullptr;
    QAction* MatchBracket1 = nullptr;
    QAction* SelectToBracket1 = nullptr;
    QAction* ZoomIn1 = nullptr;
    QAction* ZoomOut1 = nullptr;
    QAction* ZoomNormal1 = nullptr;
    // Whole lines shifted and commented out.
    QAction* Indent1 = nullptr;
    QAction* Outdent1 = nullptr;
    QAction* ToggleComment1 = nullptr;
    // The documents' code page, its items in CodePageFeature's menu.
    QAction* CodePage1 = nullptr;
    // Find in files: the command of the panel below the editor.
    QAction* FindInFiles1 = nullptr;
    // Folding and the outline of blocks.
    QAction* Folding1 = nullptr;
    QAction* ShowBlocks1 = nullptr;
    QAction* FoldBlock1 = nullptr;
    QAction* UnfoldBlock1 = nullptr;
    QAction* FoldAll1 = nullptr;
    QAction* UnfoldAll1 = nullptr;
    // The search bar below the editor.
    QAction* SearchBar1 = nullptr;
    QAction* SearchPrevious1 = nullptr;
    // The tips of the library's functions.
    QAction* ShowParameters1 = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;
    // The first show makes the window the active one and learns its frame.
    void showEvent(QShowEvent* event) override;
    // Coming back to the window, the document's file may have changed on disk.
    void changeEvent(QEvent* event) override;
    // Neither the menu bar nor the tool bars offer a menu of their own.
    QMenu* createPopupMenu() override { return nullptr; }
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The handles between the panes (PaneSplitter): browser | document,
    // editor | Blocks, editor / Problems.
    PaneSplitter* browserSplit_ = nullptr;
    PaneSplitter* blocksSplit_ = nullptr;
    PaneSplitter* problemsSplit_ = nullptr;

    void createActions();
    void createMenus();
    void createLayout();
    void createToolBar1();
    void createBrowserPanel();
    void createDocumentPage();
    void createTemplateBar();
    // The features of the list, in the page's places (see FeatureHost).
    void createFeatures(QVBoxLayout* page, QVBoxLayout* belowEditor);
    void createStatusLine();
    // The window's own colours, which follow the desktop's light or dark
    // palette: set at creation and again whenever the palette changes.
    void applyOwnColours();
    void wireBrowser();
    void wireEditor();
    void runHandler(void (TForm1::*handler)());
    void updateEditActions();
    void clipboardChanged();
    void showRecoveryState();
    // A click in the file list: Fast view's load now, or after the double-click
    // interval when the load would ask about unsaved text first.
    void loadNowOrAfterDoubleClickWait();
    // A double click: the waiting click's load first, then the second window.
    void loadWaitingClickThenOpenSecondWindow();
    // What the window watches in others' events (see eventFilter).
    void followEditorInput(QEvent* event);
    bool isMainToolBarToolTip(QObject* watched, QEvent* event) const;
    bool isListCopyKey(QObject* watched, QEvent* event) const;
    QAction* makeAction(const QString& name);
    void placeBesideOpener();
    void keepOnScreen();
    QSize outerSize() const;
    QSize keptSize() const;
    void resizeOuter(QSize outer);
    void watchForFrame();
    void fitStatusPanel(QLabel* panel, int least);
    void createTemplateMenu();
    // The form of the caret panel's text and the font it was last fitted for.
    QString fittedForm_;
    QFont fittedFont_;
    QSize leastSize() const;
    void applyLeastSize();

    AllEdit& all_;
    std::unique_ptr<Dialogs> ownDialogs_;
    // What each free structure is, by its number (addFreeStructure).
    std::unordered_map<std::string, std::string> structureTitles_;
    // The free structures' names in the box's list.
    FreeStructureNames* structureNames_ = nullptr;
    Dialogs* dialogs_ = nullptr;
    QHash<QString, QAction*> actions_;
    // The save path and the shown path as the system's bytes; the label and
    // the tab show them decoded.
    std::string savePath_;
    std::string documentCaption_;
    // A click in the file list whose load waits to see whether it starts a
    // double click (see loadNowOrAfterDoubleClickWait).
    QTimer* pendingClick_ = nullptr;
    QTimer* noteClear_ = nullptr;
    // The status line warns that unsaved text is not protected.
    bool warningShown_ = false;
    bool clipboardHasText_ = false;  // what Paste can take, as the clipboard last said
    bool offeringReload_ = false;
    // Until the window manager has framed the window, the size given as the
    // outer size is the window's own; once the frame is known it is taken
    // off (see watchForFrame).
    bool framePending_ = true;
    bool shownOnce_ = false;
    // The outer size the settings asked for, and the one keepOnScreen cut
    // it to, if it had to: the settings get back the author's size, not the
    // screen's (see WindowPlace::keptSize).
    QSize askedSize_;
    std::optional<QSize> cutTo_;
    // The unsaved text's recovery record; it goes before the editor.
    std::unique_ptr<RecoveryJournal> journal_;
    // The features beyond the design, and what they are handed; they go
    // before the widgets they placed.
    Features features_;
    std::unique_ptr<FeatureHost> featureHost_;

public:
    RecoveryJournal& journal() const { return *journal_; }
};

// The main window, valid from its creation to the end of the run.
extern TForm1* Form1;
